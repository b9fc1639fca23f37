// Size variables of a point group: the @VMIN/@VLEN/@VMAX set of an axis,
// coordinate variables, scaled copies of vertices, the variables the
// vertices use, and replacing a name in every formula.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "calc/ExpText.h"
#include "pattern/FormulaText.h"
#include "pattern/MaPat.h"
#include "pattern/PatternAxes.h"
#include "system/NumberText.h"

namespace {

using IndexList = CArray<int, int>;

// 0, 1, 2 for the axis codes 0x11, 0x21, 0x31; -1 for any other.
int AxisOfCode(int code)
{
    switch (code) {
    case 0x11: return 0;
    case 0x21: return 1;
    case 0x31: return 2;
    default: return -1;
    }
}


// Fifteen digits keep nearly all of a double when a coordinate is written into a formula.
CString Num(double v) { return DoubleToCStr(v, 15); }

// A list that keeps the first-seen order of distinct values.
struct SeenList {
    std::vector<int> items;
    std::unordered_set<int> seen;
    void Add(int v)
    {
        // insert reports whether the value was new, so a repeat costs one lookup and leaves the
        // order of items alone.
        if (seen.insert(v).second)
            items.push_back(v);
    }
};

// The axis pairs of CollectVertexVars' pair codes; {-1, -1} for others.
std::array<int, 2> PairAxes(int code)
{
    // The 0x9_ codes name the same pairs as the 0x8_ codes with the axes swapped: 0x81 is X then
    // Y, 0x91 is Y then X. The order decides which axis comes first in the result.
    switch (code) {
    case 0x81: return {0, 1};
    case 0x82: return {1, 2};
    case 0x83: return {2, 0};
    case 0x91: return {1, 0};
    case 0x92: return {2, 1};
    case 0x93: return {0, 2};
    default: return {-1, -1};
    }
}

// A variable text line "%d %s %f %d %s" read by the record's constructor.
MaVarS VarLine(const CString& name, double value, int direction, const CString& formula)
{
    CString line;
    // %f keeps six decimals of the value, while the callers write the formula with up to fifteen
    // digits.
    line.Format(L"%d %s %f %d %s", 0, name.GetString(), value, direction, formula.GetString());
    return MaVarS(line);
}

// A plain number token whose value is v.
bool IsNumberEqual(const CString& formula, double v)
{
    const std::vector<std::wstring> t = FormulaTokens(formula);
    // The first character must be a digit or a point, so a name, a signed number or a longer
    // expression is turned down before the conversion.
    if (t.size() != 1 || t[0].empty() || !(iswdigit(t[0][0]) || t[0][0] == L'.'))
        return false;
    wchar_t* end = nullptr;
    const double x = wcstod(t[0].c_str(), &end);
    // The conversion must use up the whole token and the comparison is exact: "35" matches 35.0
    // but not 35.0000001.
    return end && *end == 0 && x == v;
}

// Every occurrence of old in text that ends at the text's end, ")", "+",
// "," or "-" and does not continue a name before it, replaced by repl.
bool ReplaceWholeText(const std::wstring& text, const std::wstring& old, const std::wstring& repl, std::wstring& out)
{
    auto isNameChar = [](wchar_t c) { return iswalnum(c) || c == L'@' || c == L'$' || c == L'_' || c == L'.'; };
    const std::wstring follow = L")+,-";
    out.clear();
    bool changed = false;
    size_t from = 0;
    // With old "A+B" and repl "C", "A+B*2+A+B" becomes "A+B*2+C": the first hit is followed by
    // "*", where B belongs to a product, and the second one ends the text.
    for (size_t at = text.find(old); at != std::wstring::npos; at = text.find(old, at + 1)) {
        // The search advances by one character, so it can hit inside a piece already replaced;
        // from marks the end of that piece and such hits are passed over.
        if (at < from)
            continue;
        const size_t end = at + old.size();
        const bool endOk = end == text.size() || follow.find(text[end]) != std::wstring::npos;
        // A name character before the hit matters only if old itself begins with one: "B1" is not
        // taken out of "AB1", but an old text starting with "(" may follow a name.
        const bool startOk = at == 0 || !isNameChar(old[0]) || !isNameChar(text[at - 1]);
        if (!endOk || !startOk)
            continue;
        out += text.substr(from, at - from) + repl;
        from = end;
        changed = true;
    }
    out += text.substr(from);
    return changed;
}

} // namespace

// Makes one set of size variables for each flagged axis along which the points have an extent. All
// names of one call end in the same number, so the sets of X, Y and Z can be told to belong
// together.
bool MaPat::AddExtentSizeVars(const P3A& points, int flagX, int flagY, int flagZ)
{
    const Box3 box = points.GetExtent();
    static const wchar_t* const kNames[] = {L"@VMINX", L"@VLENX", L"@VMAXX", L"@VMINY", L"@VLENY",
                                            L"@VMAXY", L"@VMINZ", L"@VLENZ", L"@VMAXZ"};
    CStringArray prefixes;
    for (const wchar_t* n : kNames)
        prefixes.Add(CString(n));
    // The number is asked for with all prefixes at once, even those of axes not flagged, because
    // one number has to serve every name built below.
    const CString n = CString(std::to_wstring(FreeVarNumber(prefixes)));
    const int flags[3] = {flagX, flagY, flagZ};
    static const wchar_t* const kAxis[] = {L"X", L"Y", L"Z"};
    static const int kCodes[] = {0x11, 0x21, 0x31};
    for (int a = 0; a < 3; ++a) {
        // A flat group has no length along this axis, so no variables are made for it.
        if (!flags[a] || AxisCoord(box.min, a) == AxisCoord(box.max, a))
            continue;
        AddAxisSizeVars(points, kCodes[a], CString(L"@VMIN") + kAxis[a] + n, CString(L"@VMAX") + kAxis[a] + n,
                        CString(L"@VLEN") + kAxis[a] + n);
    }
    return true;
}

// Finds where the group lies within the overall size and picks formulas that keep it there when
// the size changes: centred, against the far side, or measured from the near or far limit. It then
// adds the variables and a size line, and last ties the group's own variables to them.
bool MaPat::AddAxisSizeVars(const P3A& points, int axis, const CString& minName, const CString& maxName,
                            const CString& lenName)
{
    const int a = AxisOfCode(axis);
    if (a < 0)
        return false;
    static const wchar_t* const kSizeNames[] = {L"A", L"B", L"H"};
    static const int kLenDir[] = {'a', 'b', 'h'};
    static const int kDir[] = {'X', 'Y', 'Z'};
    const CString N = kSizeNames[a];
    const MaVarS* size = GetVarS(FindVarIndex(N));
    // Without a variable for the overall size S is 0, and the position tests below then compare
    // against 0.
    const double S = size ? size->GetValue() : 0.0;
    const Box3 box = points.GetExtent();
    const double lo = AxisCoord(box.min, a);
    const double hi = AxisCoord(box.max, a);
    const double L = hi - lo;
    const double c = S * 0.5;

    // Exact comparisons, as the geometry of a converted part gives them.
    const bool lo0 = lo == 0;
    // With S = 100 and a group from 20 to 80, L is 60 and 30 + 20 equals c = 50, so the group is
    // centred.
    const bool centred = L * 0.5 + lo == c;
    bool low = hi <= c;
    bool high = c < lo;
    const bool full = hi == S;

    // The plain numbers stay as the limits' formulas if no variable of the group has exactly that
    // value.
    CString mn = Num(lo);
    CString mx = Num(hi);
    IndexList used;
    CollectVertexVars(points, &used, axis);
    bool foundLo = false;
    bool foundHi = false;
    // Looks through the variables the group's vertices use on this axis and stops once both limits
    // have been met.
    for (INT_PTR k = 0; k < used.GetSize() && !(foundLo && foundHi); ++k) {
        const MaVarS* v = GetVarS(used[k]);
        if (!v)
            continue;
        if (v->GetValue() == lo) {
            if (v->IsPlainName())
                mn = v->GetName();
            if (!foundLo)
                mn = v->GetFormula();
            foundLo = true;
            // A plain-named variable at the lower limit makes low true even for a group beyond the
            // centre; low is tested before high, so the upper limit is then measured from the
            // lower one.
            low = low || v->IsPlainName();
        }
        if (v->GetValue() == hi) {
            if (v->IsPlainName())
                mx = v->GetName();
            if (!foundHi)
                mx = v->GetFormula();
            foundHi = true;
            high = high || v->IsPlainName();
        }
    }

    CString fmin = mn;
    CString fmax = mx;
    // A group starting at 0 needs no formulas here, as just its length is added below.
    if (lo0) {
    } else if (centred) {
        // For 20 to 80 in a size of 100 this gives 50 - 30 = 20 and 50 + 30 = 80; a larger size
        // moves both limits and keeps the group in the middle.
        fmin = SubtractExp(N + L"/2", lenName + L"/2");
        fmax = AddExp(N + L"/2", lenName + L"/2");
    } else if (full) {
        // A group from 60 to 100 in a size of 100 gets 100 - 40 = 60 as its lower limit. The upper
        // one is the size itself, so no variable is added for it.
        fmin = SubtractExp(N, lenName);
        fmax = N;
    } else if (low) {
        fmax = AddExp(minName, lenName);
    } else if (high) {
        // Beyond the centre the upper limit is the fixed one: from 60 to 90, the lower limit
        // becomes the maximum less the length, 90 - 30.
        fmin = SubtractExp(maxName, lenName);
    } else {
        fmax = AddExp(minName, lenName);
    }

    AddVarS(VarLine(lenName, L, kLenDir[a], Num(L)));
    if (!lo0) {
        AddVarS(VarLine(minName, lo, kDir[a], fmin));
        if (!full)
            AddVarS(VarLine(maxName, hi, kDir[a], fmax));
    }
    AddGroupSizeLine(points, a, lenName, L, kDir[a]);
    // RewriteGroupVars divides by the length, so it must not run for a group of no extent. An
    // empty minimum name tells it that the group starts at 0.
    if (L != 0)
        RewriteGroupVars(points, axis, lo, hi, lo0 ? CString() : minName, lenName);
    return true;
}

void MaPat::AddGroupSizeLine(const P3A& points, int a, const CString& lenName, double length, int direction)
{
    static const int kCodes[] = {0x11, 0x21, 0x31};
    Vector3<int> start{};
    Vector3<int> end{};
    for (int k = 0; k < 3; ++k) {
        IndexList list;
        // The collected list rises by value, so its first entry is the lowest coordinate of the
        // group and its last the highest.
        CollectVertexVars(points, &list, kCodes[k]);
        const int first = list.GetSize() > 0 ? list[0] : 0;
        const int last = list.GetSize() > 0 ? list[list.GetSize() - 1] : 0;
        SetAxisRef(start, k, first);
        // The end differs from the start on axis a alone, which makes the size line run parallel
        // to that axis from the group's lowest corner.
        SetAxisRef(end, k, k == a ? last : first);
    }
    CString line;
    // References are counted from 1 in the text and from 0 in the record, so the same ones are set
    // again below without the + 1.
    line.Format(L"%d %s %f %d %d %d %d %d %d %d", GetSizPCount(), (L"$" + lenName).GetString(), length, direction,
                start.x + 1, start.y + 1, start.z + 1, end.x + 1, end.y + 1, end.z + 1);
    MaSizP sizp(line);
    sizp.SetStartRef(start);
    sizp.SetEndRef(end);
    AddSizP(sizp);
}

void MaPat::RewriteGroupVars(const P3A& points, int axis, double lo, double hi, const CString& minName,
                             const CString& lenName)
{
    IndexList used;
    CollectVertexVars(points, &used, axis);
    for (INT_PTR k = 0; k < used.GetSize(); ++k) {
        MaVarS* v = GetVarS(used[k]);
        // Just automatic variables are rewritten; those with value 0 keep their formula.
        if (!v || !v->IsAutoVar() || v->GetValue() == 0)
            continue;
        const double value = v->GetValue();
        // A formula is replaced if it is proportional or a plain number equal to the value, such
        // as "35" for 35. Others keep the relation they express.
        if (!IsProportionalText(v->GetFormula()) && !IsNumberEqual(v->GetFormula(), value))
            continue;
        // The position becomes a share of the length: with lo = 20, hi = 80 and value 35, (35 -
        // 20) / 60 = 0.25, so the formula is minimum + length*0.25. The limits are tested first
        // and get "0" and the bare length instead of a computed factor.
        CString f = value == lo ? CString(L"0")
                  : value == hi ? lenName
                                : lenName + L"*" + Num((value - lo) / (hi - lo));
        if (!minName.IsEmpty())
            f = AddExp(minName, f);
        v->SetFormula(f);
        v->MakeText();
    }
}

// Gathers the variables referenced by the vertices at the points: for code 0 on all axes, for a
// single code on one axis, for a pair code on two. Other codes give an empty list and true; false
// means no list was given or no vertex was found.
bool MaPat::CollectVertexVars(const P3A& points, CArray<int, int>* out, int axis) const
{
    if (!out)
        return false;
    // Emptied before the search, so the caller never sees old entries after a false result.
    out->RemoveAll();
    IndexList found;
    if (!FindVerticesAt(points, found))
        return false;
    SeenList single, pair[2], all[3];
    const int one = AxisOfCode(axis);
    const std::array<int, 2> two = PairAxes(axis);
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        const Vector3<int> r = GetVert(found[k])->GetIndices();
        if (axis == 0) {
            if (r.x == -1 && r.y == -1 && r.z == -1)
                continue;
            for (int i = 0; i < 3; ++i)
                all[i].Add(AxisRef(r, i));
        } else if (one >= 0) {
            if (AxisRef(r, one) >= 0)
                single.Add(AxisRef(r, one));
        } else if (two[0] >= 0) {
            const int p = AxisRef(r, two[0]);
            const int q = AxisRef(r, two[1]);
            // A vertex is left out when both references are missing. With just one missing its -1
            // is still added, and OrderByValueGrouped drops it later.
            if (p == -1 && q == -1)
                continue;
            pair[0].Add(p);
            pair[1].Add(q);
        }
    }
    // The axis code fills one kind of list and the others stay empty, so a single loop serves all
    // codes. Sorting is per axis: a variable used for both X and Y can appear twice.
    for (const SeenList* list : {&single, &pair[0], &pair[1], &all[0], &all[1], &all[2]})
        for (int index : OrderByValueGrouped(list->items))
            out->Add(index);
    return true;
}

std::vector<int> MaPat::OrderByValueGrouped(const std::vector<int>& indexes) const
{
    // A stable sort keeps the first of equal values first, as a selection of
    // the smallest does; indexes without a variable or group are left out.
    struct Keyed {
        int group;
        double value;
        int index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(indexes.size());
    for (int i : indexes) {
        const MaVarS* v = GetVarS(i);
        const int group = v ? VarDirectionGroup(v->GetDirection()) : -1;
        if (group >= 0)
            keyed.push_back({group, v->GetValue(), i});
    }
    // Direction group first, then value: X variables 30 and 10 with a Y variable 5 come out as 10,
    // 30, 5.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.group, a.value) < std::tie(b.group, b.value);
    });
    std::vector<int> result;
    result.reserve(keyed.size());
    for (const Keyed& k : keyed)
        result.push_back(k.index);
    return result;
}

// Gives each distinct coordinate of the found vertices its own variable on the flagged axes, then
// points the vertices at them. The variables must all exist before the second loop, which derives
// their indexes by counting.
bool MaPat::AddCoordinateVars(const P3A& points, int flagX, int flagY, int flagZ)
{
    IndexList found;
    FindVerticesAt(points, found);
    const int flags[3] = {flagX, flagY, flagZ};
    std::array<DoubleArray, 3> values;
    for (int a = 0; a < 3; ++a) {
        if (!flags[a])
            continue;
        for (INT_PTR k = 0; k < found.GetSize(); ++k)
            values[a].Add(AxisCoord(GetVert(found[k])->GetPosition(), a));
        // Sorted and without repeats, both for the binary search below and so that equal
        // coordinates share one variable.
        values[a].SortUnique(1);
    }
    static const int kDirections[] = {1, 2, 3};
    std::array<int, 3> base{};
    for (int a = 0; a < 3; ++a) {
        // Taken before the axis adds its variables, so value k of the axis has index base + k.
        // With base 5 and values 10, 20, 30, the coordinate 20 refers to index 6.
        base[a] = GetVarCount();
        for (INT_PTR k = 0; k < values[a].GetSize(); ++k)
            AddVarS(VarLine(L"$", 0, kDirections[a], Num(values[a][k])));
    }
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        MaVert* vert = GetVert(found[k]);
        Vector3<int> refs = vert->GetIndices();
        for (int a = 0; a < 3; ++a) {
            // On an axis not flagged the vertex keeps its old reference.
            if (!flags[a])
                continue;
            const double c = AxisCoord(vert->GetPosition(), a);
            const double* first = values[a].GetData();
            const double* last = first + values[a].GetSize();
            const double* at = std::lower_bound(first, last, c);
            if (at != last && *at == c)
                SetAxisRef(refs, a, base[a] + int(at - first));
        }
        vert->SetIndices(refs);
        // The reference texts count from 1, and they are written for all axes to agree with the
        // indexes just set.
        vert->SetRefX(CString(std::to_wstring(refs.x + 1)));
        vert->SetRefY(CString(std::to_wstring(refs.y + 1)));
        vert->SetRefZ(CString(std::to_wstring(refs.z + 1)));
        vert->MakeText();
    }
    return true;
}

// Adds a scaled and shifted vertex for each distinct position among the points, reusing existing
// variables where a coordinate fits. The originals stay as they are.
bool MaPat::CopyVerticesScaled(const P3A& points, const P3& scale, const P3& offset)
{
    IndexList found;
    if (!FindVerticesAt(points, found))
        return false;
    std::vector<P3> kept;
    std::set<std::tuple<double, double, double>> seen;
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        const P3 p = GetVert(found[k])->GetPosition();
        // Several vertices at one position give one copy; the first-seen order is kept.
        if (seen.insert({p.x, p.y, p.z}).second)
            kept.push_back(p);
    }
    // Per direction the variables by value, to find the first within 1e-7.
    std::array<std::multimap<double, int>, 3> byValue;
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        if (v && v->GetDirection() >= 1 && v->GetDirection() <= 3)
            byValue[size_t(v->GetDirection() - 1)].emplace(v->GetValue(), i);
    }
    for (const P3& p : kept) {
        const P3 q = p.Mul(scale) + offset;
        Vector3<int> refs{};
        for (int a = 0; a < 3; ++a) {
            const double c = AxisCoord(q, a);
            int index = 0;
            // A coordinate within the tolerance of zero takes index 0 directly, without a search
            // and without a new variable.
            if (std::fabs(c) >= kGeomTol) {
                index = -1;
                auto& map = byValue[size_t(a)];
                // Walks all variables from c - kGeomTol to c + kGeomTol and takes the lowest
                // index, not the nearest value.
                for (auto it = map.lower_bound(c - kGeomTol); it != map.end() && it->first <= c + kGeomTol; ++it)
                    index = index < 0 ? it->second : std::min(index, it->second);
                if (index < 0) {
                    AddVarS(VarLine(L"$", c, a + 1, Num(c)));
                    index = GetVarCount() - 1;
                    // Entered at once, so later copies with the same coordinate find this variable
                    // instead of adding another.
                    map.emplace(c, index);
                }
            }
            SetAxisRef(refs, a, index);
        }
        CString line;
        line.Format(L"%d %d %d %d %d %d", GetVertCount() + 1, refs.x + 1, refs.y + 1, refs.z + 1, -1, 0);
        MaVert vert(line);
        vert.SetIndices(refs);
        AddVert(vert);
        // The text line carries references but no coordinates, so the position is set on the
        // stored record after adding.
        GetVert(GetVertCount() - 1)->SetPosition(q);
    }
    Relink();
    ClearCaches();
    return true;
}

// Takes the first word of each text as a variable name. Indexes are appended to out, which is not
// emptied, and a name found in two texts is added twice.
bool MaPat::FindVarsByTexts(const PartsA* parts, CArray<int, int>* out) const
{
    if (!out || !parts || parts->GetSize() == 0)
        return false;
    for (int p = 0; p < parts->GetSize(); ++p) {
        const Parts1 part = parts->GetAt(p);
        for (int t = 0; t < part.GetTextCount(); ++t) {
            std::wstring text = part.GetText(t).GetText();
            // A text of blanks alone gives npos, which the min turns into the whole length, so it
            // becomes empty instead of making erase throw.
            text.erase(0, std::min(text.find_first_not_of(L" \t\r\n"), text.size()));
            const size_t blank = text.find(L' ');
            if (blank != std::wstring::npos && blank > 0)
                text.erase(blank);
            const int index = FindVarIndex(CString(text));
            if (index >= 0)
                out->Add(index);
        }
    }
    return out->GetSize() > 0;
}

// Replaces a name or a whole expression in the formulas of all variables. An empty old text gives
// false; true does not mean that anything was found.
bool MaPat::ReplaceNameInFormulas(const CString& oldText, const CString& newText)
{
    CString oldT = oldText;
    CString newT = newText;
    oldT.Trim();
    newT.Trim();
    if (oldT.IsEmpty())
        return false;
    if (oldT == newT)
        return true;
    // A single token is replaced token by token, so "A" does not touch "AB"; an old text such as
    // "A+B" spans several tokens and needs the text search with its boundary checks.
    const bool expression = FormulaTokens(oldT).size() > 1;
    for (int i = 0; i < GetVarCount(); ++i) {
        MaVarS* v = GetVarS(i);
        // A cheap filter: a formula without the text at all is skipped before any token work.
        if (!v || v->GetFormula().Find(oldT) < 0)
            continue;
        CString changed;
        bool hit = false;
        if (expression) {
            std::wstring out;
            hit = ReplaceWholeText(v->GetFormula().Std(), oldT.Std(), newT.Std(), out);
            changed = CString(out);
        } else {
            hit = ExpReplaceTokenKeepText(v->GetFormula(), oldT, newT, changed);
        }
        if (hit) {
            v->SetFormula(changed);
            v->MakeText();
        }
    }
    return true;
}
