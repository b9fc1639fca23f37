// Legacy block patterns: the fixed tables of the old fixed-record pattern
// files (faces, edges, components, vertices, size values, display segments)
// in place of formulas. Lengths are doubles in the unit the reader asked
// for; indices inside records count from 0 unless said otherwise.
//
// Every index of these tables comes from a file: element access outside an
// array answers a default item (never item 0 of an empty array, never memory
// past the array), and a face's vertex references are read only within their
// fifteen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/PatFile.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

class CFile;

// The first 80-byte record of a legacy pattern: counts and the links of the
// sizes and joints. All zero by default.
struct PatB {
    // Takes the fields of an 80-byte pattern record (see Pat::Load). 1.
    int FromRecord(const uint8_t* record);

    int FaceCount = 0;
    int Int1 = 0;
    int Int2 = 0;
    int VertCount = 0;
    int SizeCount = 0;
    int JointCount = 0;
    // The header's 1-based joint numbers minus 1.
    std::array<int, 4> JointRefs{};
    // Values not converted between units, and the trailing converted ones.
    int UnconvertedCount = 0;
    int TrailingCount = 0;
    // One per size, copied into the size records.
    std::array<int, 10> SizeInts{};
    int Extra = 0;
};

// A table of items: the count is the number held; GetAt outside it answers
// a default item.
template <typename Item> class PatItems {
public:
    int GetCount() const { return int(m_items.size()); }
    // Item i, or a default item outside the table.
    Item GetAt(int i) const { return Has(i) ? m_items[size_t(i)] : Item(); }
    // Replaces item i; false outside the table.
    bool SetAt(int i, const Item& item)
    {
        if (!Has(i))
            return false;
        m_items[size_t(i)] = item;
        return true;
    }
    // Appends; the index of the new item.
    int Add(const Item& item)
    {
        m_items.push_back(item);
        return GetCount() - 1;
    }
    // count default items (a negative count empties).
    void SetSize(int count) { m_items.assign(size_t(count > 0 ? count : 0), Item()); }
    void RemoveAll() { m_items.clear(); }
    bool Has(int i) const { return i >= 0 && size_t(i) < m_items.size(); }
    const std::vector<Item>& Items() const { return m_items; }

protected:
    std::vector<Item> m_items;
};

// A signed vertex reference split in two: flag 1 for a positive reference,
// index its absolute value minus 1.
struct PatVRef {
    int Flag = 1;
    int Index = 0;
    // The split of a reference read from a file.
    static PatVRef FromSigned(int reference);
};

constexpr int kPatFaceRefs = 15;

struct PatSfItem {
    int Id = -1;
    int Kind = 0;
    // As read; GetVertexCount bounds it by the fifteen references.
    int VertexCount = 0;
    std::array<PatVRef, kPatFaceRefs> Refs{};
    P3 Normal;

    // VertexCount within 0..15.
    int GetVertexCount() const;
    // Reference k, or a default reference outside the fifteen.
    PatVRef GetRef(int k) const;
};

// Faces; the flag is 1 when some face has kind 2.
class PatSf : public PatItems<PatSfItem> {
public:
    // count 44-byte face records and their 24-byte points; every edge
    // reference must index the edge table (edgeCount). False leaves the
    // table as it was.
    bool FromRecords(int count, const uint8_t* records, const uint8_t* points, int edgeCount);

    int KindTwo = 0;
};

class PatEdge {
public:
    PatEdge() = default;
    PatEdge(const PatEdge&) = default;
    PatEdge& operator=(const PatEdge&) = default;
    virtual ~PatEdge() = default;

    // 'A' or 'W'.
    virtual bool IsShown() const { return Disp == 'A' || Disp == 'W'; }
    virtual bool IsA() const { return Disp == 'A'; }
    virtual bool IsH() const { return Disp == 'H'; }
    virtual bool IsW() const { return Disp == 'W'; }
    virtual bool IsN() const { return Disp == 'N'; }
    virtual bool IsV() const { return Disp == 'V'; }

    // The display character of a file's display code: 0 'A', 1 'H', 2 'W',
    // 3 'N', any other 'V'.
    static char DispFromCode(int code);

    // The record's four numbers: start vertex, end vertex, the face the edge
    // belongs to, a kept one. Visible is the straight flag, SignFlag the
    // orientation, SignIndex the radius value and MoreRef the arc record.
    int Start() const { return Refs[0]; }
    int End() const { return Refs[1]; }
    int Face() const { return Refs[2]; }
    bool IsStraight() const { return Visible != 0; }
    int Orientation() const { return SignFlag; }
    int RadiusValue() const { return SignIndex; }
    int ArcIndex() const { return MoreRef; }

    std::array<int, 4> Refs{-1, -1, -1, -1};
    int Visible = 1;
    int SignFlag = 1;
    int SignIndex = 0;
    int MoreRef = -1;
    char Disp = 'V';
};

// Edges, with the number of those carrying the hidden mark.
class PatE : public PatItems<PatEdge> {
public:
    // count 20-byte edge records; vertex numbers must index vertexCount, an
    // arc's face faceCount and its radius valueCount. False leaves the
    // table as it was.
    bool FromRecords(int count, const uint8_t* records, int vertexCount, int faceCount, int valueCount);

    int HiddenCount = 0;
};

// An arc: start and end vertex and radius value (Ints), the opening angle
// in radians, and centre and the two in-plane axes (Values).
struct PatCItem {
    std::array<int, 3> Ints{};
    std::array<int, 3> Unset{};
    std::array<double, 9> Values{};
    double Angle = 0.0;

    P3 Centre() const { return {Values[0], Values[1], Values[2]}; }
    P3 AxisU() const { return {Values[3], Values[4], Values[5]}; }
    P3 AxisV() const { return {Values[6], Values[7], Values[8]}; }
    void SetFrame(const P3& centre, const P3& u, const P3& v);
};
class PatC : public PatItems<PatCItem> {
public:
    // count 10-byte records (shorts at 0, 2 and 6). 1.
    bool FromRecords(int count, const uint8_t* records);
};

struct PatVItem {
    std::array<int, 3> Ints{};
    P3 Position;
};
class PatV : public PatItems<PatVItem> {
public:
    // count 6-byte records and their 24-byte points; the value numbers
    // must not pass valueCount. False leaves the table as it was.
    bool FromRecords(int count, const uint8_t* records, const uint8_t* points, int valueCount);
};

// The name of a value: at most five characters.
constexpr int kPatNameLength = 5;

struct PatSItem {
    CString Name;
    double Value = 0.0;
    int SizeInt = 0;
};

// The value tables of a legacy file as read: count names (5 bytes each,
// code page 932, NUL-padded) and values.
struct PatValueTables {
    const uint8_t* names = nullptr;
    const double* values = nullptr;
    int count = 0;

    CString NameAt(int i) const;
    double ValueAt(int i) const;
};

class PatS : public PatItems<PatSItem> {
public:
    // The first head.SizeCount values with the size links of the header.
    bool FromRecords(const PatB& head, const PatValueTables& tables);
};

// A joint: JointRef is the index of its face.
struct PatMItem {
    CString Name;
    double Value = 0.0;
    int JointRef = 0;
};
class PatM : public PatItems<PatMItem> {
public:
    // The head.JointCount values after the sizes, with the joint links.
    bool FromRecords(const PatB& head, const PatValueTables& tables);
    int GetFaceIndex(int i) const { return GetAt(i).JointRef; }
    bool SetFaceIndex(int i, int face);
};

// A value of the table: given (Mark other than -1) or derived by Op from
// the operands (1-based for operations 1..4, 0-based for 0 and below).
struct PatPItem {
    CString Name;
    double Value = 0.0;
    int16_t Mark = 0;
    int16_t Op = 0;
    int16_t First = 0;
    int16_t Second = 0;
};

class PatP : public PatItems<PatPItem> {
public:
    // count values with their 8-byte records; keeps the group counts of
    // the header, then solves.
    bool FromRecords(int count, const PatB& head, const uint8_t* records, const PatValueTables& tables);
    // Takes the values of the sizes, then of the joints, while both lists
    // last; solves when one changed. False when both are empty or nothing
    // changed.
    bool UpdateValues(const PatS& sizes, const PatM& joints);
    // Works out the derived values in place; true when every item is solved.
    // False on a cycle or an operand outside the table (the load fails).
    bool Solve();

    int SizeCount = 0;
    int JointCount = 0;
    int UnconvertedCount = 0;
    int TrailingCount = 0;
};

// The value solver over a table (see PatP::Solve).
bool SolvePatValues(std::vector<PatPItem>& items);

// Line segments as point pairs, with two doubles per point.
class PatSeg {
public:
    virtual ~PatSeg() = default;
    int GetCount() const { return int(Points.size()); }
    // Point i, or the zero point outside the list.
    P3 GetAt(int i) const;
    void RemoveAll();

    std::vector<P3> Points;
    std::vector<std::array<double, 2>> Extra;
};

// Display points.
class PatVtx : public PatSeg {};

constexpr int kPatSizeLines = 10;

// Size lines: names and the two ends of each.
class PatSDsp : public PatSeg {
public:
    std::array<CString, kPatSizeLines> Names;
    std::array<P3, kPatSizeLines> Starts{};
    std::array<P3, kPatSizeLines> Ends{};
};

// The work outline of one face.
class PatSSeg {
public:
    int GetCount() const { return int(Points.size()); }
    P3 GetAt(int i) const;

    std::array<int, 4> Ints{};
    std::vector<P3> Points;
};

constexpr int kPatFormulaMax = 20;

class Pat {
public:
    Pat();
    Pat(const Pat& other);
    Pat& operator=(const Pat& other);
    ~Pat();

    // The text a legacy pattern gives as its cut and volume formula.
    CString GetFormulaText() const { return FormulaText; }
    // At most twenty characters are kept.
    void SetFormulaText(const CString& text);
    PatB& GetBlocks() { return *Blocks; }
    const PatB& GetBlocks() const { return *Blocks; }

    // --- Files ---------------------------------------------------------------

    // Reads the pattern of a code (its TVQ file, else its block through the
    // key table) or of a TVQ path, values converted from bu (unit 5) into
    // unit, then builds it. Every count and index is checked against the
    // bytes and tables; on any failure false and an empty Pat.
    bool Load(const wchar_t* code, WORD unit, int shakuFlag);
    // The key text (the pattern's name) as a formula over the sizes, less
    // the joints of their letter, in hundreds.
    double EvalNameFormula() const;
    // The key text; false (unchanged) over 19 characters.
    bool SetKey(const CString& text);
    CString GetKey() const { return FormulaText; }

    // --- Geometry ------------------------------------------------------------

    // Vertex positions, face normals, arcs, the wire list, display points
    // and size displays from the records and the placement.
    bool Build();
    // The points of one edge (pairs, in the reference's direction) into
    // buffer, at most capacity of them; false when they do not fit.
    bool EdgePoints(int& count, P3* buffer, int capacity, const PatVRef& ref) const;
    bool EdgePointsOf(int& count, P3* buffer, int capacity, int edge) const;
    // Fills Outline with the segment pairs of face f.
    bool MakeFaceOutline(int f);
    // The outline's two-edge flag and split positions.
    bool OutlineIsTwoEdge() const { return Outline.Ints[1] != 0; }
    int OutlineSplit(int k) const { return Outline.Ints[size_t(2 + k)]; }

    // Placement setters: an unchanged value is true at once; else stored,
    // and with rebuild the result of Build.
    bool SetMirror(const std::array<int, 3>& flags, bool rebuild);
    bool SetRotation(const P3& degrees, bool rebuild);
    bool SetMove(const P3& move, bool rebuild);
    bool SetTargetCentre(const P3& centre, bool rebuild);
    bool SetReferenceCentre(const P3& centre, bool rebuild);
    bool SetMirror(int x, int y, int z, bool rebuild) { return SetMirror({x, y, z}, rebuild); }
    bool SetRotation(double x, double y, double z, bool rebuild) { return SetRotation(P3(x, y, z), rebuild); }
    bool SetMove(double x, double y, double z, bool rebuild) { return SetMove(P3(x, y, z), rebuild); }
    bool SetTargetCentre(double x, double y, double z, bool rebuild) { return SetTargetCentre(P3(x, y, z), rebuild); }
    bool SetReferenceCentre(double x, double y, double z, bool rebuild)
    {
        return SetReferenceCentre(P3(x, y, z), rebuild);
    }

    // Copies the values (count must match), solves and builds.
    bool SetSizeValues(const PatS& sizes);
    bool SetJointValues(const PatM& joints);
    bool GetSizes(PatS& out) const { out = Sizes; return true; }
    bool GetJoints(PatM& out) const { out = Joints; return true; }
    // How often Build ran (tests of the caches).
    int GetBuildCount() const { return BuildCount; }

    std::array<uint8_t, 32> Header{};
    uint16_t HeaderCount = 0;
    uint16_t FaceCap = 0;
    PatSf Faces;
    uint16_t EdgeCap = 0;
    PatE Edges;
    uint16_t CompCap = 0;
    PatC Comps;
    uint16_t VertCap = 0;
    PatV Verts;
    uint16_t ValueCount = 0;
    PatS Sizes;
    PatM Joints;
    PatP Values;
    uint16_t ShortCount = 0;
    PatSeg Segments;
    PatVtx Points;
    PatSDsp SizeLines;
    PatSSeg Outline;
    int32_t Field = 0;
    PatKeyRecord Key{};

    // Placement of the legacy geometry.
    std::array<double, 3> Rotation{};
    std::array<int, 3> Mirror{};
    P3 Position;
    P3 Offset;
    P3 Origin;
    // Position + Offset - Origin.
    P3 Translation;
    P3 ExtentMin;
    P3 ExtentMax;

private:
    bool LoadTables(CFile& file, bool singleFile, WORD unit, int shakuFlag);
    bool BuildVertices();
    void BuildNormals();
    bool BuildArcs();
    bool BuildWires();
    bool BuildSizeLines();
    bool ArcPoints(int& count, P3* buffer, int capacity, const PatEdge& edge, bool forward) const;

    std::unique_ptr<PatB> Blocks;
    CString FormulaText;
    int BuildCount = 0;
    // "DivideByCount" as read at the last build (-1: read on each edge).
    int DivideSetting = -1;
};

// The most points of one edge, and of the wire list or one face outline.
constexpr int kPatEdgePoints = 500;
constexpr int kPatListPoints = 2500;
