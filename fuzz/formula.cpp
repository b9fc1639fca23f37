// Both formula calculators, the combined calculator and the expression text
// functions on arbitrary text. A calculator, its copy and a second
// evaluation agree; the first calculator's postfix text evaluates to the
// value of the infix text it came from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calc/ExpText.h"
#include "calc/VarC_16.h"
#include "calc/VarC_20.h"
#include "calc/VarCnv.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/Utf8.h"

namespace {

// Capacity in characters of each text buffer below; the same constant sizes the vector and is
// passed with its pointer, so the two must stay together.
constexpr int kBuffer = 4096;

// Two NaNs count as equal whatever their bits, since a formula without a value must still agree
// with its copy. Other values must match bit for bit, so 0.0 and -0.0 differ and no rounding is
// forgiven.
bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

int BothModes()
{
    return kVarCnvFirst | kVarCnvSecond;
}

// The names cover a plain letter, digits, an underscore and the prefixes @ and $; the values
// include a negative and fractions. With these, A+B is 1.5 + -2 = -0.5.
const struct {
    const wchar_t* name;
    double value;
} kVariables[] = {{L"A", 1.5}, {L"B", -2}, {L"X1", 100}, {L"@L", 0.25}, {L"$P", 3}, {L"len_1", 1e6}};

void CheckFirst(const std::wstring& text, int degrees)
{
    VarC_16 calc(64);
    for (const auto& v : kVariables)
        calc.Reg(v.name, v.value, 1);
    calc.Exp(text.c_str(), 0, degrees);
    const double value = calc.Calc();
    const int error = calc.HasError();
    // Copied after the evaluation, so the copy also has to cope with whatever state Calc leaves
    // behind.
    VarC_16 copy(calc);
    FuzzCheck(Same(copy.Calc(), value) && copy.HasError() == error);
    FuzzCheck(Same(calc.Calc(), value) && calc.HasError() == error);
    std::vector<wchar_t> buffer(kBuffer);
    calc.Format(buffer.data(), kBuffer, -1, 3, ' ');
    // PostfixText stands first so that it also runs on a formula with an error; only the
    // comparison below is skipped then. It overwrites the text Format left in the buffer.
    if (!calc.PostfixText(buffer.data(), kBuffer) || error)
        return;
    // The 1 marks the text as postfix, where the infix call above passes 0. The copy gets no Reg
    // calls, so its variables must have come over with the copy.
    copy.Exp(buffer.data(), 1, degrees);
    FuzzCheck(Same(copy.Calc(), value) && !copy.HasError());
}

void CheckSecond(const std::wstring& text, int degrees)
{
    VarC_20 calc;
    for (const auto& v : kVariables)
        calc.Reg(v.name, v.value);
    calc.Exp(text.c_str(), 0, degrees);
    const double value = calc.Calc();
    const int error = calc.HasError();
    VarC_20 copy(calc);
    FuzzCheck(Same(copy.Calc(), value) && copy.HasError() == error);
    // These texts are not compared with anything; the calls only have to finish within the buffer.
    std::vector<wchar_t> buffer(kBuffer);
    calc.PostfixText(buffer.data(), kBuffer);
    calc.Format(buffer.data(), kBuffer, 3, -1, ' ');
}

void CheckCombined(const std::wstring& text, int degrees)
{
    VarCnv calc;
    for (const auto& v : kVariables)
        calc.Reg(v.name, v.value, 1);
    calc.Exp(text.c_str(), 0, degrees);
    std::vector<wchar_t> buffer(kBuffer);
    calc.Calc(buffer.data(), kBuffer);
    calc.PostfixText(buffer.data(), kBuffer);
    calc.Format(buffer.data(), kBuffer, 8, 2, '0');
}

void CheckTextFunctions(const std::wstring& text)
{
    const CString expression(text.c_str());
    CStringArray tokens;
    SplitExpTokens(expression, tokens);
    CString out;
    ExpReplaceToken(expression, L"A", L"(B+1)", out);
    GroupDigits(expression, 3, ',');
    TrimZeroDecimals(expression, 9, ' ');
    EvalBracketsText(expression, -1, 3, ' ');
    FormatNumbersText(expression, 6, 2, '0');
}

} // namespace

// The input is the formula in UTF-8; its length's parity picks degrees.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first input only, so every later input uses the same mode
    // source.
    static const bool ready = [] {
        FuzzHome();
        SetVarCnvSettingSource(BothModes);
        ResetVarCnvMode();
        return true;
    }();
    (void)ready;
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    // Counted in bytes, not characters: sin(A) has 6 and gives 0, and one trailing space makes it
    // 7 and gives 1.
    const int degrees = int(size % 2);
    CheckFirst(text, degrees);
    CheckSecond(text, degrees);
    CheckCombined(text, degrees);
    CheckTextFunctions(text);
    return 0;
}
