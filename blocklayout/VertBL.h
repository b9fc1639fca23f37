// Join reference points of a block layout: VertS1 relates two vertices of
// placed parts on its source side (entries 11, 12) to two on its destination
// side (entries 21, 22), each side with a move and a rotation given by
// formulas and their values. VertBL is the layout's owned list of them,
// stored as the "VertBL" section of a layout file.
#pragma once

#include <memory>
#include <vector>

#include "blocklayout/LayoutPoints.h"
#include "parts/Parts.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class BlockLay;
class CArchive;
class CDC;
class EyeM;
class List;
class Map2D;
class OpGL;
class VarCnv;

class VertS1 final : public CObject {
public:
    // Entry numbers of the four vertex references.
    enum Entry { k11 = 0, k12 = 1, k21 = 2, k22 = 3 };
    // Number of CSV columns of a row and of the title row.
    static constexpr int kColumnCount = 46;

    // Kind 0, the unset name, parts and vertices -1, zero positions, empty
    // formulas and zero values, empty display geometry.
    VertS1();
    // Fields copied; the display geometry of the copy is empty.
    VertS1(const VertS1& other);
    VertS1& operator=(const VertS1& other);
    ~VertS1() override;
    const char* GetClassName() const override { return "VertS1"; }

    // ---- Setters (each returns 1) ----
    int SetKind(int kind);
    int SetName(const wchar_t* name);
    int SetAllParts(int part);
    // Both parts of side 1 (11, 12) / of side 2 (21, 22).
    int SetParts1(int part);
    int SetParts2(int part);
    int SetPart11(int part);
    int SetPart12(int part);
    int SetPart21(int part);
    int SetPart22(int part);
    int SetAllVertices(int vertex);
    // Both parts and both vertices of a side.
    int SetEnds1(int part, int vertex);
    int SetVertices1(int vertex);
    int SetEnds2(int part, int vertex);
    int SetVertices2(int vertex);
    int SetEnd11(int part, int vertex);
    int SetVertex11(int vertex);
    int SetEnd12(int part, int vertex);
    int SetVertex12(int vertex);
    int SetEnd21(int part, int vertex);
    int SetVertex21(int vertex);
    int SetEnd22(int part, int vertex);
    int SetVertex22(int vertex);
    // Both positions of a side.
    int SetPositions1(const P3& p);
    int SetPositions2(const P3& p);
    int SetPosition11(const P3& p);
    int SetPosition12(const P3& p);
    int SetPosition21(const P3& p);
    int SetPosition22(const P3& p);
    // One move formula and its value.
    int SetMove1X(const wchar_t* formula, double value);
    int SetMove1Y(const wchar_t* formula, double value);
    int SetMove1Z(const wchar_t* formula, double value);
    int SetMove2X(const wchar_t* formula, double value);
    int SetMove2Y(const wchar_t* formula, double value);
    int SetMove2Z(const wchar_t* formula, double value);
    // One rotation formula and its value in degrees.
    int SetRotate1X(const wchar_t* formula, double value);
    int SetRotate1Y(const wchar_t* formula, double value);
    int SetRotate1Z(const wchar_t* formula, double value);
    int SetRotate2X(const wchar_t* formula, double value);
    int SetRotate2Y(const wchar_t* formula, double value);
    int SetRotate2Z(const wchar_t* formula, double value);

    // ---- Getters ----
    int GetKind() const { return m_kind; }
    CString GetName() const { return m_name; }
    int GetPart11() const { return m_part[k11]; }
    int GetPart12() const { return m_part[k12]; }
    int GetPart21() const { return m_part[k21]; }
    int GetPart22() const { return m_part[k22]; }
    int GetVertex11() const { return m_vertex[k11]; }
    int GetVertex12() const { return m_vertex[k12]; }
    int GetVertex21() const { return m_vertex[k21]; }
    int GetVertex22() const { return m_vertex[k22]; }
    P3 GetPosition11() const { return m_position[k11]; }
    P3 GetPosition12() const { return m_position[k12]; }
    P3 GetPosition21() const { return m_position[k21]; }
    P3 GetPosition22() const { return m_position[k22]; }
    double GetPosition11X() const { return m_position[k11].x; }
    double GetPosition11Y() const { return m_position[k11].y; }
    double GetPosition11Z() const { return m_position[k11].z; }
    double GetPosition12X() const { return m_position[k12].x; }
    double GetPosition12Y() const { return m_position[k12].y; }
    double GetPosition12Z() const { return m_position[k12].z; }
    double GetPosition21X() const { return m_position[k21].x; }
    double GetPosition21Y() const { return m_position[k21].y; }
    double GetPosition21Z() const { return m_position[k21].z; }
    double GetPosition22X() const { return m_position[k22].x; }
    double GetPosition22Y() const { return m_position[k22].y; }
    double GetPosition22Z() const { return m_position[k22].z; }
    CString GetMoveFormula1X() const { return m_moveFormula[0]; }
    CString GetMoveFormula1Y() const { return m_moveFormula[1]; }
    CString GetMoveFormula1Z() const { return m_moveFormula[2]; }
    CString GetMoveFormula2X() const { return m_moveFormula[3]; }
    CString GetMoveFormula2Y() const { return m_moveFormula[4]; }
    CString GetMoveFormula2Z() const { return m_moveFormula[5]; }
    P3 GetMove1() const { return m_move[0]; }
    P3 GetMove2() const { return m_move[1]; }
    CString GetRotateFormula1X() const { return m_rotateFormula[0]; }
    CString GetRotateFormula1Y() const { return m_rotateFormula[1]; }
    CString GetRotateFormula1Z() const { return m_rotateFormula[2]; }
    CString GetRotateFormula2X() const { return m_rotateFormula[3]; }
    CString GetRotateFormula2Y() const { return m_rotateFormula[4]; }
    CString GetRotateFormula2Z() const { return m_rotateFormula[5]; }
    P3 GetRotate1() const { return m_rotate[0]; }
    P3 GetRotate2() const { return m_rotate[1]; }
    // (position 11 + position 12) / 2 + move 1.
    P3 GetSourcePoint() const;
    // (position 21 + position 22) / 2 + move 2.
    P3 GetDestinationPoint() const;
    // Midpoint of the source and the destination point.
    P3 GetJoinPoint() const;

    // Part and vertex of an entry (k11..k22); position likewise.
    int GetPartAt(int entry) const { return m_part[entry]; }
    int GetVertexAt(int entry) const { return m_vertex[entry]; }
    const P3& GetPositionAt(int entry) const { return m_position[entry]; }
    void SetPositionAt(int entry, const P3& p) { m_position[entry] = p; }

    // ---- Display ----
    // Builds the display geometry (points, side paths, rotation marks) from
    // positions, moves and rotations, stores it and returns a copy.
    Parts MakeDisplayParts();
    // The stored display geometry, built first when it has no vertex.
    Parts GetDisplayParts();
    // The display geometry in the kind's palette colour: dotted pen of
    // width 2, solid brush of the complementary colour, text colour
    // RGB(241, 0, 0); pen, brush and text colour restored. 1.
    int DrawDC(CDC* dc, const EyeM& eye, const Map2D& map);
    // The display geometry through the drawer in the kind's palette colour,
    // then palette colour 15. 1.
    int DrawGL(OpGL& gl, int a, int b);
    // The 33 list cells of the point. 1.
    int AddListTexts(List& list);

    // ---- CSV ----
    // The 46 tagged values, each followed by ",", then a blank.
    CString MakeCsvRow() const;
    // Stores every non-empty field of the row by its column code. 1.
    int ReadCsvRow(const wchar_t* row, const CWordArray& codes);
    // Stores one field by column code (no recomputation); other codes do
    // nothing. 1.
    int SetColumn(const wchar_t* text, int code);

    // Palette index the point is drawn in: 12 for kind 0, 13 for kind 1, 3
    // for kind 2, else 9.
    int DrawColorIndex() const;

private:
    void CopyFields(const VertS1& other);

    int m_kind = 0;
    CString m_name;
    int m_part[4] = {-1, -1, -1, -1};
    int m_vertex[4] = {-1, -1, -1, -1};
    P3 m_position[4];
    CString m_moveFormula[6];
    P3 m_move[2];
    CString m_rotateFormula[6];
    P3 m_rotate[2];
    Parts m_display;
};

// The CSV text of a kind ("TypeSrc____"...; "Type__Bug__" outside 0..10).
CString VertKindCsvText(int kind);
// The list text of a kind ("結合基準点", "結合先頂点", else as the CSV text).
CString VertKindListText(int kind);
// The title row: the 46 column names, each followed by ",", then U+3000.
CString VertTitleRow();
// The code of a title column (1..68), 0 for any other name.
int VertColumnCode(const CString& name);

class VertBL final : public CObject {
public:
    VertBL();
    // Deep copies of the entries (null entries stay null).
    VertBL(const VertBL& other);
    VertBL& operator=(const VertBL& other);
    ~VertBL() override;
    const char* GetClassName() const override { return "VertBL"; }

    // Member form. Storing: nothing for an empty list, else the class
    // record ("VertBL", "1.0", entries + 1 lines) and the lines as one text.
    // Loading: RemoveAll; the record of another class is left for the next
    // reader (the archive moved back to its start). 1 when a section was
    // written or read, else 0.
    int Serialize(CArchive& ar);
    // Text section whose class line is lines[index]: its rows appended to
    // the list. The header's line count (clamped to the lines that remain),
    // 0 with a message when lines[index] is no class line.
    int ImportCSV(const CStringArray& lines, int index);
    // Appends the class line, the title row and one row per entry. true.
    bool ExportCSV(CStringArray& lines) const;
    // Appends the title row and one row per entry (empty for a null one),
    // each ending in CR LF. 1.
    int MakeCSVLines(CStringArray& lines) const;
    // Title row, then one new point per further row (existing entries
    // stay); false when there are no rows.
    bool ImportCSV(const CStringArray& rows);

    int RemoveAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Non-null entries of kind k.
    int CountKind(int kind) const;
    int CountReferencePoints() const { return CountKind(1); }
    int CountDestinationVertices() const { return CountKind(2); }
    // Non-null entries with exactly this name.
    int CountName(const wchar_t* name) const;
    // Index of the first such entry, -1 when none.
    int FindName(const wchar_t* name) const;
    // Entry i; null out of range.
    VertS1* GetAt(int i) const;
    // Deletes entry i and closes the gap; false when there is none.
    bool RemoveAt(int i);
    // Takes ownership. 1.
    int Add(std::unique_ptr<VertS1> point);
    // Inserts at i (clamped to 0..count). 1.
    int InsertAt(int i, std::unique_ptr<VertS1> point);
    // Positions from the layout, formulas evaluated with the common
    // dimensions' calculator, display geometry rebuilt. A reference to a
    // missing part or vertex keeps its stored position. 1.
    int Recalc(BlockLay& layout);
    // Recalc with a copy of the calculator and the layout's point lookup.
    int Recalc(const VarCnv& calculator, const LayoutPointLookup& find);
    // Every point drawn (progress shown). 1.
    int DrawDC(CDC* dc, const EyeM& eye, const Map2D& map);
    // Lighting off, every point drawn, then palette colour 15. 1.
    int DrawGL(OpGL& gl, int a, int b);
    // Fills the list "VTL_LST"; false when the list has no such block.
    bool AddListTexts(List& list);

    // The class line of the section for the current count.
    CString SectionHeader() const;

private:
    std::vector<std::unique_ptr<VertS1>> m_items;
};
