// Making and deleting the common dimensions of a layout. Making: one entry
// for every dimension and move of every valid placed part, grouped by
// balloon number and symmetry ID, and the part formulas pointed at them.
// Deleting: every part formula back to a plain number.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/CommonDimSlots.h"
#include "blocklayout/CommonDims.h"
#include "calc/ExpText.h"
#include "calc/VarC_16.h"
#include "calc/VarCnv.h"
#include "geometry/LenUnit.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/ShellExec.h"
#include "system/StrToolsCS.h"

namespace {

// The label a part information gives for a part the masters do not know.
const CString kBlankLabel(L"\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000");

// The comparison is strict, and a NaN on either side makes it false, so an undefined value counts
// as different.
bool NearDim(double a, double b)
{
    return std::fabs(a - b) < kCommonDimNear;
}

// The loops over part dimensions in this code take their bound from here, so an index stays within
// the clamped count.
int DimCount(const DaverErf& part)
{
    return BInf::ClampCount(part.GetDimCount());
}

// Exact comparison: an empty name or a shorter run of full-width spaces does not count as blank.
bool IsBlankLabel(const DaverErf& part)
{
    return part.DisplayName() == kBlankLabel;
}

// At least two digits: with an empty prefix, number 3 gives "L03" and 100 gives "L100". The
// leading "L" matters, because MakeCommonName treats coefficient names specially only for keys
// that begin with it.
CString PartKey(const CString& preName, int number)
{
    CString key;
    key.Format(L"L%s%02d", preName.GetString(), number);
    return key;
}

// The parts that share one key, as layout indexes in ascending order. Their dimensions aim at the
// same entries; MakeDim splits off the ones that disagree.
struct Group {
    CString key;
    std::vector<int> parts;
};

// The shared names of step 8: joint, width, depth, height.
struct SiteNames {
    CString joint = L"M";
    CString width = L"W";
    CString depth = L"S";
    CString height;
};

// One run over one layout. Run settles the prefix, the groups, the extent and the shared names,
// then MakePart takes the parts one by one, putting entries in the set and pointing the part's
// formulas at them. Once Run has called Full, entries go in through m_recalc and not directly
// through m_set, since its indexes must stay in step with the set.
class CommonDimsMaker {
public:
    CommonDimsMaker(BlockLay& layout, bool incremental)
        : m_layout(layout), m_set(layout.GetParamBL()), m_recalc(m_set, incremental), m_incremental(incremental),
          m_unit(layout.GetFenceBL().GetPartUnit())
    {
    }

    int Run();

private:
    bool Survey(bool has) const;
    std::vector<Group> MakeGroups();
    SiteNames MakeSiteNames();
    void MakePart(DaverErf& part, const CString& key);
    void MakeDim(DaverErf& part, const CString& key, const CString& label, int dim, const Box3& box);
    void MakeMoves(DaverErf& part, const CString& label);
    CString RewriteFormula(DaverErf& part, const CString& key, const CString& formula);
    double EvaluateWithPartNames(const DaverErf& part, const CString& key, const CString& formula);
    const VarCnv* PartCalc(const DaverErf& part, const CString& formula);
    auto FindEntry() const
    {
        return [this](const std::wstring& key, CString& name, double& value) {
            return m_recalc.FindEntry(key, name, value);
        };
    }

    BlockLay& m_layout;
    // Must stay declared before m_recalc, which is constructed from it: members are initialized in
    // declaration order.
    ParamBL& m_set;
    CommonDimsRecalc m_recalc;
    bool m_incremental;
    int m_unit;
    CString m_preName;
    SiteNames m_names;
    // Backs the pointer PartCalc returns while the set is settled. The next such call overwrites
    // it, so a caller must finish with one calculator before asking for another.
    VarCnv m_small;
    // The layout's extent, taken before MakePart changes a part, so that every part is compared
    // with the same outer sizes.
    Box3 m_extent;
};

// Answers whether the parts are identified well enough; Run only shows a hint on false and goes
// on. The limits use integer division over all parts, including skipped ones: with 10 parts, 4
// balloons and 3 labels give false (4 < 5 and 3 < 8), while 5 balloons are enough. With 0 or 1
// part the balloon limit is 0, so the answer is true.
bool CommonDimsMaker::Survey(bool has) const
{
    if (has)
        return true;
    const int n = m_layout.GetPartCount();
    int balloons = 0;
    int labelled = 0;
    for (int i = 0; i < n; ++i) {
        const DaverErf* part = m_layout.GetPart(i);
        if (!part || !part->HasColorAndSizes())
            continue;
        if (part->GetBalloon() > 0)
            ++balloons;
        else if (!IsBlankLabel(*part))
            ++labelled;
    }
    return !(balloons < n / 2 && labelled < 4 * n / 5);
}

// Each valid part joins the group of the earliest part that shares its balloon number or symmetry
// ID. Example: part 0 has balloon 5, part 1 symmetry 2, part 2 both; part 2 takes min(0, 1) = 0
// and joins key "L01" (empty prefix), while part 1 keeps "L02". Groups come out in the order their
// keys first appear.
std::vector<Group> CommonDimsMaker::MakeGroups()
{
    std::vector<Group> groups;
    std::unordered_map<std::wstring, size_t> byKey;
    // The first valid part (its index) of each balloon number and symmetry
    // ID above 0 met so far.
    std::unordered_map<int, int> firstBalloon;
    std::unordered_map<int, int> firstSymmetry;
    const int n = m_layout.GetPartCount();
    for (int i = 0; i < n; ++i) {
        DaverErf* part = m_layout.GetPart(i);
        if (!part || !part->HasColorAndSizes())
            continue;
        // Numbered before the key is built, because the representative may be this very part; an
        // earlier representative already got its number in its own pass.
        part->SetPartNo(i + 1);
        const int balloon = part->GetBalloon();
        const int symmetry = part->GetSymmetryId();
        int rep = i;
        // emplace leaves an existing entry alone, so the map keeps the first index seen and
        // returns it for later parts.
        if (balloon > 0)
            rep = std::min(rep, firstBalloon.emplace(balloon, i).first->second);
        if (symmetry > 0)
            rep = std::min(rep, firstSymmetry.emplace(symmetry, i).first->second);
        const CString key = PartKey(m_preName, m_layout.GetPart(rep)->GetPartNo());
        // groups.size() is the index the new group will have, which holds because the push_back
        // follows at once when the key was new.
        const auto [at, added] = byKey.emplace(key.Std(), groups.size());
        if (added)
            groups.push_back({key, {}});
        groups[at->second].parts.push_back(i);
    }
    return groups;
}

// A default spelling gives way to the prefixed name only when the set has an entry of that name,
// so this must run after AddRegisteredNames. With prefix "A" the candidates are LAW, LAD and LAH;
// LM carries no prefix.
SiteNames CommonDimsMaker::MakeSiteNames()
{
    SiteNames names;
    const std::pair<CString*, CString> candidates[] = {{&names.joint, L"LM"},
                                                       {&names.width, L"L" + m_preName + L"W"},
                                                       {&names.depth, L"L" + m_preName + L"D"},
                                                       {&names.height, L"L" + m_preName + L"H"}};
    for (const auto& [name, candidate] : candidates)
        if (m_set.Find(candidate) >= 0)
            *name = candidate;
    return names;
}

// Evaluates a rewritten formula before all the names in it have entries: it may use a dimension of
// the part that MakeDim has not reached yet. The part's current values are therefore registered
// under their common names in a local calculator, leaving the set's own untouched.
double CommonDimsMaker::EvaluateWithPartNames(const DaverErf& part, const CString& key, const CString& formula)
{
    // While the set is settled, the entries the formula names stand in for
    // a copy of the whole calculator.
    const bool settled = m_incremental && m_recalc.Settled();
    VarCnv work = settled ? VarCnv() : m_set.GetVarCnv();
    if (settled) {
        std::unordered_set<std::wstring> added;
        RegisterUsedNames(work, formula, added, FindEntry());
    }
    for (int d = 0; d < DimCount(part); ++d)
        work.Reg(MakeCommonName(key, part.GetDimName(d)), part.GetDimValue(d), 0);
    work.Exp(formula, 0, 1);
    return work.Calc();
}

// The part's setters copy the calculator they are given for every formula
// they evaluate. While the set is settled its calculator holds exactly the
// entries' values, so a calculator of the entries that the part's formulas
// (and the new one) name evaluates them alike at a fraction of the copying.
const VarCnv* CommonDimsMaker::PartCalc(const DaverErf& part, const CString& formula)
{
    if (!m_incremental || !m_recalc.Settled())
        return &m_set.GetVarCnv();
    m_small = VarCnv();
    RegisterPartNames(m_small, part, formula, FindEntry());
    return &m_small;
}

// Turns a part formula into one over common names. With key "L03" and a non-coefficient dimension
// A, "A-20" becomes "L03A-LC_20", and the constant gets its entry on the way. A formula of a
// single token, such as "600", comes back unchanged and creates no constant.
CString CommonDimsMaker::RewriteFormula(DaverErf& part, const CString& key, const CString& formula)
{
    // A name is refused only when its entry holds a different value, so equal constants share one
    // entry. 0.123451 and 0.123454 both have the base LC_0_12345; the second finds it used with
    // another value and becomes LC_0_12345_2.
    auto taken = [&](const CString& name, double value) {
        const int i = m_recalc.Find(name);
        return i >= 0 && !NearDim(m_set.GetAt(i)->GetValue(), value);
    };
    auto number = [&](const CString&, double value) {
        const CString name = ConstantName(value, taken);
        Param1 constant;
        constant.SetName(name);
        constant.SetFormula(DoubleToCStr(value, 15));
        constant.SetValue(value);
        constant.SetRemark(DoubleToCStr(std::floor(value), 15));
        // Put in at once, so the next number in the same formula already sees this name and the
        // rewritten formula can be evaluated. The entry stays even if MakeDim then keeps the
        // original formula.
        m_recalc.UpdateOrAdd(constant);
        return name;
    };
    auto other = [&](const CString& t) {
        // The shared letters are tested before the part's own names, so a part dimension called W,
        // S or M is not reached by the loop below.
        if (t == L"W")
            return m_names.width;
        if (t == L"S")
            return m_names.depth;
        if (t == L"M")
            return m_names.joint;
        for (int d = 0; d < DimCount(part); ++d)
            if (RemoveSpacesCS(part.GetDimName(d)) == t)
                return MakeCommonName(key, t);
        return t;
    };
    return RewriteConstants(formula, number, other);
}

// Builds the entry of one dimension, chooses its formula, then shares an existing entry or puts in
// a new one, and finally points the part at it. The box is the part measured without joints; a
// dimension is tied to a direction only when both its name and its size fit.
void CommonDimsMaker::MakeDim(DaverErf& part, const CString& key, const CString& label, int dim, const Box3& box)
{
    const CString r = RemoveSpacesCS(part.GetDimName(dim));
    const CString f = part.GetDimFormula(dim);
    const double v = part.GetDimValue(dim);
    const double w0 = box.max.x - box.min.x;
    const double d0 = box.max.y - box.min.y;
    const double h0 = box.max.z - box.min.z;
    Param1 entry;
    entry.SetName(MakeCommonName(key, r));
    entry.SetValue(v);
    entry.SetRemark(label);
    entry.SetPartIndex(part.GetPartNo() - 1);
    entry.SetDimIndex(dim);

    const bool aw = r == L"A" && NearDim(v, w0);
    const bool bd = r == L"B" && NearDim(v, d0);
    const bool hh = r == L"H" && NearDim(v, h0);
    // The order decides ties: on a part with equal width and depth, A matches the width first. The
    // last two cases catch A and B lying along each other's direction; they set the axis but leave
    // the direction text empty.
    int axis = 0;
    if (aw)
        axis = 0x11;
    else if (bd)
        axis = 0x21;
    else if (hh)
        axis = 0x31;
    else if (r == L"B" && NearDim(v, w0))
        axis = 0x11;
    else if (r == L"A" && NearDim(v, d0))
        axis = 0x21;
    entry.SetAxis(axis);

    CString direction = aw ? L"間口" : bd ? L"奥行" : hh ? L"高さ" : L"";
    // For a coefficient the first letter of the name decides the text and replaces one found by
    // size; an empty name falls through to the last choice.
    if (part.IsCoefficientSize(dim)) {
        const wchar_t c = r.IsEmpty() ? 0 : r[0];
        direction = c == L'T' ? L"角度" : c == L'N' ? L"個数" : c == L'K' ? L"係数" : c == L'I' ? L"傾き"
                  : c == L'F' ? L"フラグ" : L"？？";
    }
    entry.SetDirection(direction);

    CString formula;
    // A dimension that spans the whole layout takes the shared name and so follows it. In a layout
    // 1800 wide, A = 1800 gets the width name, while A = 900 goes through the rewriting below.
    if (aw && NearDim(w0, m_extent.max.x - m_extent.min.x)) {
        formula = m_names.width;
    } else if (bd && NearDim(d0, m_extent.max.y - m_extent.min.y)) {
        formula = m_names.depth;
    } else if (hh && NearDim(h0, m_extent.max.z - m_extent.min.z)) {
        formula = m_names.height;
    } else {
        const CString rewritten = RewriteFormula(part, key, f);
        m_recalc.Recalc();
        // The rewritten formula is accepted only if it still yields the present value; otherwise
        // the original text is kept, so renaming never changes the size through this choice.
        formula = NearDim(EvaluateWithPartNames(part, key, rewritten), v) ? rewritten : f;
    }
    entry.SetFormula(formula);

    // An entry found here may come from an earlier part of the group. Formulas were rewritten with
    // the group's key, so equal parts produce equal text and share it. On a difference in formula
    // or value the part uses its own number instead: in group "L01", part 4 gets "L04A" for A,
    // with the mismatch noted in the remark.
    const int found = m_recalc.Find(entry.GetName());
    if (found < 0) {
        m_recalc.UpdateOrAdd(entry);
    } else {
        const Param1* existing = m_set.GetAt(found);
        if (existing->GetFormula() != formula || !NearDim(existing->GetValue(), v)) {
            CString own;
            own.Format(L"L%s%02d%s", m_preName.GetString(), part.GetPartNo(), r.GetString());
            entry.SetName(CommonNameText(own));
            entry.SetRemark(label + L"　対称位置と不一致");
            m_recalc.UpdateOrAdd(entry);
        }
    }
    // Comes after the entry is in the set, because the setter evaluates the name with the
    // calculator it is given.
    part.SetSizeFormula(dim, entry.GetName(), PartCalc(part, entry.GetName()), m_unit);
}

// Moves are named by the part's own number, not the group key, so parts of one group keep separate
// positions: part 3 gets "L03MX". The formula is carried over as it stands, without extracting
// constants.
void CommonDimsMaker::MakeMoves(DaverErf& part, const CString& label)
{
    static const wchar_t* const kAxes[] = {L"X", L"Y", L"Z"};
    for (int axis = 0; axis < 3; ++axis) {
        const CString formula = part.GetMoveFormula(axis);
        if (formula.IsEmpty() || formula == L"0")
            continue;
        CString name;
        name.Format(L"L%s%02dM%s", m_preName.GetString(), part.GetPartNo(), kAxes[axis]);
        Param1 entry;
        entry.SetName(CommonNameText(name));
        entry.SetFormula(formula);
        entry.SetValue(part.GetMoveValue(axis));
        entry.SetRemark(label);
        entry.SetDirection(CString(L"移動") + kAxes[axis]);
        entry.SetPartIndex(part.GetPartNo() - 1);
        m_recalc.UpdateOrAdd(entry);
        part.SetMoveFormula(axis, entry.GetName(), PartCalc(part, entry.GetName()), m_unit);
    }
}

void CommonDimsMaker::MakePart(DaverErf& part, const CString& key)
{
    // The units are aligned first, since the dimension values read later are compared with layout
    // sizes and written in m_unit.
    if (part.GetInputUnit() != m_unit) {
        part.SetInputUnit(WORD(m_unit), WORD(m_unit));
        part.SetPartUnit(WORD(m_unit));
        part.ReapplyFormulas(PartCalc(part, L""), m_unit);
        part.SetParts(Parts());
    }
    const CString label = IsBlankLabel(part) ? CString(L"---") : part.DisplayName();
    // The part measured without its joints.
    DaverErf bare(part);
    // One calculator serves the whole loop: nothing in it calls PartCalc again, which could
    // overwrite m_small. The joints are zeroed on the copy, so the part keeps its own.
    const VarCnv* calc = PartCalc(bare, L"0");
    for (int j = 0; j < BInf::ClampCount(bare.GetJointCount()); ++j)
        bare.SetJointFormula(j, L"0", calc, m_unit);
    // A copy starts without its pattern: load it with the joints at 0 (a
    // part in a compound is drawn from its dimensions alone).
    if (!bare.InCompound())
        bare.SyncPattern();
    // Measured once, before any dimension formula is replaced, and used for all dimensions of the
    // part.
    const Box3 box = bare.GetExtent();
    for (int d = 0; d < DimCount(part); ++d)
        MakeDim(part, key, label, d, box);
    MakeMoves(part, label);
}

int CommonDimsMaker::Run()
{
    const bool has = m_set.HasUserDims();
    if (has)
        ShowLessMsgBox(L"既に共通寸法が登録されています");
    const int n = m_layout.GetPartCount();
    MessageMFC progress;
    progress.SetTextTotalColor(L"共通寸法生成中．．．", UINT(4 * n), 0x8000);
    m_layout.UpdatePrices();
    if (!Survey(has))
        ShowLessMsgBox(L"この機能は，加工図で設定後の利用をお勧めします");
    // Needed before MakeGroups, which builds the prefix into every key.
    m_preName = m_set.GetPreName();
    const std::vector<Group> groups = MakeGroups();
    // The conversion stands on the left so that it runs in both cases. Only a layout that already
    // had user dimensions and whose conversion reports success ends here; MakeGroups has numbered
    // its parts by then.
    if (m_layout.ConstantsToCommonDims() && has)
        return 1;
    m_extent = m_layout.GetExtent();
    m_set.SetSiteBox(m_extent);
    m_set.AddRegisteredNames();
    m_set.SetLayoutExtent(m_extent);
    // The calls above changed the set directly, so the recalculation and the name indexes are
    // built here, before the first search or insertion through m_recalc.
    m_recalc.Full();
    m_names = MakeSiteNames();
    for (const Group& group : groups)
        for (int i : group.parts) {
            progress.Step();
            if (DaverErf* part = m_layout.GetPart(i))
                MakePart(*part, group.key);
        }
    return 1;
}

} // namespace

int MakeCommonDimsWith(BlockLay& layout, bool incremental)
{
    return CommonDimsMaker(layout, incremental).Run();
}

int BlockLay::MakeCommonDims()
{
    return MakeCommonDimsWith(*this, true);
}

// Writes each part's current values back as numbers, then empties the set. The formulas must go
// first: they still name entries, and the setters use the set's calculator.
int BlockLay::DeleteCommonDims()
{
    const int n = GetPartCount();
    MessageMFC progress;
    progress.SetTextTotalColor(L"共通寸法削除中．．．", UINT(n), 0x8000);
    // Brings the calculator up to date before the setters use it.
    m_params.Recalc();
    const VarCnv* calc = &m_params.GetVarCnv();
    const int unit = m_fence.GetPartUnit();
    for (int i = 0; i < n; ++i) {
        progress.Step();
        DaverErf* part = GetPart(i);
        if (!part)
            continue;
        // Values are converted from the layout's part unit to the unit the part's formulas are
        // entered in; for example, 600 in millimetres is written as 60 for a part entered in
        // centimetres.
        const LenUnit toInput(unit, part->GetInputUnit());
        ForEachSlot(*part, [&](FormulaSlot slot) {
            // A slot without a formula stays empty instead of gaining a number.
            if (SlotFormula(*part, slot).IsEmpty())
                return;
            // A rotation is an angle, so it is written without the length conversion.
            if (slot.kind == SlotKind::Rotation) {
                part->SetRotationFormula(slot.index, DoubleToCStr(part->GetRotationValue(slot.index), 15), calc);
                return;
            }
            const double value = slot.kind == SlotKind::Dim     ? part->GetDimValue(slot.index)
                               : slot.kind == SlotKind::Joint ? part->GetJointValue(slot.index)
                                                              : part->GetMoveValue(slot.index);
            SetSlotFormula(*part, slot, DoubleToCStr(toInput.Convert(value), 15), calc, unit);
        });
    }
    // Only after the loop, since calc points into m_params. The extent is then taken from the
    // parts with their plain numbers, and the result is that of the final recalculation.
    m_params.Clear();
    m_params.SetSiteBox(GetExtent());
    return m_params.Recalc();
}
