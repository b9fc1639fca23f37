/*
 * Checks how native glyph outlines become points and how those points are laid out, against
 * positions worked out by hand. Buffers come from HandBuiltOutline or are collected in a TTOutline
 * and written by WriteTTOutline; ParseGlyphOutline then fills one count per contour and a single
 * flat list of points, so a contour starts at the sum of the counts before it. For whole runs of
 * text, SquareGlyphDC stands in for a real font and answers with a fixed square, which keeps
 * advances, line steps and rotation exact. Font descriptions and text boxes are checked from
 * tables, and the last test reads the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geometry/GlyphOutline.h"
#include "platform/TTOutline.h"
#include "tests/common/Scratch.h"
#include "tests/geometry/GlyphBuffers.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Converts to 16.16 fixed point, cutting off what does not fit: 8.9 becomes raw 583270, slightly
// less than 8.9. Tests that compare such a value exactly must convert it back with FixedToDouble.
POINTFX Fx(double x, double y)
{
    POINTFX p;
    p.x = FixedFromRaw(int32_t(x * 65536));
    p.y = FixedFromRaw(int32_t(y * 65536));
    return p;
}

std::vector<P2> PointsOf(const P2A& a)
{
    std::vector<P2> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

void ExpectPoints(const std::vector<P2>& got, const std::vector<P2>& want)
{
    // A different size ends this helper before the loop can index past the shorter list; the
    // calling test itself goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << "point " << i;
    }
}

} // namespace

TEST(GlyphOutlineTest, QSplineSegmentCountFollowsTheLargestDifference)
{
    // The expected counts match a third of the span rounded down, 30 giving 10 and 62.99 giving
    // 20, with a floor of 2. From 63 on, where a third would be 21, the count is 30. The sign of
    // the span does not matter.
    struct Case {
        double span;
        int n;
    } cases[] = {{0, 2}, {4, 2}, {8.9, 2}, {30, 10}, {61, 20}, {62.99, 20}, {63, 30}, {-63, 30}, {500, 30}};
    for (const Case& c : cases) {
        P2A out;
        // A marker already in the list: new points must be appended after it, so n segments leave
        // n + 1 points and the curve's end at index n.
        out.Add({-1, -1});
        // The span lies between the end and the start only.
        EXPECT_EQ(QSplineSegmentCount(out, Fx(0, 0), Fx(c.span / 2, 0), Fx(c.span, 0)), c.n) << c.span;
        ASSERT_EQ(out.GetSize(), c.n + 1);
        EXPECT_DOUBLE_EQ(out.GetAt(0).x, -1) << "the start is not repeated";
        EXPECT_DOUBLE_EQ(out.GetAt(c.n).x, FixedToDouble(Fx(c.span, 0).x)) << "the end is exact";
    }
}

TEST(GlyphOutlineTest, CubicSegmentsFlattenLikeQuadraticOnes)
{
    P2A out;
    EXPECT_EQ(CSplineSegmentCount(out, Fx(0, 0), Fx(0, 90), Fx(90, 90), Fx(90, 0)), 30);
    EXPECT_EQ(CSplineSegmentCount(out, Fx(20, 0), Fx(20, 3), Fx(23, 3), Fx(23, 0)), 2);
    // The curves add 30 and 2 points. Index 14 is the 15th of 30, so t = 0.5 and x = (0 + 3*0 +
    // 3*90 + 90) / 8 = 45. Index 30 is the first of the second curve's two points, again t = 0.5,
    // with x = (20 + 60 + 69 + 23) / 8 = 21.5.
    ASSERT_EQ(out.GetSize(), 32);
    EXPECT_DOUBLE_EQ(out.GetAt(14).x, 45);
    EXPECT_DOUBLE_EQ(out.GetAt(14).y, 67.5);
    EXPECT_DOUBLE_EQ(out.GetAt(30).x, 21.5);
    EXPECT_DOUBLE_EQ(out.GetAt(30).y, 2.25);
}

TEST(GlyphOutlineTest, HandBuiltBufferParsesToExactPoints)
{
    const std::vector<BYTE> buffer = HandBuiltOutline();
    const std::string data = QUELT_TEST_DATA;
    // Cuts the path at its last "/tests/data" to reach the directory that holds both tests and
    // fuzz.
    const std::string root = data.substr(0, data.rfind("/tests/data"));
    const std::string seed = ReadSysFile(root + "/fuzz/seeds/glyph_outline/two_contours.bin");
    EXPECT_EQ(seed, std::string(buffer.begin(), buffer.end())) << "the fuzz seed is this buffer";
    CUIntArray counts;
    P2A points;
    ASSERT_EQ(ParseGlyphOutline(buffer.data(), DWORD(buffer.size()), counts, points), 2);
    ASSERT_EQ(counts.GetSize(), 2);
    EXPECT_EQ(counts[0], 7u);
    EXPECT_EQ(counts[1], 5u);
    ExpectPoints(PointsOf(points), {
        // Contour 1: the line, two quadratic segments through the truncated
        // midpoint (7.5, 8), then pfxStart and the first point again.
        {10, 0}, {9.375, 4.5}, {7.5, 8}, {4.37500762939453125, 10.00000762939453125}, {0, 10}, {0, 0}, {10, 0},
        // Contour 2: the cubic segment, the line, pfxStart, the first point.
        {21.5, 2.25}, {23, 0}, {20, -1.5}, {20, 0}, {21.5, 2.25},
    });
}

TEST(GlyphOutlineTest, ImpliedMidpointsTruncateNegativeRawSumsTowardZero)
{
    // Raw sums -0xF0001 and -0x100001: halved toward zero they give
    // (-7.5, -8); rounded down they would be one raw unit further out.
    const auto raw = [](int32_t x, int32_t y) {
        // Takes raw units where Fx takes coordinates, so that the lowest bit, which decides the
        // rounding, can be set directly.
        POINTFX p;
        p.x = FixedFromRaw(x);
        p.y = FixedFromRaw(y);
        return p;
    };
    TTOutline o;
    o.BeginContour(raw(0, 0));
    const POINTFX pts[] = {raw(-0xA0001, -0x50001), raw(-0x50000, -0xB0000), raw(0, -0xA0000)};
    o.AddCurve(TT_PRIM_QSPLINE, pts, 3);
    std::vector<BYTE> buffer(TTOutlineSize(o));
    WriteTTOutline(o, buffer.data());
    CUIntArray counts;
    P2A points;
    ASSERT_EQ(ParseGlyphOutline(buffer.data(), DWORD(buffer.size()), counts, points), 1);
    // The first segment spans 10 units: three points, the midpoint last.
    ASSERT_GE(points.GetSize(), 3);
    EXPECT_DOUBLE_EQ(points.GetAt(2).x, -7.5);
    EXPECT_DOUBLE_EQ(points.GetAt(2).y, -8);
}

TEST(GlyphOutlineTest, ReadingEndsAtABadRecordKeepingCompletedContours)
{
    const std::vector<BYTE> full = HandBuiltOutline();
    const size_t first = HandBuiltFirstContourSize();
    // Every cut of the buffer: no contour before the first one is whole,
    // one until the second is, no stray points.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        CUIntArray counts;
        P2A points;
        const int n = ParseGlyphOutline(full.data(), DWORD(cut), counts, points);
        // A contour counts only when its last byte is there: cuts 0 to 55 give none, 56 up to one
        // byte short of the end give one, and the full buffer two.
        EXPECT_EQ(n, cut < first ? 0 : cut < full.size() ? 1 : 2) << cut;
        UINT sum = 0;
        for (INT_PTR i = 0; i < counts.GetSize(); ++i)
            sum += counts[i];
        EXPECT_EQ(sum, UINT(points.GetSize())) << cut;
    }

    // Each case overwrites some bytes of contour 2, lowest byte first. Within a contour cb is at
    // 0, the type at 4, pfxStart at 8 and the first record at 16, its type before its count. So
    // 0x00FF0003 writes record type 3 with 255 points, far more than 56 bytes can hold.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        int bytes;
    } cases[] = {
        {"unknown record type in contour 2", first + 16, 7, 2},
        {"cpfx past the contour", first + 16, 0x00FF0003, 4},
        {"header type other than 24", first + 4, 25, 4},
        {"cb past the buffer", first, 0x7FFFFFFF, 4},
        {"cb below the header", first, 8, 4},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bad = full;
        for (int i = 0; i < c.bytes; ++i)
            bad[c.offset + i] = BYTE(c.value >> (8 * i));
        CUIntArray counts;
        P2A points;
        EXPECT_EQ(ParseGlyphOutline(bad.data(), DWORD(bad.size()), counts, points), 1) << c.what;
        EXPECT_EQ(points.GetSize(), 7) << c.what;
    }
}

TEST(GlyphOutlineTest, ContoursOfMoreThan65535PointsKeepTheirPositions)
{
    // Two line records of 65,535 points each in one contour.
    TTOutline o;
    o.BeginContour(Fx(0, 0));
    std::vector<POINTFX> pts;
    for (int i = 1; i <= 2 * 65535; ++i)
        pts.push_back(Fx(i % 1000, i / 1000));
    o.AddCurve(TT_PRIM_LINE, pts.data(), pts.size());
    std::vector<BYTE> buffer(TTOutlineSize(o));
    WriteTTOutline(o, buffer.data());
    CUIntArray counts;
    P2A points;
    ASSERT_EQ(ParseGlyphOutline(buffer.data(), DWORD(buffer.size()), counts, points), 1);
    // All 131070 points and the two closing ones. The last repeats the first, i = 1, which is (1,
    // 0).
    EXPECT_EQ(counts[0], 2u * 65535 + 2);
    const P2 last = points.GetAt(points.GetSize() - 1);
    EXPECT_EQ(last.x, 1);
    EXPECT_EQ(last.y, 0);
    // Index 65635 holds i = 65636, so x is 636. A position cut to 16 bits would read index 99
    // instead, where x is 100.
    const P2 p = points.GetAt(65536 + 99);
    EXPECT_EQ(p.x, (65537 + 99) % 1000);
}

TEST(GlyphOutlineTest, MakeLogFontTable)
{
    struct Case {
        int vertical, height, width;
        // The vertical rows agree with a turn of -90 degrees in tenths: (10 + 5.55 - 90) * 10 =
        // -744.5 is cut to -744, and (5.55 - 90) * 10 to -844. There the width, or the height if
        // the width is 0, becomes lfHeight, and half the height lfWidth. The horizontal rows keep
        // the two angles apart.
        double line, chr;
        LONG lfHeight, lfWidth, esc, orient;
    } cases[] = {
        {1, 12, 0, 0, 0, 12, 6, -900, -900},
        {1, 13, 8, 10, 5.55, 8, 6, -744, -844},
        {0, 12, 5, 30.55, -12.34, 12, 5, 305, -123},
        {0, -20, 0, 0, 0, -20, 0, 0, 0},
        // Angles past the 32-bit range give the x86 conversion's INT_MIN.
        {0, 12, 0, 1e300, std::nan(""), 12, 0, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        LOGFONTW lf;
        EXPECT_EQ(MakeLogFont(c.vertical, c.height, c.width, c.line, c.chr, L"ＭＳ 明朝", 700, lf), 1);
        EXPECT_EQ(lf.lfHeight, c.lfHeight);
        EXPECT_EQ(lf.lfWidth, c.lfWidth);
        EXPECT_EQ(lf.lfEscapement, c.esc);
        EXPECT_EQ(lf.lfOrientation, c.orient);
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_STREQ(lf.lfFaceName, L"ＭＳ 明朝");
    }
    LOGFONTW lf;
    MakeLogFont(0, 10, 0, 0, 0, std::wstring(40, L'x'), 400, lf);
    // The name array holds 32 characters, so 40 are cut to 31 and the terminator.
    EXPECT_EQ(std::wcslen(lf.lfFaceName), 31u);
}

TEST(GlyphOutlineTest, TextBoxPolygonCentresAndTurnsOnTheScreen)
{
    // The box is centred on (100, 50), 20 by 10, with the first corner repeated to close it. At 90
    // degrees an offset (x, y) becomes (y, -x): the corner (-10, -5) moves to (-5, 10), which is
    // (95, 60).
    struct Case {
        int vertical;
        double line, chr;
        std::vector<P2> want;
    } cases[] = {
        {0, 0, 0, {{90, 45}, {110, 45}, {110, 55}, {90, 55}, {90, 45}}},
        // Vertical text exchanges the sides.
        {1, 0, 0, {{95, 40}, {105, 40}, {105, 60}, {95, 60}, {95, 40}}},
        // A line angle of 90 turns counter-clockwise on a y-down screen.
        {0, 90, 0, {{95, 60}, {95, 40}, {105, 40}, {105, 60}, {95, 60}}},
    };
    for (const Case& c : cases) {
        P2A out;
        EXPECT_EQ(TextBoxPolygon({100, 50}, c.vertical, 20, 10, c.line, c.chr, out), 1);
        const std::vector<P2> got = PointsOf(out);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << i;
        }
    }
}

namespace {

// A context whose every character is a 4 x 4 square of lines, advancing
// 10 with a black box 8 high, in a font of cell 20 and average width 7;
// 'X' cannot be had.
class SquareGlyphDC : public CDC {
public:
    BOOL GetTextMetrics(TEXTMETRICW* tm) const override
    {
        *tm = TEXTMETRICW();
        tm->tmHeight = 20;
        tm->tmAveCharWidth = 7;
        return TRUE;
    }
    DWORD GetGlyphOutline(UINT ch, UINT, GLYPHMETRICS* gm, DWORD cb, void* buffer, const MAT2*) const override
    {
        // Fails before gm is touched, whereas the blank below sets the metrics first and then
        // reports an outline of no bytes.
        if (ch == L'X')
            return GDI_ERROR;
        gm->gmCellIncX = 10;
        gm->gmBlackBoxX = 4;
        gm->gmBlackBoxY = 8;
        if (ch == L' ')
            return 0;
        TTOutline o;
        // The start (0, 0) is in the header, not in a record, so each parsed square begins at (4,
        // 0) and has five points: three from the record and two that close it.
        o.BeginContour(Fx(0, 0));
        const POINTFX pts[] = {Fx(4, 0), Fx(4, 4), Fx(0, 4)};
        o.AddCurve(TT_PRIM_LINE, pts, 3);
        const DWORD size = DWORD(TTOutlineSize(o));
        // The needed size is returned whether or not anything was written, so one path serves both
        // the size query and the call that fills the buffer.
        if (buffer && cb >= size)
            WriteTTOutline(o, static_cast<BYTE*>(buffer));
        return size;
    }
};

// The first point of each contour.
std::vector<P2> ContourStarts(const CUIntArray& counts, const P2A& points)
{
    std::vector<P2> starts;
    int at = 0;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i) {
        starts.push_back(points.GetAt(at));
        at += int(counts[i]);
    }
    return starts;
}

} // namespace

TEST(GlyphOutlineTest, GlyphRunOutlineLaysCharactersOut)
{
    // Each start is (4, 0) moved by the pen. A line feed alone goes down by the cell of 20 and
    // keeps x, so B starts at 4 + 10 = 14; a carriage return sets x back. A tab moves by the
    // average width, 4 + 10 + 7 = 21, and a blank by its own advance. Vertical text steps down by
    // the black box height plus one, 9 for each character.
    struct Case {
        const wchar_t* text;
        int vertical;
        std::vector<P2> starts;
    } cases[] = {
        {L"A\r\nB", 0, {{4, 0}, {4, -20}}},
        {L"A\nB", 0, {{4, 0}, {14, -20}}},
        {L"A\tB", 0, {{4, 0}, {21, 0}}},
        {L"A B", 0, {{4, 0}, {24, 0}}},
        {L"AB", 1, {{4, -9}, {4, -18}}},
        // A character that cannot be had takes no room.
        {L"AXB", 0, {{4, 0}, {14, 0}}},
        {L"AXB", 1, {{4, -9}, {4, -18}}},
    };
    SquareGlyphDC dc;
    for (const Case& c : cases) {
        CUIntArray counts;
        P2A points;
        EXPECT_EQ(GlyphRunOutline(&dc, c.text, c.vertical, counts, points), int(c.starts.size()));
        ExpectPoints(ContourStarts(counts, points), c.starts);
    }
}

TEST(GlyphOutlineTest, GlyphOutlinePointsCentresTheExtentOnTheAnchor)
{
    SquareGlyphDC dc;
    CUIntArray counts;
    P2A points;
    // Two squares: extent (0, 0)-(14, 4), middle (7, 2).
    ASSERT_EQ(GlyphOutlinePoints(&dc, {100, 200}, 0, L"AB", L"", counts, points, 20, 0, 0, 0, 400), 2);
    EXPECT_EQ(points.GetAt(0).x, 97);  // (4, 0) - (7, 2), y turned down
    EXPECT_EQ(points.GetAt(0).y, 202);
    EXPECT_EQ(points.GetAt(1).y, 198);

    // A line angle of 90 turns the run about the middle: the text runs up
    // the screen, the first square below the second.
    GlyphOutlinePoints(&dc, {100, 200}, 0, L"AB", L"", counts, points, 20, 0, 90, 0, 400);
    // The offset (-3, -2) from the middle, with y up, turns to (2, -3), which on the y-down screen
    // is (102, 203). Index 5 is the first point of the second square: (7, -2) turns to (2, 7), so
    // y is 193.
    EXPECT_NEAR(points.GetAt(0).x, 102, 1e-9);
    EXPECT_NEAR(points.GetAt(0).y, 203, 1e-9);
    EXPECT_NEAR(points.GetAt(5).y, 193, 1e-9);

    std::vector<P2A> lines;
    ASSERT_EQ(GlyphOutlinePolylines(lines, &dc, {0, 0}, 0, L"AB", L"", 20, 0, 0, 0, 400), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].GetSize(), 5);
}

namespace {

class GlyphOutlineLog : public SettingsFixture {};

} // namespace

TEST_F(GlyphOutlineLog, AFailedCharacterIsLoggedWithItsCode)
{
    SquareGlyphDC dc;
    CUIntArray counts;
    P2A points;
    // The failed character does not stop the run: A and B still give their two contours.
    EXPECT_EQ(GlyphRunOutline(&dc, L"AXB", 0, counts, points), 2);
    const std::wstring log = ReadLog();
    const size_t at = log.find(L"GDI_ERROR");
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_NE(log.find(L"U+0058", at), std::wstring::npos);
    // Searching from at + 1 skips the entry already found, so a hit would be a second one.
    EXPECT_EQ(log.find(L"GDI_ERROR", at + 1), std::wstring::npos) << "one line for the one failure";
}
