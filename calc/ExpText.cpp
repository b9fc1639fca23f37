/*
 * Splits, rewrites and evaluates formula and number texts by means of the first calculator. Most
 * of the functions read the text as tokens through one shared reader and build a new text from
 * them. Bracket evaluation replaces one innermost pair after another by its value, and then hands
 * the remaining text to the number formatting, which registers each number as a variable and lets
 * the calculator write the values. No state is kept between calls; each calculator object lives
 * only for one evaluation or formatting.
 */
#include "calc/ExpText.h"

#include <algorithm>
#include <vector>

#include "calc/Exp16Token.h"
#include "calc/VarC_16.h"
#include "platform/CharClass.h"
#include "platform/MsvcFormat.h"
#include "system/NumberText.h"

namespace {

constexpr int kTokenChars = 1000;
constexpr int kMaxGroupText = 1000;
constexpr int kMaxBracketText = 1000;
constexpr int kFormatChars = 8192;

// The tokens with their codes, as the first calculator reads them.
std::vector<std::pair<std::wstring, int>> ReadTokens(const std::wstring& text)
{
    // The loop depends on the reader moving pos forward. A read that takes pos beyond the length
    // yields no token, and tokens with code 10 are dropped.
    std::vector<std::pair<std::wstring, int>> tokens;
    std::vector<wchar_t> token(kTokenChars, 0);
    const int length = int(text.size());
    for (int pos = 0; pos <= length;) {
        const int code = Exp16_NextToken(text.c_str(), pos, token.data(), kTokenChars - 1);
        if (pos > length)
            break;
        if (code != 10)
            tokens.emplace_back(token.data(), code);
    }
    return tokens;
}

std::wstring TrimmedNumber(std::wstring text, int count, int fill)
{
    // The buffer is filled with zeros, so the copied text is terminated, and it leaves room beyond
    // the text for the trimming in place.
    std::vector<wchar_t> buffer(text.size() * 3 + 1, 0);
    std::copy(text.begin(), text.end(), buffer.begin());
    TrimZeroDecimalsInPlace(buffer.data(), count, fill);
    return buffer.data();
}

// Value of a formula with no variables, in degrees; 0 when it fails.
double EvalConstant(const std::wstring& formula)
{
    VarC_16 calc(10);
    if (!calc.Exp(formula.c_str(), 0, 1))
        return 0.0;
    // The error state is asked for after Calc, so a failure during the calculation also gives 0.
    const double value = calc.Calc();
    return calc.HasError() ? 0.0 : value;
}

} // namespace

int SplitExpTokens(const CString& expression, CStringArray& tokens)
{
    tokens.RemoveAll();
    for (const auto& token : ReadTokens(expression.Std()))
        tokens.Add(CString(token.first));
    return 1;
}

bool ExpReplaceToken(const CString& expression, const CString& name, const CString& replacement, CString& out)
{
    // out is written before name and replacement are read, so it must not be the same object as
    // either of them.
    out = expression;
    if (name.IsEmpty() || expression.Std().find(name.Std()) == std::wstring::npos)
        return false;
    std::wstring joined;
    bool replaced = false;
    for (const auto& token : ReadTokens(expression.Std())) {
        // Whole tokens are compared; the search above can also succeed on a part of a longer name.
        const bool hit = token.first == name.Std();
        joined += hit ? replacement.Std() : token.first;
        replaced = replaced || hit;
    }
    if (replaced)
        out = CString(joined);
    return replaced;
}

bool ExpReplaceTokenKeepText(const CString& expression, const CString& name, const CString& replacement,
                             CString& out)
{
    out = expression;
    const std::wstring& text = expression.Std();
    const std::wstring& n = name.Std();
    if (n.empty() || text.find(n) == std::wstring::npos)
        return false;
    std::vector<wchar_t> token(kTokenChars, 0);
    std::wstring joined;
    bool replaced = false;
    const int length = int(text.size());
    // Each step consumes text[prev, pos): the blanks before a token and the
    // token itself, so the slices put together give the text back.
    for (int pos = 0; pos < length;) {
        const int prev = pos;
        const int code = Exp16_NextToken(text.c_str(), pos, token.data(), kTokenChars - 1);
        // pos can end up beyond the text, so the slice is cut at its length.
        std::wstring raw = text.substr(size_t(prev), size_t(std::min(pos, length) - prev));
        const size_t lead = raw.find_first_not_of(L" \t");
        // The token can differ from its source, as "==" is read as "=", so the slice itself must
        // also equal the name.
        if (code != 10 && lead != std::wstring::npos && raw.compare(lead, std::wstring::npos, n) == 0 &&
            n == token.data()) {
            raw = raw.substr(0, lead) + replacement.Std();
            replaced = true;
        }
        joined += raw;
    }
    if (replaced)
        out = CString(joined);
    return replaced;
}

// For "-1234567.89" with group 3 and "," the integer digits start at 1 and number 7. The first
// group then has 7 % 3 = 1 digit, and the result is "-1,234,567.89".
CString GroupDigits(const CString& text, int group, char separator)
{
    const std::wstring& t = text.Std();
    if (t.size() > size_t(kMaxGroupText) || group <= 0)
        return text;
    const size_t point = std::min(t.find(L'.'), t.size());
    size_t first = 0;
    while (first < point && !IsDigitW(t[first]))
        ++first;
    const size_t digits = point - first;
    if (digits <= size_t(group))
        return text;
    std::wstring out = t.substr(0, first);
    // When the digits divide evenly the first group is a full one, so "123456" becomes "123,456"
    // with no separator in front.
    const size_t lead = digits % size_t(group) ? digits % size_t(group) : size_t(group);
    for (size_t i = 0; i < digits; ++i) {
        // The cast through unsigned char keeps a separator above 127 from turning negative.
        if (i >= lead && (i - lead) % size_t(group) == 0)
            out += wchar_t(static_cast<unsigned char>(separator));
        out += t[first + i];
    }
    out.append(t, point);
    return CString(out);
}

CString TrimZeroDecimals(const CString& text, int count, int fill)
{
    return CString(TrimmedNumber(text.Std(), count, fill));
}

bool EvalInnermostBracket(std::wstring& text, int fill)
{
    // The first ")" and the last "(" before it enclose no other bracket, so the part between can
    // be evaluated alone: "2*(3+4)" is worked on as "3+4".
    const size_t close = text.find(L')');
    if (close == std::wstring::npos)
        return false;
    const size_t open = text.rfind(L'(', close);
    if (open == std::wstring::npos)
        return false;
    std::wstring inner = text.substr(open + 1, close - open - 1);
    // A function left by an earlier pass with a blank before its value.
    if (!inner.empty() && IsLowerW(inner[0])) {
        const size_t blank = inner.find(L' ');
        if (blank != std::wstring::npos) {
            inner[blank] = L'(';
            inner += L')';
        }
    }
    const double value = EvalConstant(inner);
    // After a function name the value gets a blank in front, which keeps name and number apart.
    // "(sin(30))" becomes "(sin 30)", and the next pass turns the blank back into a bracket.
    const bool argument = open > 0 && IsLowerW(text[open - 1]);
    const std::wstring number = FormatText(argument ? L" %.*f" : L"%.*f", 20, value);
    text.replace(open, close - open + 1, TrimmedNumber(number, 20, fill));
    return true;
}

CString FormatNumbersText(const CString& text, int width, int precision, int fill)
{
    VarC_16 calc(VarC_16::kVarMax);
    std::wstring joined;
    int index = 0;
    for (const auto& token : ReadTokens(text.Std())) {
        int pos = 0;
        std::vector<wchar_t> alone(kTokenChars, 0);
        // The token is read once more on its own, and must again give code 0 to count as a number.
        const bool number = !token.first.empty() && token.second == 0 &&
                            Exp16_NextToken(token.first.c_str(), pos, alone.data(), kTokenChars - 1) == 0;
        if (number) {
            // The index counts all tokens, not just numbers, so the names are unique but have
            // gaps: "2*A+3" becomes "VC_0000*A+VC_0004".
            const std::wstring name = FormatText(L"VC_%04d", index);
            calc.Reg(name.c_str(), ToDouble(token.first.c_str()), 1);
            joined += name;
        } else {
            joined += token.first;
        }
        ++index;
    }
    calc.Exp(joined.c_str(), 0, 1);
    std::vector<wchar_t> buffer(kFormatChars, 0);
    calc.Format(buffer.data(), kFormatChars, width, precision, fill);
    return CString(buffer.data());
}

CString EvalBracketsText(const CString& text, int width, int precision, int fill)
{
    if (text.GetLength() >= kMaxBracketText)
        return text;
    std::wstring work = text.Std();
    // Each pass puts a number in place of one bracket pair. A bracket without a partner makes the
    // pass return false, which ends the loop and leaves it in the text.
    while (work.find_first_of(L"()") != std::wstring::npos && EvalInnermostBracket(work, fill)) {
    }
    return FormatNumbersText(CString(work), width, precision, fill);
}

// An inverted box, with a maximum below its minimum, has a negative size and does not count as
// zero.
bool IsZeroBox(const Box3& box)
{
    const P3 size = box.max - box.min;
    return size.x == 0 && size.y == 0 && size.z == 0;
}
