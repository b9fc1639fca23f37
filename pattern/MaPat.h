// One pattern: the parametric model of a product part as a TVK file holds
// it. Header texts and numbers, the seven record arrays (owned), history,
// comment, file version, path and the caches of the geometry built from it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/P3A.h"
#include "parts/Parts.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "pattern/MaRecords.h"
#include "pattern/OnDemand.h"
#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/RuntimeClass.h"
#include "system/P3.h"

class MaPat;
class MapReportSink;

// Where a read-back's final bytes go: handed the target string, it takes
// the bytes and leaves the string empty.
using ReadBackDrain = std::function<void(std::string& utf16)>;

class MaPatReportCounts;
class VarCnv;
class OpGL;
class EyeV;
class EyeM;
class Map2D;
class CDC;
// Reads a MaPat object from the archive (ReadObject with MaPat's class).
CArchive& operator>>(CArchive& ar, MaPat*& pattern);

// The base save version: "MaPat"/"SaveVersion" of the product profile, read
// once per process, when it is 19970920, 20051020, 20070000 or 20100000;
// else 20052000.
int GetPatSaveVersion();
// The next GetPatSaveVersion reads the setting again (tests).
void ResetPatSaveVersion();

// The text stamp and program path of the save information block
// ("%a %b %d %H:%M:%S %Y" and a path); empty texts restore the build's stamp
// and the running program (tests pin them).
void SetTvkSaveOrigin(const wchar_t* buildStamp, const wchar_t* programPath);
// The program path the pattern texts name (the pinned one, else the
// running program).
CString TvkProgramPath();

// Puts text in front of the file's text (empty when the file is missing)
// and replaces the file whole with the result as UTF-16LE with a mark;
// false when it cannot be written (the old file then stays as it was).
bool PrependTextToFile(const wchar_t* path, const wchar_t* text);

// For a pattern with components: the display parts of each part of a
// copy's MakePartsA, each as a Parts1 (pen colour 0, style 2, no name),
// into out; else out emptied. out.
PartsA MaPat_ComponentPartsA(PartsA& out, const MaPat& pattern);

class MaPat : public CObject {
public:
    MaPat();
    // Everything but the polygon cache and the path.
    MaPat(const MaPat& other);
    // What the copy takes, taken over without copying a record; other is
    // left as after RemoveAll (its Path kept).
    MaPat(MaPat&& other);
    MaPat& operator=(const MaPat&) = delete;
    // As CopyFrom (Path kept), taking other's contents; other as after
    // RemoveAll.
    MaPat& operator=(MaPat&& other);
    ~MaPat() override;
    const char* GetClassName() const override { return "MaPat"; }
    // "MaPat", schema 0; archives make a default MaPat and load it through
    // Serialize.
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass* RuntimeClass();

    // RemoveAll, then the copy constructor's copy; Path is kept.
    virtual MaPat& CopyFrom(const MaPat& other);
    // Empties the pattern (Path is kept); 1.
    virtual int RemoveAll();

    // 20051600, raised to 20051601..20051604 by the functions the variable
    // formulas use.
    virtual int MinFormulaVersion() const;
    // More than one component, a component of type 1, or an edge shown 'l'
    // or 'a'.
    virtual bool NeedsFormat2007() const;
    virtual bool HasSeveralComps() const;
    virtual bool HasCompType1() const;
    virtual bool HasLineEdges() const;

    virtual int GetVersion() const { return Version; }
    virtual int SetVersion(int version) { Version = version; return 1; }

    virtual int GetCompCount() const { return int(Comps.size()); }
    virtual int GetFaceCount() const { return int(Faces.size()); }
    virtual int GetVarCount() const { return int(Vars.size()); }
    virtual int GetSizPCount() const { return int(SizPs.size()); }
    virtual int GetMejiCount() const { return int(Mejis.size()); }
    virtual int GetVertCount() const { return int(Verts.size()); }
    virtual int GetEdgeCount() const { return int(Edges.size()); }

    // Record i, or null out of range.
    virtual MaComp* GetComp(int i) const { return At(Comps, i); }
    virtual MaFace* GetFace(int i) const { return At(Faces, i); }
    virtual MaVarS* GetVarS(int i) const { return At(Vars, i); }
    virtual MaSizP* GetSizP(int i) const { return At(SizPs, i); }
    virtual MaMeji* GetMeji(int i) const { return At(Mejis, i); }
    virtual MaVert* GetVert(int i) const { return At(Verts, i); }
    virtual MaEdge* GetEdge(int i) const { return At(Edges, i); }
    // The positions of face i's vertices (a missing vertex leaves its point
    // as it was); false when there is no face i.
    // A corner whose vertex is missing is left out (no stale point).
    virtual bool GetFacePoints(int i, P3A& points) const;
    // The positions of all vertices.
    virtual P3A GetVertexPoints() const;
    P3A GetVertPoints() const { return GetVertexPoints(); }
    // The variable table itself (the records' linkers take it).
    const MaVarSArray& GetVarArray() const { return Vars; }

    // The record's line with trailing white space removed; empty out of range.
    virtual CString GetCompText(int i) const { return TextOf(Comps, i); }
    virtual CString GetFaceText(int i) const { return TextOf(Faces, i); }
    virtual CString GetVarText(int i) const { return TextOf(Vars, i); }
    virtual CString GetSizPText(int i) const { return TextOf(SizPs, i); }
    virtual CString GetMejiText(int i) const { return TextOf(Mejis, i); }
    virtual CString GetVertText(int i) const { return TextOf(Verts, i); }
    virtual CString GetEdgeText(int i) const { return TextOf(Edges, i); }
    CString GetVarSText(int i) const { return GetVarText(i); }

    // The stored normal of face i; when it is zero (within 1e-7) it is worked
    // out from the face's points ((0, 0, 1) when it cannot be) and stored.
    // The zero vector when there is no face i.
    virtual P3 GetFaceNormal(int i);

    virtual CString GetShapeCode() const { return ShapeCode; }
    virtual WORD GetUnit() const { return Unit; }
    virtual CString GetPartName() const { return PartName; }
    virtual CString GetCutFormula() const { return CutFormula; }
    virtual CString GetVolumeFormula() const { return VolumeFormula; }
    virtual SHORT GetRefVertexCount() const { return RefVertexCount; }
    virtual CString GetHistory() const { return History; }
    virtual int SetPartName(const CString& s) { PartName = s; return 1; }
    int SetName(const CString& s) { return SetPartName(s); }
    virtual int SetUnit(WORD unit) { Unit = unit; return 1; }
    virtual int SetCutFormula(const CString& s) { CutFormula = s; return 1; }
    virtual int SetVolumeFormula(const CString& s) { VolumeFormula = s; return 1; }
    virtual int SetRefVertexCount(SHORT n) { RefVertexCount = n; return 1; }
    virtual int SetHistory(const CString& s) { History = s; return 1; }
    // The reader's setter (the pattern has no other).
    int SetShapeCode(const CString& s) { ShapeCode = s; return 1; }

    // Minimum and maximum of the built geometry; all zero: not computed.
    virtual Box3 GetBox() const { return Box; }
    // The display builders store the extent they built.
    int SetBox(const Box3& box) { Box = box; return 1; }
    WORD GetGeomUnit() const { return GeomUnit; }

    // Each builds a new record from the source's TextLine, numbers it, rebuilds
    // its line (MakeText) and appends it; 1.
    virtual int AddComp(const MaComp& source);
    virtual int AddFace(const MaFace& source);
    // An automatic source is named "$" and one more than the highest number
    // of the automatic variables with names longer than one character ("$0"
    // for none).
    virtual int AddVarS(const MaVarS& source);
    // The record AddVarS appends for source as variable no; an automatic
    // source's record is named "$" and number.
    static std::unique_ptr<MaVarS> MadeVarRecord(const MaVarS& source, int no, long long number);
    // The record itself made into the one MadeVarRecord(record, no, number)
    // gives, its buffers reused.
    static void MakeVarRecordOf(MaVarS& record, int no, long long number);
    virtual int AddSizP(const MaSizP& source);
    virtual int AddMeji(const MaMeji& source);
    virtual int AddVert(const MaVert& source);
    virtual int AddEdge(const MaEdge& source);

    // Appends a record as it stands (the text reader keeps the lines read).
    void AppendComp(std::unique_ptr<MaComp> r) { Comps.push_back(std::move(r)); }
    void AppendFace(std::unique_ptr<MaFace> r) { Faces.push_back(std::move(r)); }
    void AppendVarS(std::unique_ptr<MaVarS> r);
    void AppendSizP(std::unique_ptr<MaSizP> r) { SizPs.push_back(std::move(r)); }
    void AppendMeji(std::unique_ptr<MaMeji> r) { Mejis.push_back(std::move(r)); }
    void AppendVert(std::unique_ptr<MaVert> r) { Verts.push_back(std::move(r)); }
    void AppendEdge(std::unique_ptr<MaEdge> r) { Edges.push_back(std::move(r)); }
    // Records built elsewhere appended in order (an empty table takes the
    // list over whole).
    void AppendFaces(std::vector<std::unique_ptr<MaFace>>&& r) { AppendAll(Faces, std::move(r)); }
    void AppendVerts(std::vector<std::unique_ptr<MaVert>>&& r) { AppendAll(Verts, std::move(r)); }
    void AppendEdges(std::vector<std::unique_ptr<MaEdge>>&& r) { AppendAll(Edges, std::move(r)); }
    // Records of MadeVarRecord appended in order: what AddVarS gives when
    // their automatic numbers run on from NextAutoVarNumber.
    void AppendVars(std::vector<std::unique_ptr<MaVarS>>&& r);
    // The variable table moved out: the pattern is left without variables.
    MaVarSArray TakeVars();
    // The number AddVarS gives the next automatic variable's name.
    long long NextAutoVarNumber();

    // The display character of every edge from the normals of its two faces
    // (EdgeDispChar); a changed edge gets its line rebuilt. true.
    virtual bool ClassifyEdges();

    // Appends the TVK lines of the pattern in the layout of its save version
    // (each ending CR LF; the history and comment elements as they stand);
    // 1. The size text of a pattern whose Box has no extent is measured on a
    // built copy (the pattern's own Box stays).
    virtual int ExportText(CStringArray& lines);
    // The save version of one file: GetPatSaveVersion, "SaveVer2015" when
    // set, 20070000 for a pattern that needs it (unless "SaveVer2007" is
    // positive), else MinFormulaVersion when above 20051600.
    virtual int ChooseSaveVersion() const;

    // --- Display geometry (pattern/MaPatDisplay.cpp) ---------------------------
    // Missing records are skipped; a face whose points cannot be taken gives
    // nothing; degenerate triangles (normal within 1e-7 of zero) are dropped.

    // Relinks, then the convex polygons of every face into the polygon cache.
    // true.
    virtual bool MakeFacePolygons();
    // Relinks and builds the component parts, then the body geometry: the
    // kinds "BAPat\MakeParts" switches on (lines, vertices, joints, size
    // labels, faces), merged.
    virtual Parts MakeParts();
    // The faces of the pattern (per component with components); with edges,
    // also its edges with their face links.
    virtual Parts MakePartsFace(bool withEdges);
    virtual Parts MakeSizeParts();
    virtual Parts MakeJointParts();
    // Points at the reference vertices.
    virtual Parts MakeVertexParts();
    // Lines of the shown edges ('N', 'w', 'l'), per component with components.
    virtual Parts MakeLineParts();
    // MakeLineParts().GetExtent(), bit for bit, without building the parts
    // when the pattern has no components: the zeroed box for no lines.
    Box3 GetLineExtent();
    // Face i as quads and triangles; the second integer is ignored.
    virtual Parts MakeFacePart(int i, int unused);
    // The label of input size line i, moved off the line by a tenth of the
    // box centre's distance from the origin; with lines, the dimension line
    // and its two extension lines.
    virtual Parts MakeSizePart(int i, bool withLines);
    // Joint i: with the outline flag its faces as faces, else a slab of the
    // joint's width under each face (nothing for width 0).
    virtual Parts MakeJointPart(int i, bool outline);
    // A line of edge i when it exists, is shown (or all is set) and both its
    // vertices exist; else empty.
    virtual Parts MakeEdgeLine(int i, bool all);
    // The geometry of component c (c = -1: of the elements of no component);
    // empty for c at or above the component count.
    virtual Parts1 MakeBaseParts1(int c);
    // The display part of component i (i < 0 the base part), built once and
    // cached; empty for i at or above the component count.
    virtual Parts1 MakeCompParts(int i);
    // The base part and every component's part built; a copy of the
    // component parts followed by the base part when it holds anything.
    virtual PartsA MakePartsA();
    // A copy of the body geometry, built (and the box set from its extent)
    // when the cache is empty.
    virtual Parts GetDisplayParts();
    // The k-th size line whose name does not begin with "@"; false when
    // there is none.
    virtual bool GetSizeLine(int k, P3& start, P3& end, CString& name) const;
    // Recalc, the display caches cleared, the body geometry and the box
    // built again. 1.
    virtual int Refresh();
    // The convex polygons of the faces (MakeFacePolygons fills them).
    const PgonA& GetFacePolygons() const { return m_pgons; }

    // --- Drawing (pattern/MaPatDrawGL.cpp) ---------------------------------------
    // The OpenGL slots draw into gl's current context as the eye sees it,
    // each element switched by "MaPat\DrawFlags"; the view value is passed
    // on. Each returns 1.

    // The scene: relinked, frame cleared, eye (and light) set; faces,
    // joints, edges, size lines, vertices and extra in their palette
    // colours, one flush; then the component parts (built when missing).
    // A pattern whose box has no extent is seen by its line geometry's box.
    virtual int DrawGL(OpGL& gl, const EyeV& eye, int view);
    // The component parts list (built when it and the base part are empty),
    // then the body geometry (built when missing, setting the box) into the
    // device context. 1.
    virtual int Draw(CDC* dc, const EyeM* eye, const Map2D* map);
    // The faces' convex pieces (divided once per change of the pattern), or
    // with "DrawFaceTess" the faces through the GLU tessellator.
    virtual int DrawFacesGL(OpGL& gl, const EyeV& eye, int view);
    // Size lines with their names (or, before 19970920, the "$" names of
    // the vertices' coordinate variables).
    virtual int DrawSizesGL(OpGL& gl, const EyeV& eye, int view);
    // The faces of every joint as convex pieces.
    virtual int DrawJointsGL(OpGL& gl, const EyeV& eye, int view);
    // The reference vertices as points with their numbers.
    virtual int DrawVertsGL(OpGL& gl, const EyeV& eye, int view);
    // Edges by display character: width, stipple and switch of each kind.
    virtual int DrawLinesGL(OpGL& gl, const EyeV& eye, int view);
    // Nothing.
    virtual int DrawExtraGL(OpGL& gl, const EyeV& eye, int view);
    // DrawGL in its straightforward form: a flush after every element, one
    // tessellator per face and every face divided anew. The same pixels
    // (tests and benchmarks compare the two).
    int DrawGLReference(OpGL& gl, const EyeV& eye, int view);
    // The component parts list as cached (empty until built).
    const PartsA& GetCachedPartsA() const { return *m_partsA; }

    // --- Joints of faces (conversion/PartsA_CTVK.cpp) ---------------------------

    // Joins each listed face to the joint of its side ("MA1" .. "MH2" on the
    // sides of the box of the line parts, else "MC", "MD", "ME", "MX", "MY",
    // "MZ" or "MJ" with the joint count + 1), making the joint and its
    // variable (value) when missing; sets the faces' joint flags. 1.
    virtual int SetFaceJoints(const CArray<int, int>& faces, double value);
    // Keeps the joints that have a first face, renumbered from 0. 1.
    virtual int PurgeJoints();
    // Swap joint i with the next (previous) one; false out of range.
    virtual bool MoveJointDown(int i);
    virtual bool MoveJointUp(int i);

    // --- Evaluation -----------------------------------------------------------

    // Evaluates every variable: the plain named ones until no value changes
    // (a cycle stops after a bounded number of passes), then every formula
    // once more from its prepared text, each changed value registered anew;
    // clears the built geometry and relinks. 1.
    virtual int Recalc();
    // Raises an old version (size lines, the first variable's line) and
    // links vertices (by name for 19970620, else by number) and size lines
    // (not for 19970620 and 19970720) to the variables. 0 for version 0.
    virtual int Relink();
    // A calculator holding every variable with its value: the named ones
    // first (the first calculator holds at most 20000), then the automatic
    // ones unless "Debug\MaPat\GetVarCnv"/"IsOnlySizeAll" is set.
    virtual VarCnv GetVarCnv();
    // The first plain named variable called name (trailing blanks ignored),
    // up to the first missing record; -1 when none.
    virtual int FindVarByName(const CString& name) const;

    // Converts every length from the unit the values are in (GeomUnit when
    // set, else Unit) into unit (shakuFlag: one shaku is 0.3 m): values of
    // variables other than non-length size names, a size name's numeric
    // formula, size-line values; the box is zeroed and the pattern
    // evaluated. Afterwards Unit and GeomUnit both name unit, so a second
    // call changes nothing. 1.
    int ConvertUnit(WORD unit, int shakuFlag);

    // --- Size lines and joints by their variables ----------------------------

    // The variable named like the k-th input size line (names beginning
    // with "@" skipped) or k-th joint; -1 when none.
    int GetSizPVarIndex(int k) const;
    int GetMejiVarIndex(int k) const;
    // The first size line (joint) named name, trailing blanks ignored on
    // both sides; -1 when none.
    int FindSizP(const CString& name) const;
    int FindMeji(const CString& name) const;
    // Size lines whose name is empty or does not begin with "@", up to the
    // first missing record.
    int CountInputSizes() const;
    int CountMeji() const { return GetMejiCount(); }
    CString GetSizPVarName(int k) const;
    double GetSizPValue(int k) const;
    CString GetSizPFormula(int k) const;
    CString GetMejiVarName(int k) const;
    double GetMejiValue(int k) const;
    CString GetMejiFormula(int k) const;
    // Value and formula text (15 digits) of the size line's variable;
    // re-evaluates when the value changed. false when there is no variable.
    bool SetSizPValue(SHORT k, double value);
    // The same for the named variable: true whenever it was found and set;
    // recalc says whether a changed value is re-evaluated.
    bool SetVarValueByName(const CString& name, double value, bool recalc);
    // Formula of the variable, then Recalc; false when there is none.
    virtual bool SetSizPFormula(int k, const CString& formula);
    bool SetVarFormulaByName(const CString& name, const CString& formula);
    // Only the value of the joint's variable; false when there is none.
    bool SetMejiValue(int k, double value);
    bool SetMejiValueByName(const CString& name, double value, bool recalc)
    {
        return SetVarValueByName(name, value, recalc);
    }
    virtual bool SetMejiFormula(int k, const CString& formula);
    bool SetMejiFormulaByName(const CString& name, const CString& formula)
    {
        return SetVarFormulaByName(name, formula);
    }
    // Rebuilds every variable's line, then sets every size line's value to
    // the distance between its points and rebuilds its line. 1.
    int UpdateSizPLengths();

    // --- Files ---------------------------------------------------------------

    // The lines of a TVK file into this emptied pattern: header values,
    // records, history and comment (a read ";Save Info" block and the size
    // pair dropped: the writer writes both anew); names of size lines fixed
    // up. false (nothing changed) for no lines.
    virtual bool ImportText(const CStringArray& lines);
    // The same over views of the lines (the file reader's views of its
    // whole text).
    bool ImportTextLines(const std::vector<std::wstring_view>& lines);
    // Reads the file (".tvh" the archive form, any other the text form).
    // false with a logged line for a missing file, a message box when it
    // cannot be opened, and false with the pattern emptied for a file the
    // reader refuses (cut short, bad counts or sections).
    virtual bool Load(const wchar_t* path);
    // Load without the records of a text file (components, variables,
    // faces, size lines, joints, vertices, edges): the header values,
    // history and comment read as Load reads them, with its result and
    // messages. A TVH file loads whole.
    bool LoadHeadOnly(const wchar_t* path);
    // Writes the file whole through the safe-replace writer; a failed save
    // leaves the old file and shows "ファイルに保存できません".
    virtual bool Save(const wchar_t* path);
    // Save without the message: false when the writer refused the pattern
    // or the file could not be replaced.
    bool StoreFile(const wchar_t* path);
    // The bytes StoreFile writes for the path (the archive records it);
    // false when the writer refused the pattern.
    bool StoreBytes(const wchar_t* path, std::vector<BYTE>& bytes);
    // The text of StoreBytes's bytes as DecodeText reads them back, in
    // UTF-16LE (no mark) appended to utf16, made without the bytes; the
    // pattern changes as StoreBytes changes it. false as StoreBytes. With
    // a drain, a TVK text's bytes are handed on as they become final (see
    // TvkReadBack), so that a large text is never whole in memory.
    bool StoreReadBack(const wchar_t* path, std::string& utf16, const ReadBackDrain& drain = {});
    // Loads or stores by the archive's direction and its file's extension;
    // records the file's path first. Storing answers 0 when the writer
    // refused the pattern. Archive errors are thrown.
    virtual int Serialize(CArchive& ar);
    // The text form both ways: loading reads the rest of the archive;
    // storing writes the TVK text and keeps the version it wrote.
    int SerializeText(CArchive& ar);
    // The archive form ("K Arc B" and five sections); a file without that
    // header is read as text. A section of another class or version, or a
    // count beyond the bytes left, throws CArchiveException.
    int SerializeBinary(CArchive& ar);
    void SerializeVarSection(CArchive& ar);
    void SerializeVarSectionV01(CArchive& ar, int count);
    void SerializeVertSection(CArchive& ar);
    void SerializeFaceSection(CArchive& ar);
    void SerializeEdgeSection(CArchive& ar);
    void SerializeOtherSection(CArchive& ar);

    virtual CString GetComment() const { return CommentText; }
    virtual int SetComment(const CString& s) { CommentText = s; return 1; }
    virtual CString GetPath() const { return Path; }
    virtual int SetPath(const CString& s) { Path = s; return 1; }

    // The highest automatic variable number by a scan of the whole table
    // (false when there is none); AddVarS answers it from a cache.
    bool ScanAutoVarMax(long long& max) const;

    // --- Editing: formula texts (conversion/MaPatFormula.cpp) -----------------

    // prefix (empty: "EMPTY") followed by one more than the highest number
    // after the prefix among the named variables (their leading digits).
    CString NextVarName(const CString& prefix) const;
    // One number free after every non-empty prefix (0 for none).
    int FreeVarNumber(const CStringArray& prefixes) const;
    int FreeVarNumber5(const CString& p1, const CString& p2, const CString& p3, const CString& p4,
                       const CString& p5) const;
    // The formula texts that express value through the variables of the
    // direction (equal, double, half, 5-degree sine factors, differences
    // with the direction's size variable); true.
    bool SuggestFormulas(CStringArray& list, double value, int direction) const;
    // SuggestFormulas, extra appended when not empty, later repeats removed.
    bool SuggestFormulasUnique(double value, int direction, CStringArray& list, const CString& extra) const;
    // false (list untouched) without a variable.
    bool SuggestVarFormulas(const MaVarS* var, CStringArray& list) const;

    // --- Editing: size variables of a point group (conversion/MaPatSizeVars.cpp)

    // The @VMIN/@VLEN/@VMAX set of one free number for each flagged axis on
    // which the points have an extent; true.
    bool AddExtentSizeVars(const P3A& points, int flagX, int flagY, int flagZ);
    // Minimum, length and maximum variables of one axis (0x11, 0x21, 0x31),
    // anchored to the size variable, a size line for the length, and the
    // proportional vertex variables rewritten on the length; true.
    bool AddAxisSizeVars(const P3A& points, int axis, const CString& minName, const CString& maxName,
                         const CString& lenName);
    // The variables the vertices at the points use on the axis code (0x11,
    // 0x21, 0x31, pairs 0x81..0x83 and 0x91..0x93, 0 all three), each list
    // by value and grouped X, Y, Z; false for no output, no points or no
    // vertex there.
    bool CollectVertexVars(const P3A& points, CArray<int, int>* out, int axis) const;
    // One new automatic variable per distinct flagged coordinate of the
    // vertices at the points, which then refer to them; true.
    bool AddCoordinateVars(const P3A& points, int flagX, int flagY, int flagZ);
    // New vertices at the points scaled and moved, on existing or new
    // coordinate variables; false when no vertex lies at the points.
    bool CopyVerticesScaled(const P3A& points, const P3& scale, const P3& offset);
    // The variables named by the first word of the parts' texts; false for
    // no output or no parts, else whether any was found.
    bool FindVarsByTexts(const PartsA* parts, CArray<int, int>* out) const;
    // Replaces a name (one token, kept text between tokens) or an
    // expression (every whole occurrence) in every formula; false for an
    // empty old text.
    bool ReplaceNameInFormulas(const CString& oldText, const CString& newText);

    // --- Editing: item texts and size lines (conversion/MaPatItems.cpp) -------

    // Kind 1: the variable name of input size i; else empty.
    CString GetItemSizeName(int kind, int index) const;
    // The kind's caption prefix and the size name without trailing blanks.
    CString GetItemCaption(int kind, int index) const;
    // Kind 0 the prompt text, kind 1 the size's formula, else "？？".
    CString GetItemValueText(int kind, int index) const;
    // Size lines and their variables between pairs of the vertices at the
    // points, per flagged axis (diagonals without flags); false when no
    // vertex lies at the points.
    bool AddSizeLines(const P3A& points, int flagX, int flagY, int flagZ);
    // Drops the size lines whose ends refer to the same variables; true.
    bool RemoveNullSizeLines();
    // Swaps size line i with its neighbour; false out of range.
    bool MoveSizeLineDown(int i);
    bool MoveSizeLineUp(int i);
    // Renames a plain named variable and its uses in every formula (kept
    // text between tokens); false when there is none of that name.
    bool RenameVar(const CString& oldName, const CString& newName);

    // --- Report (conversion/MaPatReport.cpp) ------------------------------------

    // Each opens its "MAP_" section and writes its records' cells; false
    // only when the section cannot be opened.
    bool ReportList(MapReportSink& sink);
    bool ReportOther(MapReportSink& sink);
    bool ReportFaces(MapReportSink& sink);
    bool ReportJoints(MapReportSink& sink);
    bool ReportSizPs(MapReportSink& sink);
    bool ReportEdges(MapReportSink& sink);
    bool ReportVerts(MapReportSink& sink);
    bool ReportVars(MapReportSink& sink);
    // "MAP_VARS" for the variables of the vertices at the points; false
    // when there is none.
    bool ReportVarsOfPoints(MapReportSink& sink, const P3A& points, int axis, CArray<int, int>* list);
    // "MAP_VARS" sorted by value (1) or formula (other non-zero); 0 is
    // ReportVars. true.
    bool ReportVarsSorted(MapReportSink& sink, int order, CArray<int, int>* list);
    // One row of 13 cells; the pattern is not changed. false ("Error") for
    // a missing variable.
    bool ReportVar(MapReportSink& sink, int i, VarCnv& calculator);
    bool ReportVert(MapReportSink& sink, int i);
    // "MAP_VERT" for the vertices exactly at the points, smallest X first.
    bool ReportVertsAt(MapReportSink& sink, const P3A& points, CArray<int, int>* list);
    // Reorder variable indexes by value (X, Y, Z groups; other directions
    // dropped) or by formula (others, X, Y, Z); 1.
    int SortVarIndicesByValue(CArray<int, int>& list) const;
    int SortVarIndicesByFormula(CArray<int, int>& list) const;
    // --- Variable clean-up (each rebuilds what it changes; true) ------------------
    // A negative variable index in a vertex or size line counts as none.

    // Every later repeat of a name not beginning with "$" becomes "$_" + name.
    virtual bool RenameSameNameVars();
    // Automatic variables that no vertex and no size line refers to are
    // deleted (variable 0 and named ones stay), the rest renumbered.
    virtual bool DeleteUnusedVars();
    // An automatic variable with the formula and direction of the run before
    // it merges into the run's start; the rest renumbered.
    virtual bool MergeSameVars();
    // Vertex and size-line references inside the map's range replaced by
    // their entries, texts rebuilt.
    virtual bool RemapVarRefs(const CArray<int, int>& map);
    // The first variable named exactly name, or -1.
    virtual int FindVarIndex(const CString& name) const;
    // Variable 0, the named variables (new order, setting "MaPat"/
    // "VarSSort_New20090215": "@" names after the names their formulas use),
    // the input sizes, then the automatic ones by direction and formula (new)
    // or value (old); references remapped.
    virtual bool SortVars();

    // --- Vertex table order --------------------------------------------------------

    // The vertices at the points (within 1e-7, not protected, first in table
    // order) join the reference block after the reference vertices; the
    // count grows by the points' number, stopping at 65535 and at the vertex
    // count; coincident vertices merged. True.
    virtual bool OrderVertices(const P3A& points);
    // Reference count 0, then OrderVertices. True.
    virtual bool SetReferenceVertices(const P3A& points);
    // Vertices of one component at exactly one point merged into the first;
    // a vertex with an unset variable reference is dropped (corners -1). True.
    virtual bool MergeSameVertices();
    // Face corners and edge ends inside the map's range replaced. True.
    virtual bool RemapVertexRefs(const CArray<int, int>& map);
    // Vertices for size-line ends that have none, ordered into the reference
    // block; true when one was added.
    virtual bool AddSizPEndVertices();
    // For each point, every vertex within 1e-7 in index order; true when
    // found is not empty.
    virtual bool FindVerticesAt(const P3A& points, CArray<int, int>& found) const;
    // The vertices at the point elements of the parts.
    virtual bool FindPartsVertices(const PartsA& parts, CArray<int, int>& found) const;
    // The positions of the parts' point elements, repeats left out; false
    // when there is none.
    static bool CollectPartsPoints(const PartsA& parts, P3A& points);
    // The sharp flag of each listed vertex. True.
    virtual bool SetVerticesSharp(const CArray<int, int>& vertices, int flag);
    // True when vertex i's component is a valid index whose record is missing
    // or of type 1.
    bool IsProtectedVertex(int i) const;

    // --- Edges: search and repair (conversion/MaPatEdges.cpp) ---------------------

    // The first face at or after start with the side a-b: directed, a loop
    // running from b to a (its closing pair included); undirected, either
    // way, or any side starting at a when a == b. Lists of more than two
    // entries are taken as closed. -1 when none.
    virtual int FindFaceByEdge(int a, int b, int start, bool directed) const;
    // The first edge at or after start joining a and b either way; -1.
    virtual int FindEdge(int a, int b, int start) const;
    // The first other edge at or after start with edge i's component and
    // two vertices (either way); -1, also when there is no edge i.
    virtual int FindDuplicateEdge(int i, int start) const;
    // Edges for the pairs of the list (step 1: a chain, otherwise separate
    // pairs) that lack one, shown 'l', 'e', 'w' or 'N' by the angle of their
    // two faces. 1.
    virtual int AddMissingEdges(const CArray<int, int>& list, int step);
    // A chain of edges through the vertices at the points (protected,
    // repeated and coincident ones left out); false when no vertex lies there.
    virtual bool AddEdgesAlongPoints(const P3A& points);
    // The listed edges put on vertex 0, then CompactEdges. 1.
    virtual int CollapseListedEdges(const CArray<int, int>& list);
    // Edges whose two ends are one vertex dropped, the rest renumbered. 1.
    virtual int CompactEdges();
    // Edge ends at the listed vertices take the edge's other end. 1.
    virtual int CollapseEdgesAtVertices(const CArray<int, int>& vertices);
    // The edges lying exactly on the lines of the parts (either way); 0 for
    // no output, no parts or no lines.
    virtual int FindEdgesOnLines(const PartsA& parts, CArray<int, int>* out) const;
    // Sharp flag (display character) of the listed edges, lines rebuilt. 1.
    virtual int SetEdgesSharp(const CArray<int, int>& list, int value);
    virtual int SetEdgesKind(const CArray<int, int>& list, char kind);

    // --- Faces: search and editing (conversion/MaPatFaces.cpp) -------------------

    // The two faces have one loop (b's list taken as closed and rotated to
    // a's first vertex); false when either is missing, empty or the lengths
    // differ.
    virtual bool IsSameFaceLoop(int a, int b) const;
    // Listed faces reduced to one corner, compacted, joints without a face
    // dropped. 1.
    virtual int DeleteFaces(const CArray<int, int>& list);
    // Faces of three or more corners kept and renumbered; joints follow. 1.
    virtual int CompactFaces();
    // Joint faces through the old-to-new map (-1 outside it). 1.
    virtual int RemapJointFaces(const CArray<int, int>& map);
    // The listed vertices taken out of every face (closed lists stored),
    // edges added across the gaps. Corners that name no vertex are kept. 1.
    virtual int RemoveVerticesFromFaces(const CArray<int, int>& vertices);
    // Listed faces that divide into several convex pieces replaced by them. 1.
    virtual int DivideFaces(const CArray<int, int>& list);
    virtual int FlipFaces(const CArray<int, int>& list);
    virtual int FlipAllFaces();

    // --- Vertices: checks and repair (conversion/MaPatVertexCheck.cpp) -----------

    // Same-place twins, undefined corners and seldom used vertices reported
    // and marked in the vertex-check layer (MaPatE); the vertices used once
    // go to the list. true when no twin and no vertex used once was found.
    virtual bool CheckVertices(CArray<int, int>* list);
    // The same without showing: the report is handed back.
    bool CheckVertices(CArray<int, int>* list, CString& report);
    // CheckVertices; when it fails the found vertices are cleared.
    virtual bool CheckAndRepairVertices();
    // The vertices taken out of faces and edges, cleared and merged away. true.
    virtual bool ClearVertices(const CArray<int, int>& vertices);
    // ClearVertices on the unprotected, non-reference vertices at the
    // points; false when none lies there.
    virtual bool ClearVerticesAt(const P3A& points);
    // The first i >= start, i != v, of v's component at exactly v's point;
    // -1 when none, when v has no record or start is not below the count.
    virtual int FindSameVertex(int v, int start) const;
    // The vertices ordered into a closed loop along the faces' sides; true
    // when the loop holds as many entries as the list.
    virtual bool ChainVertexLoop(const CArray<int, int>& list, CArray<int, int>& out) const;

    // The check layers of the editable pattern (null for a plain pattern).
    virtual PartsA* GetVertexCheckLayer() { return nullptr; }

    // Empties the cached display geometry (after a change of records).
    void ResetDisplayCaches() { ClearCaches(); }
    // Counts the resets of the display geometry: a drawing built at one
    // count still shows the records while the count stays.
    unsigned GetDisplayGeneration() const { return m_displayGeneration; }

private:
    // The variable table replaced by copies of the variables at the given
    // positions (existing ones, each at most once), appended in order
    // through AddVarS, each stepping the progress when given.
    void RebuildVars(const std::vector<size_t>& keep, class Message* progress);
    // Recalc's evaluation of the variables, without the relink.
    void EvaluateVars();
    // The vertex table replaced by the given records, numbered by position.
    void ReplaceVerts(std::vector<std::unique_ptr<MaVert>> verts);
public:

private:
    template <typename T> using Records = std::vector<std::unique_ptr<T>>;

    template <typename T> static T* At(const Records<T>& a, int i)
    {
        return i >= 0 && size_t(i) < a.size() ? a[size_t(i)].get() : nullptr;
    }
    template <typename T> static void AppendAll(Records<T>& to, Records<T>&& from)
    {
        if (to.empty()) {
            to = std::move(from);
            return;
        }
        to.reserve(to.size() + from.size());
        for (auto& r : from)
            to.push_back(std::move(r));
        from.clear();
    }
    template <typename T> static CString TextOf(const Records<T>& a, int i)
    {
        const T* r = At(a, i);
        if (!r)
            return CString();
        CString s = r->GetText();
        s.TrimRight();
        return s;
    }
    void CopyContents(const MaPat& other);
    void MoveContents(MaPat& other);
    void ClearCaches();
    Box3 MeasuredBox() const;
    // The size line of a point group's length along axis a (0..2) and the
    // proportional vertex variables rewritten on the length.
    void AddGroupSizeLine(const P3A& points, int a, const CString& lenName, double length, int direction);
    void RewriteGroupVars(const P3A& points, int axis, double lo, double hi, const CString& minName,
                          const CString& lenName);
    // The indexes by value ascending (first of equal values first), grouped
    // X, Y, Z by direction; others and missing variables left out.
    std::vector<int> OrderByValueGrouped(const std::vector<int>& indexes) const;
    // One size line and its variable between vertices a and b along t (0..2
    // an axis, 3 the whole difference), its ends' variables tied to it.
    void AddSizeLineBetween(int a, int b, int t, VarCnv& calc);
    // One report row of variable i with counts shared by the rows of a
    // report; the rows of the indexes after one calculator is made.
    bool ReportVarRow(MapReportSink& sink, int i, VarCnv& calculator, MaPatReportCounts& counts);
    bool ReportVarRows(MapReportSink& sink, const std::vector<int>& indexes);
    void TieLineEnds(const Vector3<int>& refA, const Vector3<int>& refB, int axis, const CString& name,
                     const CString& mainName, double M);
    bool AutoVarMax(long long& max);

    CString ShapeCode;
    WORD Unit = 0x7FFF;
    CString PartName;
    CString CutFormula;
    CString VolumeFormula;
    SHORT RefVertexCount = 0;
    Records<MaComp> Comps;
    Records<MaFace> Faces;
    Records<MaVarS> Vars;
    Records<MaSizP> SizPs;
    Records<MaMeji> Mejis;
    Records<MaVert> Verts;
    Records<MaEdge> Edges;
    CString History;
    CString CommentText;
    int Version = 0;
    Box3 Box;
    WORD GeomUnit = 0x7FFF;
    // The built display geometry, made when first built (a placed part's
    // pattern is often never drawn).
    OnDemand<Parts> m_parts;
    PgonA m_pgons;
    OnDemand<PartsA> m_partsA;
    OnDemand<Parts1> m_parts1;
    CString Path;
    unsigned m_displayGeneration = 0;
    // Set while DrawGLReference draws.
    bool m_referenceForm = false;

    // The cache of the highest automatic number: valid while the table and
    // every variable name are as they were when it was taken.
    struct AutoVarCache {
        bool valid = false;
        bool any = false;
        long long max = 0;
        size_t count = 0;
        unsigned generation = 0;
    } m_autoVars;
};
