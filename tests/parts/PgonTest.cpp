/*
 * Checks how a Pgon classifies a point list as planar and convex, divides it into pieces and walks
 * its contours, and how PgonA guards its indices. Most tests turn a literal list into a P3A,
 * construct a Pgon, which sets the flags, the normal and the projection, and then call Divide,
 * which makes the pieces and contours that are read back. Pieces are compared by point index where
 * their order matters and by summed area where only the coverage does. The last two tests run over
 * one shared list of outlines and compare the flags with IsPlanarConvexOutline and the projection
 * with that of a new eye.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/Eye.h"
#include "parts/Pgon.h"
#include "parts/PgonOutline.h"

namespace {

P3A Points(const std::vector<P3>& list)
{
    P3A a;
    for (const P3& p : list)
        a.Add(p);
    return a;
}

// The points, closed by their first.
std::vector<P3> Closed(std::vector<P3> list)
{
    // The list needs at least one point, because front() of an empty vector is undefined.
    // push_back accepts a reference to the vector's own element even when it has to reallocate.
    list.push_back(list.front());
    return list;
}

// Reversing the order turns the winding, so a counterclockwise ring becomes a clockwise one, as
// the hole tests need.
std::vector<P3> Reversed(std::vector<P3> list) { return {list.rbegin(), list.rend()}; }

// Nothing marks the border between the joined rings. The closing point of each ring is the only
// sign of where it ends, so pass the rings through Closed first.
std::vector<P3> Joined(std::initializer_list<std::vector<P3>> parts)
{
    std::vector<P3> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<std::vector<int>> Pieces(const Pgon& pg)
{
    std::vector<std::vector<int>> pieces;
    for (int k = 0; k < pg.GetPieceCount(); ++k) {
        CDWordArray indices;
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(pg.GetPieceIndices(k, indices));
        pieces.emplace_back(indices.begin(), indices.end());
    }
    return pieces;
}

// Twice the signed area of every piece, summed (z of the area vectors).
double PieceArea(const Pgon& pg)
{
    double sum = 0;
    for (int k = 0; k < pg.GetPieceCount(); ++k) {
        P3A piece;
        pg.GetPiece(k, piece);
        // The sign is kept, so a piece that is turned over takes its area away from the sum.
        sum += piece.GetAreaVector().z;
    }
    // The halved sum is the plain area: the pieces of kSquare add up to 8 and give 4. Only z is
    // read, so this fits outlines in the XY plane.
    return sum / 2;
}

// Counterclockwise, open and of area 4. Closed(kSquare) has five points, with index 4 on top of
// index 0.
const std::vector<P3> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
// An L of area 3: the reflex corner is point 3, (1, 1).
const std::vector<P3> kEll = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

} // namespace

TEST(PgonTest, ConvexSquareByType)
{
    struct Case {
        int type;
        std::vector<std::vector<int>> pieces;
    };
    // The closing point counts as a corner of its own. Type 3 fans five points into 5 - 2 = 3
    // triangles, type 4 takes a quad and leaves a triangle, and -1 keeps the contour whole. The
    // piece {0, 3, 4} has no area, since points 0 and 4 coincide, so the total stays 4.
    const Case cases[] = {
        {3, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {-1, {{0, 1, 2, 3, 4}}},
        {4, {{0, 1, 2, 3}, {0, 3, 4}}},
    };
    for (const Case& c : cases) {
        // A new polygon for each type, because an earlier division affects what a later Divide
        // does.
        Pgon pg(Points(Closed(kSquare)));
        EXPECT_EQ(pg.m_convex, 1);
        EXPECT_EQ(pg.m_planar, 1);
        EXPECT_TRUE(pg.Divide(c.type)) << c.type;
        EXPECT_EQ(Pieces(pg), c.pieces) << c.type;
        EXPECT_DOUBLE_EQ(PieceArea(pg), 4) << c.type;
    }
}

TEST(PgonTest, SmallPolygonsAndNormals)
{
    Pgon tri(P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0));
    EXPECT_EQ(tri.m_convex, 1);
    EXPECT_EQ(tri.m_projection.GetSize(), 0); // no projection for three points
    EXPECT_EQ(tri.GetNormal(), P3(0, 0, 1));
    // Clockwise seen from +z, hence the normal (0, 0, -1). The fourth point only closes the ring,
    // so this still counts as a triangle without a projection.
    Pgon closedTri(P3(0, 0, 0), P3(0, 1, 0), P3(1, 0, 0), P3(0, 0, 0));
    EXPECT_EQ(closedTri.m_convex, 1);
    EXPECT_EQ(closedTri.m_projection.GetSize(), 0);
    EXPECT_EQ(closedTri.GetNormal(), P3(0, 0, -1));

    Pgon none;
    EXPECT_EQ(none.GetNormal(), P3(0, 0, 1));
    EXPECT_EQ(none.GetPieceCount(), 0);
    EXPECT_TRUE(none.Divide(3)); // no contour: nothing to fail
    // Points on a line have a zero area vector, and the normal comes back as P3(), not as the (0,
    // 0, 1) of a polygon without points.
    Pgon line(P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0));
    EXPECT_EQ(line.GetNormal(), P3());
    EXPECT_EQ(line.m_convex, 0); // no area: treated as concave

    // The fourth corner is 0.5 above the plane of the other three.
    Pgon bent(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}));
    EXPECT_EQ(bent.m_planar, 0);
    // An index past the end reads as P3() here, while GetAt of a PgonA throws.
    EXPECT_EQ(bent.GetAt(9), P3());
    EXPECT_EQ(bent.GetAt(1), P3(1, 0, 0));
}

TEST(PgonTest, ConcavePolygonsKeepTheirArea)
{
    struct Case {
        const char* name;
        std::vector<P3> points;
        double area;
    };
    // Areas by hand: the comb is a 5 by 1 bar with three teeth of 1 by 2, so 5 + 6 = 11. The arrow
    // is a triangle of area 8 with a notch of area 2 cut out, so 6.
    const Case cases[] = {
        {"open L", kEll, 3},
        {"closed L", Closed(kEll), 3},
        {"L in the XZ plane", {{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}, 3},
        {"comb", Closed({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0},
                         {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}),
         5 + 3 * 2},
        {"arrow", Closed({{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}), 6},
    };
    for (const Case& c : cases) {
        Pgon pg(Points(c.points));
        EXPECT_EQ(pg.m_convex, 0) << c.name;
        EXPECT_TRUE(pg.Divide(3)) << c.name;
        P3A piece;
        double area = 0;
        for (int k = 0; k < pg.GetPieceCount(); ++k) {
            ASSERT_TRUE(pg.GetPiece(k, piece));
            EXPECT_EQ(piece.GetSize(), 3) << c.name;
            // Length drops the sign, so the direction is checked separately against the polygon's
            // normal. Together they work in any plane, also for the L in XZ, where z of the area
            // vector is zero. The small tolerance lets pieces without area pass.
            const P3 v = piece.GetAreaVector();
            EXPECT_GE(v.Dot(pg.GetNormal()), -1e-12) << c.name << " piece " << k << " turned over";
            area += v.Length() / 2;
        }
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
    }
}

TEST(PgonTest, LShapeIsFannedFromItsReflexCorner)
{
    Pgon pg(Points(kEll));
    ASSERT_TRUE(pg.Divide(3));
    // Six open points make 6 - 2 = 4 triangles.
    ASSERT_EQ(pg.GetPieceCount(), 4);
    for (const auto& piece : Pieces(pg))
        EXPECT_EQ(piece[0], 3);
}

TEST(PgonTest, HoleIsBridgedAndSidesStaySeparate)
{
    // The outer ring is counterclockwise and the hole clockwise.
    const std::vector<P3> outer = Closed({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}});
    const std::vector<P3> hole = Closed(Reversed({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}));
    Pgon holed(Points(Joined({outer, hole})));
    holed.Divide(3);
    EXPECT_EQ(holed.m_hasHoles, 1);
    ASSERT_EQ(holed.GetContourCount(), 2);
    // Each closed ring brings five points. Bridging moves the hole's points into contour 0, 5 + 5
    // = 10, and leaves contour 1 in place with none, so the contour count stays 2.
    EXPECT_EQ(holed.GetContourSize(0), 10u);
    EXPECT_EQ(holed.GetContourSize(1), 0u);
    EXPECT_EQ(holed.GetContourPointIndex(0, 5), 5); // the walk runs on into the hole
    EXPECT_NEAR(PieceArea(holed), 36 - 4, 1e-9);

    // The hole given first is found inside the later outer contour.
    Pgon holeFirst(Points(Joined({hole, outer})));
    holeFirst.Divide(3);
    EXPECT_EQ(holeFirst.m_hasHoles, 1);

    const std::vector<P3> right = Closed({{8, 0, 0}, {10, 0, 0}, {10, 2, 0}, {8, 2, 0}});
    Pgon apart(Points(Joined({outer, right})));
    EXPECT_TRUE(apart.Divide(3));
    EXPECT_EQ(apart.m_hasHoles, 0);
    ASSERT_EQ(apart.GetContourCount(), 2);
    EXPECT_EQ(apart.GetContourSize(1), 5u);
    // Contours lying side by side are not merged: each has five points and gives 5 - 2 = 3
    // triangles.
    EXPECT_EQ(apart.GetPieceCount(), 6);
    EXPECT_NEAR(PieceArea(apart), 36 + 4, 1e-9);
}

TEST(PgonTest, RepeatedDivisionAndTypeRules)
{
    Pgon pg(Points(Closed(kSquare)));
    ASSERT_TRUE(pg.Divide(3));
    const auto pieces = Pieces(pg);
    EXPECT_TRUE(pg.Divide(3));
    // After a division into triangles, types below 3 are refused and the pieces stay as they were.
    EXPECT_FALSE(pg.Divide(1));
    EXPECT_FALSE(pg.Divide(0));
    EXPECT_EQ(Pieces(pg), pieces);
    EXPECT_TRUE(pg.Divide(4)); // another real type divides anew
    EXPECT_EQ(pg.GetPieceCount(), 2);

    Pgon whole(Points(Closed(kSquare)));
    ASSERT_TRUE(whole.Divide(-1));
    EXPECT_TRUE(whole.Divide(1)); // below 3 after -1: kept
    EXPECT_EQ(whole.GetPieceCount(), 1);

    P3A out;
    // Filled beforehand, so that the size check below shows that a failed GetPiece empties its
    // output.
    out.Add(P3(5, 5, 5));
    EXPECT_FALSE(whole.GetPiece(1, out));
    EXPECT_EQ(out.GetSize(), 0);
    CDWordArray indices;
    EXPECT_FALSE(whole.GetPieceIndices(-1, indices));
}

TEST(PgonTest, CopiesCarryPiecesButNeverAContourSplit)
{
    Pgon holed(Points(Joined({Closed({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}),
                              Closed(Reversed({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}))})));
    holed.Divide(3);
    ASSERT_EQ(holed.GetContourCount(), 2);

    const Pgon copy(holed);
    EXPECT_EQ(copy.GetPieceCount(), holed.GetPieceCount());
    // The copy has the pieces but no contours, and the hole flag goes with the contours.
    EXPECT_EQ(copy.m_hasHoles, 0);
    EXPECT_EQ(copy.GetContourCount(), 0);

    // An assigned polygon drops its own split, which no longer fits its points.
    Pgon square(Points(Closed(kSquare)));
    Pgon target = holed;
    target = square;
    EXPECT_EQ(target.GetContourCount(), 0);
    EXPECT_THROW(target.GetContourPointIndex(0, 7), CInvalidArgException);
    // square has not been divided, while target held the pieces of holed until the assignment, so
    // equality shows that those were replaced.
    EXPECT_EQ(Pieces(target), Pieces(square));
    EXPECT_TRUE(target.Divide(3));
    EXPECT_EQ(target.GetContourSize(0), 5u);
}

TEST(PgonTest, ContoursAndPiecesAbove65535Points)
{
    // A star polygon winding 30 times: every corner turns left by 0.154 degrees.
    const int n = 70001;
    P3A star(0, 100);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * 30.0 * i / n;
        star.Add(P3(std::cos(a), std::sin(a), 0));
    }
    Pgon pg(star);
    // The star crosses itself, yet it counts as convex, since all its corners turn the same way.
    ASSERT_EQ(pg.m_convex, 1);
    ASSERT_TRUE(pg.Divide(-1));
    EXPECT_EQ(pg.GetContourSize(0), uint32_t(n));
    ASSERT_EQ(pg.GetPieceCount(), 1);
    CDWordArray indices;
    pg.GetPieceIndices(0, indices);
    ASSERT_EQ(indices.GetSize(), n);
    // Index 70000 has to survive in full; cut to 16 bits it would read 70000 - 65536 = 4464.
    EXPECT_EQ(indices[n - 1], DWORD(n - 1));
    EXPECT_EQ(pg.GetContourPointIndex(0, n - 1), n - 1);
}

TEST(PgonTest, DegenerateInputEndsWithoutCrash)
{
    const double nan = std::nan("");
    const std::vector<std::vector<P3>> inputs = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 0}},
        Closed({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 4, 0}, {2, 1, 0}, {1, 4, 0}, {0, 4, 0}}),
        // A bow tie crosses itself.
        Closed({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}),
    };
    for (const auto& in : inputs) {
        Pgon pg(Points(in));
        // The result is left open for these inputs. What matters is that the call returns and that
        // every piece counted can be read.
        pg.Divide(3);
        P3A piece;
        for (int k = 0; k < pg.GetPieceCount(); ++k)
            EXPECT_TRUE(pg.GetPiece(k, piece));
    }
}

TEST(PgonTest, ArrayAccessRules)
{
    PgonA a;
    // At grows the empty array up to the index asked for, so index 5 makes six polygons, each with
    // three points.
    Pgon& fifth = a.At(5);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(fifth.m_points.GetSize(), 3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a.GetAt(i).m_count, 3);
        EXPECT_EQ(a.GetAt(i).GetAt(2), P3());
    }
    // Growth doesn't extend to negative indices, and GetAt doesn't grow at all: 6 is one past the
    // end.
    EXPECT_THROW(a.At(-1), CInvalidArgException);
    EXPECT_THROW(a.GetAt(6), CInvalidArgException);

    // With m_autoGrow at 0, At stays within the two polygons made here and throws at index 2.
    PgonA fixed = PgonA::PgonA_Size(2, 0);
    EXPECT_EQ(fixed.m_autoGrow, 0);
    EXPECT_EQ(fixed.At(1).m_count, 0);
    EXPECT_THROW(fixed.At(2), CInvalidArgException);
}

namespace {

// Outlines of every kind the checks tell apart, in planes of several normals.
std::vector<std::vector<P3>> CheckedOutlines()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<P3>> all = {
        {},
        {{1, 2, 3}},
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
        kSquare,
        Reversed(kSquare),
        Closed(kSquare),
        kEll,
        // A rectangle with a corner on each long side (180 degrees).
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
        // Out and back along a side: a spike.
        {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
        // Repeated corners and a repeated start.
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}},
        // All on a line, and not planar.
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}},
        // Signed zeros and a NaN corner.
        {{-0.0, 0, -0.0}, {1, -0.0, 0}, {1, 1, -0.0}, {0, 1, 0}, {-0.5, 0.5, 0}},
        {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}},
        // A convex hexagon, tilted; and a square in a vertical plane.
        {{0, 0, 0}, {2, 0, 1}, {3, 1, 2}, {2, 2, 2}, {0, 2, 1}, {-1, 1, 0}},
        {{0, 0, 0}, {0.6, 0.8, 0}, {0.6, 0.8, 1}, {0, 0, 1}},
    };
    // Random outlines on tilted planes: convex polygons (points on an
    // ellipse in order) and shuffled ones, some corners repeated.
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int k = 0; k < 200; ++k) {
        // C++ leaves the order of draws among constructor arguments open, so the coordinates may
        // differ between compilers. Checks should compare two results, not expect fixed values.
        const P3 u(d(rng), d(rng), d(rng)), v(d(rng), d(rng), d(rng)), o(d(rng), d(rng), d(rng));
        // Gives 3 to 11 corners.
        const int n = 3 + int(rng() % 9);
        std::vector<P3> points;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.141592653589793 * i / n;
            points.push_back(o + u * std::cos(a) + v * std::sin(a));
        }
        // The two conditions overlap: k = 7 is both shuffled and given a repeated corner, k = 1 is
        // only shuffled, k = 2 only repeated and k = 0 neither.
        if (k % 3 == 1)
            std::shuffle(points.begin(), points.end(), rng);
        if (k % 5 == 2)
            points.insert(points.begin() + 1, points[1]);
        all.push_back(points);
    }
    return all;
}

// Compared as bits, 0 and -0 differ and a NaN equals a NaN of the same pattern, where == on
// doubles would say the opposite in both cases.
std::string Bits(const P2& q)
{
    uint64_t x, y;
    std::memcpy(&x, &q.x, sizeof x);
    std::memcpy(&y, &q.y, sizeof y);
    return std::to_string(x) + " " + std::to_string(y);
}

} // namespace

// The join's outline test tells planar and convex exactly as a Pgon of the
// points does.
TEST(PgonTest, OutlineTestMatchesThePgonFlags)
{
    for (const auto& outline : CheckedOutlines()) {
        const P3A points = Points(outline);
        // The flags are set on construction, so no Divide is needed.
        const Pgon pg(points);
        EXPECT_EQ(IsPlanarConvexOutline(points), pg.m_planar != 0 && pg.m_convex != 0)
            << "corners " << outline.size() << ": " << points.ToText().size();
    }
}

// The projection of the convexity test is the one of an eye made afresh for
// the normal, whatever polygon (of the same normal or another) came before.
TEST(PgonTest, ProjectionIsTheFreshEyesAfterAnyPolygon)
{
    const auto outlines = CheckedOutlines();
    std::mt19937 rng(43);
    for (int round = 0; round < 3; ++round) {
        // Round 0 takes each outline once in order. Round 1 runs 0, 0, 1, 1, 2, 2, so each polygon
        // is followed by one of the same normal. Round 2 shuffles that doubled list, mixing
        // repeats and changes of normal.
        std::vector<size_t> order(outlines.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = round == 0 ? i : i / 2;
        if (round == 2)
            std::shuffle(order.begin(), order.end(), rng);
        for (size_t i : order) {
            Pgon pg(Points(outlines[i]));
            // Polygons without a projection, such as triangles, have nothing to compare.
            const int n = pg.m_projection.GetSize();
            if (n == 0)
                continue;
            const EyeM fresh = EyeM::EyeM_Pos(pg.GetNormal(), 'P', P3());
            for (int k = 0; k < n; ++k) {
                const P3 p = pg.GetAt(k);
                // Entry k of the projection belongs to point k. The match must be exact to the
                // bit, with no tolerance.
                ASSERT_EQ(Bits(fresh.ProjectPoint(p.x, p.y, p.z)), Bits(pg.m_projection.GetAt(k)))
                    << "outline " << i << ", corner " << k << ", round " << round;
            }
        }
    }
}
