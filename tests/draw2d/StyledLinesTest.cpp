// The styled primitives on device contexts: what they hand the context,
// read through a recorder, and a few pixels where the clip matters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "draw2d/Hatch.h"
#include "draw2d/LOG_PBH.h"
#include "draw2d/OutputDevice.h"
#include "draw2d/StyledLines.h"
#include "platform/CDC.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/WindowPlacement.h"
#include "tests/common/IgnoringRecorder.h"

namespace {

std::string P(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Logs the calls the drawing routines make, one line each; the rest is
// ignored.
class PieceLog : public IgnoringRecorder {
public:
    std::vector<std::string> log;

    // The lines of the log that start with prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.compare(0, prefix.size(), prefix) == 0)
                out.push_back(s);
        return out;
    }

    void SelectObject(const CGdiObject& obj) override
    {
        if (const auto* pen = dynamic_cast<const CPen*>(&obj))
            log.push_back("pen " + std::to_string(pen->Desc().lopnStyle) + " " +
                          std::to_string(pen->Desc().lopnWidth.x) + " " + std::to_string(pen->Desc().lopnColor));
        else if (const auto* brush = dynamic_cast<const CBrush*>(&obj))
            log.push_back("brush " + std::to_string(brush->Desc().lbStyle) + " " +
                          std::to_string(brush->Desc().lbColor));
    }
    void DeleteObject(const CGdiObject& obj) override { log.push_back("delete " + std::to_string(obj.GetObjectType())); }
    void MoveTo(int x, int y) override { log.push_back("move " + P(x, y)); }
    void LineTo(int x, int y) override { log.push_back("line " + P(x, y)); }
    void Rectangle(const RECT& r) override { log.push_back("rectangle " + P(r.left, r.top) + " " + P(r.right, r.bottom)); }
    void Ellipse(const RECT& r) override { log.push_back("ellipse " + P(r.left, r.top) + " " + P(r.right, r.bottom)); }
    void Arc(const RECT& r, POINT s, POINT e) override
    {
        log.push_back("arc " + P(r.left, r.top) + " " + P(r.right, r.bottom) + " " + P(s.x, s.y) + " " + P(e.x, e.y));
    }
    void SetPixel(int x, int y, COLORREF) override { log.push_back("pixel " + P(x, y)); }
    void BeginPath() override { log.push_back("beginpath"); }
    void EndPath() override { log.push_back("endpath"); }
    void SelectClipPath(int mode) override { log.push_back("clippath " + std::to_string(mode)); }
    void ClearClip() override { log.push_back("clearclip"); }

};

// A context of a device of the kind and size at 96 dpi that records into
// its log, with a pen selected.
struct Recording {
    explicit Recording(int technology = DT_RASDISPLAY, int w = 200, int h = 100, int numColors = -1)
    {
        dc.CreateCompatibleDC(nullptr);
        DeviceCaps caps = DeviceCapsOf(technology, w, h, 96, 96);
        caps.numColors = numColors;
        dc.SetDeviceCaps(caps);
        dc.SetRecorder(&rec);
    }
    ~Recording()
    {
        dc.SelectStockObject(BLACK_PEN);
        dc.SetRecorder(nullptr);
    }
    void UsePen(UINT style, int width = 1, COLORREF color = RGB(0, 0, 255))
    {
        pen.DeleteObject();
        pen.CreatePen(int(style), width, color);
        dc.SelectObject(&pen);
        rec.log.clear();
    }

    PieceLog rec;
    CDC dc;
    CPen pen;
};

// The current drawing record with a pen style, width and unit sizes in
// pixels, ended on leaving.
struct CurrentPen {
    CurrentPen(int style, int width, int unitWidth, int unitLength)
    {
        LOGPEN pen;
        LOGBRUSH brush;
        SetCurrentPBH(style, width, 0, unitWidth, unitLength, 1, 0, 0, 0, 0, 0, &pen, &brush);
    }
    ~CurrentPen() { EndCurrentPBH(); }
};

COLORREF Rgb(int r, int g, int b)
{
    return RGB(r, g, b);
}

} // namespace

TEST(OutputDeviceTest, MillimetresToPixels)
{
    Recording display, printer(DT_RASPRINTER);
    DeviceCaps caps = DeviceCapsOf(DT_RASPRINTER, 2000, 3000, 300, 600);
    printer.dc.SetDeviceCaps(caps);
    const struct {
        CDC* dc;
        double x, y;
    } cases[] = {
        {nullptr, 96.0015, 96.0015}, // the desktop: 96 dpi without a screen
        {&display.dc, 96.0015, 96.0015},
        {&printer.dc, 300.0048, 600.0095},
    };
    for (const auto& c : cases) {
        const P2 px = MillimeterToPixel(c.dc, 25.4);
        EXPECT_NEAR(px.x, c.x, 1e-4);
        EXPECT_NEAR(px.y, c.y, 1e-4);
    }
    EXPECT_EQ(MillimeterToPixelMean(&printer.dc, 25.4), 450);
    EXPECT_EQ(MillimeterToPixelMean(&display.dc, 0.5), 1);
    // Without an attribute handle the desktop counts.
    printer.dc.ReleaseAttribDC();
    EXPECT_NEAR(MillimeterToPixel(&printer.dc, 25.4).x, 96.0015, 1e-4);

    // No main window on this thread: 3 pixels per millimetre.
    EXPECT_EQ(PixelsPerMM(), 3);
    Env env;
    EXPECT_TRUE(env.SetMouseSearchPixels(12));
    EXPECT_EQ(env.GetMouseSearchMM(), 4.0);
    EXPECT_EQ(env.GetMouseSearchPixels(), 12);
}

TEST(OutputDeviceTest, ColoursForDevices)
{
    Env product(KAVO_ProfileName());
    Recording display, printer(DT_RASPRINTER), twoColours(DT_RASPRINTER, 100, 100, 2), plotter(DT_PLOTTER);
    product.WriteInt(L"Output", L"IsMonochrome_00_ベクタ プロッタ", 1);
    const COLORREF c = Rgb(0x40, 0xFF, 0x80);
    const struct {
        CDC* dc;
        int darken;
        COLORREF want;
    } cases[] = {
        {&printer.dc, 1, Rgb(0x40, 0x7F, 0x40)},
        {&printer.dc, 0, c},
        {&display.dc, 1, c},
        {&twoColours.dc, 1, 0},
        {&plotter.dc, 1, 0},
        {nullptr, 1, c},
    };
    for (const auto& row : cases) {
        product.WriteInt(L"Output", L"ColorDarken", row.darken);
        EXPECT_EQ(ColorForOutput(row.dc, c), row.want) << row.darken;
    }
    // Darkened, only the three colour bytes are kept.
    EXPECT_EQ(ColorForOutput(&printer.dc, c | 0x01000000), Rgb(0x40, 0x7F, 0x40));
    product.WriteInt(L"Output", L"ColorDarken", 1);
    product.WriteString(L"Output", L"IsMonochrome_00_ベクタ プロッタ", nullptr);
    EXPECT_FALSE(IsMonochromeOutput(nullptr));
    EXPECT_TRUE(IsMonochromeOutput(&twoColours.dc));
}

TEST(OutputDeviceTest, MonochromeSettingIsWrittenBackEveryThousandthCall)
{
    // A fresh thread starts its own count.
    std::thread([] {
        Recording printer(DT_RASPRINTER);
        Env product(KAVO_ProfileName());
        const wchar_t* key = L"IsMonochrome_02_ラスタ プリンタ";
        for (int i = 0; i < 999; ++i)
            IsMonochromeOutput(&printer.dc);
        EXPECT_EQ(product.GetInt(L"Output", key, 7), 7);
        EXPECT_FALSE(IsMonochromeOutput(&printer.dc));
        EXPECT_EQ(product.GetInt(L"Output", key, 7), 0);
        product.WriteString(L"Output", key, nullptr);
    }).join();
}

TEST(OutputDeviceTest, SelectMetricConvertsToPixels)
{
    Recording display;
    MetricPBH m;
    m.SetStyle(12);
    m.SetWidth(0.5);      // 1.89 px
    m.SetUnitWidth(3);    // 11.3 px
    m.SetUnitLength(2);   // 7.6 px
    m.SetColor(0x123456);
    m.Brush().SetStyle(2);
    m.Brush().SetColor(0xABCDEF);
    m.SetHatch(17);
    m.SetAngle(-30);
    m.SetInterval(-2.5);
    LOGPEN pen;
    LOGBRUSH brush;
    EXPECT_TRUE(SelectMetricPBH(&display.dc, m, &pen, &brush));
    const LOG_PBH& cur = CurrentLogPBH();
    EXPECT_EQ(pen.lopnStyle, PS_SOLID);
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(brush.lbHatch, 0u);
    EXPECT_EQ(cur.GetPenStyle(), 12);
    EXPECT_EQ(cur.GetUnitWidth(), 11);
    EXPECT_EQ(cur.GetUnitLength(), 7);
    EXPECT_EQ(cur.GetHatchCode(), 17);
    EXPECT_EQ(cur.GetHatchWidth(), 1);
    EXPECT_EQ(cur.GetHatchAngle(), -30);
    EXPECT_EQ(cur.GetHatchInterval(), -2.5);
    EXPECT_EQ(cur.GetHatchColor(), 0xABCDEFu);
    EndCurrentPBH();

    // The three parts on their own give the same record.
    EXPECT_TRUE(SelectMetricParts(&display.dc, m.Pen(), m.Brush(), m.Hatch(), &pen, &brush));
    EXPECT_EQ(cur.GetUnitLength(), 7);
    EXPECT_EQ(cur.GetHatchInterval(), -2.5);
    EndCurrentPBH();
}

TEST(StyledLinesTest, PlainSegments)
{
    Recording r;
    r.UsePen(PS_SOLID);
    // The ends are exchanged when the second lies left or above.
    DrawLineSegment(&r.dc, POINT{10, 10}, POINT{5, 20});
    DrawLineSegment(&r.dc, POINT{10, 10}, POINT{30, 10}); // starts where the pen is
    DrawLineSegment(&r.dc, POINT{7, 7}, POINT{7, 7});
    const std::vector<std::string> want = {"move 5,20", "line 10,10", "line 30,10"};
    EXPECT_EQ(r.rec.log, want);

    // Dashed pens draw plainly on a metafile, for a style the program does
    // not lay out, and far off the device.
    const struct {
        int technology;
        UINT style;
        POINT from, to;
    } plain[] = {
        {DT_METAFILE, PS_DASH, {0, 50}, {100, 50}},
        {DT_RASDISPLAY, PS_INSIDEFRAME, {0, 50}, {100, 50}},
        {DT_RASDISPLAY, PS_DOT, {0, 400}, {100, 400}},
        {DT_RASDISPLAY, PS_DASH, {-900, -50}, {-300, -500}},
    };
    for (const auto& c : plain) {
        Recording d(c.technology);
        d.UsePen(c.style);
        DrawLineSegment(&d.dc, c.from, c.to);
        EXPECT_EQ(d.rec.log.size(), 2u) << c.style;
        EXPECT_EQ(d.rec.Only("line").size(), 1u) << c.style;
    }
}

TEST(StyledLinesTest, DashPatternContinuesAcrossMeetingHalves)
{
    // Dash-dot at step 1.5: lines into points 8 and 13 of each 17, then
    // the closing line; a segment from the pen's place goes on counting.
    Recording r;
    r.UsePen(PS_DASHDOT, 1, RGB(1, 0, 0));
    DrawLineSegment(&r.dc, POINT{0, 50}, POINT{30, 50});
    DrawLineSegment(&r.dc, POINT{30, 50}, POINT{60, 50});
    const std::vector<std::string> want = {
        "pen 0 1 1", "move 0,50", "move 0,50", "line 12,50", "move 18,50", "line 19,50", "move 25,50",
        "line 30,50", "pen 3 1 1", "delete 1",
        // k goes on from 21: the first line at k 25, the fourth point.
        "pen 0 1 1", "line 36,50", "move 42,50", "line 43,50", "move 49,50", "line 60,50", "pen 3 1 1",
        "delete 1"};
    EXPECT_EQ(r.rec.log, want);

    // Elsewhere the pattern starts afresh.
    r.rec.log.clear();
    DrawLineSegment(&r.dc, POINT{100, 50}, POINT{130, 50});
    ASSERT_GE(r.rec.log.size(), 4u);
    EXPECT_EQ(r.rec.log[1], "move 100,50");
    EXPECT_EQ(r.rec.log[3], "line 112,50");
}

TEST(StyledLinesTest, EachThreadKeepsItsOwnPatternPhase)
{
    // A second thread drawing dashes between the two halves leaves this
    // thread's pattern where it was.
    const auto halves = [](bool interleave) {
        Recording r;
        r.UsePen(PS_DASHDOT, 1, RGB(1, 0, 0));
        DrawLineSegment(&r.dc, POINT{0, 50}, POINT{30, 50});
        if (interleave)
            std::thread([] {
                Recording other;
                other.UsePen(PS_DASHDOT);
                DrawLineSegment(&other.dc, POINT{0, 10}, POINT{37, 10});
            }).join();
        DrawLineSegment(&r.dc, POINT{30, 50}, POINT{60, 50});
        std::vector<std::string> moves = r.rec.Only("move");
        for (const std::string& line : r.rec.Only("line"))
            moves.push_back(line);
        return moves;
    };
    EXPECT_EQ(halves(true), halves(false));
}

TEST(StyledLinesTest, ShortDashedSegmentsAreLengthened)
{
    // 0.5 mm is 1 pixel at 96 dpi: an end at an even x lengthens, an odd
    // one does not.
    Recording r;
    r.UsePen(PS_DASH);
    DrawLineSegment(&r.dc, POINT{10, 10}, POINT{12, 10});
    EXPECT_EQ(r.rec.Only("line"), std::vector<std::string>{"line 13,10"}); // 2 x 2.5 = 5 long
    r.UsePen(PS_DASH);
    DrawLineSegment(&r.dc, POINT{20, 10}, POINT{23, 10});
    EXPECT_TRUE(r.rec.Only("line").empty());
}

TEST(StyledLinesTest, BandStyles)
{
    Recording r;
    r.UsePen(PS_SOLID);
    {
        // A unit width below the pen width: one plain segment.
        CurrentPen cur(10, 8, 4, 10);
        DrawLineStyled(&r.dc, POINT{0, 20}, POINT{100, 20});
        EXPECT_EQ(r.rec.log, (std::vector<std::string>{"move 0,20", "line 100,20"}));
    }
    {
        // Zigzag over 3.5 cells: three diagonals between the band edges at
        // y 22 and 18, each drawn from its upper or left end.
        r.rec.log.clear();
        CurrentPen cur(13, 1, 4, 10);
        DrawLineStyled(&r.dc, POINT{0, 20}, POINT{35, 20});
        const std::vector<std::string> want = {"move 11,18", "line 0,22",  "move 11,18",
                                               "line 23,22", "move 35,18", "line 23,22"};
        EXPECT_EQ(r.rec.log, want);
    }
    {
        // Short wave segments: one of six lines, in turn.
        CurrentPen cur(14, 1, 6, 10);
        std::vector<std::string> lines;
        for (int i = 0; i < 12; ++i) {
            r.rec.log.clear();
            DrawLineStyled(&r.dc, POINT{50, 50}, POINT{55, 50});
            ASSERT_EQ(r.rec.log.size(), 2u);
            lines.push_back(r.rec.log[0] + " " + r.rec.log[1]);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(lines[size_t(i)], lines[size_t(i + 6)]);
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 5u);
    }
}

TEST(StyledLinesTest, HugeStyledSegmentsDrawOnlyNearTheDevice)
{
    Recording r(DT_RASDISPLAY, 1920, 1080);
    r.UsePen(PS_DASH);
    DrawLineSegment(&r.dc, POINT{-1000000000, 500}, POINT{1000000000, 520});
    EXPECT_LT(r.rec.log.size(), 5000u);
    r.UsePen(PS_SOLID);
    for (const int style : {10, 14}) {
        r.rec.log.clear();
        CurrentPen cur(style, 1, 6, 3);
        DrawLineStyled(&r.dc, POINT{-1000000000, -1000000000}, POINT{1000000000, 1000000000});
        EXPECT_LT(r.rec.log.size(), 100000u) << style;
        EXPECT_GT(r.rec.log.size(), 1000u) << style;
    }
}

TEST(StyledLinesTest, Arcs)
{
    Recording r;
    r.UsePen(PS_SOLID);
    {
        CurrentPen cur(0, 1, 3, 3);
        DrawArcStyled(&r.dc, POINT{50, 50}, POINT{60, 50}, POINT{60, 50});
        DrawArcStyled(&r.dc, POINT{50, 50}, POINT{60, 50}, POINT{50, 40});
    }
    const std::vector<std::string> want = {"brush 1 16777215", "ellipse 40,40 60,60", "brush 0 16777215", "delete 2",
                                           "brush 1 16777215", "arc 40,40 60,60 50,40 60,50", "brush 0 16777215",
                                           "delete 2"};
    EXPECT_EQ(r.rec.log, want);

    // The points: 360 / r degrees apart, about two cells for a band style.
    CPointArray pts;
    {
        CurrentPen cur(1, 1, 3, 3);
        ArcToPoints(pts, POINT{0, 0}, POINT{10, 0}, POINT{10, 0});
        EXPECT_EQ(pts.GetSize(), 11); // 36 degrees
        EXPECT_EQ(pts[0], pts[10]);
    }
    {
        CurrentPen cur(14, 1, 6, 5);
        ArcToPoints(pts, POINT{0, 0}, POINT{10, 0}, POINT{10, 0});
        EXPECT_EQ(pts.GetSize(), 7); // 60 degrees
    }
    {
        // A dashed circle goes through the styled polyline.
        CurrentPen cur(1, 1, 3, 3);
        r.UsePen(PS_SOLID);
        DrawArcStyled(&r.dc, POINT{50, 50}, POINT{60, 50}, POINT{60, 50});
        EXPECT_EQ(r.rec.Only("line").size(), 10u);
        EXPECT_TRUE(r.rec.Only("ellipse").empty());
    }
}

TEST(StyledLinesTest, HatchedAreaBracket)
{
    Recording r;
    r.UsePen(PS_SOLID);
    r.dc.SelectStockObject(WHITE_BRUSH);
    r.rec.log.clear();
    const RECT area{10, 10, 50, 30};
    EXPECT_FALSE(BeginPathIfHatched(&r.dc));
    EXPECT_FALSE(FillPathHatch(&r.dc, area, 1, 0));
    EXPECT_TRUE(r.rec.log.empty());

    CBrush hatched;
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = RGB(0, 128, 0);
    lb.lbHatch = HS_VERTICAL;
    hatched.CreateBrushIndirect(&lb);
    r.dc.SelectObject(&hatched);
    r.rec.log.clear();
    EXPECT_TRUE(BeginPathIfHatched(&r.dc));
    r.dc.Rectangle(&area);
    EXPECT_TRUE(FillPathHatch(&r.dc, area, 1, 0));
    r.dc.SelectStockObject(WHITE_BRUSH);
    ASSERT_GE(r.rec.log.size(), 6u);
    EXPECT_EQ(r.rec.log[0], "beginpath");
    EXPECT_EQ(r.rec.log[2], "endpath");
    EXPECT_EQ(r.rec.log[3], "clippath 5");
    // Vertical lines 8 px apart (2.25 mm) in the brush colour.
    EXPECT_EQ(r.rec.log[4], "pen 0 0 32768");
    const std::vector<std::string> lines = r.rec.Only("line");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(r.rec.Only("clearclip").size(), 1u);
}

TEST(StyledLinesTest, PatternHatches)
{
    Recording r;
    r.UsePen(PS_SOLID);
    LOGPEN pen;
    LOGBRUSH brush;
    brush.lbStyle = BS_HATCHED;
    brush.lbColor = RGB(255, 0, 0);
    const RECT area{0, 0, 60, 40};

    // Code 30: white over the set's extent, with a null pen.
    brush.lbHatch = 30;
    DrawHatchLines(&r.dc, area, pen, brush, 0, 10);
    ASSERT_EQ(r.rec.Only("rectangle").size(), 1u);
    EXPECT_EQ(r.rec.log[0], "pen 5 0 16777215");
    EXPECT_EQ(r.rec.log[1], "brush 0 16777215");

    // Code 44: per line none, dashed, solid, solid, none...
    r.rec.log.clear();
    brush.lbHatch = 44;
    DrawHatchLines(&r.dc, area, pen, brush, 0, 10);
    // Each line's own pen is selected after the pen of the line before was
    // deleted; the pens in between are the dash walk's.
    std::vector<std::string> styles;
    for (size_t i = 0; i < r.rec.log.size(); ++i) {
        const std::string& e = r.rec.log[i];
        if (e.compare(0, 4, "pen ") == 0 && e.size() > 4 && e.compare(e.size() - 4, 4, " 255") == 0 &&
            (i == 0 || r.rec.log[i - 1] == "delete 1"))
            styles.push_back(e.substr(4, 1));
    }
    ASSERT_GE(styles.size(), 5u);
    const std::vector<std::string> want = {"5", "1", "0", "0", "5"};
    EXPECT_EQ(std::vector<std::string>(styles.begin(), styles.begin() + 5), want);

    // Code 89 at 96 dpi: 0.1 mm is under a pixel, so single pixels.
    r.rec.log.clear();
    brush.lbHatch = 89;
    DrawHatchLines(&r.dc, area, pen, brush, 0, 10);
    EXPECT_FALSE(r.rec.Only("pixel").empty());
    EXPECT_TRUE(r.rec.Only("ellipse").empty());

    // Code 81: circles of radius = spacing, only those that can reach the
    // area.
    r.rec.log.clear();
    brush.lbHatch = 81;
    DrawHatchLines(&r.dc, area, pen, brush, 0, 10);
    const std::vector<std::string> circles = r.rec.Only("ellipse");
    EXPECT_GE(circles.size(), 24u);
    EXPECT_LE(circles.size(), 70u);
}

namespace {

// A memory DC drawing on a black 32-bit DIB section.
struct Picture {
    Picture(int w, int h)
    {
        BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc.CreateCompatibleDC(nullptr);
        dib = CreateDIBSection(&dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = dc.SelectObject(dib);
        dc.PatBlt(0, 0, w, h, BLACKNESS);
    }
    ~Picture()
    {
        dc.SelectObject(previous);
        DeleteObject(dib);
    }
    CDC dc;
    HBITMAP dib = nullptr;
    void* bits = nullptr;
    CBitmap* previous = nullptr;
};

// Fills the rectangle's path with the hatch code through the bracket.
void HatchRect(CDC& dc, const RECT& area, int code, double interval)
{
    LOGPEN pen;
    LOGBRUSH brush;
    SetCurrentPBH(0, 1, 0, 3, 3, 2, RGB(255, 255, 255), code, 1, 0, interval, &pen, &brush);
    CBrush hatched;
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = RGB(255, 255, 255);
    hatched.CreateBrushIndirect(&lb);
    CBrush* old = dc.SelectObject(&hatched);
    CPen none(PS_NULL, 0, 0);
    CPen* oldPen = dc.SelectObject(&none);
    BeginPathIfHatched(&dc);
    dc.Rectangle(&area);
    FillPathHatch(&dc, area, 1, 0);
    dc.SelectObject(old);
    dc.SelectObject(oldPen);
    EndCurrentPBH();
}

} // namespace

TEST(StyledLinesTest, HatchStaysInsideTheClipPath)
{
    const RECT area{10, 10, 50, 30};
    const auto inside = [&](int x, int y) { return x >= 12 && x < 48 && y >= 12 && y < 28; };
    const auto outside = [&](int x, int y) { return x < 9 || x > 51 || y < 9 || y > 31; };
    {
        // Code 30 whitens the clipped area.
        Picture pic(60, 40);
        HatchRect(pic.dc, area, 30, 5);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                if (inside(x, y)) {
                    EXPECT_EQ(pic.dc.GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
                }
                if (outside(x, y)) {
                    EXPECT_EQ(pic.dc.GetPixel(x, y), RGB(0, 0, 0)) << x << "," << y;
                }
            }
    }
    {
        // Parallel lines 5 px apart at 0 degrees: every fifth row inside.
        Picture pic(60, 40);
        HatchRect(pic.dc, area, 16, 5);
        int whiteRows = 0;
        for (int y = 12; y < 28; ++y)
            whiteRows += pic.dc.GetPixel(30, y) == RGB(255, 255, 255);
        EXPECT_GE(whiteRows, 3);
        EXPECT_LE(whiteRows, 4);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                if (outside(x, y)) {
                    EXPECT_EQ(pic.dc.GetPixel(x, y), RGB(0, 0, 0)) << x << "," << y;
                }
            }
    }
}
