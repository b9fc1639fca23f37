/*
 * Keeps named double values and one formula, and evaluates the formula against the values as they
 * are at the call. Exp turns the text into postfix tokens with a code beside each, Calc passes
 * them to Run, and Run finds names through an index from name to position in the value list, built
 * on demand. Errors are kept as text, where empty means none. The value table functions and the
 * two stacks work without a calculator.
 */
#include "calc/VarC_20.h"

#include <cwchar>

#include "calc/Exp20Eval.h"
#include "calc/Exp20Token.h"
#include "platform/CharClass.h"

namespace {

// Names are stored trimmed; most lookups come with a trimmed token already.
std::wstring Trimmed(const std::wstring& name)
{
    if (!name.empty() && (IsSpaceW(name.front()) || IsSpaceW(name.back())))
        return Trim(name);
    return name;
}

// An empty text counts as blank too.
bool IsBlankText(const std::wstring& text)
{
    for (wchar_t c : text)
        if (!IsSpaceW(c))
            return false;
    return true;
}

} // namespace

// --- Value table --------------------------------------------------------------

int ValueTableFind(const ValueTable& table, const std::wstring& name)
{
    // Only the key is trimmed, not the stored names, so entries must be stored trimmed, as
    // ValueTableSet does. A blank name is never found, and of equal names the first wins.
    const std::wstring key = Trimmed(name);
    if (key.empty())
        return -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == key)
            return int(i);
    return -1;
}

void ValueTableSet(ValueTable& table, const std::wstring& name, double value)
{
    const int at = ValueTableFind(table, name);
    if (at >= 0)
        table[size_t(at)] = {Trimmed(name), value};
    else
        table.push_back({Trimmed(name), value});
}

// A missing name and a stored 0 look the same here; ValueTableFind tells them apart.
double ValueTableGet(const ValueTable& table, const std::wstring& name)
{
    const int at = ValueTableFind(table, name);
    return at >= 0 ? table[size_t(at)].value : 0.0;
}

void ValueTableRemove(ValueTable& table, const std::wstring& name)
{
    const int at = ValueTableFind(table, name);
    if (at >= 0)
        table.erase(table.begin() + at);
}

// --- Stacks ---------------------------------------------------------------------

bool stack_s::Push(const std::wstring& item)
{
    m_items.push_back(item);
    return true;
}

std::wstring stack_s::Pop()
{
    if (m_items.empty()) {
        ReportEmpty();
        return {};
    }
    std::wstring top = std::move(m_items.back());
    m_items.pop_back();
    return top;
}

// Unlike Pop, looking at an empty stack reports nothing.
std::wstring stack_s::Top() const
{
    return m_items.empty() ? std::wstring() : m_items.back();
}

bool stack_d::Push(double item)
{
    m_items.push_back(item);
    return true;
}

double stack_d::Pop()
{
    if (m_items.empty()) {
        ReportEmpty();
        return 0.0;
    }
    const double top = m_items.back();
    m_items.pop_back();
    return top;
}

double stack_d::Top() const
{
    return m_items.empty() ? 0.0 : m_items.back();
}

// --- Calculator -------------------------------------------------------------------

void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int size)
{
    // Longer text is cut without notice, so callers that copy an error message compare its length
    // first and write it whole or not at all.
    if (!buffer || size <= 0)
        return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

int VarC_20::Reg(const wchar_t* name, double value)
{
    const std::wstring key = Trimmed(name ? name : L"");
    const auto& index = Index();
    const auto it = index.find(key);
    if (it != index.end()) {
        m_values[it->second].value = value;
    } else if (!key.empty()) {
        m_values.push_back({key, value});
        // Index() has just made the map valid, and appending moves no entry, so adding this one
        // position keeps it valid without a rebuild.
        m_index.emplace(key, m_values.size() - 1);
    }
    return 1;
}

int VarC_20::Remove(const wchar_t* name)
{
    const auto& index = Index();
    const auto it = index.find(Trimmed(name ? name : L""));
    if (it != index.end()) {
        m_values.erase(m_values.begin() + ptrdiff_t(it->second));
        // Erasing shifts every later entry down by one: after position 1 of 4 goes, the old 2 and
        // 3 are 1 and 2. The map is rebuilt at the next Index() call.
        m_indexValid = false;
    }
    return 1;
}

const std::unordered_map<std::wstring, size_t>& VarC_20::Index() const
{
    if (!m_indexValid) {
        m_index.clear();
        // emplace keeps the first of equal names, the same choice ValueTableFind makes.
        for (size_t i = 0; i < m_values.size(); ++i)
            m_index.emplace(m_values[i].name, i);
        m_indexValid = true;
    }
    return m_index;
}

namespace {

void SetCodes(VarC20Program& p)
{
    p.codes.clear();
    // An empty token gets code 0 instead of being skipped, so that codes[i] always belongs to
    // tokens[i].
    for (const std::wstring& token : p.tokens)
        p.codes.push_back(token.empty() ? 0 : Exp_TokenCode(token));
}

} // namespace

// Sets tokens, codes and the conversion message but not blank, which Exp has to set itself for
// infix text.
void VarC_20::BuildTokens()
{
    m_program.convError.clear();
    m_program.tokens = Exp_ToPostfix(m_exp, &m_program.convError);
    SetCodes(m_program);
}

void VarC_20::ReadPostfix(const wchar_t* text, VarC20Program& out)
{
    const std::wstring in = text ? text : L"";
    out.tokens = SplitByChar(in, L' ');
    out.convError.clear();
    out.blank = IsBlankText(in);
    SetCodes(out);
}

int VarC_20::Exp(const wchar_t* text, int postfix, int)
{
    // Postfix text is stored as given and split at spaces; only infix text is normalized and
    // converted.
    if (postfix) {
        m_exp = text ? text : L"";
        ReadPostfix(m_exp.c_str(), m_program);
        return 1;
    }
    m_exp = Exp_Normalize(text ? text : L"");
    m_program.blank = IsBlankText(m_exp);
    BuildTokens();
    return 1;
}

int VarC_20::PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize)
{
    if (m_program.tokens.empty())
        BuildTokens();
    // Replaces any message left by an earlier evaluation, so the result speaks of the conversion
    // alone.
    m_error = m_program.convError;
    if (size > 0)
        CopyToBuffer(JoinByChar(m_program.tokens, L' '), buffer, size);
    if (m_error.empty())
        return 1;
    if (errorBuffer && int(m_error.size()) < errorSize)
        CopyToBuffer(m_error, errorBuffer, errorSize);
    return 0;
}

int VarC_20::PostfixText(wchar_t* buffer, int size)
{
    return PostfixText(buffer, size, nullptr, 0);
}

double VarC_20::Calc(wchar_t* buffer, int size)
{
    if (!m_program.blank && m_program.tokens.empty())
        BuildTokens();
    return Run(m_program, buffer, size);
}

double VarC_20::Run(const VarC20Program& program, wchar_t* buffer, int size)
{
    m_error.clear();
    // A blank formula is worth 0 without an error, and buffer stays as it was.
    if (program.blank)
        return 0.0;
    // The conversion's message is the evaluation's starting error text, so
    // a formula with an unknown token fails instead of evaluating without it.
    m_error = program.convError;
    // The reference and the positions in it hold for the whole evaluation because the lookup
    // changes neither m_values nor the map.
    const auto& index = Index();
    auto lookup = [this, &index](const std::wstring& name, double& value) {
        const auto it = index.find(Trimmed(name));
        value = it != index.end() ? m_values[it->second].value : 0.0;
        return it != index.end();
    };
    const double value = Exp_EvalPostfixWith(program.tokens, program.codes, lookup, &m_error);
    // On success nothing is written, so a caller must not take old buffer content for a new
    // message. A message of exactly size characters does not fit either, as the terminator needs a
    // place.
    if (!m_error.empty() && buffer && int(m_error.size()) < size)
        CopyToBuffer(m_error, buffer, size);
    return value;
}

double VarC_20::Calc()
{
    return Calc(nullptr, 0);
}

int VarC_20::Format(wchar_t* buffer, int size, int precision, int width, int fill)
{
    // Works from the stored text and the values, not from the tokens, so it needs no earlier Calc.
    if (size > 0)
        CopyToBuffer(Exp_ExpandValues(m_exp, m_values, precision, width, fill), buffer, size);
    return 1;
}

int VarC_20::ErrorText(wchar_t* buffer, int size) const
{
    if (m_error.empty())
        return 0;
    // The result is 1 even when the message is too long to be copied.
    if (buffer && int(m_error.size()) < size)
        CopyToBuffer(m_error, buffer, size);
    return 1;
}

ValueTable& VarC_20::GetValueTable(ValueTable& out) const
{
    // Hands out a copy; changing it does not reach the calculator or its index.
    out = m_values;
    return out;
}
