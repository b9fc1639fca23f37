// Postfix conversion, evaluation and value expansion of the second formula
// calculator. Two precedence levels: "+" and "-" low, every other operator
// and function high; all left-associative. Messages are assigned to the
// caller's error text (or a scratch text when none is given).
#pragma once

#include <string>
#include <vector>

#include "calc/VarC_20.h"
#include "system/NumberText.h"

// The postfix token list of the text ("Unknown command " and the token for
// an unknown token, which is dropped; the conversion goes on).
WStrVec Exp_ToPostfix(const std::wstring& text, std::wstring* error);
// The value of the postfix list against the table; 0.0 with a message on
// the first failure (also when the error text is not empty on entry).
double Exp_EvalPostfix(const ValueTable& table, const WStrVec& postfix, std::wstring* error);
// The text's tokens joined without blanks, registered variables replaced by
// FormatValueText of their values; with an empty table numbers instead.
std::wstring Exp_ExpandValues(const std::wstring& text, const ValueTable& table, int precision, int width,
                              int fill);
// Fixed notation with the precision (negative counts as 0) in the width,
// trailing zeros replaced by the fill (TrimZeros).
std::wstring FormatValueText(double value, int precision, int width, int fill);

// Exp_EvalPostfix with the codes of the tokens already known (codes[i] is
// Exp_TokenCode(postfix[i])) and variables looked up through lookup, which
// returns false for a missing name.
template <class Lookup>
double Exp_EvalPostfixWith(const WStrVec& postfix, const std::vector<int>& codes, Lookup&& lookup,
                           std::wstring* error);

// One operator or function (code >= 32) applied to the stack; false when
// the code has no operation.
bool Exp_ApplyOperation(int code, stack_d& stack, std::wstring& error);

template <class Lookup>
double Exp_EvalPostfixWith(const WStrVec& postfix, const std::vector<int>& codes, Lookup&& lookup,
                           std::wstring* error)
{
    std::wstring scratch;
    std::wstring& err = error ? *error : scratch;
    stack_d stack(&err);
    for (size_t i = 0; i < postfix.size(); ++i) {
        const std::wstring& token = postfix[i];
        if (token.empty())
            continue;
        const int code = codes[i];
        if (code == 0) {
            stack.Push(ToDouble(token.c_str()));
        } else if (code == 1) {
            double value = 0.0;
            if (!lookup(token, value))
                err = L"Undefined " + token;
            stack.Push(value);
        } else if (code == 2) {
            stack.Push(3.141592653589793);
        } else if (!Exp_ApplyOperation(code, stack, err)) {
            err = L"Incomplete formula " + token;
        }
        if (!err.empty())
            return 0.0;
    }
    // A message on entry (from the conversion) stands over "Stack empty".
    if (!err.empty())
        return 0.0;
    return stack.Pop();
}
