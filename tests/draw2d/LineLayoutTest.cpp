#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <vector>

#include "draw2d/LineLayout.h"

namespace {

bool operator==(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// A drawn straight piece, or an arc (centre, start, end).
struct Piece {
    bool arc = false;
    POINT c{};
    POINT a{};
    POINT b{};
    bool operator==(const Piece& o) const { return arc == o.arc && c == o.c && a == o.a && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Piece& p)
{
    if (p.arc)
        os << "arc c(" << p.c.x << "," << p.c.y << ") ";
    return os << "(" << p.a.x << "," << p.a.y << ")-(" << p.b.x << "," << p.b.y << ")";
}

// Records the pieces of a dash walk and where its pen ends.
struct PenRecorder : PenPath {
    POINT pen{};
    std::vector<Piece> lines;
    void MoveTo(POINT p) override { pen = p; }
    void LineTo(POINT p) override
    {
        lines.push_back(Piece{false, {}, pen, p});
        pen = p;
    }
};

struct BandRecorder : BandSink {
    std::vector<Piece> pieces;
    void Line(POINT from, POINT to) override { pieces.push_back(Piece{false, {}, from, to}); }
    void Arc(POINT centre, POINT start, POINT end) override { pieces.push_back(Piece{true, centre, start, end}); }
};

// The pieces whose box reaches the rectangle 0,0..w,h.
std::vector<Piece> Reaching(const std::vector<Piece>& pieces, double w, double h, double margin = 0)
{
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
        const double minX = std::min(p.a.x, p.b.x) - margin, maxX = std::max(p.a.x, p.b.x) + margin;
        const double minY = std::min(p.a.y, p.b.y) - margin, maxY = std::max(p.a.y, p.b.y) + margin;
        if (maxX >= 0 && minX <= w && maxY >= 0 && minY <= h)
            out.push_back(p);
    }
    return out;
}

} // namespace

TEST(DashWalkTest, PatternsOfTheFourStyles)
{
    // On, off per step: a dash 5 on 5 off; a dot 1 in 4; dash-dot 8, 4, 1, 4;
    // dash-dot-dot 7, 4, 1, 4, 1, 4 (an on step is a line into the point).
    const struct {
        int style;
        const char* ops; // one period from k = 0: '-' line, 'm' move, '.' nothing
    } cases[] = {
        {1, "..-....m.-"},
        {2, "m-mmm-mm"},
        {3, "m.......-...m-..."},
        {4, "m......-...m-...m-..."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(DashPeriod(c.style), int(std::strlen(c.ops)));
        for (int k = 0; k < 2 * DashPeriod(c.style); ++k) {
            const char want = c.ops[k % DashPeriod(c.style)];
            const DashOp op = DashOpAt(c.style, k);
            EXPECT_EQ(op == DashOp::Line ? '-' : op == DashOp::Move ? 'm' : '.', want) << c.style << " k " << k;
        }
    }
    EXPECT_EQ(DashStep(0), 1.5);
    EXPECT_EQ(DashStep(1), 1.5);
    EXPECT_EQ(DashStep(4), 2.25);
}

TEST(DashWalkTest, WalkVisitsTruncatedPointsAndAdvancesTheCounter)
{
    // 30 pixels at step 1.5: 20 points; dash-dot lines into points 8 and 13,
    // then the closing line to the end.
    PenRecorder rec;
    int64_t counter = 0;
    WalkDashes(3, POINT{0, 0}, POINT{30, 0}, 1.5, counter, nullptr, rec);
    const std::vector<Piece> want = {{false, {}, {0, 0}, {12, 0}}, {false, {}, {18, 0}, {19, 0}},
                                     {false, {}, {25, 0}, {30, 0}}};
    EXPECT_EQ(rec.lines, want);
    EXPECT_EQ(counter, 21);
    // A counter carried in continues the pattern.
    PenRecorder next;
    WalkDashes(3, POINT{30, 0}, POINT{60, 0}, 1.5, counter, nullptr, next);
    EXPECT_EQ(counter, 42);
    ASSERT_FALSE(next.lines.empty());
    EXPECT_EQ(next.lines.front().b.x, 36); // k = 25, the fourth point
}

TEST(DashWalkTest, ClippedWalkDrawsThePiecesOfTheWholeWalk)
{
    const int w = 200, h = 100;
    const DeviceArea area = EnlargedDeviceArea(w, h);
    const struct {
        POINT from, to;
    } segments[] = {
        {{-5000, 50}, {5000, 50}},      // through, both ends far out
        {{10, 10}, {100000, 30000}},    // from inside far out
        {{-90000, -40000}, {150, 60}},  // from far out into the device
        {{-7000, -7000}, {7000, 7000}}, // diagonal through a corner region
        {{-3000, 450}, {3000, 451}},    // misses the enlarged area
        {{-1000, 20}, {-20, 20}},       // stays left of the device
    };
    for (int style = 1; style <= 4; ++style)
        for (const auto& s : segments)
            for (const double step : {1.5, 2.25, 7.0}) {
                // The pen starts at the segment's start, as DrawLineSegment leaves it.
                PenRecorder whole, clipped;
                whole.pen = clipped.pen = s.from;
                int64_t k1 = 3, k2 = 3;
                WalkDashes(style, s.from, s.to, step, k1, nullptr, whole);
                WalkDashes(style, s.from, s.to, step, k2, &area, clipped);
                EXPECT_EQ(k1, k2);
                EXPECT_EQ(Reaching(clipped.lines, w, h), Reaching(whole.lines, w, h))
                    << style << " from " << s.from.x << "," << s.from.y << " step " << step;
                EXPECT_TRUE(whole.pen == clipped.pen) << style << " " << s.from.x;
                EXPECT_LE(clipped.lines.size(), 2000u);
            }
}

TEST(DashWalkTest, HugeSegmentWalksInBoundedTime)
{
    const DeviceArea area = EnlargedDeviceArea(1920, 1080);
    PenRecorder rec;
    int64_t counter = 0;
    WalkDashes(1, POINT{-1000000000, 500}, POINT{1000000000, 600}, 1.5, counter, &area, rec);
    WalkDashes(4, POINT{-1000000000, -1000000000}, POINT{1000000000, 1000000000}, 1.5, counter, &area, rec);
    // Only the pieces near the device: three device widths each.
    EXPECT_LT(rec.lines.size(), 20000u);
    EXPECT_GT(rec.lines.size(), 500u);
    EXPECT_GT(counter, 2000000000LL);
}

TEST(BandCellsTest, ZigzagCellsShareTheSegmentEvenly)
{
    // 35 px in cells of 10: three cells of 35/3 (7/6 of the unit length),
    // one diagonal each, alternating sides.
    const BandCells band = MakeBandCells(POINT{0, 0}, POINT{35, 0}, 4, 10);
    EXPECT_EQ(band.n, 3);
    EXPECT_EQ(band.h, 2);
    EXPECT_DOUBLE_EQ(band.A(1).x - band.A(0).x, 10.0 * 7 / 6);
    BandRecorder rec;
    for (int64_t i = 0; i < band.n; ++i)
        BandCellPieces(13, band, i, rec);
    const std::vector<Piece> want = {{false, {}, {0, 2}, {11, -2}}, {false, {}, {23, 2}, {11, -2}},
                                     {false, {}, {23, 2}, {35, -2}}};
    EXPECT_EQ(rec.pieces, want);
}

TEST(BandCellsTest, PiecesOfEachStyle)
{
    // Horizontal band of half width 3 (A side at y + 3), two cells of 10.
    const BandCells band = MakeBandCells(POINT{0, 0}, POINT{20, 0}, 6, 10);
    ASSERT_EQ(band.n, 2);
    const struct {
        int style;
        std::vector<Piece> cell1; // the pieces of cell i = 1
    } cases[] = {
        {10, {{false, {}, {10, 3}, {20, 3}}, {false, {}, {20, -3}, {10, -3}}}},
        {11, {{false, {}, {10, 3}, {20, -3}}, {false, {}, {20, 3}, {10, -3}}}},
        {12, {{false, {}, {10, 3}, {20, 3}}, {false, {}, {10, 3}, {10, -3}}, {false, {}, {20, -3}, {20, 3}}}},
        {15, {{false, {}, {10, 0}, {20, 0}}}},
        {40, {{false, {}, {10, 0}, {20, 0}}}},
    };
    for (const auto& c : cases) {
        BandRecorder rec;
        BandCellPieces(c.style, band, 1, rec);
        EXPECT_EQ(rec.pieces, c.cell1) << c.style;
    }
    // The meander's even cells run along the B edge.
    BandRecorder meander;
    BandCellPieces(12, band, 0, meander);
    EXPECT_EQ(meander.pieces.front(), (Piece{false, {}, {0, -3}, {10, -3}}));
}

TEST(BandCellsTest, WaveArcsBulgeToAlternateSidesAndTouchTheEdges)
{
    const BandCells band = MakeBandCells(POINT{0, 0}, POINT{40, 0}, 8, 10);
    ASSERT_EQ(band.n, 4);
    BandRecorder rec;
    for (int64_t i = 0; i < band.n; ++i)
        BandCellPieces(14, band, i, rec);
    ASSERT_EQ(rec.pieces.size(), 4u);
    // Chord 10, rise 4: radius 100 / 32 + 2 = 5.125; the centre 1.125 from the
    // chord, on the A side (y > 0) for even cells.
    for (int i = 0; i < 4; ++i) {
        const Piece& p = rec.pieces[size_t(i)];
        EXPECT_TRUE(p.arc);
        EXPECT_EQ(p.c.x, 10 * i + 5) << i;
        EXPECT_EQ(p.c.y, i % 2 == 0 ? 1 : -1) << i;
        EXPECT_EQ(p.a.x, i % 2 == 0 ? 10 * i : 10 * i + 10) << i;
        EXPECT_EQ(p.b.x, i % 2 == 0 ? 10 * i + 10 : 10 * i) << i;
    }
}

TEST(BandCellsTest, ShortSegmentsCycleThroughSixLines)
{
    const BandCells band = MakeBandCells(POINT{0, 0}, POINT{5, 0}, 6, 10);
    ASSERT_EQ(band.n, 0);
    const std::vector<Piece> want = {
        {false, {}, {0, 0}, {5, 0}}, {false, {}, {0, 0}, {5, 3}},  {false, {}, {0, 3}, {5, 0}},
        {false, {}, {0, 0}, {5, 0}}, {false, {}, {0, 0}, {5, -3}}, {false, {}, {0, -3}, {5, 0}},
    };
    BandRecorder rec;
    for (int k = 0; k < 12; ++k)
        BandShortPiece(band, k, rec);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_EQ(rec.pieces[k], want[k % 6]) << k;
}

namespace {

// The cells a raster display draws, cell by cell as the plain walk tests
// them: not all four corners beyond one edge of the device.
bool OnDisplay(const BandCells& b, int64_t i, int w, int h)
{
    const P2 c[] = {b.A(i), b.A(i + 1), b.B(i), b.B(i + 1)};
    bool left = true, above = true, right = true, below = true;
    for (const P2& p : c) {
        left = left && p.x < 0;
        above = above && p.y < 0;
        right = right && p.x > w;
        below = below && p.y > h;
    }
    return !(left || above || right || below);
}

} // namespace

TEST(BandCellsTest, ClippedWalkDrawsThePiecesOfTheWholeWalk)
{
    const int w = 300, h = 200;
    const struct {
        POINT from, to;
        int unitWidth, unitLength;
    } segments[] = {
        {{-20000, 100}, {20000, 120}, 6, 8},
        {{150, 100}, {-90000, -60000}, 10, 4},
        {{-9000, -9000}, {9000, 9000}, 4, 12},
        {{-9000, 9000}, {9000, -9000}, 30, 30},
        {{-5000, 150}, {-100, 150}, 6, 6},
        {{5, -40000}, {5, 40000}, 8, 3},
    };
    for (const int style : {10, 11, 12, 13, 14, 15})
        for (const auto& s : segments)
            for (const bool display : {false, true}) {
                const BandCells band = MakeBandCells(s.from, s.to, s.unitWidth, s.unitLength);
                BandRecorder whole, clipped;
                for (int64_t i = 0; i < band.n; ++i)
                    if (!display || OnDisplay(band, i, w, h))
                        BandCellPieces(style, band, i, whole);
                const IndexRange drawn =
                    display ? CellsNear(band, DeviceArea{0, 0, double(w), double(h)}) : IndexRange{0, band.n - 1};
                const IndexRange near = CellsNear(band, Inflate(EnlargedDeviceArea(w, h), band.h + 3));
                WalkBandCells(style, band, drawn, &near, clipped, nullptr);
                // Arcs are compared by their ends, with the radius as margin.
                EXPECT_EQ(Reaching(clipped.pieces, w, h, band.h * 2), Reaching(whole.pieces, w, h, band.h * 2))
                    << style << " from " << s.from.x << "," << s.from.y << " display " << display;
                ASSERT_EQ(whole.pieces.empty(), clipped.pieces.empty());
                if (!whole.pieces.empty()) {
                    EXPECT_EQ(whole.pieces.back(), clipped.pieces.back()) << style << " " << s.from.x;
                }
                EXPECT_LT(clipped.pieces.size(), 3000u);
            }
}

TEST(BandCellsTest, HugeBandWalksInBoundedTimeAndTicksEveryHundredCells)
{
    const BandCells band = MakeBandCells(POINT{-1000000000, 300}, POINT{1000000000, 310}, 6, 3);
    EXPECT_GT(band.n, 600000000);
    const IndexRange all{0, band.n - 1};
    const IndexRange near = CellsNear(band, Inflate(EnlargedDeviceArea(1920, 1080), band.h + 3));
    BandRecorder rec;
    static int ticks;
    ticks = 0;
    WalkBandCells(14, band, all, &near, rec, [] { ++ticks; });
    EXPECT_LT(rec.pieces.size(), 3000u);
    EXPECT_NEAR(double(ticks), rec.pieces.size() / 100.0, 2);
}
