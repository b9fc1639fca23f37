// Transforms of parts and lists: what each changes, the faces a mirror
// turns, rotation values against the matrix product, emptied caches and
// extent, display copies, and the hashed searches after positions moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geometry/MatrixD.h"
#include "parts/PartsA.h"
#include "tests/common/PointLists.h"
#include "tests/parts/SearchWindow.h"
#include "tests/parts/FaceCornerList.h"

namespace {

// A part with one element of each kind that a transform treats apart.
Parts Sample()
{
    Parts p;
    p.AddLine(P3{1, 2, 3}, P3{-4, 5, 0.5});
    p.AddCircle(P3{0, 1, 0}, 1.5, 0);
    // Widths, heights and angles all differ, so a value that lands in the wrong member shows up in
    // the comparisons.
    p.AddTextH(P3{2, 2, 2}, L"h", 4, 5, 30, 10, L"face", 0);
    p.AddTextV(P3{3, 3, 3}, L"v", 6, 7, 40, 20, L"face", 1);
    // The three triangles go to three separate face lists, each at index 0, and lie at z = 0, 1
    // and 2 so that they have no corner in common.
    p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 2);
    p.AddFace0(P3AOf({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}), 3);
    p.AddFace1(P3AOf({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}}), 4);
    return p;
}

// Fills both view caches and sets a stored extent, as a drawn part read from a file has them.
void Dirty(Parts& p)
{
    // Only the sizes matter here, since Clean looks at the number of entries and not at their
    // values.
    p.ViewCache().SetSize(p.GetVertexCount());
    p.ScreenCache().SetSize(p.GetVertexCount());
    p.m_extent = Box3{P3{-9, -9, -9}, P3{9, 9, 9}};
}

bool Clean(const Parts& p)
{
    // Both caches must be empty and both extent corners zero. One leftover is enough to make this
    // false.
    return p.ViewCache().GetSize() == 0 && p.ScreenCache().GetSize() == 0 && p.m_extent.min == P3{} &&
           p.m_extent.max == P3{};
}

// Compares the stored bytes, which is stricter than comparing numbers: 0.0 and -0.0 differ, and so
// does a result that is off in the last bit.
bool SameBits(const P3& a, const P3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PartsTransformTest, ScaleScalesRadiiAndTextSizesScale3DoesNot)
{
    for (const bool uniform : {true, false}) {
        SCOPED_TRACE(uniform ? "Scale" : "Scale3");
        Parts p = Sample();
        const Parts before = p;
        // Both calls use the factor 2 on every axis, so the positions must come out alike and any
        // difference in radius or text size comes from the method chosen.
        EXPECT_TRUE(uniform ? p.Scale(2) : p.Scale3(P3{2, 2, 2}));
        for (int i = 0; i < p.GetVertexCount(); ++i)
            EXPECT_EQ(p.GetVertex(i), before.GetVertex(i) * 2.0) << i;
        const double k = uniform ? 2 : 1;
        EXPECT_EQ(p.GetCircle(0).m_radius, 1.5 * k);
        const TextH h = p.GetTextH(0);
        const TextV v = p.GetTextV(0);
        EXPECT_EQ(h.m_width, 4 * k);
        EXPECT_EQ(h.m_height, 5 * k);
        EXPECT_EQ(v.m_width, 6 * k);
        EXPECT_EQ(v.m_height, 7 * k);
        // The angles, face name, flag and text stay.
        EXPECT_EQ(h.m_angle, 30);
        EXPECT_EQ(h.m_charAngle, 10);
        EXPECT_EQ(v.m_angle, 40);
        EXPECT_EQ(v.m_faceName, L"face");
        EXPECT_EQ(v.m_scaled, 1);
        EXPECT_EQ(v.m_text, L"v");
    }
    Parts p = Sample();
    // Unequal factors, one of them negative, show that each axis uses its own: (-4, 5, 0.5)
    // becomes (-8, -5, 0.25).
    p.Scale3(P3{2, -1, 0.5});
    EXPECT_EQ(p.GetLineEnd(0), (P3{-8, -5, 0.25}));
}

TEST(PartsTransformTest, MirrorNegatesFlaggedAxesAndTurnsFacesOnAnOddSum)
{
    struct Case {
        int fx, fy, fz;
        bool turns;
    };
    // The sum of the flags decides the turn, not the number of axes negated. 2, 0, 0 negates x but
    // has an even sum, so the face keeps its order; 1, 0, 2 negates two axes, yet its sum of 3
    // turns the face.
    const Case cases[] = {{1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 1, true}, {1, 1, 0, false},
                          {1, 1, 1, true}, {2, 0, 0, false}, {-1, 0, 0, true}, {1, 0, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.fy) + " " + std::to_string(c.fz));
        Parts p = Sample();
        const Parts before = p;
        EXPECT_TRUE(p.Mirror(c.fx, c.fy, c.fz));
        const P3 q = before.GetLineStart(0);
        EXPECT_EQ(p.GetLineStart(0), (P3{c.fx ? -q.x : q.x, c.fy ? -q.y : q.y, c.fz ? -q.z : q.z}));
        const std::vector<int> corners = Corners(before.GetFace(0));
        EXPECT_EQ(Corners(p.GetFace(0)), c.turns ? std::vector<int>(corners.rbegin(), corners.rend()) : corners);
        // The plane face lists keep their order.
        EXPECT_EQ(Corners(p.GetFace0(0)), Corners(before.GetFace0(0)));
        EXPECT_EQ(Corners(p.GetFace1(0)), Corners(before.GetFace1(0)));
    }
}

TEST(PartsTransformTest, RotateGivesTheMatrixProductsValuesAtAnyCount)
{
    // The fixed seed repeats the same points and angles on each run, so a failing index can be
    // looked at again.
    std::mt19937 rng(104);
    std::uniform_real_distribution<double> coord(-1e3, 1e3), angle(-7, 7);
    Parts p;
    for (int i = 0; i < 200; ++i)
        p.AddVertex(P3{coord(rng), coord(rng), coord(rng)}, 1);
    const std::vector<P3> angleSets = {{angle(rng), angle(rng), angle(rng)}, {0, 0, M_PI / 2}, {M_PI / 6, 0, 0},
                                       {0, -1.25, 0}};
    for (const P3& a : angleSets) {
        // The part is not reset between angle sets. Each rotation starts from the result of the
        // last one, so the reference copy has to be taken anew here.
        const Parts before = p;
        MatrixD turn;
        ASSERT_TRUE(turn.SetRotation(a.x, a.y, a.z));
        // Each point is a row multiplied from the left, row times matrix. Swapping the factors
        // would not give the values that Rotate is compared with.
        const MatrixD rows = MatrixD::MatrixD_Points(before.GetVertexCount(), before.m_vertices.GetData());
        const MatrixD product = rows.Product(turn);
        ASSERT_FALSE(product.IsEmpty());
        p.Rotate(a);
        for (int i = 0; i < p.GetVertexCount(); ++i) {
            const P3 expected{product.Value(i, 0), product.Value(i, 1), product.Value(i, 2)};
            ASSERT_TRUE(SameBits(p.GetVertex(i), expected)) << i;
        }
    }

    // Past the count at which an n x 4 matrix is refused (3,125,000 rows).
    Parts large;
    const int n = 3125001;
    // The table is sized and written directly instead of adding over three million vertices one by
    // one. y holds the index, so each row can be told apart.
    large.m_vertices.SetSize(n);
    P3* v = large.m_vertices.GetData();
    for (int i = 0; i < n; ++i)
        v[i] = P3{1, double(i), 0};
    // Keeps the case meaningful: if the matrix limit were raised above this count, the test would
    // stop here instead of passing without reaching past the limit.
    ASSERT_FALSE(MatrixD::SizeAllowed(n, 4));
    large.Rotate(P3{0, 0, M_PI / 2});
    // A quarter turn about Z takes (1, y, 0) to (-y, 1, 0). Looking at the last row shows that the
    // rotation reaches the end of the table.
    EXPECT_EQ(large.GetVertex(n - 1), (P3{-double(n - 1), 1, 0}));
}

// One transform with an argument that runs and one that does nothing.
struct Transform {
    const char* name;
    std::function<bool(Parts&)> run;
    std::function<bool(Parts&)> idle;
};

std::vector<Transform> Transforms()
{
    // The idle arguments are factors of 1, zero angles, zero flags and a zero shift, and -0.0
    // counts as a zero angle. One component that differs, such as the z factor 2, is enough to
    // make a transform run.
    return {
        {"Scale3", [](Parts& p) { return p.Scale3(P3{1, 1, 2}); }, [](Parts& p) { return p.Scale3(P3{1, 1, 1}); }},
        {"Scale", [](Parts& p) { return p.Scale(3); }, [](Parts& p) { return p.Scale(1); }},
        {"Rotate", [](Parts& p) { return p.Rotate(P3{0, 0.5, 0}); }, [](Parts& p) { return p.Rotate(P3{0, -0.0, 0}); }},
        {"Mirror", [](Parts& p) { return p.Mirror(0, 0, 1); }, [](Parts& p) { return p.Mirror(0, 0, 0); }},
        {"Move", [](Parts& p) { return p.Move(P3{1, 0, 0}); }, [](Parts& p) { return p.Move(P3{0, 0, 0}); }},
    };
}

TEST(PartsTransformTest, ATransformThatRunsEmptiesCachesAndExtentAndAppliesToTheDisplayCopy)
{
    for (const Transform& t : Transforms()) {
        SCOPED_TRACE(t.name);
        Parts p = Sample();
        Parts copy = Sample();
        copy.AddPoint(P3{7, 7, 7}); // the copy's own table differs
        Parts copyOfCopy = Sample();
        // The inner copy is attached before copy itself is duplicated into p, so p ends up with a
        // chain two levels deep. In the other order p's display copy would have none of its own.
        copy.SetDisplayCopy(std::make_unique<Parts>(copyOfCopy));
        p.SetDisplayCopy(std::make_unique<Parts>(copy));
        Dirty(p);
        const Parts before = p;

        EXPECT_TRUE(t.idle(p));
        // An idle transform still returns true, but the filled caches and the stored extent must
        // survive it.
        EXPECT_EQ(p.ViewCache().GetSize(), p.GetVertexCount());
        EXPECT_EQ(p.m_extent.max, (P3{9, 9, 9}));
        EXPECT_EQ(p.GetVertex(0), before.GetVertex(0));

        EXPECT_TRUE(t.run(p));
        EXPECT_TRUE(Clean(p));
        // The display copy, and its own, changed as if transformed alone.
        t.run(copy);
        t.run(copyOfCopy);
        ASSERT_NE(p.GetDisplayCopy(), nullptr);
        ASSERT_NE(p.GetDisplayCopy()->GetDisplayCopy(), nullptr);
        // The copy holds the extra point (7, 7, 7), so overwriting its table with p's positions
        // instead of transforming it would fail here.
        EXPECT_EQ(p.GetDisplayCopy()->m_vertices.ToText(), copy.m_vertices.ToText());
        EXPECT_EQ(p.GetDisplayCopy()->Circles().ToText(), copy.Circles().ToText());
        EXPECT_EQ(p.GetDisplayCopy()->GetDisplayCopy()->m_vertices.ToText(), copyOfCopy.m_vertices.ToText());
        // Indices, flags, switches and display mode stay.
        EXPECT_EQ(p.m_lines.ToText(), before.m_lines.ToText());
        EXPECT_EQ(p.m_vertexFlags.GetSize(), before.m_vertexFlags.GetSize());
    }
}

TEST(PartsTransformTest, SetVerticesOverwritesWithinBothCountsAndDeletesTheDisplayCopy)
{
    Parts p;
    for (int i = 0; i < 3; ++i)
        p.AddVertex(P3{double(i), 0, 0}, 1);
    p.SetDisplayCopy(std::make_unique<Parts>(p));
    Dirty(p);
    // Four positions are given for three vertices: the fourth is dropped and the table does not
    // grow.
    EXPECT_TRUE(p.SetVertices(P3AOf({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}})));
    EXPECT_EQ(p.GetVertexCount(), 3);
    EXPECT_EQ(p.GetVertex(2), (P3{7, 7, 7}));
    EXPECT_EQ(p.GetDisplayCopy(), nullptr);
    EXPECT_TRUE(Clean(p));

    EXPECT_TRUE(p.SetVertices(P3AOf({{1, 1, 1}})));
    EXPECT_EQ(p.GetVertex(0), (P3{1, 1, 1}));
    // With one position given, only vertex 0 is written and the others keep what the call before
    // left in them.
    EXPECT_EQ(p.GetVertex(1), (P3{6, 6, 6}));

    Parts empty;
    EXPECT_TRUE(empty.SetVertices(P3AOf({{1, 1, 1}})));
    EXPECT_EQ(empty.GetVertexCount(), 0);
}

TEST(PartsTransformTest, SearchesFollowTheMovedPositions)
{
    ResetSearchState();
    Parts p;
    // The first face makes vertices 0 to 2. The second shares two of them and adds only (2, 0, 0)
    // as vertex 3, so the next new vertex gets index 4.
    p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 1);
    p.AddFace(P3AOf({{1, 1, 0}, {1, 0, 0}, {2, 0, 0}}), 1);
    p.AddVertex(P3{0, 0, 0}, 1); // the search index is built now
    p.Move(P3{0, 0, 1});
    // Vertex 1 now lies at (1, 0, 1) and must be found there. Its old place (1, 0, 0) is free, so
    // the next call adds a vertex instead of returning 1.
    EXPECT_EQ(p.AddVertex(P3{1, 0, 1}, 1), 1);
    EXPECT_EQ(p.AddVertex(P3{1, 0, 0}, 1), 4);

    // A mirror turns the faces round: the side index follows.
    Parts q;
    q.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 1);
    q.AddEdge(P3{0, 0, 0}, P3{1, 0, 0}, '-', -1, -1, 0);
    // The edge runs the same way as the side of the face, from corner 0 to corner 1, which puts
    // the face in m_face1.
    ASSERT_EQ(q.GetEdge(0).m_face1, 0);
    q.Mirror(1, 0, 0);
    // The start position for this search is kept outside the part, so it is set back before the
    // second edge is added.
    FindFacesOfSideStart() = 0;
    q.AddEdge(P3{-0.0, 0, 0}, P3{-1, 0, 0}, '-', -1, -1, 0);
    // After the mirror the face passes this side in the opposite direction, so the same face is
    // now found as m_face2 and m_face1 stays at -1.
    EXPECT_EQ(q.GetEdge(1).m_face1, -1);
    EXPECT_EQ(q.GetEdge(1).m_face2, 0);
}

TEST(PartsTransformTest, ListTransformsEveryPartInOrder)
{
    PartsA list;
    list.Add(Parts1(Sample(), 0, 0, L"a"));
    list.Add(Parts1(Sample(), 0, 0, L"b"));
    // Only the second part is filled, so the checks on it also show that the list goes on past its
    // first part.
    Dirty(list.At(1));
    EXPECT_TRUE(list.Scale(1));
    EXPECT_FALSE(Clean(list.At(1)));
    EXPECT_TRUE(list.Move(P3{0, 0, 1}));
    EXPECT_TRUE(list.Mirror(1, 0, 0));
    EXPECT_TRUE(list.Scale3(P3{1, 2, 1}));
    EXPECT_TRUE(list.Rotate(P3{0, 0, M_PI}));
    EXPECT_TRUE(list.Scale(2));
    // The same calls in the same order on a single part give the expected values. Order matters: z
    // = 3 moved by 1 and then doubled gives 8, while doubling first would give 7.
    Parts alone = Sample();
    alone.Move(P3{0, 0, 1});
    alone.Mirror(1, 0, 0);
    alone.Scale3(P3{1, 2, 1});
    alone.Rotate(P3{0, 0, M_PI});
    alone.Scale(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.At(i).m_vertices.ToText(), alone.m_vertices.ToText()) << i;
        EXPECT_EQ(list.At(i).m_faces.ToText(), alone.m_faces.ToText()) << i;
        EXPECT_EQ(list.At(i).TextsH().ToText(), alone.TextsH().ToText()) << i;
    }
    EXPECT_TRUE(Clean(list.At(1)));
    EXPECT_EQ(list.At(1).GetName(), L"b");
}

} // namespace
