#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>

#include "geometry/Triangulation.h"
#include "tests/common/PlainPolygons.h"

namespace {

using Tri = std::vector<int>;

double Cross2(const Vector2List& p, int a, int b, int c)
{
    const auto pa = Vector2At(p, a), pb = Vector2At(p, b), pc = Vector2At(p, c);
    return (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
}

// Twice the signed area of a closed ring of indices.
double RingArea(const Vector2List& p, const IndexList& ring)
{
    double sum = 0;
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        sum += Cross2(p, ring[0], ring[i], ring[i + 1]);
    return sum;
}

double TrianglesArea(const Vector2List& p, const TriangleList& t)
{
    double sum = 0;
    for (const auto& tri : t)
        sum += Cross2(p, tri[0], tri[1], tri[2]);
    return sum;
}

bool PointInside(const Vector2List& p, const Tri& t, Vector2<double> q)
{
    const Vector2<double> a = Vector2At(p, t[0]), b = Vector2At(p, t[1]), c = Vector2At(p, t[2]);
    const auto side = [&](Vector2<double> u, Vector2<double> v) {
        return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
    };
    const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
}

// Empty when every triangle turns as the outline does and their absolute
// areas add up to the outline's; else what is wrong.
std::string CoverFault(const Vector2List& p, const IndexList& outline, const TriangleList& t)
{
    const double area = RingArea(p, outline);
    double sum = 0;
    for (const auto& tri : t) {
        const double a = Cross2(p, tri[0], tri[1], tri[2]);
        if (!(a * area > 0))
            return "triangle " + ::testing::PrintToString(tri) + " turns against the outline";
        sum += std::fabs(a);
    }
    if (std::fabs(sum - std::fabs(area)) > 1e-9 * std::max(1.0, std::fabs(area)))
        return "triangles cover " + std::to_string(sum / 2) + " of " + std::to_string(std::fabs(area) / 2);
    return {};
}

const Vector2List kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// An L whose notch corner (1, 1) is index 3.
const Vector2List kEll = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// A 10 x 10 square with a 2 x 2 hole, joined by a cut from (0, 0) to (4, 4),
// given as a closed point list.
Vector2List SquareWithHole(bool holeClockwise)
{
    Vector2List hole = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    if (holeClockwise)
        std::reverse(hole.begin() + 1, hole.end());
    Vector2List outline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    outline.insert(outline.end(), hole.begin(), hole.end());
    outline.push_back(hole[0]);
    outline.push_back({0, 0});
    return outline;
}

} // namespace

TEST(TriangulationTest, PlaneOutlinesLoseNoAreaAndKeepTheirOrientation)
{
    struct Case {
        const char* what;
        Vector2List points;
        IndexList outline;
        TriangleList expected; // empty: checked by area only
        bool simple;
    } cases[] = {
        {"counter-clockwise square", kSquare, {0, 1, 2, 3}, {{0, 1, 2}, {2, 3, 0}}, true},
        {"closed square", kSquare, {0, 1, 2, 3, 0}, {{0, 1, 2}, {2, 3, 0}}, true},
        {"clockwise square", kSquare, {0, 3, 2, 1}, {{3, 2, 1}, {1, 0, 3}}, true},
        {"L hexagon", kEll, {0, 1, 2, 3, 4, 5}, {}, true},
        {"L hexagon clockwise", kEll, {5, 4, 3, 2, 1, 0}, {}, true},
        {"collinear middle point", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {0, 1, 2, 3}, {{1, 2, 3}, {3, 0, 1}}, true},
        {"a, b, c, b, a", kSquare, {0, 1, 2, 1, 0}, {}, true},
        {"only collinear points", {{0, 0}, {1, 0}, {2, 0}}, {0, 1, 2}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool simple = !c.simple;
        const TriangleList t = Poly_1_2D(c.points, c.outline).Triangulate(&simple);
        EXPECT_EQ(simple, c.simple);
        if (!c.expected.empty()) {
            EXPECT_EQ(t, c.expected);
        }
        const double area = RingArea(c.points, c.outline);
        EXPECT_NEAR(TrianglesArea(c.points, t), area, 1e-9);
        for (const auto& tri : t)
            EXPECT_GT(Cross2(c.points, tri[0], tri[1], tri[2]) * area, 0) << tri[0] << tri[1] << tri[2];
    }
}

TEST(TriangulationTest, NotchesCollinearPointsAndHolesAreNeverCovered)
{
    // No triangle of the L reaches into the missing quarter.
    for (const auto& t : Poly_1_2D(kEll, {0, 1, 2, 3, 4, 5}).Triangulate())
        EXPECT_FALSE(PointInside(kEll, t, {1.5, 1.5}));
    // The straight corner (1, 0) is passed over: no triangle along the bottom line.
    const Vector2List line = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    for (const auto& t : Poly_1_2D(line, {0, 1, 2, 3}).Triangulate())
        EXPECT_NE(Cross2(line, t[0], t[1], t[2]), 0);

    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "outer clockwise" : "outer counter-clockwise");
        Vector2List pts = SquareWithHole(true);
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        const Poly_1_2D poly = Poly_1_2D::Poly_1_2D_Points(pts);
        ASSERT_EQ(poly.GetPoints().size(), 8u);
        bool simple = false;
        const TriangleList t = poly.Triangulate(&simple);
        EXPECT_TRUE(simple);
        EXPECT_NEAR(std::fabs(TrianglesArea(poly.GetPoints(), t)), 2 * 96.0, 1e-9);
        for (const auto& tri : t)
            EXPECT_FALSE(PointInside(poly.GetPoints(), tri, {5, 5}));
    }
}

TEST(TriangulationTest, OutlinesEarCuttingCannotFinishAreSplitNotFanned)
{
    // Each touches itself at (1, 1), given under two indices: each copy
    // blocks the ears at the other, so ear cutting stalls; merged into one
    // corner the outline cuts without a fan.
    struct Case {
        const char* what;
        Vector2List points;
        IndexList outline;
        size_t triangles;
    } cases[] = {
        {"two squares", {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
        // Clockwise; the fan that closed it once turned a triangle back.
        {"bar and column", {{0, 1}, {1, 1}, {1, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 5}, {0, 5}}, {2, 1, 0, 7, 6, 5, 4, 3}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(EarClipOutline(c.points, c.outline).rest.size(), 2u);
        bool simple = false;
        const TriangleList t = Poly_1_2D(c.points, c.outline).Triangulate(&simple);
        EXPECT_TRUE(simple);
        EXPECT_EQ(t.size(), c.triangles);
        EXPECT_EQ(CoverFault(c.points, c.outline, t), "");
    }
}

namespace {

// A star-shaped ring about c with count points on a grid of step 1/4 (so
// that collinear and repeated points occur), counter-clockwise.
Vector2List StarRing(std::mt19937& rng, Vector2<double> c, double radius, int count)
{
    std::uniform_real_distribution<double> r(0.3 * radius, radius);
    Vector2List ring;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count, d = r(rng);
        ring.push_back({c.x + std::round(4 * d * std::cos(a)) / 4, c.y + std::round(4 * d * std::sin(a)) / 4});
    }
    return ring;
}

struct Outline {
    Vector2List points;
    IndexList indices;
};

// Outer ring with up to two holes, each reached by a cut from outer point 0.
Outline RingsWithCuts(std::mt19937& rng)
{
    Outline o;
    o.points = StarRing(rng, {0, 0}, 20, 3 + int(rng() % 30));
    for (int i = 0; i < int(o.points.size()); ++i)
        o.indices.push_back(i);
    const int holes = int(rng() % 3);
    for (int h = 0; h < holes; ++h) {
        Vector2List hole = StarRing(rng, {h == 0 ? -3.0 : 3.0, 0}, 2, 3 + int(rng() % 8));
        std::reverse(hole.begin(), hole.end());
        const int first = int(o.points.size());
        o.points.insert(o.points.end(), hole.begin(), hole.end());
        o.indices.push_back(0);
        for (int i = 0; i < int(hole.size()); ++i)
            o.indices.push_back(first + i);
        o.indices.push_back(first);
    }
    if (rng() % 2)
        o.indices.push_back(0);
    return o;
}

// Any index walk over a few points, repeats, spikes and bad indices
// included; some points lie within the tolerance beside a grid line.
Outline Scramble(std::mt19937& rng)
{
    Outline o;
    const int n = 3 + int(rng() % 6);
    const auto coordinate = [&] { return double(rng() % 4) + double(int(rng() % 3) - 1) * 5e-8; };
    for (int i = 0; i < n; ++i)
        o.points.push_back({coordinate(), coordinate()});
    const int len = int(rng() % 24);
    for (int i = 0; i < len; ++i)
        o.indices.push_back(int(rng() % (n + 2)) - 1);
    if (!o.indices.empty() && rng() % 2)
        o.indices.push_back(o.indices.front());
    return o;
}

// Random points joined in random order: a tangle of long crossing edges.
Outline Tangle(std::mt19937& rng)
{
    Outline o;
    const int n = 10 + int(rng() % 40);
    std::uniform_real_distribution<double> coordinate(0, 100);
    for (int i = 0; i < n; ++i) {
        o.points.push_back({coordinate(rng), coordinate(rng)});
        o.indices.push_back(i);
    }
    std::shuffle(o.indices.begin(), o.indices.end(), rng);
    return o;
}

} // namespace

TEST(TriangulationTest, RingPassGivesExactlyWhatThePlainPassGives)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 4000; ++round) {
        const Outline o = round % 4 == 3 ? Tangle(rng) : round % 4 == 2 ? Scramble(rng) : RingsWithCuts(rng);
        const EarCut fast = EarClipOutline(o.points, o.indices);
        const EarCut straight = plain::EarClipOutline(o.points, o.indices);
        ASSERT_EQ(fast.triangles, straight.triangles) << "round " << round;
        ASSERT_EQ(fast.rest, straight.rest) << "round " << round;
    }
}

namespace {

// A long walk over a few points that often turns straight back, so that
// spikes arise everywhere as ears are cut: now and then a convex ring wound
// several times, else a random walk; closed or not.
Outline SpikyWalk(std::mt19937& rng)
{
    Outline o;
    const int n = 3 + int(rng() % 6);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        o.points.push_back(rng() % 3 ? Vector2<double>{std::cos(a), std::sin(a)}
                                     : Vector2<double>{double(rng() % 4), double(rng() % 4)});
    }
    const int len = 16 + int(rng() % 150);
    const bool wound = rng() % 3 == 0;
    for (int i = 0; i < len; ++i) {
        const size_t k = o.indices.size();
        if (k >= 2 && rng() % 4 == 0)
            o.indices.push_back(o.indices[k - 2]);
        else
            o.indices.push_back(wound ? i % n : int(rng() % size_t(n)));
    }
    if (rng() % 2)
        o.indices.push_back(o.indices.front());
    return o;
}

} // namespace

// Spikes made as ears are cut are dropped where they arise; the pass cuts
// what the plain pass cuts, on outlines and on rings.
TEST(TriangulationTest, RingPassMatchesThePlainPassOnLongSpikyWalks)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 400; ++round) {
        const Outline o = SpikyWalk(rng);
        const bool ring = round % 2 == 1;
        const EarCut fast = EarClipOutline(o.points, o.indices, ring);
        const EarCut straight = ring ? plain::EarClipRing(o.points, o.indices) : plain::EarClipOutline(o.points, o.indices);
        ASSERT_EQ(fast.triangles, straight.triangles) << "round " << round;
        ASSERT_EQ(fast.rest, straight.rest) << "round " << round;
    }
}

namespace {

// The outline in random dress: turned to start elsewhere, reversed, closed.
void Dress(std::mt19937& rng, IndexList& outline)
{
    std::rotate(outline.begin(), outline.begin() + long(rng() % outline.size()), outline.end());
    if (rng() % 2)
        std::reverse(outline.begin(), outline.end());
    if (rng() % 2)
        outline.push_back(outline.front());
}

// A star with one corner given again under a second index, either beside
// itself or as the closing point.
Outline StarWithRepeat(std::mt19937& rng)
{
    Outline o;
    o.points = StarRing(rng, {0, 0}, 20, 3 + int(rng() % 38));
    const int n = int(o.points.size()), k = int(rng() % unsigned(n));
    for (int i = 0; i < n; ++i)
        o.indices.push_back(i);
    o.points.push_back(o.points[size_t(k)]);
    o.indices.insert(o.indices.begin() + k + int(rng() % 2), n);
    Dress(rng, o.indices);
    return o;
}

// The boundary of a random corner-connected set of cells on a small grid, its
// holes filled, walked counter-clockwise with the right-hand turn first where
// two cells touch at a corner, so the walk passes such corners twice. Unit
// steps or straight runs merged; a corner passed twice has one index or two.
Outline GridOutline(std::mt19937& rng, int& cells)
{
    const int side = 3 + int(rng() % 5);
    const auto at = [side](int x, int y) { return y * side + x; };
    for (;;) {
        std::vector<char> in(size_t(side * side), 0);
        for (auto& c : in)
            c = rng() % 5 < 3;
        // Keep the cells connected to a seed cell through sides or corners;
        // fill what the outside cannot reach through sides.
        std::vector<char> keep(in.size(), 0), outside(in.size(), 0);
        const auto flood = [&](std::vector<char>& mark, std::vector<int> todo, bool inside) {
            while (!todo.empty()) {
                const int c = todo.back();
                todo.pop_back();
                if (mark[size_t(c)] || (inside ? !in[size_t(c)] : keep[size_t(c)] != 0))
                    continue;
                mark[size_t(c)] = 1;
                const int x = c % side, y = c / side;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const bool step = inside ? dx != 0 || dy != 0 : (dx == 0) != (dy == 0);
                        if (step && x + dx >= 0 && x + dx < side && y + dy >= 0 && y + dy < side)
                            todo.push_back(at(x + dx, y + dy));
                    }
            }
        };
        flood(keep, {int(rng() % in.size())}, true);
        std::vector<int> border;
        for (int i = 0; i < side; ++i)
            border.insert(border.end(), {at(i, 0), at(i, side - 1), at(0, i), at(side - 1, i)});
        flood(outside, border, false);
        const auto filled = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < side && y < side && !outside[size_t(at(x, y))];
        };
        // Directed boundary edges, inside on the left, keyed by their start.
        std::multimap<std::pair<int, int>, std::pair<int, int>> edges;
        cells = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (!filled(x, y))
                    continue;
                ++cells;
                if (!filled(x, y - 1)) edges.insert({{x, y}, {x + 1, y}});
                if (!filled(x + 1, y)) edges.insert({{x + 1, y}, {x + 1, y + 1}});
                if (!filled(x, y + 1)) edges.insert({{x + 1, y + 1}, {x, y + 1}});
                if (!filled(x - 1, y)) edges.insert({{x, y + 1}, {x, y}});
            }
        if (cells < 2)
            continue;
        std::vector<std::pair<int, int>> walk;
        const size_t total = edges.size();
        auto from = edges.begin()->first, to = edges.begin()->second;
        edges.erase(edges.begin());
        walk.push_back(from);
        while (!edges.empty()) {
            const auto [lo, hi] = edges.equal_range(to);
            if (lo == hi)
                break;
            auto pick = lo;
            for (auto it = lo; it != hi; ++it) {
                const int dx = to.first - from.first, dy = to.second - from.second;
                const int ex = it->second.first - to.first, ey = it->second.second - to.second;
                if (dx * ey - dy * ex < 0) // a right turn
                    pick = it;
            }
            walk.push_back(to);
            from = to;
            to = pick->second;
            edges.erase(pick);
        }
        if (walk.size() != total || to != walk.front())
            continue; // not one walk round every edge: draw again
        const bool straightRuns = rng() % 2, indexPerVisit = rng() % 2;
        Outline o;
        std::map<std::pair<int, int>, int> indexOf;
        for (size_t i = 0; i < walk.size(); ++i) {
            const auto p = walk[(i + walk.size() - 1) % walk.size()], q = walk[i], r = walk[(i + 1) % walk.size()];
            if (straightRuns && (q.first - p.first) * (r.second - q.second) == (q.second - p.second) * (r.first - q.first))
                continue;
            const auto found = indexOf.find(q);
            if (found != indexOf.end() && !indexPerVisit) {
                o.indices.push_back(found->second);
                continue;
            }
            indexOf[q] = int(o.points.size());
            o.indices.push_back(int(o.points.size()));
            o.points.push_back({double(q.first), double(q.second)});
        }
        Dress(rng, o.indices);
        return o;
    }
}

bool PassesAPointTwice(const Outline& o)
{
    std::set<std::pair<double, double>> seen;
    const size_t n = o.indices.size() - (o.indices.front() == o.indices.back() ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const auto p = Vector2At(o.points, o.indices[i]);
        if (!seen.insert({p.x, p.y}).second)
            return true;
    }
    return false;
}

} // namespace

TEST(TriangulationTest, StarsWithARepeatedCornerAreCoveredOnceInTheOutlinesTurn)
{
    std::mt19937 rng(1402);
    for (int round = 0; round < 2000; ++round) {
        const Outline o = StarWithRepeat(rng);
        bool simple = false;
        const TriangleList t = Poly_1_2D(o.points, o.indices).Triangulate(&simple);
        ASSERT_EQ(CoverFault(o.points, o.indices, t), "") << "round " << round;
        ASSERT_TRUE(simple) << "round " << round;
    }
}

TEST(TriangulationTest, SelfTouchingGridOutlinesAreCoveredOnceInTheOutlinesTurn)
{
    std::mt19937 rng(1403);
    int touching = 0;
    for (int round = 0; round < 2000; ++round) {
        int cells = 0;
        const Outline o = GridOutline(rng, cells);
        touching += PassesAPointTwice(o);
        ASSERT_NEAR(std::fabs(RingArea(o.points, o.indices)), 2.0 * cells, 1e-12) << "round " << round;
        bool simple = false;
        const TriangleList t = Poly_1_2D(o.points, o.indices).Triangulate(&simple);
        ASSERT_EQ(CoverFault(o.points, o.indices, t), "") << "round " << round;
        ASSERT_TRUE(simple) << "round " << round;
    }
    EXPECT_GT(touching, 200) << touching; // the walks do pass corners twice
}

TEST(TriangulationTest, TanglesAreClosedOnlyWithTrianglesInTheOutlinesTurn)
{
    std::mt19937 rng(1404);
    for (int round = 0; round < 400; ++round) {
        const Outline o = round % 2 ? Tangle(rng) : Scramble(rng);
        const double turn = RingArea(o.points, o.indices) < 0 ? -1 : 1;
        for (const auto& tri : Poly_1_2D(o.points, o.indices).Triangulate())
            ASSERT_GT(Cross2(o.points, tri[0], tri[1], tri[2]) * turn, 0) << "round " << round;
    }
}

TEST(TriangulationTest, SpaceSquaresInBothOrientationsFollowTheirOutline)
{
    const auto normalOf = [](const Vector3List& p, const std::vector<int>& t) {
        const auto d = [&](int i) { return P3(p[i].x - p[t[0]].x, p[i].y - p[t[0]].y, p[i].z - p[t[0]].z); };
        return d(t[1]).Cross(d(t[2]));
    };
    const Vector3List squares[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 2}, {1, 0, 2}},
    };
    for (const auto& square : squares) {
        for (const IndexList& outline : {IndexList{0, 1, 2, 3}, IndexList{3, 2, 1, 0}}) {
            const Poly_1 poly(square, outline);
            const Vector3<double> n = poly.GetNormal();
            bool simple = false;
            const TriangleList t = poly.Triangulate(&simple);
            EXPECT_TRUE(simple);
            ASSERT_EQ(t.size(), 2u);
            P3 sum;
            for (const auto& tri : t) {
                const P3 tn = normalOf(square, tri);
                EXPECT_GT(tn.Dot(P3(n.x, n.y, n.z)), 0);
                sum = sum + tn;
            }
            EXPECT_NEAR(sum.x, n.x, 1e-12);
            EXPECT_NEAR(sum.y, n.y, 1e-12);
            EXPECT_NEAR(sum.z, n.z, 1e-12);
        }
    }
    // The plain square closes to 0, 1, 2, 3, 0 and keeps the outline's indices.
    EXPECT_EQ(TriangulatePolygon(squares[0], {0, 1, 2, 3}), (TriangleList{{0, 1, 2}, {2, 3, 0}}));
    // An outline in another order than the point list still gives its own normal.
    const Vector3List pts = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3<double> n = Poly_1(pts, {0, 2, 1, 3}).GetNormal();
    EXPECT_EQ(n.z, 2);
}

TEST(TriangulationTest, OutlineTests)
{
    struct SpikeCase {
        IndexList in, out;
    } spikes[] = {
        {{1, 2, 3, 2, 1}, {2, 3, 2}},       {{1, 2, 1, 3}, {1, 3}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},       {{5, 1, 2, 3, 2, 4, 5}, {5, 1, 2, 4, 5}},
        {{1, 2, 1, 2, 1}, {2, 1, 2}},       {{1, 2, 3, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 2, 1}, {1, 2, 1}},
    };
    for (const auto& c : spikes)
        EXPECT_EQ(RemoveSpikes(c.in), c.out) << ::testing::PrintToString(c.in);
    // Read as rings, across the seam too.
    const SpikeCase ringSpikes[] = {
        {{1, 2, 3, 2}, {}},
        {{5, 1, 2, 3, 2, 4}, {5, 1, 2, 4}},
        {{1, 2, 3, 4, 1}, {1, 2, 3, 4}},
        {{3, 1, 2, 3, 4, 5, 4}, {3, 1, 2}},
        {{2, 1, 3, 4, 1}, {1, 3, 4}},
    };
    for (const auto& c : ringSpikes)
        EXPECT_EQ(RemoveRingSpikes(c.in), c.out) << ::testing::PrintToString(c.in);

    EXPECT_TRUE(HasReversedTriple({1, 2, 3, 5, 3, 2, 1}));
    EXPECT_FALSE(HasReversedTriple({1, 2, 3, 5, 1, 2, 3}));
    EXPECT_FALSE(HasReversedTriple({3, 2, 3}));

    const Vector2List pts = {{0, 0}, {4, 0}, {0, 4}, {1, 1}, {4, 4}, {2, 2}, {-1, 2}, {5, 2}};
    EXPECT_TRUE(EarContainsPoint(pts, {0, 1, 2, 4, 3}));  // (1, 1) inside
    EXPECT_TRUE(EarContainsPoint(pts, {0, 1, 2, 4, 5}));  // (2, 2) on the diagonal
    EXPECT_FALSE(EarContainsPoint(pts, {0, 1, 2, 4, 0})); // its own corners do not count
    EXPECT_FALSE(EarContainsPoint(pts, {0, 1, 2}));      // too short to test
    EXPECT_TRUE(DiagonalCrosses(pts, {0, 1, 2, 6, 7}));   // (-1, 2)-(5, 2) crosses (0, 0)-(0, 4)
    EXPECT_FALSE(DiagonalCrosses(pts, {0, 1, 2, 4}));

    using V = Vector2<double>;
    const V a{0, 0}, b{2, 0}, c{0, 2};
    EXPECT_TRUE(PointInTriangle2D({0.5, 0.5}, a, b, c));
    EXPECT_FALSE(PointInTriangle2D({1, 0}, a, b, c));
    EXPECT_FALSE(PointInTriangle2D({1, 1}, a, b, c));
    EXPECT_FALSE(PointInTriangle2D({2, 0}, a, b, c));
    EXPECT_FALSE(PointInTriangle2D({0.1, 0.1}, a, b, b));
}

TEST(TriangulationTest, PointListConstructorAndBadInput)
{
    const double nan = std::nan("");
    const Poly_1_2D poly =
        Poly_1_2D::Poly_1_2D_Points({{0, 0}, {1, 0}, {-0.0, 0}, {nan, 1}, {nan, 1}, {1, 1}, {0, 0}});
    EXPECT_EQ(poly.GetIndices(), (IndexList{0, 1, 0, 2, 3, 4, 0}));
    EXPECT_EQ(poly.GetPoints().size(), 5u);
    EXPECT_TRUE(Poly_1_2D::Poly_1_2D_Points({}).Triangulate().empty());

    // Indices that name no point read as the origin; nothing breaks and every
    // triangle is made of outline indices.
    const IndexList wild = {-5, 0, 1, 2147483647, 2, -5};
    for (const auto& t : Poly_1_2D(kSquare, wild).Triangulate())
        for (const int i : t)
            EXPECT_NE(std::find(wild.begin(), wild.end(), i), wild.end());
    const Vector3List nanPoints = {{nan, 0, 0}, {1, 0, 0}, {1, 1, nan}, {0, 1, 0}};
    TriangulatePolygon(nanPoints, {0, 1, 2, 3});
    TriangulatePolygon({}, {0, 1, 2});
    EXPECT_TRUE(TriangulatePolygon(Vector3List{{1, 2, 3}}, {0}).empty());
}

TEST(TriangulationTest, CurveSetBoundsSkipCurvesAtTheOriginAlone)
{
    const CurveSet origin = {{{{0, 0, 0, 1}}, 3}};
    EXPECT_EQ(BoundsOfCurveSets({origin}).max, P3());
    const CurveSet two = {{{{1, 1, 1, 1}, {2, 2, 2, 1}}, 0}, {{{-1, 0, 0, 1}}, 0}};
    const Box3 box = BoundsOfCurveSets({origin, two});
    EXPECT_EQ(box.min, P3(-1, 0, 0));
    EXPECT_EQ(box.max, P3(2, 2, 2));
    const Vector3List moved = TransformVector3List({1, 0, 0, 5, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, {{1, 2, 3}});
    EXPECT_EQ(moved[0].x, 6);
    EXPECT_EQ(moved[0].y, -3);
    EXPECT_EQ(moved[0].z, 2);
}
