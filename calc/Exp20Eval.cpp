/*
 * Turns infix formula text into postfix tokens, evaluates such tokens, and writes values into
 * formula text. Exp_ToPostfix holds operators on a stack until their operands are out;
 * Exp_EvalPostfix works out the token codes once and hands them on with a table lookup.
 * Exp_ApplyOperation carries out one operation on the number stack.
 */
#include "calc/Exp20Eval.h"

#include <algorithm>
#include <cmath>

#include "calc/Exp20Token.h"
#include "calc/FormulaOps.h"
#include "calc/GeomFormula.h"

namespace {

constexpr AngleScale kToRad{kFormulaPi / 180.0};
constexpr AngleScale kToDeg{180.0 / kFormulaPi};

bool IsLowOperator(const std::wstring& token)
{
    return token == L"+" || token == L"-";
}

void ConvertOperator(const std::wstring& token, stack_s& ops, WStrVec& out)
{
    const bool low = IsLowOperator(token);
    // There are two levels, with "+" and "-" below everything else. In "2+3*4" the "*" leaves the
    // waiting "+" alone, giving 2 3 4 * +. Equal levels are popped first, so "8-3-2" becomes 8 3 -
    // 2 - and runs from left to right.
    while (!ops.Empty() && ops.Top() != L"(") {
        if (!low && IsLowOperator(ops.Top()))
            break;
        out.push_back(ops.Pop());
    }
    ops.Push(token);
}

bool IsBinary(int code)
{
    double r;
    // A trial call that only asks whether the code is known; its result is dropped. The second
    // operand is 1 so that a division has a valid divisor.
    return FormulaBinary(code, 0, 1, {}, r);
}

bool IsUnary(int code)
{
    double r;
    return FormulaUnary(code, 0, {}, {}, r);
}

} // namespace

bool Exp_ApplyOperation(int code, stack_d& stack, std::wstring& error)
{
    if (IsBinary(code)) {
        // The right operand was pushed last and comes off first: for 7 2 - this gives b = 2 and a
        // = 7.
        const double b = stack.Pop();
        const double a = stack.Pop();
        double r = 0;
        FormulaBinary(code, a, b, kToDeg, r);
        return stack.Push(r);
    }
    if (IsUnary(code)) {
        double r = 0;
        FormulaUnary(code, stack.Pop(), kToRad, kToDeg, r);
        return stack.Push(r);
    }
    if (code == 0xa1) {
        const double a = stack.Pop();
        if (a >= 0)
            return stack.Push(std::sqrt(a));
        error = L"SQR " + DoubleToWStrFmt(a, 0, 6, std::ios_base::fixed);
        return true;
    }
    if (code == 0xf1) {
        // Both branches are already computed by now; the condition, pushed first, only picks one.
        const double c = stack.Pop();
        const double b = stack.Pop();
        const double a = stack.Pop();
        return stack.Push(a != 0.0 ? b : c);
    }
    const int count = GeomFormulaArgCount(code);
    if (count == 0)
        return false;
    // Filled from the back so that args[0] is the argument pushed first. The argument count must
    // not exceed 8.
    double args[8] = {};
    for (int i = count; i-- > 0;)
        args[i] = stack.Pop();
    return stack.Push(GeomFormulaValue(code, args));
}

WStrVec Exp_ToPostfix(const std::wstring& text, std::wstring* error)
{
    std::wstring scratch;
    // Errors always have a place to go, so the code below needs no null test.
    std::wstring& err = error ? *error : scratch;
    stack_s ops(&err);
    WStrVec out;
    for (const std::wstring& token : Exp_Tokenize(text)) {
        const int code = Exp_TokenCode(token);
        if (code == 0 || code == 1 || code == 2) {
            out.push_back(token);
        } else if (code == 44) {
        } else if (code == 40) {
            ops.Push(token);
        } else if (code == 41) {
            // The "(" is removed but not put out. An empty text also ends the loop, which covers a
            // ")" without a partner.
            for (std::wstring top = ops.Pop(); top != L"(" && !top.empty(); top = ops.Pop())
                out.push_back(top);
        } else if (code >= 32 && code <= 512) {
            ConvertOperator(token, ops, out);
        } else {
            // The token is skipped and conversion goes on; a later unknown token replaces this
            // message.
            err = L"Unknown command " + token;
        }
    }
    while (!ops.Empty())
        out.push_back(ops.Pop());
    return out;
}

double Exp_EvalPostfix(const ValueTable& table, const WStrVec& postfix, std::wstring* error)
{
    std::vector<int> codes;
    codes.reserve(postfix.size());
    // codes stays parallel to postfix, so an empty token still gets an entry, 0.
    for (const std::wstring& token : postfix)
        codes.push_back(token.empty() ? 0 : Exp_TokenCode(token));
    auto lookup = [&table](const std::wstring& name, double& value) {
        const int at = ValueTableFind(table, name);
        // A missing name yields 0 and false, so the evaluator can tell it from a stored zero.
        value = at >= 0 ? table[size_t(at)].value : 0.0;
        return at >= 0;
    };
    return Exp_EvalPostfixWith(postfix, codes, lookup, error);
}

std::wstring FormatValueText(double value, int precision, int width, int fill)
{
    return TrimZeros(DoubleToWStrFixed(value, width, std::max(precision, 0)), wchar_t(fill));
}

std::wstring Exp_ExpandValues(const std::wstring& text, const ValueTable& table, int precision, int width,
                              int fill)
{
    std::wstring out;
    for (const std::wstring& token : Exp_Tokenize(text)) {
        const int code = Exp_TokenCode(token);
        // Only names are looked up. Number tokens are reformatted only when the table is empty;
        // otherwise they are copied as written, like every other token.
        const int at = code == 1 ? ValueTableFind(table, token) : -1;
        if (at >= 0)
            out += FormatValueText(table[size_t(at)].value, precision, width, fill);
        else if (code == 0 && table.empty())
            out += FormatValueText(ToDouble(token.c_str()), precision, width, fill);
        else
            out += token;
    }
    return out;
}
