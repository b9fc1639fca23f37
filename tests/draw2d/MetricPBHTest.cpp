/*
 * Pins down two kinds of pen, brush and hatch settings: the MetricPBH value with its exact
 * comparison and copies, and the LOG_PBH record with its begin and end states. The SetCurrentPBH
 * functions load the calling thread's current record and fill a LOGPEN and LOGBRUSH for GDI;
 * styles and hatches that go beyond GDI's stay in the record, to be read through CurrentLogPBH.
 * EndCurrentPBH puts the record back to its defaults, so a test that sets it also ends it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "draw2d/LOG_PBH.h"
#include "draw2d/MetricPBH.h"

TEST(MetricPBHTest, DefaultsAndSixteenBitFields)
{
    const MetricPBH m;
    EXPECT_EQ(m.GetStyle(), 0);
    EXPECT_EQ(m.GetWidth(), 0.2);
    EXPECT_EQ(m.GetColor(), 0u);
    EXPECT_EQ(m.GetUnitWidth(), 1.5);
    EXPECT_EQ(m.GetUnitLength(), 1.5);
    EXPECT_EQ(m.Brush().GetStyle(), 0);
    EXPECT_EQ(m.Brush().GetColor(), 0xFFFFFFu);
    EXPECT_EQ(m.GetHatch(), 0);
    EXPECT_EQ(m.Hatch().GetWidth(), 0.2);
    EXPECT_EQ(m.GetAngle(), 0);
    EXPECT_EQ(m.GetInterval(), 2.5);

    MetricPBH s;
    // Styles and angles keep the low 16 bits as a signed number: 65546 is 65536 + 10 and reads
    // back as 10, while -1 survives unchanged.
    s.SetStyle(65546);
    EXPECT_EQ(s.GetStyle(), 10);
    s.SetStyle(-1);
    EXPECT_EQ(s.GetStyle(), -1);
    s.Brush().SetStyle(0x10002);
    EXPECT_EQ(s.Brush().GetStyle(), 2);
    s.SetAngle(65536 + 45);
    EXPECT_EQ(s.GetAngle(), 45);
    s.SetAngle(-30);
    EXPECT_EQ(s.GetAngle(), -30);
}

TEST(MetricPBHTest, EqualityIsExactForEveryValue)
{
    const MetricPBH base;
    MetricPBH copy(base);
    EXPECT_TRUE(copy.Equals(base));
    EXPECT_FALSE(copy.NotEquals(base));
    // Each entry changes one value of a default object. The nextafter steps move a width by the
    // smallest possible amount, so a comparison with a tolerance would fail here.
    const std::function<void(MetricPBH&)> changes[] = {
        [](MetricPBH& m) { m.SetStyle(1); },
        [](MetricPBH& m) { m.SetWidth(std::nextafter(0.2, 1.0)); },
        [](MetricPBH& m) { m.SetColor(1); },
        [](MetricPBH& m) { m.SetUnitWidth(1.25); },
        [](MetricPBH& m) { m.SetUnitLength(1.25); },
        [](MetricPBH& m) { m.Brush().SetStyle(2); },
        [](MetricPBH& m) { m.Brush().SetColor(0); },
        [](MetricPBH& m) { m.SetHatch(17); },
        [](MetricPBH& m) { m.Hatch().SetWidth(std::nextafter(0.2, 0.0)); },
        [](MetricPBH& m) { m.SetAngle(1); },
        [](MetricPBH& m) { m.SetInterval(-2.5); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        MetricPBH changed(base);
        changes[i](changed);
        EXPECT_FALSE(changed.Equals(base)) << i;
        EXPECT_TRUE(changed.NotEquals(base)) << i;
        MetricPBH out;
        EXPECT_TRUE(changed.CopyOut(out).Equals(changed)) << i;
        MetricPBH parts;
        // One object supplies all three parts, so the result must equal it whichever part holds
        // the changed value.
        parts.CopyFromParts(changed, changed, changed);
        EXPECT_TRUE(parts.Equals(changed)) << i;
    }
}

TEST(MetricPBHTest, HatchCodeNames)
{
    struct Case {
        int code;
        const wchar_t* text;
    };
    // Names are padded to 14 characters before the tab. Codes without a name, here 7, 54 and -3,
    // get dots and the number itself after the tab.
    const Case cases[] = {
        {0, L"HS_HORIZONTAL \t- - - "},
        {1, L"HS_VERTICAL   \t||||||"},
        {2, L"HS_FDIAGONAL  \t\\\\\\"},
        {5, L"HS_DIAGCROSS  \txxxxxx"},
        {7, L"HS_.....      \t7"},
        {11, L"PBH::HS_Hollow\t"},
        {17, L"PBH::HS_Cross \t"},
        {41, L"HS_SlSlSl__   \t"},
        {170, L"HS_Diag_30    \t"},
        {-3, L"HS_.....      \t-3"},
        {54, L"HS_.....      \t54"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HatchCodeName(c.code), c.text) << c.code;
}

TEST(LogPBHTest, BeginEndAndResetValues)
{
    LOG_PBH r;
    EXPECT_FALSE(r.End());
    EXPECT_TRUE(r.Begin());
    r.SetHatchCode(40);
    r.SetPenWidth(4);
    // A second Begin answers false but still resets the values: hatch code 40 goes back to 1 and
    // pen width 4 to 0.
    EXPECT_FALSE(r.Begin());
    EXPECT_TRUE(r.IsBegun());
    EXPECT_EQ(r.GetHatchCode(), 1);
    EXPECT_EQ(r.GetPenWidth(), 0);
    EXPECT_EQ(r.GetUnitWidth(), 3);
    EXPECT_EQ(r.GetUnitLength(), 3);
    EXPECT_EQ(r.GetHatchColor(), 0xFFFFFFu);
    EXPECT_EQ(r.GetHatchAngle(), 45);
    EXPECT_EQ(r.GetHatchInterval(), 5.0);
    EXPECT_TRUE(r.End());
    EXPECT_FALSE(r.IsBegun());
    // 65526 does not fit a signed 16-bit number and wraps to -10.
    r.SetHatchAngle(65536 - 10);
    EXPECT_EQ(r.GetHatchAngle(), -10);
}

TEST(LogPBHTest, SetCurrentFillsTheOutputAndCurrentRecords)
{
    LOGPEN pen;
    LOGBRUSH brush;
    ASSERT_TRUE(SetCurrentPBH(12, 3, 0x0000FF, 6, 8, 2, 0x00FF00, 3, 2, 30, 4.0, &pen, &brush));
    // This is a reference to the live record, so the same name shows the effect of each later
    // call.
    const LOG_PBH& cur = CurrentLogPBH();
    EXPECT_EQ(pen.lopnStyle, 0u);
    EXPECT_EQ(pen.lopnWidth.x, 3);
    EXPECT_EQ(pen.lopnColor, 0x0000FFu);
    EXPECT_EQ(cur.GetPenStyle(), 12);
    EXPECT_EQ(cur.GetUnitWidth(), 6);
    EXPECT_EQ(cur.GetUnitLength(), 8);
    // Hatch 3 goes straight into the LOGBRUSH, and the record keeps its default code 1 and angle
    // 45 instead of the 30 passed in.
    EXPECT_EQ(brush.lbHatch, 3u);
    EXPECT_EQ(cur.GetHatchCode(), 1);
    EXPECT_EQ(cur.GetHatchAngle(), 45);

    ASSERT_TRUE(SetCurrentPBH(1, 3, 0, 6, 8, 2, 0x00FF00, 17, 2, 30, 4.0, &pen, &brush));
    EXPECT_EQ(pen.lopnStyle, 1u);
    // Hatch 17 takes the other path: lbHatch becomes 0 and the record holds the code with its
    // colour, width, angle and interval.
    EXPECT_EQ(brush.lbHatch, 0u);
    EXPECT_EQ(brush.lbStyle, 2u);
    EXPECT_EQ(cur.GetHatchCode(), 17);
    EXPECT_EQ(cur.GetHatchColor(), 0x00FF00u);
    EXPECT_EQ(cur.GetHatchWidth(), 2);
    EXPECT_EQ(cur.GetHatchAngle(), 30);
    EXPECT_EQ(cur.GetHatchInterval(), 4.0);
    EXPECT_TRUE(EndCurrentPBH());
    EXPECT_FALSE(cur.IsBegun());
    EXPECT_EQ(cur.GetHatchCode(), 1);

    // Omitted output records are the current record's own.
    ASSERT_TRUE(SetCurrentPBHNoUnits(2, 1, 0x123456, 0, 0x654321, 0, 0, 0, 0));
    // This variant stores 0 for the units, not the default 3.
    EXPECT_EQ(cur.GetUnitWidth(), 0);
    EXPECT_EQ(cur.GetPenColor(), 0x123456u);
    EXPECT_EQ(cur.GetBrushStyle(), 0);

    // The fourth argument is a style of the program's own. 13 is accepted and the LOGPEN falls
    // back to 0; 9 is not, so the record takes the plain style 1 from the first argument.
    ASSERT_TRUE(SetCurrentPBHOwnStyle(1, 1, 0, 13, 5, 5, 0, 0, 0, 0, 0, 0, &pen, &brush));
    EXPECT_EQ(cur.GetPenStyle(), 13);
    EXPECT_EQ(pen.lopnStyle, 0u);
    ASSERT_TRUE(SetCurrentPBHOwnStyle(1, 1, 0, 9, 5, 5, 0, 0, 0, 0, 0, 0, &pen, &brush));
    EXPECT_EQ(cur.GetPenStyle(), 1);
    EndCurrentPBH();
}

TEST(LogPBHTest, EachThreadHasItsOwnCurrentRecord)
{
    SetCurrentPBH(11, 1, 0, 1, 1, 2, 0, 40, 1, 10, 1.0);
    int otherCode = 0;
    // The join comes before otherCode is read, so the two threads never touch it at once. The new
    // thread sees the default 1, not the 40 set here.
    std::thread([&] { otherCode = CurrentLogPBH().GetHatchCode(); }).join();
    EXPECT_EQ(otherCode, 1);
    EXPECT_EQ(CurrentLogPBH().GetHatchCode(), 40);
    EndCurrentPBH();
}
