// Helpers of the common-dimension operations of a layout: the constants of
// a formula, their names, the generated names of part dimensions, the
// token index of the renames and the recalculation that follows one entry
// at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "blocklayout/CommonDimSlots.h"
#include "blocklayout/ParamBL.h"
#include "calc/Exp20Token.h"
#include "calc/ExpText.h"
#include "calc/VarCnv.h"
#include "platform/CString.h"
#include "platform/Collections.h"

class BlockLay;

// Two values count as equal when they differ by less than this.
inline constexpr double kCommonDimNear = 1e-7;

// The name of a constant, unique per value: "LC_%d" for an integral
// value, "LC_0_%d" (value x 100000, read with 15 significant digits) below
// 1, else "LC_" + integer part + "_" + decimal digits (100.5 gives
// LC_100_5). taken(name, value) answers whether a name is already used with
// another value; then "_2", "_3"... are appended. Names keep to the 16
// characters the calculator tells apart (the base is cut before the suffix).
template <typename Taken> CString ConstantName(double value, Taken taken);
// The base name without the uniqueness rule.
CString ConstantBaseName(double value);
// ConstantBaseName cut so that the suffix ("" or "_n") fits 16 characters.
CString ConstantNameWithSuffix(const CString& base, int n);

// A token that reads as a positive finite number (digits, point and
// exponent only); its value.
bool ReadConstantToken(const CString& token, double& value);
// The formula rebuilt token by token: a positive number outside a
// multiplication, division or power (and not the only token) is replaced by
// number(token, value), any other operand by other(token); operators and
// brackets stay.
template <typename Number, typename Other>
CString RewriteConstants(const CString& formula, Number number, Other other);

// The formula rebuilt token by token with every positive number outside a
// multiplication, division or power (and not the only token) replaced by
// its constant name; names and values (15 significant digits) are appended
// in order, always as many of each. taken: the set whose names are in use
// (a name of the set with another value gets a suffix), or none.
CString ExtractConstants(const CString& formula, CStringArray& names, CStringArray& values,
                         const ParamBL* taken = nullptr);
// One entry per name (formula and value the value text, remark the value
// text + " " + the unit's name) put in by UpdateOrAdd. When the lists differ
// in length, "定数の寸法数が合わない" and false after the common part; else,
// when something was registered, Recalc and true; else false.
bool RegisterConstants(BlockLay& layout, const CStringArray& names, const CStringArray& values, int unit);
// The text without any white space (blanks, tabs, line breaks, U+3000):
// the calculators skip white space inside a formula, so a generated name
// that held some could not be named by one.
CString CommonNameText(const CString& text);
// key + dimension name, or for a coefficient name and a key beginning with
// "L": "L" + the name's first letter + "_" + key without its "L" + name;
// white space removed (CommonNameText) from the name and the result.
CString MakeCommonName(const CString& key, const CString& dimName);
// The new name of entry e under a prefix rename (e unchanged when it does
// not begin with the old prefix): coefficient names keep their first three
// characters and take the new prefix without its first character.
CString RenamedCommonName(const CString& e, const CString& oldPrefix, const CString& newPrefix);

// The calculator's key of a name: the cleaned name the first calculator
// registers (16 characters at most), upper-cased, so that every way the
// two calculators could match a token is covered.
std::wstring CommonDimKey(const wchar_t* name);

// Registers in calc, once per key, the names that the tokens of the text
// (as either calculator splits it) find: find(key, name, value) gives the
// name spelt as the full calculator holds it and its value, or false. While
// keys are unique, such a calculator evaluates the text as the full one does.
template <typename Find>
void RegisterUsedNames(VarCnv& calc, const CString& text, std::unordered_set<std::wstring>& added, Find find);
// The same over the text and every slot formula of the part, which the
// part's setters evaluate.
template <typename Find> void RegisterPartNames(VarCnv& calc, const DaverErf& part, const CString& text, Find find);

// Keeps a set recalculated while entries are put in one at a time. While
// the set is settled (the last recalculation left no "×" and no "－", names
// unique), UpdateOrAdd re-evaluates only the entry and the entries whose
// formulas use its name, with the marks, values and calculator a full
// ParamBL::Recalc would give; otherwise it runs the full recalculation.
class CommonDimsRecalc {
public:
    // incremental false: every UpdateOrAdd runs the full recalculation.
    CommonDimsRecalc(ParamBL& set, bool incremental);
    // ParamBL::Recalc and the indexes rebuilt.
    void Full();
    // ParamBL::UpdateOrAdd, then the recalculation.
    void UpdateOrAdd(const Param1& entry);
    // ParamBL::Recalc when nothing changed since the last one: while
    // settled only the "○" marks return to "　", as the full run would do.
    void Recalc();
    bool Settled() const { return m_settled; }
    // Index of the entry whose name has this calculator key, -1 when none
    // (valid only while settled).
    int FindKey(const std::wstring& key) const;
    // ParamBL::Find, through the name indexes.
    int Find(const CString& name) const;
    // find(key, name, value) of RegisterUsedNames over the entries (valid
    // only while settled).
    bool FindEntry(const std::wstring& key, CString& name, double& value) const;
    int FullRuns() const { return m_fullRuns; }
    int IncrementalRuns() const { return m_incrementalRuns; }

private:
    void Rebuild();
    void IndexFormula(int i);
    // ParamBL::UpdateOrAdd through the exact-name index; the entry's index.
    int Put(const Param1& entry);
    bool TryIncremental(int i, const std::wstring& key);

    ParamBL& m_set;
    bool m_incremental;
    bool m_settled = false;
    // The name indexes have been built (by the first full recalculation).
    bool m_indexed = false;
    int m_fullRuns = 0;
    int m_incrementalRuns = 0;
    // Calculator key -> entry (unique while settled), and exact name ->
    // first entry of that name (always), in step with the set.
    std::unordered_map<std::wstring, int> m_names;
    std::unordered_map<std::wstring, int> m_exact;
    std::unordered_map<std::wstring, std::vector<int>> m_users;
    std::vector<int> m_marked;
};

// MakeCommonDims with the incremental recalculation on or off (off: every
// entry followed by the full recalculation and a fresh working copy, as
// the straightforward version). 1.
int MakeCommonDimsWith(BlockLay& layout, bool incremental);
// RenameCommonDims through the token index (indexed) or name by name
// through RenameCommonDim. 1.
int RenameCommonDimsWith(BlockLay& layout, const wchar_t* oldPrefix, const wchar_t* newPrefix, bool indexed);

template <typename Number, typename Other>
CString RewriteConstants(const CString& formula, Number number, Other other)
{
    CStringArray tokens;
    SplitExpTokens(formula, tokens);
    if (tokens.GetSize() == 1)
        return tokens[0];
    CString out;
    bool afterMultiplicative = false;
    for (int i = 0; i < tokens.GetSize(); ++i) {
        const CString& t = tokens[i];
        double value = 0;
        if (t == L"*" || t == L"/" || t == L"^") {
            out += t;
            afterMultiplicative = true;
        } else if (t == L"+" || t == L"-" || t == L")") {
            out += t;
            afterMultiplicative = false;
        } else if (t == L"(") {
            out += t;
        } else if (!afterMultiplicative && ReadConstantToken(t, value)) {
            out += number(t, value);
        } else {
            out += other(t);
        }
    }
    return out;
}

template <typename Find>
void RegisterUsedNames(VarCnv& calc, const CString& text, std::unordered_set<std::wstring>& added, Find find)
{
    auto put = [&](const wchar_t* token) {
        std::wstring key = CommonDimKey(token);
        CString name;
        double value = 0;
        if (key.empty() || added.count(key) || !find(key, name, value))
            return;
        added.insert(std::move(key));
        calc.Reg(name, value, 0);
    };
    CStringArray tokens;
    SplitExpTokens(text, tokens);
    for (int t = 0; t < tokens.GetSize(); ++t)
        put(tokens[t]);
    for (const std::wstring& token : Exp_Tokenize(Exp_Normalize(text.Std())))
        put(token.c_str());
}

template <typename Find> void RegisterPartNames(VarCnv& calc, const DaverErf& part, const CString& text, Find find)
{
    std::unordered_set<std::wstring> added;
    RegisterUsedNames(calc, text, added, find);
    ForEachSlot(part, [&](FormulaSlot slot) { RegisterUsedNames(calc, SlotFormula(part, slot), added, find); });
}

template <typename Taken> CString ConstantName(double value, Taken taken)
{
    const CString base = ConstantBaseName(value);
    for (int n = 1;; ++n) {
        CString name = ConstantNameWithSuffix(base, n);
        if (!taken(name, value))
            return name;
    }
}
