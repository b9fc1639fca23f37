// Move negation and joint folding of a placed part.
#include "calc/VarCnv.h"
#include "pattern/DaverErf.h"
#include "platform/CrtNumbers.h"
#include "system/NumberText.h"

namespace {

// text is "0-(" ... ")" and the bracket opened third closes last.
bool IsWholeNegation(const std::wstring& text)
{
    // The shortest text with this frame, "0-()", has four characters.
    if (text.size() < 4 || text.compare(0, 3, L"0-(") != 0 || text.back() != L')')
        return false;
    int depth = 0;
    // Counting starts at the bracket in position 2 and stops where it closes. In "0-(a)+(b)" that
    // is position 4, before the end, so the text is no whole negation; in "0-((a)+(b))" it is the
    // last character.
    for (size_t i = 2; i < text.size(); ++i) {
        if (text[i] == L'(')
            ++depth;
        else if (text[i] == L')' && --depth == 0)
            return i + 1 == text.size();
    }
    return false;
}

std::wstring Trimmed(const CString& text)
{
    const std::wstring& s = text.Std();
    const auto first = s.find_first_not_of(L" \t\x3000");
    if (first == std::wstring::npos)
        return {};
    return s.substr(first, s.find_last_not_of(L" \t\x3000") - first + 1);
}

} // namespace

CString DaverErf::NegateFormulaText(const CString& formula) const
{
    const std::wstring text = Trimmed(formula);
    // These texts return early because a zero would otherwise be wrapped as "0-(0)".
    if (text.empty() || text == L"0" || text == L"0.0")
        return CString(text.c_str());
    const double number = WinWcstod(text.c_str());
    // The conversion reads only the leading number, so the full evaluation has to agree: "12"
    // gives -12, but "12+3" reads 12 against 15 and is treated as a formula.
    if (number != 0 && number == EvalFormula(text.c_str(), nullptr, InputUnit))
        return DoubleToCStr(-number, 15);
    // Takes off the three leading characters and the closing bracket, so negating "W/2" twice
    // gives "W/2" again rather than nested brackets.
    if (IsWholeNegation(text))
        return CString(text.substr(3, text.size() - 4).c_str());
    return CString((L"0-(" + text + L")").c_str());
}

int DaverErf::NegateMoveFormula(int axis, const VarCnv* variables, int unit)
{
    switch (axis) {
    case 0: return NegateMoveX(variables, unit);
    case 1: return NegateMoveY(variables, unit);
    case 2: return NegateMoveZ(variables, unit);
    default: return 0;
    }
}

int DaverErf::NegateMoveX(const VarCnv* variables, int unit)
{
    return SetMoveXFormula(NegateFormulaText(MoveXFormula), variables, unit);
}

int DaverErf::NegateMoveY(const VarCnv* variables, int unit)
{
    return SetMoveYFormula(NegateFormulaText(MoveYFormula), variables, unit);
}

int DaverErf::NegateMoveZ(const VarCnv* variables, int unit)
{
    return SetMoveZFormula(NegateFormulaText(MoveZFormula), variables, unit);
}

int DaverErf::FoldJointsIntoSizes(int flag)
{
    if (!flag || JointCount == 0)
        return 1;
    if (SumJointWidths(L'A') == 0 && SumJointWidths(L'B') == 0 && SumJointWidths(L'H') == 0)
        return 1;
    // The reduced sizes are all read before anything is written. Emptying the joint formulas first
    // would lose the widths to deduct; leaving them filled afterwards would deduct them a second
    // time.
    std::array<double, kBInfMaxItems> values{};
    GetSizeValues(1, values);
    for (int k = 0; k < ClampCount(DimCount); ++k)
        SetSizeFormula(k, DoubleToCStr(values[size_t(k)], 15), nullptr, InputUnit);
    for (int k = 0; k < ClampCount(JointCount); ++k)
        SetJointFormula(k, CString(), nullptr, InputUnit);
    return 1;
}
