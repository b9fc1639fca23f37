// Editing the common dimensions of a layout: constants, deletion, finding
// and expanding a name, renames.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "blocklayout/BlockLay.h"
#include "blocklayout/CommonDimSlots.h"
#include "blocklayout/CommonDims.h"
#include "calc/ExpText.h"
#include "calc/VarCnv.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Profile.h"

namespace {

constexpr const wchar_t* kCounterSection = L"BlockLay\\2006_08_16";
constexpr const wchar_t* kCounterKey = L"ParamCounter";

bool BeginsWithL(const CString& name)
{
    return name.GetLength() > 0 && name[0] == L'L';
}

// Sets the slot to the formula with every token old replaced by new, with
// the calculator calcFor(new formula) gives; true when something was
// replaced.
template <typename CalcFor>
bool RenameInSlot(DaverErf& part, FormulaSlot slot, const CString& oldName, const CString& newName, CalcFor calcFor,
                  int unit)
{
    const CString formula = SlotFormula(part, slot);
    CString out;
    if (formula.IsEmpty() || !ExpReplaceToken(formula, oldName, newName, out))
        return false;
    SetSlotFormula(part, slot, out, calcFor(out), unit);
    return true;
}

void RenameInEntries(ParamBL& set, const CString& oldName, const CString& newName)
{
    for (int i = 0; i < set.GetCount(); ++i) {
        CString out;
        if (ExpReplaceToken(set.GetAt(i)->GetFormula(), oldName, newName, out))
            set.GetAt(i)->SetFormula(out);
    }
}

// The prefixes of a rename after the rules for empty ones; both empty
// advance the application profile's counter (1 to 99).
void ResolvePrefixes(CString& oldPrefix, CString& newPrefix)
{
    if (oldPrefix.IsEmpty() && newPrefix.IsEmpty()) {
        Profile profile(L"");
        int counter = profile.GetInt(kCounterSection, kCounterKey, 0) + 1;
        if (counter >= 100)
            counter = 1;
        profile.WriteInt(kCounterSection, kCounterKey, counter);
        oldPrefix = L"L";
        newPrefix.Format(L"L%d_", counter);
        return;
    }
    if (oldPrefix.IsEmpty())
        oldPrefix = L"L";
    if (newPrefix.IsEmpty())
        newPrefix = L"L_";
}

// A formula reached by the token index: a part slot, or entry e of the set
// (part -1).
struct FormulaRef {
    int part = -1;
    FormulaSlot slot;
    int entry = -1;
    // The order the name-by-name rename visits formulas in.
    bool operator<(const FormulaRef& o) const
    {
        if ((part < 0) != (o.part < 0))
            return part >= 0;
        if (part < 0)
            return entry < o.entry;
        if (part != o.part)
            return part < o.part;
        if (slot.kind != o.slot.kind)
            return int(slot.kind) < int(o.slot.kind);
        return slot.index < o.slot.index;
    }
};

using TokenIndex = std::unordered_map<std::wstring, std::vector<FormulaRef>>;

void IndexTokens(TokenIndex& index, const CString& formula, const FormulaRef& ref)
{
    CStringArray tokens;
    SplitExpTokens(formula, tokens);
    std::unordered_set<std::wstring> seen;
    for (int t = 0; t < tokens.GetSize(); ++t)
        if (seen.insert(tokens[t].Std()).second)
            index[tokens[t].Std()].push_back(ref);
}

TokenIndex BuildTokenIndex(BlockLay& layout)
{
    TokenIndex index;
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        DaverErf* part = layout.GetPart(i);
        if (!part)
            continue;
        ForEachSlot(*part, [&](FormulaSlot slot) { IndexTokens(index, SlotFormula(*part, slot), {i, slot, -1}); });
    }
    ParamBL& set = layout.GetParamBL();
    for (int e = 0; e < set.GetCount(); ++e)
        IndexTokens(index, set.GetAt(e)->GetFormula(), {-1, {}, e});
    return index;
}

bool SetIsSettled(const ParamBL& set)
{
    for (int i = 0; i < set.GetCount(); ++i) {
        const CString mark = set.GetAt(i)->GetMark();
        if (mark == kParamMarkError || mark == kParamMarkUnsettled)
            return false;
    }
    return true;
}

// The indexed rename applies when its result cannot differ from renaming
// name by name: the set settled after Recalc, and every name (old, kept
// and new) distinct to the calculator.
bool IndexedRenameApplies(const ParamBL& set, const std::vector<CString>& newNames)
{
    if (!SetIsSettled(set))
        return false;
    std::unordered_set<std::wstring> keys;
    for (int i = 0; i < set.GetCount(); ++i)
        if (!keys.insert(CommonDimKey(set.GetAt(i)->GetName())).second)
            return false;
    for (int i = 0; i < set.GetCount(); ++i) {
        const CString& name = newNames[size_t(i)];
        if (name == set.GetAt(i)->GetName())
            continue;
        if (!keys.insert(CommonDimKey(name)).second)
            return false;
    }
    return true;
}

// The names the working calculator of the rename holds, by calculator key:
// the entry and the spelling, old or new.
class RenameNames {
public:
    explicit RenameNames(const ParamBL& set) : m_set(set)
    {
        for (int e = 0; e < set.GetCount(); ++e)
            Put(set.GetAt(e)->GetName(), e);
    }
    void Put(const CString& name, int e) { m_names[CommonDimKey(name)] = {e, name}; }
    void Remove(const CString& name) { m_names.erase(CommonDimKey(name)); }
    // A calculator of the names the part's formulas and the text use, as
    // the working copy would give them.
    const VarCnv* PartCalc(const DaverErf& part, const CString& text)
    {
        m_calc = VarCnv();
        RegisterPartNames(m_calc, part, text, [this](const std::wstring& key, CString& name, double& value) {
            const auto it = m_names.find(key);
            if (it == m_names.end())
                return false;
            name = it->second.second;
            value = m_set.GetAt(it->second.first)->GetValue();
            return true;
        });
        return &m_calc;
    }

private:
    const ParamBL& m_set;
    std::unordered_map<std::wstring, std::pair<int, CString>> m_names;
    VarCnv m_calc;
};

// The names are distinct to the calculator (IndexedRenameApplies), so the
// working copy, which holds every entry's value, can be stood in for by the
// names each part uses.
int RenameIndexed(BlockLay& layout, const std::vector<CString>& newNames, MessageMFC& progress)
{
    ParamBL& set = layout.GetParamBL();
    const int unit = layout.GetFenceBL().GetPartUnit();
    TokenIndex index = BuildTokenIndex(layout);
    RenameNames names(set);
    for (int e = 0; e < set.GetCount(); ++e) {
        progress.Step();
        const CString oldName = set.GetAt(e)->GetName();
        const CString& newName = newNames[size_t(e)];
        if (oldName == newName)
            continue;
        names.Put(newName, e);
        auto it = index.find(oldName.Std());
        std::vector<FormulaRef> refs;
        if (it != index.end()) {
            refs = std::move(it->second);
            index.erase(it);
        }
        std::sort(refs.begin(), refs.end());
        for (const FormulaRef& ref : refs) {
            if (ref.part >= 0) {
                if (DaverErf* part = layout.GetPart(ref.part))
                    RenameInSlot(
                        *part, ref.slot, oldName, newName,
                        [&](const CString& out) { return names.PartCalc(*part, out); }, unit);
            } else {
                CString out;
                if (ExpReplaceToken(set.GetAt(ref.entry)->GetFormula(), oldName, newName, out))
                    set.GetAt(ref.entry)->SetFormula(out);
            }
        }
        set.GetAt(e)->SetName(newName);
        // The name-by-name rename recalculates before the next name, which
        // drops the old name from its working copy.
        names.Remove(oldName);
        auto& into = index[newName.Std()];
        into.insert(into.end(), refs.begin(), refs.end());
    }
    return set.Recalc();
}

} // namespace

int BlockLay::RenameCommonDim(const wchar_t* oldName, const wchar_t* newName)
{
    const CString from(oldName ? oldName : L"");
    const CString to(newName ? newName : L"");
    if (from == to)
        return 1;
    const int e = m_params.Find(from);
    if (e < 0)
        return 0;
    m_params.Recalc();
    VarCnv calc = m_params.GetVarCnv();
    calc.Reg(to, m_params.GetAt(e)->GetValue(), 0);
    const int unit = m_fence.GetPartUnit();
    for (int i = 0; i < GetPartCount(); ++i) {
        DaverErf* part = GetPart(i);
        if (!part)
            continue;
        ForEachSlot(*part, [&](FormulaSlot slot) {
            RenameInSlot(*part, slot, from, to, [&](const CString&) { return &calc; }, unit);
        });
    }
    RenameInEntries(m_params, from, to);
    m_params.GetAt(e)->SetName(to);
    return m_params.Recalc();
}

int RenameCommonDimsWith(BlockLay& layout, const wchar_t* oldPrefix, const wchar_t* newPrefix, bool indexed)
{
    CString from(oldPrefix ? oldPrefix : L"");
    CString to(newPrefix ? newPrefix : L"");
    ResolvePrefixes(from, to);
    ParamBL& set = layout.GetParamBL();
    MessageMFC progress;
    progress.SetTextTotalColor(L"共通寸法変更中．．．", UINT(set.GetCount()), 0x8000);
    if (indexed) {
        // Decided on a recalculated copy, so that the name-by-name way, when
        // it has to run, starts from the set as it was.
        ParamBL trial(set);
        trial.Recalc();
        std::vector<CString> newNames;
        bool renames = false;
        for (int e = 0; e < trial.GetCount(); ++e) {
            newNames.push_back(RenamedCommonName(trial.GetAt(e)->GetName(), from, to));
            renames = renames || newNames.back() != trial.GetAt(e)->GetName();
        }
        // Nothing to rename: the one recalculation is all that happens.
        if (!renames)
            return set.Recalc();
        if (IndexedRenameApplies(trial, newNames)) {
            // The same recalculation on the set itself (a copy loses marks).
            set.Recalc();
            return RenameIndexed(layout, newNames, progress);
        }
    }
    for (int e = 0; e < set.GetCount(); ++e) {
        progress.Step();
        const CString name = set.GetAt(e)->GetName();
        layout.RenameCommonDim(name, RenamedCommonName(name, from, to));
    }
    return set.Recalc();
}

int BlockLay::RenameCommonDims(const wchar_t* oldPrefix, const wchar_t* newPrefix)
{
    return RenameCommonDimsWith(*this, oldPrefix, newPrefix, true);
}

// --- Constants, finding and expanding ----------------------------------------

bool BlockLay::ConstantsToCommonDims()
{
    const int n = GetPartCount();
    MessageMFC progress;
    progress.SetTextTotalColor(L"共通寸法生成中．．．" L" LC_", UINT(n), 0x80C0);
    m_params.Recalc();
    bool registered = false;
    // Rewrites one formula; the setter gets the rewritten text when
    // constants were found.
    auto extract = [&](const CString& formula, int unit, const std::function<void(const CString&)>& set) {
        CStringArray names;
        CStringArray values;
        const CString rewritten = ExtractConstants(formula, names, values, &m_params);
        if (names.GetSize() == 0)
            return;
        registered = RegisterConstants(*this, names, values, unit) || registered;
        set(rewritten);
    };
    for (int i = 0; i < n; ++i) {
        progress.Step();
        DaverErf* part = GetPart(i);
        if (!part)
            continue;
        const int unit = part->GetInputUnit();
        for (int d = 0; d < BInf::ClampCount(part->GetDimCount()); ++d)
            extract(part->GetDimFormula(d), unit,
                    [&](const CString& f) { part->SetSizeFormula(d, f, &m_params.GetVarCnv(), unit); });
        for (int axis = 0; axis < 3; ++axis) {
            const CString formula = part->GetMoveFormula(axis);
            if (formula.IsEmpty() || formula == L"0")
                continue;
            extract(formula, unit,
                    [&](const CString& f) { part->SetMoveFormula(axis, f, &m_params.GetVarCnv(), unit); });
        }
    }
    const int layoutUnit = m_fence.GetPartUnit();
    // The set grows while constants are added; new entries are visited too.
    for (int e = 0; e < m_params.GetCount(); ++e)
        extract(m_params.GetAt(e)->GetFormula(), layoutUnit,
                [&](const CString& f) { m_params.GetAt(e)->SetFormula(f); });
    if (registered)
        m_params.Recalc();
    return registered;
}

int BlockLay::FindCommonDimUse(const Param1& entry, int* dim)
{
    if (dim)
        *dim = -1;
    const CString name = entry.GetName();
    if (!BeginsWithL(name))
        return -1;
    for (int i = 0; i < GetPartCount(); ++i) {
        const DaverErf* part = GetPart(i);
        if (!part)
            continue;
        for (int d = 0; d < BInf::ClampCount(part->GetDimCount()); ++d)
            if (part->GetDimFormula(d) == name) {
                if (dim)
                    *dim = d;
                return i;
            }
        for (int axis = 0; axis < 3; ++axis)
            if (part->GetMoveFormula(axis) == name)
                return i;
    }
    return -1;
}

bool BlockLay::ExpandCommonDim(const Param1& entry)
{
    const CString name = entry.GetName();
    if (!BeginsWithL(name))
        return false;
    m_params.Recalc();
    const VarCnv* calc = &m_params.GetVarCnv();
    const int unit = m_fence.GetPartUnit();
    const CString formula = entry.GetFormula();
    // Put in among other tokens, a formula of several tokens keeps its value
    // only in brackets.
    CStringArray tokens;
    SplitExpTokens(formula, tokens);
    const CString inserted = tokens.GetSize() > 1 ? L"(" + formula + L")" : formula;
    for (int i = 0; i < GetPartCount(); ++i) {
        DaverErf* part = GetPart(i);
        if (!part)
            continue;
        ForEachSlot(*part, [&](FormulaSlot slot) {
            if (slot.kind == SlotKind::Joint || slot.kind == SlotKind::Rotation)
                return;
            const CString current = SlotFormula(*part, slot);
            CString out;
            if (current == name)
                SetSlotFormula(*part, slot, formula, calc, unit);
            else if (ExpReplaceToken(current, name, inserted, out))
                SetSlotFormula(*part, slot, out, calc, unit);
        });
    }
    return true;
}
