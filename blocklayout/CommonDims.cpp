/*
 * Turns constants in formulas into named common dimensions, builds and renames such names, and
 * recalculates the set after one entry changes. ExtractConstants fills parallel arrays of names
 * and values, which RegisterConstants stores. CommonDimsRecalc keeps indexes beside a ParamBL:
 * positions by calculator key, by exact name, and by the keys that formulas use. While the set is
 * settled, UpdateOrAdd tries to evaluate just the entries concerned; otherwise it falls back on
 * the full recalculation, which also rebuilds the indexes. The indexes hold positions, so entries
 * must not be removed or reordered without a new Full.
 */
#include "blocklayout/CommonDims.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cwchar>
#include <cwctype>

#include "blocklayout/BlockLay.h"
#include "calc/ExpText.h"
#include "calc/VarC_16.h"
#include "calc/VarCnv.h"
#include "pattern/BInf.h"
#include "system/NumberText.h"
#include "system/ShellExec.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"

namespace {

// The calculator tells names apart by their first 16 characters.
constexpr int kNameChars = 16;

// Keeps letters, digits and "_"; any other character becomes "_".
CString NameCharacters(const CString& text)
{
    CString out = text;
    // The 0x7F limit is needed because iswalnum may also accept letters outside ASCII.
    for (wchar_t& c : out.Std())
        if (!(std::iswalnum(c) || c == L'_') || c > 0x7F)
            c = L'_';
    return out;
}

// The integer text of a non-negative value.
CString IntegerText(double value)
{
    return NameCharacters(DoubleToCStr(std::floor(value), 15));
}

} // namespace

bool ReadConstantToken(const CString& token, double& value)
{
    if (token.IsEmpty())
        return false;
    // A leading sign is refused, so "-5" is no constant token, while "1e-3" is one.
    const wchar_t first = token[0];
    if (!(std::iswdigit(first) || first == L'.'))
        return false;
    for (wchar_t c : token.Std())
        if (!(std::iswdigit(c) || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-'))
            return false;
    wchar_t* end = nullptr;
    value = std::wcstod(token, &end);
    // "1.2.3" passes the character test but stops wcstod at the second point, so end must reach
    // the terminator. Zero and values that overflow to infinity are refused too, with value
    // already written.
    return end && *end == 0 && std::isfinite(value) && value > 0;
}

CString ConstantBaseName(double value)
{
    if (value < 1) {
        // Five decimals are kept: 0.05 becomes 5000 and gives LC_0_5000, and 0.123456 gives
        // LC_0_12345. The trip through 15-digit text rounds away binary noise that floor could
        // otherwise turn into the next lower integer.
        const double scaled = std::wcstod(DoubleToCStr(value * 100000, 15), nullptr);
        return CString(L"LC_0_") + IntegerText(scaled);
    }
    if (value == std::floor(value))
        return CString(L"LC_") + IntegerText(value);
    // 12.5 gives LC_12_5. A fraction too small for 15 digits leaves no point in the text, which
    // the next branch handles.
    const CString text = DoubleToCStr(value, 15);
    const int point = text.Find(L'.');
    if (point < 0)
        return CString(L"LC_") + NameCharacters(text);
    return CString(L"LC_") + IntegerText(value) + L"_" + NameCharacters(text.Mid(point + 1));
}

CString ConstantNameWithSuffix(const CString& base, int n)
{
    CString suffix;
    if (n > 1)
        suffix.Format(L"_%d", n);
    // The base is shortened, not the suffix, so numbered names stay different: a 16-character base
    // with n = 2 keeps 14 characters and adds "_2".
    return base.Left(kNameChars - suffix.GetLength()) + suffix;
}

CString ExtractConstants(const CString& formula, CStringArray& names, CStringArray& values, const ParamBL* taken)
{
    // Names given in this call, with their values.
    std::vector<std::pair<CString, double>> made;
    // A name counts as taken only when it stands for a different value; one whose value lies
    // within kCommonDimNear can be shared. Names made in this call are checked before the given
    // set.
    auto isTaken = [&](const CString& name, double value) {
        for (const auto& [n, v] : made)
            if (n == name)
                return std::fabs(v - value) >= kCommonDimNear;
        if (taken) {
            const int i = taken->Find(name);
            if (i >= 0)
                return std::fabs(taken->GetAt(i)->GetValue() - value) >= kCommonDimNear;
        }
        return false;
    };
    auto number = [&](const CString&, double value) {
        const CString name = ConstantName(value, isTaken);
        made.emplace_back(name, value);
        names.Add(name);
        values.Add(DoubleToCStr(value, 15));
        return name;
    };
    return RewriteConstants(formula, number, [](const CString& t) { return t; });
}

bool RegisterConstants(BlockLay& layout, const CStringArray& names, const CStringArray& values, int unit)
{
    ParamBL& set = layout.GetParamBL();
    // The shorter length bounds the loop, so neither array is read past its end.
    const int n = std::min(names.GetSize(), values.GetSize());
    for (int i = 0; i < n; ++i) {
        Param1 entry;
        entry.SetName(names[i]);
        entry.SetFormula(values[i]);
        entry.SetValue(std::wcstod(values[i], nullptr));
        entry.SetRemark(values[i] + L" " + UnitNameCS(unit));
        set.UpdateOrAdd(entry);
    }
    if (names.GetSize() != values.GetSize()) {
        ShowLessMsgBox(L"定数の寸法数が合わない");
        return false;
    }
    if (n == 0)
        return false;
    set.Recalc();
    return true;
}

CString CommonNameText(const CString& text)
{
    return CString(RemoveSpaces(text.Std()));
}

CString MakeCommonName(const CString& key, const CString& dimName)
{
    const CString dim = CommonNameText(dimName);
    // Key "L12" and a coefficient name starting with K give "LK_12" followed by that name. Other
    // names are simply appended to the key.
    if (IsCoefficientVarName(dim) && key.GetLength() > 0 && key[0] == L'L' && dim.GetLength() > 0)
        return CommonNameText(CString(L"L") + dim.Left(1) + L"_" + key.Mid(1) + dim);
    return CommonNameText(key + dim);
}

CString RenamedCommonName(const CString& e, const CString& oldPrefix, const CString& newPrefix)
{
    if (e.Left(oldPrefix.GetLength()) != oldPrefix)
        return e;
    // The first three characters are L, the coefficient's letter and the underscore, as
    // MakeCommonName puts them, so the new prefix goes in behind them without its own first
    // letter.
    if (IsCoefficientVarName(e))
        return e.Left(3) + newPrefix.Mid(1) + e.Mid(3);
    return newPrefix + e.Mid(oldPrefix.GetLength());
}

std::wstring CommonDimKey(const wchar_t* name)
{
    CString trimmed(name ? name : L"");
    trimmed.Trim();
    std::wstring key = CleanVarName(trimmed);
    // Upper case gives names that differ only in case the same key.
    for (wchar_t& c : key)
        c = wchar_t(std::towupper(c));
    return key;
}

// --- The recalculation one entry at a time --------------------------------------------

CommonDimsRecalc::CommonDimsRecalc(ParamBL& set, bool incremental) : m_set(set), m_incremental(incremental) {}

void CommonDimsRecalc::Full()
{
    m_set.Recalc();
    ++m_fullRuns;
    if (m_incremental)
        Rebuild();
}

void CommonDimsRecalc::Recalc()
{
    if (!m_incremental || !m_settled) {
        Full();
        return;
    }
    // In a settled set no value can move here, so resetting the marks of the last change is
    // enough.
    for (int m : m_marked)
        m_set.GetAt(m)->MarkUnchanged();
    m_marked.clear();
}

int CommonDimsRecalc::FindKey(const std::wstring& key) const
{
    const auto it = m_names.find(key);
    return it == m_names.end() ? -1 : it->second;
}

int CommonDimsRecalc::Find(const CString& name) const
{
    if (!m_incremental || !m_indexed)
        return m_set.Find(name);
    const auto it = m_exact.find(name.Std());
    return it == m_exact.end() ? -1 : it->second;
}

bool CommonDimsRecalc::FindEntry(const std::wstring& key, CString& name, double& value) const
{
    const Param1* entry = m_set.GetAt(FindKey(key));
    if (!entry)
        return false;
    name = entry->GetName();
    value = entry->GetValue();
    return true;
}

int CommonDimsRecalc::Put(const Param1& entry)
{
    if (!m_indexed) {
        m_set.UpdateOrAdd(entry);
        return m_set.Find(entry.GetName());
    }
    // Assigning in place keeps the entry's position, so the indexes that point to it stay valid.
    const int i = Find(entry.GetName());
    if (i >= 0) {
        *m_set.GetAt(i) = entry;
        return i;
    }
    // Appending leaves earlier positions valid. The calculator key is not entered in m_names here,
    // because UpdateOrAdd must first see whether it was already known.
    m_set.Add(std::make_unique<Param1>(entry));
    m_exact.emplace(entry.GetName().Std(), m_set.GetCount() - 1);
    return m_set.GetCount() - 1;
}

void CommonDimsRecalc::IndexFormula(int i)
{
    CStringArray tokens;
    SplitExpTokens(m_set.GetAt(i)->GetFormula(), tokens);
    for (int t = 0; t < tokens.GetSize(); ++t) {
        auto& users = m_users[CommonDimKey(tokens[t])];
        // A name used twice in one formula is listed once. After an update the old formula's names
        // still list the entry, which costs an extra evaluation but changes no result.
        if (users.empty() || users.back() != i)
            users.push_back(i);
    }
}

void CommonDimsRecalc::Rebuild()
{
    m_names.clear();
    m_exact.clear();
    m_users.clear();
    m_marked.clear();
    // Holds until an entry shows otherwise: an error or unsettled mark, or a second name with the
    // same key, makes later updates run in full.
    m_settled = true;
    m_indexed = true;
    for (int i = 0; i < m_set.GetCount(); ++i) {
        const Param1* entry = m_set.GetAt(i);
        const CString mark = entry->GetMark();
        if (mark == kParamMarkError || mark == kParamMarkUnsettled)
            m_settled = false;
        if (mark == kParamMarkChanged)
            m_marked.push_back(i);
        if (!m_names.emplace(CommonDimKey(entry->GetName()), i).second)
            m_settled = false;
        m_exact.emplace(entry->GetName().Std(), i);
        IndexFormula(i);
    }
}

void CommonDimsRecalc::UpdateOrAdd(const Param1& entry)
{
    if (!m_incremental) {
        m_set.UpdateOrAdd(entry);
        Full();
        return;
    }
    const int before = m_set.GetCount();
    // An update that leaves formula and value as they are changes no value:
    // the full recalculation would only return the marks to "　".
    const int existing = m_settled ? Find(entry.GetName()) : -1;
    // The comparison must come before Put, which overwrites the stored formula and value.
    const bool same = existing >= 0 && m_set.GetAt(existing)->GetFormula() == entry.GetFormula() &&
                      m_set.GetAt(existing)->GetValue() == entry.GetValue();
    const int i = Put(entry);
    if (!m_settled) {
        Full();
        return;
    }
    if (same) {
        Recalc();
        ++m_incrementalRuns;
        return;
    }
    const std::wstring key = CommonDimKey(entry.GetName());
    const int known = FindKey(key);
    const bool added = m_set.GetCount() > before;
    // A new name that the calculator cannot tell from another, or an
    // update of a name that shares its key: the full recalculation.
    if ((added && known >= 0) || (!added && known != i)) {
        Full();
        return;
    }
    if (added)
        m_names.emplace(key, i);
    // The new formula is indexed before the attempt, so that both passes find this entry under the
    // names it now uses.
    IndexFormula(i);
    if (!TryIncremental(i, key))
        Full();
    else
        ++m_incrementalRuns;
}

// Returns false when the short way cannot stand in for the full recalculation. Example: A is 10, B
// is "A*2" = 20, and A is set to 12. The first pass evaluates A and B, and B moves to 24. With no
// user of B the result is accepted and B is marked changed. With C as "B+1" = 21, the second pass
// gets 25, which differs from 21, so the full recalculation has to run.
bool CommonDimsRecalc::TryIncremental(int i, const std::wstring& key)
{
    VarCnv& calc = m_set.GetVarCnv();
    Param1* changedEntry = m_set.GetAt(i);
    // The first pass sees the stored values: only this entry's differs
    // from what the settled calculator holds.
    calc.Reg(changedEntry->GetName(), changedEntry->GetValue(), 0);
    std::vector<int> first{i};
    if (const auto it = m_users.find(key); it != m_users.end())
        first.insert(first.end(), it->second.begin(), it->second.end());
    // Sorting removes repeats and also puts results in ascending order, which the binary search in
    // valueAfterFirst relies on.
    std::sort(first.begin(), first.end());
    first.erase(std::unique(first.begin(), first.end()), first.end());

    auto evaluate = [&](int c, double& value) {
        if (!calc.Exp(m_set.GetAt(c)->GetFormula(), 0, 1))
            return false;
        value = calc.Calc();
        // NaN is refused because it never equals itself, so the comparisons below could not work
        // with it.
        return !calc.HasError() && !std::isnan(value);
    };
    std::vector<std::pair<int, double>> results;
    std::vector<int> changed;
    for (int c : first) {
        double value = 0;
        if (!evaluate(c, value))
            return false;
        results.emplace_back(c, value);
        if (value != m_set.GetAt(c)->GetValue())
            changed.push_back(c);
    }
    // The second pass: the entries that use a changed name must keep their
    // first-pass values, else the full recalculation would mark them "－".
    auto valueAfterFirst = [&](int c) {
        // No result for c sorts before one paired with -HUGE_VAL, so the search lands on c's own
        // result if there is one.
        const auto it = std::lower_bound(results.begin(), results.end(), std::make_pair(c, -HUGE_VAL));
        return it != results.end() && it->first == c ? it->second : m_set.GetAt(c)->GetValue();
    };
    // New values are registered only after the first pass has ended, so its results do not depend
    // on the order of the entries.
    for (int c : changed)
        calc.Reg(m_set.GetAt(c)->GetName(), valueAfterFirst(c), 0);
    std::vector<int> second;
    for (int c : changed)
        if (const auto it = m_users.find(CommonDimKey(m_set.GetAt(c)->GetName())); it != m_users.end())
            second.insert(second.end(), it->second.begin(), it->second.end());
    std::sort(second.begin(), second.end());
    second.erase(std::unique(second.begin(), second.end()), second.end());
    for (int c : second) {
        double value = 0;
        if (!evaluate(c, value) || value != valueAfterFirst(c))
            return false;
    }
    // No entry is written before this point, so a false return leaves their values and marks as
    // they were.
    for (int m : m_marked)
        m_set.GetAt(m)->MarkUnchanged();
    changedEntry->MarkUnchanged();
    for (const auto& [c, value] : results) {
        m_set.GetAt(c)->MarkUnchanged();
        m_set.GetAt(c)->SetValue(value);
    }
    // This comes last because the changed entries are among the results just marked unchanged.
    for (int c : changed)
        m_set.GetAt(c)->MarkChanged();
    m_marked = changed;
    return true;
}
