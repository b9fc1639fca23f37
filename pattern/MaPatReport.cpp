// The tabular report of a pattern, section by section, into a sink.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "calc/Exp20Eval.h"
#include "calc/Exp20Token.h"
#include "calc/VarCnv.h"
#include "pattern/MaPat.h"
#include "pattern/MapReportSink.h"
#include "pattern/PatValueText.h"
#include "pattern/PatternAxes.h"
#include "platform/MessageBox.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/StrTools.h"

namespace {

using IndexList = CArray<int, int>;

// Each section method calls this before writing and returns false if the sink refuses the name.
// The Reset comes after a successful open, so a refused section leaves the sink without a Reset or
// a cell from that method.
bool Open(MapReportSink& sink, const wchar_t* name)
{
    if (!sink.OpenSection(name))
        return false;
    sink.Reset();
    return true;
}

// Hands the cells over one by one in list order. No row end is sent, so the sink gets a flat run
// of cells and each row must supply the number of cells its section expects.
void Cells(MapReportSink& sink, std::initializer_list<CString> cells)
{
    for (const CString& c : cells)
        sink.AddCell(c);
}

CString Int(int v) { return IntToCStr(v); }
// Fifteen digits also serve CheckMark as its finest comparison: two values that print alike here
// count as equal.
CString Dbl(double v) { return DoubleToCStr(v, 15); }
CString PointText(const P3& p) { return CString(P3::ToText(p, 6)); }

CString DirectionText(int d)
{
    // Codes from 48 up are character codes. The lengths made by AddAxisSizeVars carry 'a', 'b',
    // 'h' (97, 98, 104) and show as LX, LY, LZ; its limits carry 'X', 'Y', 'Z' (88 to 90). The
    // coordinate variables use 1 to 3 and show in small letters, so the case of the letter tells
    // the two kinds apart.
    switch (d) {
    case 0: return L"00";
    case 1: return L"x";
    case 2: return L"y";
    case 3: return L"z";
    case 4: return L"t";
    case 5: return L"n";
    case 6: return L"k";
    case 7: return L"i";
    case 48: return L"0";
    case 70: return L"F";
    case 88: return L"X";
    case 89: return L"Y";
    case 90: return L"Z";
    case 97: return L"LX";
    case 98: return L"LY";
    case 104: return L"LZ";
    case 105: return L"傾";
    case 107: return L"係";
    case 110: return L"個";
    case 116: return L"角";
    case 120: return L"YZ";
    case 121: return L"ZX";
    case 122: return L"XY";
    default: return L"?";
    }
}

CString G5(double v)
{
    wchar_t buffer[64];
    // Five significant digits, not five decimals: 1234.56 gives 1234.6 and 0.00123456 gives
    // 0.0012346. CheckMark depends on this coarse rounding.
    swprintf(buffer, 64, L"%.5g", v);
    return CString(buffer);
}

// The check mark of a stored value against its formula's result r.
CString CheckMark(double value, double r)
{
    // The tests run from coarse to fine, so the first one that fails names the size of the
    // difference. 100 against 100.02 is off by more than 0.01 and gives "*", or "+" when both
    // values are beyond 1e10. A NaN makes this comparison false and falls through to the text
    // tests.
    if (std::fabs(value - r) > 0.01)
        return std::fabs(value) > 1e10 && std::fabs(r) > 1e10 ? L"+" : L"*";
    // Reached with a difference of at most 0.01: 1.234 against 1.238 differs in five digits and
    // gives "-".
    if (G5(value) != G5(r))
        return L"-";
    // 100 against 100.004 agrees in five digits but not in fifteen, so it gives "."; an empty mark
    // means both texts are the same.
    if (Dbl(value) != Dbl(r))
        return L".";
    return CString();
}

// The postfix form of a formula joined with single blanks.
CString PostfixNote(const CString& formula)
{
    std::wstring error;
    // The error text is dropped: a formula that cannot be converted still yields whatever postfix
    // tokens came back, and the report goes on.
    return CString(JoinByChar(Exp_ToPostfix(Exp_Normalize(formula.Std()), &error), L' '));
}

size_t CountOverlapping(const std::wstring& text, const std::wstring& name)
{
    size_t n = 0;
    // The search moves on by one character, not by the length of the name, so overlapping hits
    // count: "aa" is found twice in "aaa".
    for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + 1))
        ++n;
    return n;
}

// The smallest X first; among equal X the point met last comes first (the
// selection's order). NaN coordinates go last.
std::vector<P3> OrderPointsByX(const P3A& points)
{
    std::vector<int> order(size_t(points.GetSize()));
    std::iota(order.begin(), order.end(), 0);
    // The negated index puts the later of two equal X first: X values 5, 2, 5 give the order 1, 2,
    // 0. A NaN is replaced by 0.0 behind its own flag, because a NaN inside the key would break
    // the strict ordering std::sort requires.
    auto key = [&](int i) {
        const double x = points.GetAt(i).x;
        return std::make_tuple(std::isnan(x), std::isnan(x) ? 0.0 : x, -i);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<P3> result;
    result.reserve(order.size());
    for (int i : order)
        result.push_back(points.GetAt(i));
    return result;
}

// ReportVertsAt uses this to keep such points out of its map, whose key order a NaN would break.
bool IsNanPoint(const P3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

} // namespace

// The use counts of the variables, counted once for a whole report: vertex
// references per axis, and the occurrences of "@" names in the notes (a
// missing note read as the formula's postfix form, for the report only).
class MaPatReportCounts {
public:
    // Keeps a reference, so the pattern must outlive this object. Counts already made are not
    // renewed; after a change to the pattern a new object is needed.
    explicit MaPatReportCounts(const MaPat& pattern) : m_pattern(pattern) {}

    // The first call counts all vertices and later calls just look up. axis must be 0, 1 or 2 as
    // it indexes the array directly, while a var outside the counted range gives 0.
    int Refs(int var, int axis)
    {
        CountVertices();
        const std::vector<int>& c = m_refs[size_t(axis)];
        return var >= 0 && size_t(var) < c.size() ? c[size_t(var)] : 0;
    }

    // Adds up the occurrences over all collected notes and remembers the sum under the name, so
    // asking again for the same name does not scan the notes again.
    int NoteUses(const CString& name)
    {
        auto found = m_noteUses.find(name.Std());
        if (found != m_noteUses.end())
            return found->second;
        CollectNotes();
        size_t n = 0;
        for (const std::wstring& note : m_notes)
            n += CountOverlapping(note, name.Std());
        return m_noteUses[name.Std()] = int(n);
    }

private:
    void CountVertices()
    {
        if (m_counted)
            return;
        m_counted = true;
        // Sized to the variable count before counting, so every index that passes the range test
        // below has a slot.
        for (auto& c : m_refs)
            c.assign(size_t(m_pattern.GetVarCount()), 0);
        for (int v = 0; v < m_pattern.GetVertCount(); ++v) {
            const MaVert* vert = m_pattern.GetVert(v);
            if (!vert)
                continue;
            const Vector3<int> r = vert->GetIndices();
            const int refs[3] = {r.x, r.y, r.z};
            // References that point to no variable, such as -1, are skipped. A vertex using one
            // variable for both X and Y adds one to each of the two axis counts.
            for (int a = 0; a < 3; ++a)
                if (refs[a] >= 0 && refs[a] < m_pattern.GetVarCount())
                    ++m_refs[size_t(a)][size_t(refs[a])];
        }
    }

    void CollectNotes()
    {
        if (m_notesMade)
            return;
        m_notesMade = true;
        for (int i = 0; i < m_pattern.GetVarCount(); ++i) {
            const MaVarS* v = m_pattern.GetVarS(i);
            if (!v)
                continue;
            const CString note = v->GetNote();
            // The postfix text stands in for an empty note just in this list; the record keeps its
            // empty note, and the note cell of ReportVarRow stays empty.
            m_notes.push_back(note.IsEmpty() ? PostfixNote(v->GetFormula()).Std() : note.Std());
        }
    }

    const MaPat& m_pattern;
    bool m_counted = false;
    std::vector<int> m_refs[3];
    bool m_notesMade = false;
    std::vector<std::wstring> m_notes;
    std::unordered_map<std::wstring, int> m_noteUses;
};

namespace {

int VarSReportCheck()
{
    // The profile object is made on the first call and kept. The setting defaults to 0, which
    // leaves the flash in ReportVarRow off.
    static Profile profile(L"");
    return profile.GetInt(L"MaPat", L"VarSReportCheck", 0);
}

} // namespace

// Writes two blocks of three columns into one section: the input sizes first, then, below a second
// rule line, all variables with value and formula.
bool MaPat::ReportList(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_LST"))
        return false;
    Cells(sink, {L"--------", L"--- 値 ---", L"-- 入力データ --"});
    const int sizes = CountInputSizes();
    // The size block has at least ten rows: with 3 sizes, 7 rows of blanks follow, so the
    // variables start at the same row for up to ten sizes.
    for (int i = 0; i < std::max(sizes, 10); ++i) {
        if (i < sizes)
            Cells(sink, {GetItemCaption(1, i), FormatSizeValue(GetSizPValue(i)), GetSizPFormula(i)});
        else
            Cells(sink, {L" ", L" ", L" "});
    }
    Cells(sink, {L"--------", L"----------", L"----------------"});
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        // A missing record gives one "Error" cell in place of the row's three; the other section
        // methods do likewise.
        if (v)
            Cells(sink, {v->GetName(), FormatSizeValue(v->GetValue()), v->GetFormula()});
        else
            sink.AddCell(L"Error");
    }
    return true;
}

bool MaPat::ReportOther(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_OTHE"))
        return false;
    Cells(sink, {GetItemCaption(5, 0), GetBaseNameCS(GetShapeCode()), GetShapeCode()});
    Cells(sink, {GetItemCaption(7, 0), UnitNameCS(GetUnit()), Int(GetUnit())});
    // The empty middle cell keeps the formula in the third column, where the rows above have their
    // codes.
    Cells(sink, {GetItemCaption(3, 0), CString(), GetCutFormula()});
    Cells(sink, {GetItemCaption(4, 0), CString(), GetVolumeFormula()});
    Cells(sink, {GetItemCaption(8, 0), Int(GetRefVertexCount()), CString()});
    return true;
}

bool MaPat::ReportFaces(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_FACE"))
        return false;
    for (int i = 0; i < GetFaceCount(); ++i) {
        const MaFace* f = GetFace(i);
        if (!f) {
            sink.AddCell(L"Error");
            continue;
        }
        Cells(sink, {Int(f->GetNo()), f->GetJointFlag() != 0 ? CString(L"目地面") : CString(),
                     Int(f->GetVertexCount()), GetFaceText(i)});
    }
    return true;
}

bool MaPat::ReportJoints(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_MEJI"))
        return false;
    for (int i = 0; i < GetMejiCount(); ++i) {
        const MaMeji* m = GetMeji(i);
        if (!m) {
            sink.AddCell(L"Error");
            continue;
        }
        // The joint number is stored from 0 and shown from 1, as with the size lines and
        // variables; face, edge and vertex numbers are written as stored.
        Cells(sink, {Int(m->GetNo() + 1), m->GetName(), Int(m->GetLastFace()), GetMejiText(i)});
    }
    return true;
}

bool MaPat::ReportSizPs(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_SIZP"))
        return false;
    for (int i = 0; i < GetSizPCount(); ++i) {
        const MaSizP* s = GetSizP(i);
        if (!s) {
            sink.AddCell(L"Error");
            continue;
        }
        Cells(sink, {Int(s->GetNo() + 1), s->GetName(), s->GetStartX(), s->GetStartY(), s->GetStartZ(), s->GetEndX(),
                     s->GetEndY(), s->GetEndZ(), PointText(s->GetStartPoint()), PointText(s->GetEndPoint()),
                     GetSizPText(i)});
    }
    return true;
}

bool MaPat::ReportEdges(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_EDGE"))
        return false;
    // An edge end without a vertex shows as the point (-1, -1, -1), so the row keeps its full
    // number of cells.
    auto pointOf = [this](int v) {
        const MaVert* vert = GetVert(v);
        return PointText(vert ? vert->GetPosition() : P3(-1, -1, -1));
    };
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const MaEdge* e = GetEdge(i);
        if (!e) {
            sink.AddCell(L"Error");
            continue;
        }
        Cells(sink, {Int(e->GetNo()), CString(std::wstring(1, wchar_t(e->GetDispChar()))), pointOf(e->GetStart()),
                     pointOf(e->GetEnd()), Int(e->GetStart()), Int(e->GetEnd()), GetEdgeText(i)});
    }
    return true;
}

bool MaPat::ReportVerts(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_VERT"))
        return false;
    // The result of ReportVert is ignored on purpose of the listing: a missing vertex leaves its
    // "Error" cell and the next one follows.
    for (int i = 0; i < GetVertCount(); ++i)
        ReportVert(sink, i);
    return true;
}

// Writes a row without opening a section, so ReportVerts and ReportVertsAt can call it repeatedly
// inside the section they opened.
bool MaPat::ReportVert(MapReportSink& sink, int i)
{
    const MaVert* v = GetVert(i);
    if (!v) {
        sink.AddCell(L"Error");
        return false;
    }
    Cells(sink, {Int(v->GetNo()), v->GetRefX(), v->GetRefY(), v->GetRefZ(), PointText(v->GetPosition()),
                 GetVertText(i)});
    return true;
}

bool MaPat::ReportVertsAt(MapReportSink& sink, const P3A& points, CArray<int, int>* list)
{
    if (!Open(sink, L"MAP_VERT"))
        return false;
    IndexList local;
    IndexList& out = list ? *list : local;
    // Emptied before filling, so a caller's list ends up holding just the vertices reported here,
    // in row order.
    out.RemoveAll();
    // The vertices of each exact position, in index order.
    std::map<std::tuple<double, double, double>, std::vector<int>> at;
    for (int v = 0; v < GetVertCount(); ++v) {
        const MaVert* vert = GetVert(v);
        // A NaN compares neither less nor greater, which would break the key order of the map.
        if (vert && !IsNanPoint(vert->GetPosition())) {
            const P3 p = vert->GetPosition();
            at[{p.x, p.y, p.z}].push_back(v);
        }
    }
    for (const P3& p : OrderPointsByX(points)) {
        if (IsNanPoint(p))
            continue;
        // The match is exact, without a tolerance: a point that differs in the last bit finds
        // nothing and is passed over.
        const auto found = at.find({p.x, p.y, p.z});
        if (found == at.end())
            continue;
        // Vertices sharing a position all get a row. A position given twice in points is also
        // looked up twice, so its rows and list entries repeat.
        for (int v : found->second) {
            ReportVert(sink, v);
            out.Add(v);
        }
    }
    return true;
}

bool MaPat::ReportVar(MapReportSink& sink, int i, VarCnv& calculator)
{
    // One row needs a full count of the vertices or notes, so for several rows ReportVarRows
    // shares a single counter instead.
    MaPatReportCounts counts(*this);
    return ReportVarRow(sink, i, calculator, counts);
}

bool MaPat::ReportVarRow(MapReportSink& sink, int i, VarCnv& calculator, MaPatReportCounts& counts)
{
    const MaVarS* v = GetVarS(i);
    if (!v) {
        sink.AddCell(L"Error");
        return false;
    }
    const CString name = v->GetName();
    // The formula is parsed and calculated afresh, and the result is compared with the stored
    // value; the record itself is not changed.
    calculator.Exp(v->GetFormula().GetString(), 0, 1);
    const double r = calculator.Calc();
    const CString mark = CheckMark(v->GetValue(), r);
    // The flash sleeps: only the user-interface thread shows it.
    if (mark.Left(1) == L"*" && AfxGetMainWnd() && VarSReportCheck() != 0)
        FlashMessage(CString(L"VarS Check Error ") + name, 100);
    // "@" variables are counted by their name in the notes, the others by vertex references over
    // the three axes. The separate axis counts go into the row in both cases.
    const int uses = name.Left(1) == L"@" ? counts.NoteUses(name)
                                           : counts.Refs(i, 0) + counts.Refs(i, 1) + counts.Refs(i, 2);
    Cells(sink, {Int(v->GetNo() + 1), name, Dbl(v->GetValue()), DirectionText(v->GetDirection()), v->GetFormula(),
                 v->GetNote(), mark, Dbl(r), Int(uses), Int(counts.Refs(i, 0)), Int(counts.Refs(i, 1)),
                 Int(counts.Refs(i, 2)), GetVarSText(i)});
    return true;
}

bool MaPat::ReportVarRows(MapReportSink& sink, const std::vector<int>& indexes)
{
    // One calculator and one counter serve all rows, so the vertices and notes are gone through
    // once instead of once per variable.
    VarCnv calculator = GetVarCnv();
    MaPatReportCounts counts(*this);
    for (int i : indexes)
        ReportVarRow(sink, i, calculator, counts);
    return true;
}

bool MaPat::ReportVars(MapReportSink& sink)
{
    if (!Open(sink, L"MAP_VARS"))
        return false;
    std::vector<int> all(static_cast<size_t>(GetVarCount()));
    std::iota(all.begin(), all.end(), 0);
    return ReportVarRows(sink, all);
}

bool MaPat::ReportVarsOfPoints(MapReportSink& sink, const P3A& points, int axis, CArray<int, int>* list)
{
    if (!Open(sink, L"MAP_VARS"))
        return false;
    IndexList local;
    IndexList& out = list ? *list : local;
    // When the points yield no variables the result is false, but the section is already open by
    // then and stays empty.
    if (!CollectVertexVars(points, &out, axis) || out.GetSize() == 0)
        return false;
    return ReportVarRows(sink, std::vector<int>(out.GetData(), out.GetData() + out.GetSize()));
}

bool MaPat::ReportVarsSorted(MapReportSink& sink, int order, CArray<int, int>* list)
{
    if (!Open(sink, L"MAP_VARS"))
        return false;
    IndexList local;
    IndexList& out = list ? *list : local;
    // Starts from all variables in index order; the sorts below rearrange this same list, so the
    // caller receives the order of the rows.
    out.RemoveAll();
    for (int i = 0; i < GetVarCount(); ++i)
        out.Add(i);
    if (order == 0) {
        ReportVars(sink);
        return true;
    }
    // 1 sorts by value; other non-zero orders sort by formula text. Both sorts leave out indexes
    // without a variable, and the one by value also drops variables outside the X, Y and Z groups.
    if (order == 1)
        SortVarIndicesByValue(out);
    else
        SortVarIndicesByFormula(out);
    ReportVarRows(sink, std::vector<int>(out.GetData(), out.GetData() + out.GetSize()));
    return true;
}

int MaPat::SortVarIndicesByValue(CArray<int, int>& list) const
{
    // Sorts a copy and then refills the list, which may come out shorter because
    // OrderByValueGrouped drops what has no group.
    const std::vector<int> sorted = OrderByValueGrouped(std::vector<int>(list.GetData(), list.GetData() + list.GetSize()));
    list.RemoveAll();
    for (int i : sorted)
        list.Add(i);
    return 1;
}

int MaPat::SortVarIndicesByFormula(CArray<int, int>& list) const
{
    // Groups: other directions, X, Y, Z; within each by formula text, the
    // first of equal texts first (as the selection of the smallest takes them).
    struct Keyed {
        int group;
        std::wstring formula;
        int index;
    };
    std::vector<Keyed> keyed;
    for (INT_PTR k = 0; k < list.GetSize(); ++k) {
        const MaVarS* v = GetVarS(list[k]);
        if (!v)
            continue;
        // Other directions first (-1 + 1), then X, Y, Z.
        keyed.push_back({VarDirectionGroup(v->GetDirection()) + 1, v->GetFormula().Std(), list[k]});
    }
    // Formulas compare as text, character by character, so "A10" comes before "A2". Stability
    // keeps equal texts in the order of the incoming list.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.group, a.formula) < std::tie(b.group, b.formula);
    });
    list.RemoveAll();
    for (const Keyed& k : keyed)
        list.Add(k.index);
    return 1;
}
