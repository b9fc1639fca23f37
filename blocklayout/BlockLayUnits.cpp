// The layout after a change of its length unit or site size, and the
// positions of its placed parts on their reference parts.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/ConvertPoint3.h"
#include "blocklayout/PartsDisplay.h"
#include "blocklayout/PositionOrder.h"
#include "calc/VarCnv.h"
#include "geometry/LenUnit.h"
#include "platform/Beep.h"
#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/SettingsSnapshot.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/ProgressSink.h"
#include "system/ShellExec.h"

namespace {

constexpr double kNear = 1e-7;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;
const wchar_t* const kBroken = L"部材の関連が壊れています";
const wchar_t* const kMoved = L"式の計算結果が違います";

// The waits after reported lines: only while a progress display is shown,
// at most three seconds in all per operation, so that many broken parts
// never freeze the window and a headless run never waits.
class ReportWaits {
public:
    void Wait(DWORD ms)
    {
        if (!ProgressUi() || m_spent >= kBudget)
            return;
        const DWORD w = std::min<DWORD>(ms, kBudget - m_spent);
        m_spent += w;
        Sleep(w);
    }

private:
    static constexpr DWORD kBudget = 3000;
    DWORD m_spent = 0;
};

// A reported line: red on white in the progress display with the
// information beep, then the wait.
void Report(Message& progress, ReportWaits& waits, const CString& text)
{
    progress.SetText(text, kRed, kWhite);
    MessageBeep(MB_ICONASTERISK);
    waits.Wait(100);
}

// The formula is a plain number (blanks around allowed).
bool ReadsAsNumber(const CString& formula, double* value)
{
    const wchar_t* text = formula.GetString();
    while (*text == L' ' || *text == L'\t')
        ++text;
    if (!*text)
        return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text, &end);
    while (*end == L' ' || *end == L'\t')
        ++end;
    if (*end)
        return false;
    *value = v;
    return true;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kNear; }

// A number with 15 significant digits, 0 as an empty text.
CString CoordinateText(double v)
{
    const CString text = DoubleToCStr(v, 15);
    return text == L"0" ? CString() : text;
}

P3 Converted(const P3& p, int from, int to)
{
    P3 q = p;
    ConvertPoint3(q.x, q.y, q.z, from, to);
    return q;
}

// Every 3D dimension's cached display geometry emptied and the dimension
// brought up to date with the layout.
void RefreshAllSize3(BlockLay& layout)
{
    const SettingsSnapshot settings;
    for (int i = 0; i < layout.CountSize3(); ++i)
        if (Size3D* d = layout.GetSize3(i)) {
            d->SetDisplayGeometry(Parts());
            layout.GetSize3BL().Refresh(layout, *d);
        }
}

// --- unit change --------------------------------------------------------

// Common dimensions: converted values, plain-number formulas rewritten,
// then recalculated; entries whose value moved are reported and listed.
void ConvertCommonDims(ParamBL& params, int from, int to, Message& progress, ReportWaits& waits)
{
    const LenUnit unit(from, to);
    std::vector<double> stored(size_t(params.GetCount()), 0.0);
    for (int i = 0; i < params.GetCount(); ++i) {
        Param1* p = params.GetAt(i);
        if (!p || p->GetValue() == 0)
            continue;
        const double v = p->GetValue();
        const double nv = IsCoefficientVarName(p->GetName()) ? v : unit.Convert(v);
        p->SetValue(nv);
        double f = 0;
        if (ReadsAsNumber(p->GetFormula(), &f) && Near(f, v))
            p->SetFormula(DoubleToCStr(nv, 15));
        stored[size_t(i)] = nv;
    }
    params.Recalc();
    CString lines;
    for (int i = 0; i < params.GetCount() && i < int(stored.size()); ++i) {
        const Param1* p = params.GetAt(i);
        if (!p || std::fabs(p->GetValue() - stored[size_t(i)]) <= kNear)
            continue;
        CString columns;
        columns.Format(L"%-16.16s %-6.6s", p->GetRemark().GetString(), p->GetDirection().GetString());
        const CString line = p->GetName() + L" " + columns + L" " + p->GetFormula();
        Report(progress, waits, CString(kMoved) + L" " + line);
        lines += line + L"\n";
    }
    if (!lines.IsEmpty())
        ShowLessMsgBox(CString(L"共通寸法の式に固定値が含まれている可能性があります\n") + lines);
}

// The values of a part's dimensions, joints and moves, in a unit.
struct PartValues {
    std::vector<double> dims, joints;
    double moves[3] = {0, 0, 0};
};

PartValues ValuesIn(const DaverErf& part, const LenUnit& unit)
{
    PartValues v;
    for (int k = 0; k < part.GetDimCount() && k < kBInfMaxItems; ++k)
        v.dims.push_back(unit.Convert(part.GetDimValue(k)));
    for (int k = 0; k < part.GetJointCount() && k < kBInfMaxItems; ++k)
        v.joints.push_back(unit.Convert(part.GetJointValue(k)));
    for (int axis = 0; axis < 3; ++axis)
        v.moves[axis] = unit.Convert(part.GetMoveValue(axis));
    return v;
}

// The part's values that moved away from the remembered ones, reported and
// appended to lines.
void ReportMovedValues(const DaverErf& part, const PartValues& before, Message& progress, ReportWaits& waits,
                       CString& lines)
{
    const CString label = part.ColorNumberTag();
    auto note = [&](const wchar_t* what, const CString& name, const CString& formula) {
        const CString line = label + what + name + L" " + formula;
        Report(progress, waits, CString(kMoved) + L" " + line);
        lines += line + L"\n";
    };
    for (int k = 0; k < int(before.dims.size()); ++k)
        if (!part.IsCoefficientSize(k) && std::fabs(part.GetDimValue(k) - before.dims[size_t(k)]) > kNear)
            note(L" 寸法 ", part.GetDimName(k), part.GetDimFormula(k));
    for (int k = 0; k < int(before.joints.size()); ++k)
        if (std::fabs(part.GetJointValue(k) - before.joints[size_t(k)]) > kNear)
            note(L" 目地 ", part.GetJointName(k), part.GetJointFormula(k));
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(part.GetMoveValue(axis) - before.moves[axis]) > kNear)
            note(L" 移動 ", part.GetMoveLabel(axis), part.GetMoveFormula(axis));
}

// Coordinate axis of move 1 (side 0) or move 2 of the join point.
void SetMove(VertS1& v, int side, int axis, const CString& formula, double value)
{
    switch (side * 3 + axis) {
    case 0: v.SetMove1X(formula, value); break;
    case 1: v.SetMove1Y(formula, value); break;
    case 2: v.SetMove1Z(formula, value); break;
    case 3: v.SetMove2X(formula, value); break;
    case 4: v.SetMove2Y(formula, value); break;
    default: v.SetMove2Z(formula, value); break;
    }
}

// Join points: each move that is not at the origin converted; a coordinate
// whose formula is the plain number of its value takes the new number.
void ConvertJoinMoves(VertBL& verts, int from, int to)
{
    for (int i = 0; i < verts.GetCount(); ++i) {
        VertS1* v = verts.GetAt(i);
        if (!v)
            continue;
        for (int side = 0; side < 2; ++side) {
            const P3 old = side == 0 ? v->GetMove1() : v->GetMove2();
            if (old.IsNear(P3(), kNear))
                continue;
            const P3 now = Converted(old, from, to);
            const CString formulas[3] = {
                side == 0 ? v->GetMoveFormula1X() : v->GetMoveFormula2X(),
                side == 0 ? v->GetMoveFormula1Y() : v->GetMoveFormula2Y(),
                side == 0 ? v->GetMoveFormula1Z() : v->GetMoveFormula2Z(),
            };
            const double olds[3] = {old.x, old.y, old.z};
            const double nows[3] = {now.x, now.y, now.z};
            for (int axis = 0; axis < 3; ++axis) {
                double f = 0;
                if (!ReadsAsNumber(formulas[axis], &f) || !Near(f, olds[axis]))
                    continue;
                SetMove(*v, side, axis, CoordinateText(nows[axis]), nows[axis]);
            }
        }
    }
}

// --- positions ----------------------------------------------------------

std::vector<PositionSlot> PositionSlots(const BlockLay& layout)
{
    std::vector<PositionSlot> slots(size_t(layout.GetPartCount()));
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        const DaverErf* p = layout.GetPart(i);
        slots[size_t(i)].present = p != nullptr;
        if (p)
            slots[size_t(i)].refs = {p->GetPlace1Part(), p->GetPlace2Part()};
    }
    return slots;
}

// The text of a broken reference of a valid part, empty when its
// references are sound; done holds n + slack flags.
CString ReferenceMessage(const DaverErf& part, const std::vector<char>& done)
{
    const int r1 = part.GetPlace1Part();
    const int r2 = part.GetPlace2Part();
    const int limit = int(done.size());
    CString text;
    if (r1 < -1 || r2 < -1) {
        text.Format(L"%s 基準部材の対応が取れていません", part.ColorNumberTag().GetString());
    } else if (r1 >= 0 || r2 >= 0) {
        auto open = [&](int r) { return r >= 0 && r < limit && !done[size_t(r)]; };
        if (r1 < limit && r2 < limit) {
            if (open(r1) || open(r2))
                text.Format(L"%s 基準部材が計算できません", part.ColorNumberTag().GetString());
        } else {
            text.Format(L"%s 基準部材番号が不正です", part.ColorNumberTag().GetString());
        }
    }
    return text;
}

// The part's own points from a copy placed at the origin without moves;
// true when they changed.
bool UpdateOwnPoints(DaverErf& part, const VarCnv& calc, int unit)
{
    DaverErf copy(part);
    copy.SetPlacePoint1(P3());
    copy.SetPlacePoint2(P3());
    copy.SetPartPoint1(P3());
    copy.SetPartPoint2(P3());
    for (int axis = 0; axis < 3; ++axis)
        copy.SetMoveFormula(axis, CString(), &calc, unit);
    copy.SetParts(Parts());
    const Parts geometry = copy.GetParts();
    const int v1 = part.GetPart1Vertex();
    const int v2 = part.GetPart2Vertex();
    const int count = geometry.GetPointCount();
    if (v1 < 0 || v2 < 0 || v1 >= count || v2 >= count)
        return false;
    const P3 q1 = geometry.GetPointPos(v1);
    const P3 q2 = geometry.GetPointPos(v2);
    if (q1.IsNear(part.GetPartPoint1(), kNear) && q2.IsNear(part.GetPartPoint2(), kNear))
        return false;
    part.SetPartPoint1(q1);
    part.SetPartPoint2(q2);
    return true;
}

// The placement points from the reference parts' points. A reference to a
// part or point that does not exist keeps the stored points, as a point at
// (-1, -1, -1) does.
void UpdatePlacePoints(const BlockLay& layout, DaverErf& part)
{
    const P3 none(-1, -1, -1);
    P3 p1, p2;
    if (!layout.FindPointPos(part.GetPlace1Part(), part.GetPlace1Vertex(), p1) ||
        !layout.FindPointPos(part.GetPlace2Part(), part.GetPlace2Vertex(), p2))
        return;
    if (p1 == none || p2 == none)
        return;
    if (p1.IsNear(part.GetPlacePoint1(), kNear) && p2.IsNear(part.GetPlacePoint2(), kNear))
        return;
    part.SetPlacePoint1(p1);
    part.SetPlacePoint2(p2);
}

} // namespace

void ConvertPoint3(double& x, double& y, double& z, int from, int to)
{
    const LenUnit unit(from, to);
    x = unit.Convert(x);
    y = unit.Convert(y);
    z = unit.Convert(z);
}

int BlockLay::RecalcUnits(int oldUnit, int newUnit, int keep)
{
    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(L"単位変更による再計算中．．．", n, 0x8000);
    ReportWaits waits;
    MakeSiteGeometry();
    if (oldUnit != newUnit)
        ConvertCommonDims(m_params, oldUnit, newUnit, progress, waits);

    const VarCnv calc = m_params.GetVarCnv();
    const int check = EnvKAVO_GetInt(L"BlockLE\\990520", L"部材入力情報の固定寸法部分の検出", 1);
    const WORD layoutUnit = WORD(m_fence.GetPartUnit());
    CString lines;
    for (int i = 0; i < n; ++i) {
        DaverErf* part = GetPart(i);
        if (!part)
            continue;
        const LenUnit toNew(part->GetPartUnit(), newUnit);
        PartValues before;
        if (check)
            before = ValuesIn(*part, toNew);
        if (!IsLenUnit(part->GetPartUnit())) {
            Message alert(L"");
            alert.SetText(CString(L"単位の正しくない部材が含まれています") + part->ColorNumberTag() + L" " +
                              part->GetName(),
                          kWhite, kRed);
            MessageBeep(MB_ICONQUESTION);
            waits.Wait(500);
        }
        if (layoutUnit != part->GetPartUnit()) {
            if (part->GetInputUnit() == part->GetPartUnit() && !keep)
                part->SetInputUnit(layoutUnit, part->GetPartUnit());
            part->SetPartUnit(layoutUnit);
            part->ReapplyFormulas(&calc, layoutUnit);
            part->SetParts(Parts());
        }
        if (check && part->HasColorAndSizes())
            ReportMovedValues(*part, before, progress, waits, lines);
        progress.Step();
    }
    if (!lines.IsEmpty())
        ShowLessMsgBox(CString(L"部材入力情報に固定値が含まれている可能性があります\n") + lines);

    MakeDisplayData();
    FitSiteToParts(1);
    RefreshAllSize3(*this);
    if (oldUnit != newUnit) {
        ConvertJoinMoves(m_verts, oldUnit, newUnit);
        m_verts.Recalc(*this);
    }
    return 1;
}

int BlockLay::SetSiteSize(const P3& size, int unit)
{
    FenceBL fence = GetFenceBL();
    if (IsLenUnit(unit) && unit != fence.GetSiteUnit())
        fence.SetSiteUnit(unit);
    fence.SetSiteSize(size.x, size.y, size.z);
    SetFenceBL(fence);
    const P3 partSize = fence.GetSizeWDH();
    m_params.SetSiteSize(partSize.x, partSize.y);
    m_params.Recalc();
    CalcPositions();
    UpdatePrices();
    return 1;
}

int BlockLay::CalcPositions()
{
    // Every placed part reads the same settings again.
    const SettingsSnapshot settings;
    const bool force = EnvKAVO_GetInt(L"BlockLE\\990304", L"敷地展開頂点ＮＧの再計算", 1) != 0;
    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(L"位置情報の計算中．．．", n, 0x7F7F40);
    ReportWaits waits;
    const VarCnv calc = m_params.GetVarCnv();
    MakeSiteGeometry();
    const WORD unit = WORD(m_fence.GetPartUnit());
    // Every pass of the loop this replaces brought each part it looked at to
    // the layout's unit, computed or not.
    for (int i = 0; i < n; ++i)
        if (DaverErf* part = GetPart(i); part && part->GetPartUnit() != unit)
            part->SetPartUnit(unit);

    // The composite heads by identifier, the first of each, found once
    // instead of a search of the list per linked copy.
    std::unordered_map<int, DaverErf*> heads;
    for (int i = 0; i < n; ++i)
        if (DaverErf* part = GetPart(i); part && part->HasCompoundId())
            heads.emplace(part->GetCompoundId(), part);

    std::vector<char> done(size_t(n) + kPositionSlack, 0);
    CString messages;
    for (int s : PositionOrder(PositionSlots(*this), force)) {
        DaverErf& part = *GetPart(s);
        part.ReapplyFormulas(&calc, unit);
        if (part.HasColorAndSizes()) {
            const CString message = ReferenceMessage(part, done);
            if (!message.IsEmpty()) {
                Report(progress, waits, CString(kBroken) + L" " + message);
                messages += message + L"\n";
            }
        }
        UpdateOwnPoints(part, calc, unit);
        UpdatePlacePoints(*this, part);
        // The geometry is built once, here: from the composite's head for a
        // linked copy that has one, else from the part itself.
        part.SetParts(Parts());
        const auto head = part.InCompound() ? heads.find(part.GetCompoundNo()) : heads.end();
        if (head != heads.end()) {
            part.LoadPattern(unit);
            BuildFromSource(part, *head->second);
        } else {
            part.GetParts();
        }
        done[size_t(s)] = 1;
        progress.Step();
    }

    MakeDisplayData();
    FitSiteToParts(1);
    RefreshAllSize3(*this);
    m_verts.Recalc(*this);
    if (!messages.IsEmpty())
        ShowLessMsgBox(CString(kBroken) + L"\n" + messages);
    return 1;
}

int BlockLay::ImportSiteSize(const P3& size, int unit, const wchar_t* path)
{
    if (size.x == 0 && size.y == 0 && size.z == 0)
        return 0;
    if (m_params.Find(L"LW") < 0)
        RenameCommonDims(L"W", L"LW");
    if (m_params.Find(L"LD") < 0)
        RenameCommonDims(L"S", L"LD");
    const int layoutUnit = m_fence.GetPartUnit();
    const P3 s = IsLenUnit(unit) && unit != layoutUnit ? Converted(size, unit, layoutUnit) : size;

    FenceBL fence = GetFenceBL();
    P3 box = fence.GetSizeWDH();
    if (s.x > 0)
        box.x = s.x;
    if (s.y > 0)
        box.y = s.y;
    fence.SetSizeWDH(box.x, box.y, box.z);
    SetFenceBL(fence);

    const CString remark = GetBaseNameCS(path ? path : L"");
    const struct {
        const wchar_t* name;
        double value;
        const wchar_t* direction;
    } entries[] = {{L"LW", s.x, L"間口"}, {L"LD", s.y, L"奥行"}, {L"LH", s.z, L"高さ"}};
    for (const auto& e : entries) {
        if (e.value <= 0)
            continue;
        Param1 entry;
        entry.SetName(e.name);
        entry.SetFormula(DoubleToCStr(e.value, 15));
        entry.SetValue(e.value);
        entry.SetRemark(remark);
        entry.SetDirection(e.direction);
        m_params.UpdateOrAdd(entry);
    }
    return 1;
}
