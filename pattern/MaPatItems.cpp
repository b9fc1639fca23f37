// Item captions, values and prompts of a pattern and its editor's current
// item; size-line edits and renaming a variable.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "calc/ExpText.h"
#include "calc/VarCnv.h"
#include "draw2d/Color16.h"
#include "pattern/FormulaText.h"
#include "pattern/MaPatE.h"
#include "pattern/PatternAxes.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/ShellExec.h"

namespace {


// Supplies the captions, values and prompts of a pattern's items and edits its size lines and
// variable names. The editor's getters pass the current kind and index to the pattern's general
// ones. AddSizeLines turns pairs of points into size lines through AddSizeLineBetween, which adds
// a size line and a variable of the same name and lets TieLineEnds rewrite the formulas at its
// ends. The remaining edits reorder, clean out or rename records, and where names, numbers or
// formulas change they also rebuild the record texts.
CString TrimmedRight(CString s)
{
    s.TrimRight();
    return s;
}

// The prefix, direction and main size name of a new size line's axis code.
struct LineKind {
    const wchar_t* prefix;
    int direction;
    const wchar_t* mainName;
};

// Both senses of an axis share one kind. Lines parallel to an axis get direction 1 to 3 and a main
// size; slanted ones keep the axis code as their direction and have no main size, so their formula
// becomes a plain number.
LineKind LineKindOf(int code)
{
    switch (code) {
    case AXIS_PX: case AXIS_MX: return {L"A", 1, L"A"};
    case AXIS_PY: case AXIS_MY: return {L"B", 2, L"B"};
    case AXIS_PZ: case AXIS_MZ: return {L"H", 3, L"H"};
    case AXIS_IN_XY: return {L"E", code, L""};
    case AXIS_IN_YZ: return {L"C", code, L""};
    case AXIS_IN_XZ: return {L"D", code, L""};
    default: return {L"F", code, L""};
    }
}

// The difference of two points kept on one axis (t 0..2) or whole (t 3);
// false when it is zero, or for t 3 when fewer than two components are.
bool LineDelta(const P3& a, const P3& b, int t, P3& d)
{
    // The components are absolute, so the order of the two points does not matter. d is filled
    // even when the result is false.
    d = P3(std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z));
    if (t == 0)
        d = P3(d.x, 0, 0);
    else if (t == 1)
        d = P3(0, d.y, 0);
    else if (t == 2)
        d = P3(0, 0, d.z);
    // A component counts only above the tolerance. Between (0,0,0) and (300,0,0), t 0 succeeds,
    // while t 3 fails because just one component is left.
    const int nonZero = int(d.x > kGeomTol) + int(d.y > kGeomTol) + int(d.z > kGeomTol);
    return nonZero > 0 && (t != 3 || nonZero >= 2);
}

bool SameRefs(const Vector3<int>& a, const Vector3<int>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Indices count from 0 but are written from 1: index 0 becomes "1".
CString RefText(int index) { return CString(std::to_wstring(index + 1)); }

// Gives 0 for an empty text and for one that Exp rejects, so callers can treat 0 as no usable
// size.
double Evaluate(VarCnv& calc, const CString& text)
{
    if (text.IsEmpty() || !calc.Exp(text, 0, 1))
        return 0;
    return calc.Calc();
}

// Token replacement of a name, keeping the text around the tokens.
bool RenameInFormula(const CString& formula, const CString& oldName, const CString& newName, CString& out)
{
    return ExpReplaceTokenKeepText(formula, oldName, newName, out);
}

} // namespace

// --- Item texts -------------------------------------------------------------------

CString MaPat::GetItemSizeName(int kind, int index) const
{
    // Only size lines have a name here; for other kinds the caption is the bare prefix.
    return kind == 1 ? GetSizPVarName(index) : CString();
}

CString MaPat::GetItemCaption(int kind, int index) const
{
    const wchar_t* prefix = L"？？ ";
    switch (kind) {
    case 0: prefix = L"項目名"; break;
    case 1: prefix = L"寸法 "; break;
    case 2: prefix = L"目地 "; break;
    case 3: prefix = L"切数 "; break;
    case 4: prefix = L"体積 "; break;
    case 5: prefix = L"形状 "; break;
    case 6: prefix = L"名称 "; break;
    case 7: prefix = L"単位 "; break;
    case 8: prefix = L"頂点 "; break;
    default: break;
    }
    return CString(prefix) + TrimmedRight(GetItemSizeName(kind, index));
}

CString MaPat::GetItemValueText(int kind, int index) const
{
    if (kind == 0)
        return L"左の設定値を入力します";
    if (kind == 1)
        return GetSizPFormula(index);
    return L"？？";
}

CString MaPatE::GetCurrentSizeName() const { return GetItemSizeName(CursorKind, CursorIndex); }
CString MaPatE::GetCurrentCaption() const { return GetItemCaption(CursorKind, CursorIndex); }
CString MaPatE::GetCurrentValueText() const { return GetItemValueText(CursorKind, CursorIndex); }

int MaPatE::GetCurrentItemNumber() const
{
    // Size lines are numbered from 1 and joints from 11, so index 2 gives 3 or 13. Other kinds
    // have no number and give -1.
    if (CursorKind == 1)
        return CursorIndex + 1;
    if (CursorKind == 2)
        return CursorIndex + 11;
    return -1;
}

CString MaPatE::GetCurrentPrompt() const
{
    const CString name = TrimmedRight(GetCurrentSizeName());
    CString prompt;
    switch (CursorKind) {
    case 0: prompt = L"リストから選択してください"; break;
    case 1: prompt.Format(L"寸法 %s を入力してください", name.GetString()); break;
    case 2: prompt.Format(L"目地 %s を入力してください", name.GetString()); break;
    default: prompt.Format(L"項目%sが選択されていない", name.GetString()); break;
    }
    return prompt;
}

bool MaPatE::ParseVarSLine(const CString& line)
{
    // Only an empty line is refused; any other text is handed to the MaVarS constructor and added.
    if (line.IsEmpty())
        return false;
    AddVarS(MaVarS(line));
    return true;
}

// --- Size-line edits ----------------------------------------------------------------

bool MaPatE::CheckSameSizeNames(CArray<int, int>* list)
{
    Message progress;
    progress.SetTextRange(L"頂点データのチェック．．．", GetVertCount() + GetFaceCount(), Color16ToRGB(1));
    if (list)
        list->RemoveAll();
    PartsA* selection = GetLayer3();
    selection->RemoveAll();
    static Profile profile(L"");
    Parts1 highlight;
    highlight.SetPenColor(Color16ToRGB(profile.GetInt(L"MaPat\\DrawColor", L"SelectDraw", 6)));

    // Pairs i < j of equal names, i first, then j, as a pass over all pairs
    // gives them, from the groups of each name.
    std::map<std::wstring, std::vector<int>> groups;
    for (int i = 0; i < GetSizPCount(); ++i)
        if (const MaSizP* s = GetSizP(i))
            groups[s->GetName().Std()].push_back(i);
    std::vector<std::pair<int, int>> pairs;
    // Three lines of one name at 0, 2 and 5 give the pairs (0,2), (0,5) and (2,5). Only names that
    // occur more than once yield pairs, which spares comparing every line with every other.
    for (const auto& g : groups)
        for (size_t a = 0; a < g.second.size(); ++a)
            for (size_t b = a + 1; b < g.second.size(); ++b)
                pairs.emplace_back(g.second[a], g.second[b]);
    // The map runs by name; sorting brings the report back into the order of the size lines.
    std::sort(pairs.begin(), pairs.end());

    CString report;
    for (const auto& [i, j] : pairs) {
        const MaSizP* si = GetSizP(i);
        const MaSizP* sj = GetSizP(j);
        highlight.AddLine(si->GetStartPoint(), si->GetEndPoint());
        highlight.AddLine(sj->GetStartPoint(), sj->GetEndPoint());
        report += L"同じ名称の寸法が存在する\n" + TrimmedRight(si->GetText()) + L"\n" + TrimmedRight(sj->GetText()) + L"\n";
    }
    selection->Add(highlight);
    if (!report.IsEmpty() && !list)
        ShowLessMsgBox(CString(L"＜－－－－－－－－＞\n以下の寸法情報を確認してください\n\n") + report);
    return pairs.empty();
}

bool MaPat::AddSizeLines(const P3A& points, int flagX, int flagY, int flagZ)
{
    CArray<int, int> found;
    if (!FindVerticesAt(points, found))
        return false;
    std::vector<int> kept;
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        const int v = found[k];
        if (v < 0)
            continue;
        // A vertex at the same place as the one kept before it is dropped before pairing, so it
        // shifts the pairs: 4, 4, 7, 9 becomes 4, 7, 9, which gives the pair (4,7) and leaves 9
        // over.
        if (!kept.empty() && (v == kept.back() || GetVert(v)->GetPosition() == GetVert(kept.back())->GetPosition()))
            continue;
        kept.push_back(v);
    }
    VarCnv calc = GetVarCnv();
    const int flags[3] = {flagX, flagY, flagZ};
    // The vertices are taken two by two, not as a chain: 0 with 1, then 2 with 3. An odd last one
    // is ignored.
    for (size_t k = 0; k + 1 < kept.size(); k += 2) {
        const int a = kept[k];
        const int b = kept[k + 1];
        if (a == b || !GetVert(a) || !GetVert(b))
            continue;
        for (int t = 0; t < 4; ++t) {
            // Each set flag gives a line of its own along that axis; the direct line, t 3, is
            // drawn only when no flag is set. Flags 1, 0, 1 thus ask for an X and a Z line.
            const bool wanted = t < 3 ? flags[t] != 0 : !flags[0] && !flags[1] && !flags[2];
            if (wanted)
                AddSizeLineBetween(a, b, t, calc);
        }
    }
    // Once after all pairs, since every added line changes the records.
    ClearCaches();
    return true;
}

void MaPat::AddSizeLineBetween(int a, int b, int t, VarCnv& calc)
{
    const MaVert* va = GetVert(a);
    const MaVert* vb = GetVert(b);
    P3 d;
    if (!LineDelta(va->GetPosition(), vb->GetPosition(), t, d))
        return;
    // For (0,0,0) and (300,400,0), t 0 leaves (300,0,0) with length 300, and t 3 keeps both
    // components with length 500.
    const double L = d.Length();
    const LineKind kind = LineKindOf(d.AxisCode());
    // Fetched before the variable is added. Size line and variable both get this name, which is
    // what links them.
    const CString name = NextVarName(kind.prefix);

    // Across its axis the line keeps one end's coordinates, so that it runs
    // parallel to the axis.
    P3 startPoint = va->GetPosition();
    P3 endPoint = vb->GetPosition();
    Vector3<int> startRef = va->GetIndices();
    Vector3<int> endRef = vb->GetIndices();
    // Points and references are changed together, so that each reference still belongs to its
    // coordinate. In direction 2, the ends (0,0,0) and (300,400,0) become (300,0,0) and
    // (300,400,0): x comes from the end and z from the start.
    if (kind.direction == 1) {
        endPoint.y = startPoint.y, endPoint.z = startPoint.z;
        endRef.y = startRef.y, endRef.z = startRef.z;
    } else if (kind.direction == 2) {
        startPoint.x = endPoint.x, endPoint.z = startPoint.z;
        startRef.x = endRef.x, endRef.z = startRef.z;
    } else if (kind.direction == 3) {
        startPoint.x = endPoint.x, startPoint.y = endPoint.y;
        startRef.x = endRef.x, startRef.y = endRef.y;
    }
    MaSizP line;
    line.SetName(name);
    line.SetValue(L);
    line.SetDirection(kind.direction);
    line.SetStartPoint(startPoint);
    line.SetEndPoint(endPoint);
    line.SetStartRef(startRef);
    line.SetEndRef(endRef);
    line.SetStartX(RefText(startRef.x));
    line.SetStartY(RefText(startRef.y));
    line.SetStartZ(RefText(startRef.z));
    line.SetEndX(RefText(endRef.x));
    line.SetEndY(RefText(endRef.y));
    line.SetEndZ(RefText(endRef.z));
    // Taken before the line is added, so the count equals the index it is about to get.
    line.SetNo(GetSizPCount());
    // After all setters and before AddSizP, so that the text matches the fields when the line is
    // handed over.
    line.MakeText();
    AddSizP(line);

    const CString mainName = kind.mainName;
    const double M = Evaluate(calc, mainName);
    // With a main size the length is written as a share of it and follows when it changes: 300 of
    // A = 600 becomes A*0.5. The test also keeps L from being divided by 0, which Evaluate returns
    // when there is no main size.
    const CString formula = M > 1 ? mainName + L"*" + DoubleToCStr(L / M, 15) : DoubleToCStr(L, 15);
    CString varLine;
    varLine.Format(L"%d %s %f %d %s", 0, name.GetString(), L, kind.direction, formula.GetString());
    AddVarS(MaVarS(varLine));
    // Slanted lines have no single axis whose end variables could be tied. The vertices' own
    // references serve here, as the line's adjusted ones differ from them only across the axis.
    if (kind.direction >= 1 && kind.direction <= 3)
        TieLineEnds(va->GetIndices(), vb->GetIndices(), kind.direction - 1, name, mainName, M);
}

// Makes the end positions depend on the new size, so that editing it moves an end. Does nothing
// unless both ends have a variable on this axis.
void MaPat::TieLineEnds(const Vector3<int>& refA, const Vector3<int>& refB, int axis, const CString& name,
                        const CString& mainName, double M)
{
    MaVarS* va = GetVarS(AxisRef(refA, axis));
    MaVarS* vb = GetVarS(AxisRef(refB, axis));
    if (!va || !vb)
        return;
    // Near is the end with the smaller value; at equal values it is the first one.
    MaVarS* nearVar = vb->GetValue() < va->GetValue() ? vb : va;
    MaVarS* farVar = nearVar == va ? vb : va;
    const CString nearText = nearVar->GetDisplayText();
    const CString farText = farVar->GetDisplayText();
    const bool nearProp = IsProportionalText(nearText);
    const bool farProp = IsProportionalText(farText);
    // An end may be rewritten from the other only if it is an automatic variable with a
    // proportional text and is not 0.
    auto qualifies = [](const MaVarS* v, bool prop) { return v->GetValue() != 0 && v->IsAutoVar() && prop; };
    auto set = [](MaVarS* v, const CString& f) {
        v->SetFormula(f);
        v->MakeText();
    };
    // Just one end is rewritten, and only when the other is not proportional: near becomes far
    // minus the size, or far becomes near plus the size. The two formulas therefore never refer to
    // each other.
    if (qualifies(nearVar, nearProp) && !farProp) {
        set(nearVar, SubtractExp(farText, name));
    } else if (qualifies(farVar, farProp) && !nearProp) {
        set(farVar, AddExp(nearText, name));
    } else if (M * 0.5 == (nearVar->GetValue() + farVar->GetValue()) * 0.5) {
        // Reached when the line lies centred in the main size. With M 600 and ends 150 and 450 the
        // size is 300, and (600-300)*0.5 and (600+300)*0.5 give the ends back.
        if (nearProp)
            set(nearVar, L"(" + mainName + L"-" + name + L")*0.5");
        if (farProp)
            set(farVar, L"(" + mainName + L"+" + name + L")*0.5");
    }
}

bool MaPat::RemoveNullSizeLines()
{
    Records<MaSizP> kept;
    for (const auto& s : SizPs) {
        // A line whose two ends have the same references has no extent. Null entries drop out here
        // as well, so the loop below can use each record unchecked.
        if (s && !SameRefs(s->GetStartIndexes(), s->GetEndIndexes()))
            kept.push_back(std::make_unique<MaSizP>(*s));
    }
    SizPs = std::move(kept);
    for (size_t i = 0; i < SizPs.size(); ++i) {
        // Removal shifts the indices, so numbers and texts are renewed for all lines that stay.
        SizPs[i]->SetNumber(int(i));
        SizPs[i]->MakeText();
    }
    ClearCaches();
    return true;
}

bool MaPat::MoveSizeLineDown(int i)
{
    // The last line has none below it: with 5 lines, i may run from 0 to 3.
    if (i < 0 || i >= GetSizPCount() - 1 || !GetSizP(i))
        return false;
    std::swap(SizPs[size_t(i)], SizPs[size_t(i) + 1]);
    return true;
}

bool MaPat::MoveSizeLineUp(int i)
{
    // The first line has none above it: with 5 lines, i may run from 1 to 4.
    if (i < 1 || i >= GetSizPCount() || !GetSizP(i))
        return false;
    std::swap(SizPs[size_t(i)], SizPs[size_t(i) - 1]);
    return true;
}

bool MaPat::RenameVar(const CString& oldName, const CString& newName)
{
    CString oldN = oldName;
    CString newN = newName;
    oldN.Trim();
    newN.Trim();
    // An unknown name ends the call before any formula is touched. Both names are trimmed first,
    // so blanks around them do not count.
    if (FindVarByName(oldN) < 0)
        return false;
    for (int i = 0; i < GetVarCount(); ++i) {
        MaVarS* v = GetVarS(i);
        if (!v)
            continue;
        CString formula;
        // Every formula is searched, not just that of the renamed variable, since others may refer
        // to it.
        const bool changed = RenameInFormula(v->GetFormula(), oldN, newN, formula);
        if (changed)
            v->SetFormula(formula);
        if (v->GetName() == oldN) {
            v->SetName(newN);
            v->MakeText();
        } else if (changed) {
            // The text is rebuilt once per variable, after both possible changes, and not at all
            // when neither applied.
            v->MakeText();
        }
    }
    CString formula;
    // The cut and volume formulas belong to the pattern and not to a variable, so the loop does
    // not reach them.
    if (RenameInFormula(GetCutFormula(), oldN, newN, formula))
        SetCutFormula(formula);
    if (RenameInFormula(GetVolumeFormula(), oldN, newN, formula))
        SetVolumeFormula(formula);
    return true;
}
