// The second formula calculator: a table of named values, one expression
// with its postfix token list, and an error text, on standard strings and
// vectors; its two stacks grow without limit. Failures (undefined variable,
// square root of a negative, unknown token, malformed formula) give 0 and
// leave a message that ErrorText and HasError report.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/StrTools.h"

struct NamedValue {
    std::wstring name; // trimmed
    double value = 0.0;
};

using ValueTable = std::vector<NamedValue>;

// Index of the trimmed name, -1 when it is empty or missing.
int ValueTableFind(const ValueTable& table, const std::wstring& name);
// Replaces the entry of the trimmed name in place or appends one.
void ValueTableSet(ValueTable& table, const std::wstring& name, double value);
// Value of the trimmed name, 0.0 when missing.
double ValueTableGet(const ValueTable& table, const std::wstring& name);
// Erases the entry of the trimmed name; later entries keep their order.
void ValueTableRemove(ValueTable& table, const std::wstring& name);

// Common base of the two stacks. A pop from an empty stack writes "Stack
// empty" into the error text given at construction, or into its own text.
class stack_b {
protected:
    explicit stack_b(std::wstring* error) : m_error(error ? *error : m_own) {}
    stack_b(const stack_b&) = delete;
    stack_b& operator=(const stack_b&) = delete;
    void ReportEmpty() { m_error = L"Stack empty"; }

private:
    std::wstring m_own;

protected:
    std::wstring& m_error;
};

class stack_s : public stack_b {
public:
    explicit stack_s(std::wstring* error = nullptr) : stack_b(error) {}
    bool Push(const std::wstring& item);
    // The removed top; an empty text (and "Stack empty") when empty.
    std::wstring Pop();
    // A copy of the top, an empty text when empty.
    std::wstring Top() const;
    bool Empty() const { return m_items.empty(); }

private:
    std::deque<std::wstring> m_items;
};

class stack_d : public stack_b {
public:
    explicit stack_d(std::wstring* error = nullptr) : stack_b(error) {}
    bool Push(double item);
    // The removed top; 0.0 (and "Stack empty") when empty.
    double Pop();
    double Top() const;
    bool Empty() const { return m_items.empty(); }

private:
    std::deque<double> m_items;
};

// A postfix token list with the tokens' codes: what Calc evaluates, for
// evaluating it many times against the values as they are then.
struct VarC20Program {
    WStrVec tokens;
    std::vector<int> codes;
    // The message of the conversion that made the tokens.
    std::wstring convError;
    // The expression's text is blank: it gives 0.0 without error.
    bool blank = true;
};

class VarC_20 {
public:
    VarC_20() = default;
    VarC_20(const VarC_20&) = default;
    VarC_20& operator=(const VarC_20&) = default;

    // Sets the trimmed name in the value table. Returns 1.
    int Reg(const wchar_t* name, double value);
    // Removes the trimmed name; nothing when missing. Returns 1.
    int Remove(const wchar_t* name);
    // With postfix set the text is kept as it is and split at blanks;
    // otherwise it is prepared (Exp_Normalize) and converted to postfix.
    // degrees is not used (angles are always degrees). Returns 1.
    int Exp(const wchar_t* text, int postfix, int degrees);
    // The postfix tokens joined by blanks into buffer (cut to size). 0 when
    // the conversion reported an error (copied to errorBuffer when it fits).
    int PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize);
    int PostfixText(wchar_t* buffer, int size);
    // The value of the expression against the value table as it is now;
    // 0.0 on failure, with the message in the error text and in buffer
    // (when it fits). An empty expression gives 0.0 without error.
    double Calc(wchar_t* buffer, int size);
    double Calc();
    // The program of a postfix text: what Exp(text, 1, degrees) gives Calc.
    // The buffers of out are reused.
    static void ReadPostfix(const wchar_t* text, VarC20Program& out);
    // What Calc gives for the program's text against the value table as it
    // is now; the stored expression stays.
    double Run(const VarC20Program& program, wchar_t* buffer, int size);
    // The expression with registered values put in (Exp_ExpandValues), cut
    // to size. Returns 1.
    int Format(wchar_t* buffer, int size, int precision, int width, int fill);
    // 1 and the message (when it fits) when an error is recorded, else 0.
    int ErrorText(wchar_t* buffer, int size) const;
    int ErrorText() const { return ErrorText(nullptr, 0); }
    int HasError() const { return ErrorText(); }
    // A copy of the value table, in registration order.
    ValueTable& GetValueTable(ValueTable& out) const;

    const std::wstring& ExpressionText() const { return m_exp; }
    const WStrVec& Tokens() const { return m_program.tokens; }

private:
    void BuildTokens();
    const std::unordered_map<std::wstring, size_t>& Index() const;

    std::wstring m_exp;
    // The tokens of m_exp (made when first asked after a conversion).
    VarC20Program m_program;
    ValueTable m_values;
    std::wstring m_error;
    // Name -> entry of m_values (rebuilt when stale), a cache of the table.
    mutable std::unordered_map<std::wstring, size_t> m_index;
    mutable bool m_indexValid = false;
};

// Copies text into buffer, cut to size - 1 characters and terminated;
// nothing when buffer is null or size is not positive.
void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int size);
