#include "calc/Exp20Eval.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "calc/Exp20Token.h"
#include "calc/GeomFormula.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kToRad = kPi / 180.0;
constexpr double kToDeg = 180.0 / kPi;

bool IsLowOperator(const std::wstring& token)
{
    return token == L"+" || token == L"-";
}

void ConvertOperator(const std::wstring& token, stack_s& ops, WStrVec& out)
{
    const bool low = IsLowOperator(token);
    while (!ops.Empty() && ops.Top() != L"(") {
        if (!low && IsLowOperator(ops.Top()))
            break;
        out.push_back(ops.Pop());
    }
    ops.Push(token);
}

double Divide(double a, double b)
{
    if (b != 0.0)
        return a / b;
    if (std::fabs(a) < 1e-30)
        return 0.0;
    return a > 0 ? 1e13 : -1e13;
}

double TruncateInt(double a)
{
    if (!(a >= double(INT_MIN) && a < double(INT_MAX) + 1.0))
        return double(INT_MIN);
    return double(int32_t(a));
}

double Round(double a)
{
    const double r = std::fmod(a, 1.0);
    if (r >= 0.5)
        return a + 1.0 - std::fmod(a + 1.0, 1.0);
    return a - r;
}

double Bool(bool b)
{
    return b ? 1.0 : 0.0;
}

// Two-argument operators; a and b in formula order.
bool Binary(int code, double a, double b, double& r)
{
    switch (code) {
    case 42: r = a * b; return true;
    case 43: r = a + b; return true;
    case 45: r = a - b; return true;
    case 47: r = Divide(a, b); return true;
    case 94: r = std::pow(a, b); return true;
    case 60: r = Bool(a < b); return true;
    case 62: r = Bool(a > b); return true;
    case 61: r = Bool(a == b); return true;
    case 193: r = Bool(a <= b); return true;
    case 194: r = Bool(a >= b); return true;
    case 195: r = Bool(a != b); return true;
    case 209: r = Bool(a != 0.0 && b != 0.0); return true;
    case 210: r = Bool(a != 0.0 || b != 0.0); return true;
    case 0x87: r = std::atan2(a, b) * kToDeg; return true;
    case 0x88: r = std::atan2(b, a) * kToDeg; return true;
    case 0x101: r = a > b ? a : b; return true;
    case 0x102: r = a < b ? a : b; return true;
    default: return false;
    }
}

bool Unary(int code, double a, double& r)
{
    switch (code) {
    case 0x81: r = std::sin(a * kToRad); return true;
    case 0x82: r = std::cos(a * kToRad); return true;
    case 0x83: r = std::tan(a * kToRad); return true;
    case 0x84: r = std::asin(std::clamp(a, -1.0, 1.0)) * kToDeg; return true;
    case 0x85: r = std::acos(std::clamp(a, -1.0, 1.0)) * kToDeg; return true;
    case 0x86: r = std::atan(a) * kToDeg; return true;
    case 0x91: r = a * kToRad; return true;
    case 0x92: r = a * kToDeg; return true;
    case 0xb1: r = std::fabs(a); return true;
    case 0xb2: r = TruncateInt(a); return true;
    case 0xb3: r = std::ceil(a); return true;
    case 0xb4: r = std::floor(a); return true;
    case 0xb5: r = Round(a); return true;
    default: return false;
    }
}

bool IsBinary(int code)
{
    double r;
    return Binary(code, 0, 1, r);
}

bool IsUnary(int code)
{
    double r;
    return Unary(code, 0, r);
}

} // namespace

bool Exp_ApplyOperation(int code, stack_d& stack, std::wstring& error)
{
    if (IsBinary(code)) {
        const double b = stack.Pop();
        const double a = stack.Pop();
        double r = 0;
        Binary(code, a, b, r);
        return stack.Push(r);
    }
    if (IsUnary(code)) {
        double r = 0;
        Unary(code, stack.Pop(), r);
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
        const double c = stack.Pop();
        const double b = stack.Pop();
        const double a = stack.Pop();
        return stack.Push(a != 0.0 ? b : c);
    }
    const int count = GeomFormulaArgCount(code);
    if (count == 0)
        return false;
    double args[8] = {};
    for (int i = count; i-- > 0;)
        args[i] = stack.Pop();
    return stack.Push(GeomFormulaValue(code, args));
}

WStrVec Exp_ToPostfix(const std::wstring& text, std::wstring* error)
{
    std::wstring scratch;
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
            for (std::wstring top = ops.Pop(); top != L"(" && !top.empty(); top = ops.Pop())
                out.push_back(top);
        } else if (code >= 32 && code <= 512) {
            ConvertOperator(token, ops, out);
        } else {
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
    for (const std::wstring& token : postfix)
        codes.push_back(token.empty() ? 0 : Exp_TokenCode(token));
    auto lookup = [&table](const std::wstring& name, double& value) {
        const int at = ValueTableFind(table, name);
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
