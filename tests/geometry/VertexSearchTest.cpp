/*
 * Checks that the indexed lookups of points, of faces by side and of edges give exactly what a
 * plain scan over the same table gives. Random operations add, overwrite or cut entries between
 * queries, so an index gone stale shows up as a different answer. The point and side searches
 * carry state from one call to the next, so a comparison saves that state, runs one search, puts
 * the state back and runs the other. Small fixed cases then pin down zeros, NaN, side direction
 * and misses, and the last test compares two ways of moving the point search's state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "geometry/P3ASearch.h"
#include "geometry/PartElements.h"
#include "tests/parts/SearchWindow.h"

namespace {

bool SameState(const P3ASearchState& a, const P3ASearchState& b)
{
    return a.direction == b.direction && a.count == b.count && a.window == b.window;
}

// The hashed search and the scan from the same state give the same index and
// leave the same state.
void ExpectSearchesAgree(const P3A& table, const P3& p, const char* what)
{
    // A copy, because the first search moves the state and the scan has to start from the same
    // place.
    const P3ASearchState before = CurrentP3ASearchState();
    const int fast = P3A::Search(table, p);
    const P3ASearchState afterFast = CurrentP3ASearchState();
    CurrentP3ASearchState() = before;
    const int scan = P3A::SearchByScan(table, p);
    ASSERT_EQ(fast, scan) << what << " n=" << table.GetSize() << " direction " << before.direction << " p=("
                          << p.x << "," << p.y << "," << p.z << ")";
    ASSERT_TRUE(SameState(afterFast, CurrentP3ASearchState())) << what;
}

TEST(VertexSearchTest, HashedSearchAnswersAsTheScan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Few values make repeats common: 0.0 and -0.0 compare equal, so without NaN there are only 4
    // * 4 * 3 = 48 different positions. Points with a NaN match nothing, so they go on missing and
    // the tables keep growing.
    const double values[] = {0.0, -0.0, 1.0, 2.5, -3.0, nan};
    std::mt19937 rng(18);
    auto pick = [&] { return values[rng() % std::size(values)]; };
    auto randomPoint = [&] { return P3{pick(), pick(), double(rng() % 3)}; };

    for (int window : {-1, 0, 7, 60, 150}) {
        SearchWindow setting(window);
        // The three tables take turns under one search state, so a search often starts from what a
        // search in a table of another size left behind.
        P3A tables[3];
        for (int step = 0; step < 6000; ++step) {
            P3A& table = tables[rng() % 3];
            const P3 p = randomPoint();
            switch (rng() % 10) {
            case 0: // in place: the index must rebuild
                if (table.GetSize() > 0)
                    table.At(int(rng() % unsigned(table.GetSize()))) = p;
                break;
            case 1: // shrink a large table now and then
                // Cutting off the tail leaves positions that an outdated index would still report,
                // with indices past the new end.
                if (table.GetSize() > 300 && rng() % 20 == 0)
                    table.SetSize(table.GetSize() / 2);
                break;
            case 2: case 3: case 4: // repeated positions enter the table
                table.Add(p);
                break;
            default:
                ExpectSearchesAgree(table, p, "random");
                // A failed ASSERT returns only from the helper, so the loop has to stop itself
                // here.
                if (HasFatalFailure())
                    return;
                // As AddVertex does: a miss appends.
                if (P3A::SearchByScan(table, p) < 0)
                    table.Add(p);
            }
        }
        for (const P3A& table : tables)
            EXPECT_GT(table.GetSize(), 100) << "the window must take part";
    }
}

TEST(VertexSearchTest, NaNNeverMatchesAndMinusZeroDoes)
{
    ResetSearchState();
    P3A table;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    table.Add(P3{nan, 0, 0});
    table.Add(P3{0.0, -0.0, 0});
    EXPECT_EQ(P3A::Search(table, P3{nan, 0, 0}), -1);
    // The signs of all three zeros differ from the stored point, so a hash has to treat both zeros
    // alike to find index 1.
    EXPECT_EQ(P3A::Search(table, P3{-0.0, 0.0, -0.0}), 1);
}

// Six quadrilaterals of a cube, each wound the same way seen from outside.
FaceA CubeFaces()
{
    // Neighbouring faces run their common side in opposite directions: the first quad has 0 to 3,
    // the last has 3 to 0. That gives each side one forward and one reverse face.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    FaceA faces;
    for (const auto& q : quads)
        faces.Add(Face::Face_Quad(q[0], q[1], q[2], q[3]));
    return faces;
}

TEST(VertexSearchTest, EverySideOfACubeHasBothFaces)
{
    const FaceA cube = CubeFaces();
    FindFacesOfSideStart() = 0;
    for (const Face& face : cube)
        for (int j = 0; j < face.GetSideCount(); ++j) {
            int forward = -2, reverse = -2;
            EXPECT_TRUE(cube.FindFacesOfSide(face.GetSideStart(j), face.GetSideEnd(j), forward, reverse));
            EXPECT_GE(forward, 0);
            EXPECT_GE(reverse, 0);
            EXPECT_NE(forward, reverse);
            // When both faces are found, the start moves to the lower one: side 0 to 3 belongs to
            // faces 0 and 5, so the start becomes 0.
            EXPECT_EQ(FindFacesOfSideStart(), std::min(forward, reverse));
        }
    // A side only one face has: the other stays -1, the start stays.
    FaceA open;
    open.Add(Face::Face_Tri(0, 1, 2));
    FindFacesOfSideStart() = 0;
    int forward = -2, reverse = -2;
    // The triangle runs this side from 0 to 1, so asking for 1 to 0 fills only reverse, and one
    // face alone gives false.
    EXPECT_FALSE(open.FindFacesOfSide(1, 0, forward, reverse));
    EXPECT_EQ(forward, -1);
    EXPECT_EQ(reverse, 0);
    EXPECT_FALSE(open.FindFacesOfSide(5, 6, forward, reverse));
    EXPECT_EQ(reverse, -1);
}

TEST(VertexSearchTest, FaceSideLookupAnswersAsTheScan)
{
    std::mt19937 rng(4118);
    auto randomFace = [&] {
        CUIntArray corners;
        // Zero to five corners out of ten values, so empty faces, faces of one or two corners and
        // repeated corners occur too.
        const int n = int(rng() % 6);
        for (int i = 0; i < n; ++i)
            corners.Add(rng() % 10);
        return Face::Face_List(corners, 1);
    };
    FaceA faces;
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 8;
        if (op < 2) {
            faces.Add(randomFace());
        } else if (op == 2 && faces.GetSize() > 0) {
            faces.At(int(rng() % unsigned(faces.GetSize()))) = randomFace();
        } else {
            const int a = int(rng() % 10), b = int(rng() % 10);
            // The start may lie past the last face while the table is still small, and both
            // lookups must cope with that alike.
            if (rng() % 4 == 0)
                FindFacesOfSideStart() = int(rng() % 200);
            const int start = FindFacesOfSideStart();
            int f1, r1, f2, r2;
            const bool fast = faces.FindFacesOfSide(a, b, f1, r1);
            const int fastStart = FindFacesOfSideStart();
            FindFacesOfSideStart() = start;
            const bool scan = faces.FindFacesOfSideByScan(a, b, f2, r2);
            ASSERT_EQ(fast, scan) << a << "," << b << " start " << start;
            ASSERT_EQ(f1, f2) << a << "," << b << " start " << start;
            ASSERT_EQ(r1, r2) << a << "," << b << " start " << start;
            ASSERT_EQ(fastStart, FindFacesOfSideStart());
        }
    }
    // The start outlives this test, so it is put back to 0 for whatever runs next.
    FindFacesOfSideStart() = 0;
}

TEST(VertexSearchTest, EdgeLookupAnswersAsTheScan)
{
    std::mt19937 rng(7);
    EdgeA edges;
    for (int step = 0; step < 3000; ++step) {
        Edge1 e;
        // Vertices range from -1 to 10, so negative ones are stored and looked up as well.
        e.m_vertex1 = int(rng() % 12) - 1;
        e.m_vertex2 = int(rng() % 12) - 1;
        const unsigned op = rng() % 6;
        if (op == 0)
            edges.Add(e);
        else if (op == 1 && edges.GetSize() > 0)
            edges.At(int(rng() % unsigned(edges.GetSize()))) = e;
        else
            ASSERT_EQ(edges.Find(e.m_vertex1, e.m_vertex2), edges.FindByScan(e.m_vertex1, e.m_vertex2));
    }
    Edge1 stored;
    stored.m_vertex1 = 20;
    stored.m_vertex2 = 30;
    edges.Add(stored);
    // The random edges stay below 20, so only the edge just added can match, and asking with its
    // ends swapped must still find it.
    EXPECT_EQ(edges.Find(30, 20), edges.GetSize() - 1);
}

TEST(VertexSearchTest, HasSideFlags)
{
    const Face face = Face::Face_Quad(0, 1, 2, 3);
    int forward = 0, reverse = 0;
    EXPECT_TRUE(face.HasSide(3, 0, &forward, &reverse));
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(reverse, 0);
    // The flags are set but not cleared by a call, so forward is reset by hand before the next
    // check.
    forward = 0;
    EXPECT_TRUE(face.HasSide(2, 1, &forward, &reverse));
    EXPECT_EQ(reverse, 1);
    EXPECT_EQ(forward, 0);
    EXPECT_FALSE(face.HasSide(0, 2, &forward, &reverse));
    // Values already in the flags count: with reverse not reset since it became 1, setting forward
    // as well makes even the diagonal 0 to 2 answer true.
    forward = 1;
    EXPECT_TRUE(face.HasSide(0, 2, &forward, &reverse));
    // This face runs 3 to 0 forward, and without a forward flag to receive that the answer is
    // false, even with reverse passed in.
    EXPECT_FALSE(face.HasSide(3, 0, nullptr, &reverse));
}

} // namespace

// A stretch that read the window setting once follows the searches with
// that reading: the same state as following with the setting read anew
// while the setting stays, and that reading alone after it changes.
TEST(VertexSearchTest, FollowingWithTheWindowReadOnceMovesTheStateAsTheSetting)
{
    std::mt19937 random(67);
    // Recorded once so that every replay below follows the same searches.
    std::vector<std::pair<int, int>> steps;
    for (int i = 0; i < 2500; ++i) {
        const int count = int(random() % 400);
        // Testing count first avoids a modulo by zero; an empty table always gives -1, others
        // about one time in three.
        const int found = count > 0 && random() % 3 ? int(random() % unsigned(count)) : -1;
        steps.emplace_back(count, found);
    }
    // The largest window exceeds every count here, which stays below 400, and still leaves room to
    // add 7 without overflow.
    for (const int window : {-1, 0, 5, 1 << 30}) {
        SCOPED_TRACE(window);
        SearchWindow setting(window);
        for (const auto& [count, found] : steps)
            FollowP3ASearch(count, found);
        const P3ASearchState read = CurrentP3ASearchState();
        ResetSearchState();
        for (const auto& [count, found] : steps)
            FollowP3ASearch(count, found, window);
        EXPECT_TRUE(SameState(read, CurrentP3ASearchState()));
        // Another window in the setting meanwhile does not count.
        ResetSearchState();
        SearchWindow other(window + 7);
        ResetSearchState();
        for (const auto& [count, found] : steps)
            FollowP3ASearch(count, found, window);
        EXPECT_TRUE(SameState(read, CurrentP3ASearchState()));
    }
}
