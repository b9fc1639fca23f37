/*
 * Checks the SVG style path from raw text to a pen and brush: colour names and colour texts, paint
 * attributes, style declarations, numbers and the token cursor. Element builds a small element
 * whose attribute order matters, because SVG_ApplyPaint works through the attributes in turn.
 * SVG_ExpandStyle has to run before it, so that declarations become attributes that override the
 * earlier ones. Expected colours are COLORREF values with red in the low byte, so pure red is
 * 0x0000FF.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "draw2d/ColorKeywords.h"
#include "draw2d/SvgTokens.h"
#include "parts/P_A_SVG.h"

namespace {

// The tokens of a value, joined by "|".
std::wstring Tokens(const std::wstring& text, bool pathData)
{
    SvgTokenCursor cursor(text, L"", pathData);
    std::wstring out, token;
    while (cursor.Next(&token))
        out += (out.empty() ? L"" : L"|") + token;
    return out;
}

// Attributes are appended in list order and a name may occur twice; the paint tests rely on both.
Xml_E Element(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
{
    Xml_E e(L"rect");
    for (const auto& a : attributes)
        e.AddAttribute(a.first, a.second);
    return e;
}

} // namespace

TEST(SvgStyleTest, ColourKeywordsIgnoreCaseAndFallBackToWhite)
{
    EXPECT_EQ(ColorByName(L"Red"), 0x0000FFu);
    EXPECT_EQ(ColorByName(L"RED"), 0x0000FFu);
    EXPECT_EQ(ColorByName(L"aliceblue"), 0xFFF8F0u);
    EXPECT_EQ(ColorByName(L"yellowgreen"), 0x32CD9Au);
    EXPECT_EQ(ColorByName(L"grey"), ColorByName(L"gray"));
    EXPECT_EQ(ColorByName(L""), 0u);
    // A name that is not in the table gives white, while an empty or null name gives 0, black.
    EXPECT_EQ(ColorByName(L"#ff0000"), 0xFFFFFFu);
    EXPECT_EQ(ColorByName(nullptr), 0u);
}

TEST(SvgStyleTest, ColourTexts)
{
    // Three digits are doubled each, so #abc has red AA, green BB and blue CC. Other lengths are
    // read as one number: #12345 is 0x012345, giving red 01, green 23, blue 45. Decimal parts wrap
    // at a byte, 300 - 256 = 44, and a percent sign is ignored.
    const struct {
        const wchar_t* text;
        COLORREF color;
    } rows[] = {
        {L"#FF0000", 0x0000FF},   {L"rgb(255,0,0)", 0x0000FF}, {L"Red", 0x0000FF},
        {L"none", 0xFFFFFFFF},    {L"NONE", 0xFFFFFFFF},       {L"#abc", 0xCCBBAA},
        {L"#ABC", 0xCCBBAA},      {L"#123456", 0x563412},      {L"#12345", 0x452301},
        {L"#1", 0x010000},        {L"rgb(300,0,0)", 44},       {L"rgb(255)", 0x0000FF},
        {L"rgb(50%,0,0)", 50},    {L"rgb(1, 2, 3)", 0x030201}, {L"", 0},
        {L"currentColor", 0xFFFFFF}, {L"#", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SVG_ParseColor(r.text), r.color) << r.text;
}

TEST(SvgStyleTest, PaintRulesInAttributeOrder)
{
    const auto paint = [](const Xml_E& e) {
        MetricPBH pen;
        SVG_ApplyPaint(pen, e);
        return pen;
    };
    // The dash list comes after the stroke and still leaves the "no line" style 1 in place.
    MetricPBH p = paint(Element({{L"stroke", L"none"}, {L"stroke-dasharray", L"5,5"}}));
    EXPECT_EQ(p.GetStyle(), 1);
    // The paint rule matches "none" by case, so NONE goes to the colour parser, which yields
    // 0xFFFFFFFF, and the style stays 0.
    p = paint(Element({{L"stroke", L"NONE"}}));
    EXPECT_EQ(p.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetStyle(), 0);
    p = paint(Element({{L"stroke-dasharray", L"none"}, {L"stroke", L"#00ff00"}}));
    EXPECT_EQ(p.GetStyle(), 0);
    EXPECT_EQ(p.GetColor(), 0x00FF00u);
    // Widths are divided by 3.543307, and a unit suffix such as px does not change the result.
    p = paint(Element({{L"stroke-width", L"3.543307"}}));
    EXPECT_DOUBLE_EQ(p.GetWidth(), 1.0);
    p = paint(Element({{L"stroke-width", L"1px"}}));
    EXPECT_DOUBLE_EQ(p.GetWidth(), 1 / 3.543307);
    p = paint(Element({{L"fill", L"none"}}));
    EXPECT_EQ(p.Brush().GetStyle(), 1);
    // The later fill wins even when it is empty: it turns the brush solid again with colour 0.
    p = paint(Element({{L"fill", L"none"}, {L"fill", L""}}));
    EXPECT_EQ(p.Brush().GetStyle(), 0);
    EXPECT_EQ(p.Brush().GetColor(), 0u);
    p = paint(Element({{L"fill", L"currentColor"}, {L"opacity", L"0.5"}}));
    EXPECT_EQ(p.Brush().GetColor(), 0xFFFFFFu);
    EXPECT_EQ(p.Brush().GetStyle(), 0);
    // The hatch and the dash units are never touched.
    EXPECT_EQ(p.GetInterval(), 2.5);
    EXPECT_EQ(p.GetUnitWidth(), 1.5);
}

TEST(SvgStyleTest, StyleDeclarationsBecomeLaterAttributes)
{
    // The declarations follow the two given attributes, at indexes 2 to 4. The empty declaration
    // and "bad", which has no colon, add nothing, and the blank before x stays part of its name.
    Xml_E e = Element({{L"fill", L"red"}, {L"style", L"fill:blue;stroke:#010203;;bad; x:1"}});
    e.AddChild(Xml_E(L"child"));
    const Xml_E expanded = SVG_ExpandStyle(e);
    EXPECT_EQ(expanded.GetChildCount(), 0);
    ASSERT_EQ(expanded.GetAttributeCount(), 5);
    EXPECT_EQ(expanded.GetAttribute(2).GetName(), L"fill");
    EXPECT_EQ(expanded.GetAttribute(2).GetValue(), L"blue");
    EXPECT_EQ(expanded.GetAttribute(3).GetName(), L"stroke");
    EXPECT_EQ(expanded.GetAttribute(4).GetName(), L" x");
    MetricPBH pen;
    SVG_ApplyPaint(pen, expanded);
    EXPECT_EQ(pen.Brush().GetColor(), 0xFF0000u);
    EXPECT_EQ(pen.GetColor(), 0x030201u);

    // A blank after the colon fails the colour syntax: white.
    MetricPBH blank;
    SVG_ApplyPaint(blank, SVG_ExpandStyle(Element({{L"fill", L"red"}, {L"style", L"fill: blue"}})));
    EXPECT_EQ(blank.Brush().GetColor(), 0xFFFFFFu);
}

TEST(SvgStyleTest, NumbersIgnoreTheLocaleAndAreAlwaysFinite)
{
    const struct {
        const wchar_t* text;
        double value;
        size_t used;
    } rows[] = {
        {L"10px", 10, 2},      {L" -2.5e3x", -2500, 7}, {L"+.5", 0.5, 3},    {L"1e-5", 1e-5, 4},
        {L"1e", 1, 1},         {L"1e+", 1, 1},          {L"0.5.5", 0.5, 3},  {L".", 0, 0},
        {L"-", 0, 0},          {L"inf", 0, 0},          {L"nan", 0, 0},      {L"0x1p3", 0, 1},
        {L"1e999", 0, 5},      {L"-1e400", 0, 6},       {L"", 0, 0},         {L"1,5", 1, 1},
    };
    for (const auto& r : rows) {
        // Starts at a value no row expects, so a reader that leaves the count unset fails the rows
        // with 0 used characters.
        size_t used = 99;
        // An exponent without digits is left unread, so "1e" uses one character. An overflowing
        // number is consumed whole but yields 0: "1e999" uses 5.
        EXPECT_EQ(SvgReadNumber(r.text, &used), r.value) << r.text;
        EXPECT_EQ(used, r.used) << r.text;
    }
    const std::wstring longNumber = std::wstring(100000, L'0') + L"1.25";
    size_t used = 0;
    EXPECT_EQ(SvgReadNumber(longNumber, &used), 1.25);
    EXPECT_EQ(used, longNumber.size());
    EXPECT_EQ(SvgReadInt(L" -12.7"), -12);
    // Too large an integer is clamped to the int maximum, and fractions are cut toward zero.
    EXPECT_EQ(SvgReadInt(L"99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(SvgReadInt(L"x1"), 0);
}

TEST(SvgStyleTest, TokensOfPathDataAndPointLists)
{
    const struct {
        const wchar_t* text;
        bool path;
        const wchar_t* tokens;
    } rows[] = {
        {L"M10-5L20,30z", true, L"M|10|-5|L|20|30|z"},
        {L"1e-5 3", true, L"1e-5|3"},
        {L"1E-5-3", true, L"1E-5|-3"},
        {L"e-5", true, L"e|-5"},
        {L"0.5.5", true, L"0.5.5"},
        {L"  ,, \t1\r\n2 ", true, L"1|2"},
        {L"'a b'c d", true, L"' a   b '|c|d"},
        {L"\"open 1 2", true, L"\" o  p e n  1 2"},
        {L"1,2 3,4", false, L"1|2|3|4"},
        {L"1, 2 3, 4", false, L"1|2|3|4"},
        {L"-1-2", false, L"-1-2"},
        {L"", false, L""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Tokens(r.text, r.path), r.tokens) << r.text;
    // The count covers both texts of the cursor: M, 1, 2 and then m, m.
    EXPECT_EQ(SvgTokenCursor(L"M 1 2", L"m m ", true).Count(), 5u);
}
