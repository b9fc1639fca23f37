// Paint attributes and colours of SVG input.
#include <string>

#include "draw2d/ColorKeywords.h"
#include "draw2d/SvgTokens.h"
#include "parts/P_A_SVG.h"
#include "platform/CrtNumbers.h"
#include "system/StrToolsCS.h"

namespace {

// Pixels at 90 per inch to the millimetre.
constexpr double kStylePixelsPerMillimetre = 3.543307;

// Lowers A to Z only, so the result does not depend on the locale and other characters pass
// unchanged.
std::wstring AsciiLower(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    return text;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Red goes into the low byte, as COLORREF has it. The masks let callers pass values with higher
// bits still set: HexColor hands over n >> 8 as it is, and a component of 256 becomes 0.
COLORREF FromRgb(unsigned r, unsigned g, unsigned b)
{
    return COLORREF((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

// "#rrggbb", the short form "#rgb" doubled digit by digit.
COLORREF HexColor(const std::wstring& digits)
{
    // Only the leading hex digits are counted, so a non-hex character after the third does not
    // hide the short form: f80 becomes ff8800, which gives red 255, green 136, blue 0.
    size_t run = 0;
    while (run < digits.size() && IsHexDigit(digits[run]))
        ++run;
    std::wstring hex = digits;
    if (run == 3)
        hex = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    const ULONG n = WinWcstoul(hex.c_str(), nullptr, 16);
    return FromRgb(n >> 16, n >> 8, n);
}

// "rgb(" with up to three integers after "(", "," and ","; a missing marker
// reads 0.
COLORREF RgbColor(const std::wstring& text)
{
    int v[3] = {0, 0, 0};
    size_t at = text.find(L'(');
    for (int k = 0; k < 3 && at != std::wstring::npos; ++k) {
        // Reading starts just behind the marker. A marker at the very end leaves an empty view,
        // which substr allows because at + 1 then equals the size.
        v[k] = SvgReadInt(std::wstring_view(text).substr(at + 1));
        at = text.find(L',', at + 1);
    }
    return FromRgb(unsigned(v[0]), unsigned(v[1]), unsigned(v[2]));
}

} // namespace

Xml_E SVG_ExpandStyle(const Xml_E& element)
{
    Xml_E copy(element.Name(), element.Text());
    for (const Xml_Attribute& a : element.Attributes())
        copy.AddAttribute(a.Name(), a.Value());
    for (const Xml_Attribute& a : element.Attributes()) {
        if (a.Name() != L"style")
            continue;
        CStringArray pieces;
        SplitByTextCS(a.Value().c_str(), pieces, L";");
        for (const CString& piece : pieces) {
            const std::wstring& text = piece.Std();
            const size_t colon = text.find(L':');
            // A piece without a colon is skipped, as is one whose only colon is its first
            // character and which therefore has no name.
            if (colon == std::wstring::npos || text.find(L':', 1) == std::wstring::npos)
                continue;
            copy.AddAttribute(text.substr(0, colon), text.substr(colon + 1));
        }
    }
    return copy;
}

// Works through the attributes in order, so a later setting overwrites an earlier one of the same
// kind. The tests for none stand before the general stroke and fill branches; otherwise none would
// reach SVG_ParseColor and be stored as the colour 0xFFFFFFFF.
void SVG_ApplyPaint(MetricPBH& pen, const Xml_E& element)
{
    for (const Xml_Attribute& a : element.Attributes()) {
        const std::wstring& name = a.Name();
        const std::wstring value = a.Value();
        if (name == L"stroke" && value == L"none") {
            pen.MetricP::SetStyle(5);
        } else if (name == L"fill" && value == L"none") {
            pen.MetricB::SetStyle(1);
        } else if (name == L"stroke") {
            pen.MetricP::SetColor(SVG_ParseColor(value.c_str()));
        } else if (name == L"stroke-width") {
            // Pixels become millimetres: a width of 7.086614 gives 2.
            pen.MetricP::SetWidth(SvgReadNumber(value) / kStylePixelsPerMillimetre);
        } else if (name == L"fill") {
            pen.MetricB::SetColor(SVG_ParseColor(value.c_str()));
            // A fill colour also sets the style, so that it takes effect after an earlier fill of
            // none.
            pen.MetricB::SetStyle(0);
        } else if (name == L"stroke-dasharray") {
            pen.MetricP::SetStyle(value == L"none" ? 0 : 1);
        }
    }
}

// A null text is read as an empty one. What is neither none, a # form nor an rgb form is looked up
// as a colour name, in lower case.
COLORREF SVG_ParseColor(const wchar_t* text)
{
    const std::wstring lower = AsciiLower(text ? text : L"");
    if (lower == L"none")
        return 0xFFFFFFFF;
    if (!lower.empty() && lower[0] == L'#')
        return HexColor(lower.substr(1));
    if (lower.compare(0, 3, L"rgb") == 0)
        return RgbColor(lower);
    return ColorByName(lower.c_str());
}
