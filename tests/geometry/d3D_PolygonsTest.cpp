/*
 * Exercises an indexed polygon set, in which each face corner is a triple of indices into shared
 * arrays of vertices, normals and texture coordinates. Two kinds of check are used. The hashed and
 * windowed searches, the adders and the compaction run on seeded random data beside a plain
 * counterpart and must give identical arrays, while transforms, projection, naming and extents are
 * compared with small results worked out by hand. The helpers at the top build sets from literal
 * lists and compare whole sets, order included, because a search that returned a different equal
 * element would shift the indices stored in the faces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/EndsWindow.h"
#include "geometry/Eye.h"
#include "geometry/d3D_Polygons.h"
#include "tests/common/PlainPolygons.h"
#include "tests/common/PointLists.h"

namespace {

P3A Points(std::initializer_list<P3> list) { return P3AOf(list); }

// Each triple is vertex, normal and texture coordinate index, in that order; -1 means the corner
// has none.
Pi3A Corners(std::initializer_list<Pi3> list)
{
    Pi3A a;
    for (const Pi3& c : list)
        a.Add(c);
    return a;
}

// Copies the face into a std::vector so that one EXPECT_EQ compares all corners, their order and
// their number.
std::vector<Pi3> CornerList(const Pi3A& face) { return std::vector<Pi3>(face.begin(), face.end()); }

template <typename A> bool SameArray(const A& a, const A& b)
{
    // The sizes are compared first, because the loop below reads b with indices checked only
    // against a.
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (!(a.GetAt(i) == b.GetAt(i)))
            return false;
    return true;
}

bool SameP2A(const P2A& a, const P2A& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i).IsDifferent(b.GetAt(i)))
            return false;
    return true;
}

// The array checks carry on after a failure, so one run shows which arrays differ. The face count
// is asserted instead, since the loop indexes both sets by a's count. A failed assertion leaves
// only this helper; the calling test goes on.
void ExpectSameSet(const d3D_Polygons& a, const d3D_Polygons& b)
{
    EXPECT_TRUE(SameArray(a.Vertices(), b.Vertices()));
    EXPECT_TRUE(SameArray(a.Normals(), b.Normals()));
    EXPECT_TRUE(SameP2A(a.TexCoords(), b.TexCoords()));
    EXPECT_TRUE(SameArray(a.Edges(), b.Edges()));
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
        ASSERT_TRUE(SameArray(a.Faces()[i], b.Faces()[i])) << "face " << i;
}

// Two triangles in the XY plane over the unit square, six separate vertices.
d3D_Polygons TwoTriangles()
{
    d3D_Polygons s;
    // Points 3 and 4 repeat points 0 and 2, which gives Compact something to merge. The seventh,
    // (5,5,5), belongs to no face and can be kept only through an edge.
    s.SetVertices(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}));
    s.AddFace(Corners({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}));
    s.AddFace(Corners({{3, -1, -1}, {4, -1, -1}, {5, -1, -1}}));
    return s;
}

} // namespace

TEST(d3D_PolygonsTest, FindFromEndsAlternatesWithinTheLimit)
{
    // Values equal to their index, except 7 also at index 1 and 8; the
    // search looks at 0, 9, 1, 8, 2, 7, 3, 6, 4, 5.
    P3A a;
    for (int i = 0; i < 10; ++i)
        a.Add(P3(i == 1 || i == 8 ? 7 : i, 0, 0));
    // The limit counts pairs taken from the ends, front before back. With limit 1 only indices 0
    // and 9 are looked at, so 9 is found and the 7 at index 1 is not. Index 5 belongs to the fifth
    // pair (4, 5): limit 5 finds it and limit 4 does not. Limit 0 looks at nothing.
    struct Case {
        double x;
        int limit;
        int expected;
    } cases[] = {
        {0, INT_MAX, 0}, {9, INT_MAX, 9}, {7, INT_MAX, 1}, {7, 1, -1}, {5, INT_MAX, 5}, {5, 4, -1},
        {5, 5, 5},       {4, 4, -1},      {9, 1, 9},       {3, 0, -1}, {42, INT_MAX, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P3A::FindFromEnds(a, P3(c.x, 0, 0), c.limit), c.expected) << c.x << " limit " << c.limit;
    P2A b;
    // Negative zero has a different bit pattern from zero but compares equal to it, so the search
    // must find it.
    b.Add(P2(-0.0, 1));
    EXPECT_EQ(P2A::FindFromEnds(b, P2(0, 1)), 0);
}

// The index must return the very position the linear search returns, not just some equal element,
// for each list length, value and limit tried. The fixed seed makes a failure repeatable.
TEST(d3D_PolygonsTest, HashedSearchMatchesTheSearchFromBothEnds)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 40);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 20; ++round) {
        P3A list;
        // One index serves all the queries of a round, with changing limits and both kinds of
        // search, so an answer must not depend on the query before it.
        EndsIndex<P3> index;
        // Lengths run from 1 to 704 in steps of 37, so a limit such as 50 covers the short lists
        // whole and leaves a middle part of the long ones unseen.
        const int n = 1 + round * 37;
        for (int i = 0; i < n; ++i) {
            // Two drawn values are special: 40 becomes NaN in x, and 39 puts -0.0 in y while the
            // probes below use plain 0. A hash taken from the raw bits would miss the second kind.
            const double x = value(rng);
            list.Add(P3(x == 40 ? nan : x, x == 39 ? -0.0 : 0.0, 0));
        }
        for (int limit : {0, 1, 3, 10, 50, INT_MAX})
            for (int x = -1; x <= 40; ++x) {
                const P3 p(x == 40 ? nan : x, 0, 0);
                ASSERT_EQ(index.Find(list.GetData(), n, p, limit), P3A::FindFromEnds(list, p, limit))
                    << "n " << n << " x " << x << " limit " << limit;
            }
        // The first equal point, front to back (the triangle mesh's vertex search).
        for (int x = -1; x <= 40; ++x) {
            const P3 p(x == 40 ? nan : x, 0, 0);
            int first = -1;
            // The loop ends as soon as first is set, so it keeps the lowest matching index.
            for (int i = 0; i < n && first < 0; ++i)
                first = list.GetAt(i) == p ? i : -1;
            ASSERT_EQ(index.FindFirst(list.GetData(), n, p), first) << "n " << n << " x " << x;
        }
    }
}

// Both sets receive the same input, one through the hashed code and one through the plain version,
// and must end up with the same arrays and the same indices in the faces.
TEST(d3D_PolygonsTest, HashedAddersMatchTheStraightforwardOnes)
{
    // Few distinct values and more than 2000 normals and texture
    // coordinates, so duplicates lie both inside and outside the 1000-entry windows.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 12);
    std::uniform_int_distribution<int> corners(3, 5);
    d3D_Polygons hashed, straight;
    for (int f = 0; f < 3000; ++f) {
        P3A face;
        // The corner count is drawn once, in the loop's initialiser. The face is built before
        // either set sees it, so both get the same points whatever order the compiler draws the
        // coordinates in.
        for (int c = corners(rng); c > 0; --c)
            face.Add(P3(coord(rng), coord(rng), coord(rng) * 0.5));
        hashed.AddFacePoints(face);
        plain::AddFacePoints(straight, face);
    }
    ExpectSameSet(hashed, straight);
    // Guards the test's own premise: with 2000 normals or fewer, windows of 1000 at each end would
    // cover the whole list and no duplicate could lie outside them.
    ASSERT_GT(hashed.GetNormalCount(), 2000);

    // Compact of random corners, edges and indices outside the arrays.
    d3D_Polygons a;
    // The arrays hold 2500 entries, so -1 stands for none and 2500 to 2599 point past the end.
    std::uniform_int_distribution<int> pick(-1, 2599);
    // Two draws from 41 values give 1681 possible pairs: enough for more than 1000 distinct
    // normals, yet fewer than the 2500 added, so repeats are certain.
    std::uniform_int_distribution<int> wide(0, 40);
    for (int i = 0; i < 2500; ++i) {
        a.Vertices().Add(P3(coord(rng), coord(rng), 0));
        a.Normals().Add(P3(wide(rng), wide(rng), 1));
        a.TexCoords().Add(P2(wide(rng), wide(rng)));
    }
    for (int f = 0; f < 2000; ++f) {
        Pi3A face;
        for (int c = 0; c < 3; ++c)
            face.Add(Pi3(pick(rng), pick(rng), pick(rng)));
        a.AddFace(face);
        a.Edges().Add(Pi2(pick(rng), pick(rng)));
    }
    // The copy is taken before compaction, so both versions start from the same data.
    d3D_Polygons b = a;
    a.Compact();
    plain::Compact(b);
    ExpectSameSet(a, b);
    ASSERT_GT(a.GetNormalCount(), 1000);
}

TEST(d3D_PolygonsTest, AddersAndFaceNormals)
{
    d3D_Polygons s;
    s.SetVertices(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    // AddFace stores the corners as given and computes no normal, whereas AddFaceIndices below
    // works out the normal and writes its index into each corner.
    s.AddFace(Corners({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}));
    EXPECT_EQ(s.GetNormalCount(), 0);
    CArray<int, int> idx;
    for (int v : {0, 1, 2})
        idx.Add(v);
    s.AddFaceIndices(idx);
    ASSERT_EQ(s.GetNormalCount(), 1);
    EXPECT_EQ(s.Normals().GetAt(0), P3(0, 0, 1));
    EXPECT_EQ(CornerList(s.GetFace(1)), (std::vector<Pi3>{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}));
    // The face is now (0,0,0), (1,0,0), (1,1,0), still counter-clockwise seen from +Z, so its
    // normal is (0,0,1) once more.
    idx[2] = 3;
    s.AddFaceIndices(idx); // same orientation: normal 0 again
    EXPECT_EQ(s.GetFace(2).GetAt(0).n, 0);
    EXPECT_EQ(s.GetNormalCount(), 1);

    // Adding a point that is already present returns its existing index and stores nothing; -0.0
    // counts as present when 0 is.
    EXPECT_EQ(s.AddVertex(P3(1, 1, 0)), 3);
    EXPECT_EQ(s.AddVertex(P3(-0.0, 0, 0)), 0);
    // Both ends are the same new point. The first end adds it as vertex 4 and the second finds it
    // there, so the count rises from 4 to 5 only.
    s.AddEdge(P3(7, 7, 7), P3(7, 7, 7));
    EXPECT_EQ(s.GetVertexCount(), 5);
    EXPECT_EQ(s.Edges().GetAt(0), Pi2(4, 4));

    // Three faces exist, so 3 is the first index past the end. GetFace throws for it, while
    // GetFacePoints answers with an empty list.
    EXPECT_THROW(s.GetFace(3), CInvalidArgException);
    EXPECT_THROW(s.GetFace(-1), CInvalidArgException);
    EXPECT_EQ(s.GetFacePoints(3).GetSize(), 0);

    // A degenerate face gets the zero normal.
    d3D_Polygons d;
    d.AddFacePoints(Points({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(d.Normals().GetAt(0), P3());
    EXPECT_EQ(d.GetVertexCount(), 1);
    // An empty set is valid input for both calculations and gives 0.
    EXPECT_EQ(d3D_Polygons().CalcFaceNormals(), 0);
    EXPECT_EQ(d3D_Polygons().MakeTexCoords(P2(1, 1)), 0);
}

TEST(d3D_PolygonsTest, CompactKeepsWhatIsUsedInFirstUseOrder)
{
    d3D_Polygons s = TwoTriangles();
    s.SetNormals(Points({{0, 0, 1}, {0, 0, 1}, {9, 9, 9}}));
    // Corner 0 of the first face uses normal 1 and corner 2 of the second uses normal 0. The two
    // are equal, so both must come out as normal 0, and the unused (9,9,9) must go.
    s.Faces()[0].At(0).n = 1;
    s.Faces()[1].At(2).n = 0;
    s.SetEdges([] {
        Pi2A e;
        e.Add(Pi2(6, 0));
        return e;
    }());
    s.Compact();
    // Traced through the faces: points 0, 1, 2 keep their places, 3 merges into 0, 4 into 2, and 5
    // becomes 3. Point 6 is reached last, through the edge, and becomes 4.
    EXPECT_TRUE(SameArray(s.Vertices(), Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}})));
    EXPECT_EQ(CornerList(s.GetFace(0)), (std::vector<Pi3>{{0, 0, -1}, {1, -1, -1}, {2, -1, -1}}));
    EXPECT_EQ(CornerList(s.GetFace(1)), (std::vector<Pi3>{{0, -1, -1}, {2, -1, -1}, {3, 0, -1}}));
    EXPECT_EQ(s.GetNormalCount(), 1);
    EXPECT_EQ(s.GetTexCoordCount(), 0);
    EXPECT_EQ(s.Edges().GetAt(0), Pi2(4, 0)); // edge ends come after the faces
}

TEST(d3D_PolygonsTest, CorruptIndicesNeverGrowOrShareArrays)
{
    // A corner index far outside, and negative ones, read as the zero point
    // where points are read; face normals and Compact take them as none.
    d3D_Polygons s;
    s.SetVertices(Points({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    s.AddFace(Corners({{0, -1, -1}, {1000000, 5000000, 7}, {2, -1, 3}}));
    s.AddFace(Corners({{std::numeric_limits<int>::max(), -1, -1}, {-5, -1, -1}, {1, -1, -1}}));
    EXPECT_EQ(s.GetFacePoints(0).GetAt(1), P3());
    s.MakeTexCoords(P2(1, 1));
    s.CalcFaceNormals();
    // Reading through a bad index must not enlarge the vertex array to fit it.
    EXPECT_EQ(s.GetVertexCount(), 3);
    // Face 0 has two existing corners, face 1 one: both degenerate.
    EXPECT_EQ(s.GetNormalCount(), 1);
    EXPECT_EQ(s.Normals().GetAt(0), P3());

    d3D_Polygons c = s;
    // Both ends lie outside the array. Each reads as the zero point, which Compact stores once, as
    // vertex 3 after the three used by the faces.
    c.Edges().Add(Pi2(-3, 2000000000));
    c.Compact();
    // Used: (1,0,0), (0,0,1), (0,1,0); the corners outside are none, the
    // edge ends still read the zero point.
    EXPECT_TRUE(SameArray(c.Vertices(), Points({{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}})));
    EXPECT_EQ(c.GetFace(0).GetAt(1).v, -1);
    EXPECT_EQ(c.GetFace(1).GetAt(0).v, -1);
    EXPECT_EQ(c.GetFace(1).GetAt(1).v, -1);
    EXPECT_EQ(c.Edges().GetAt(0), Pi2(3, 3));
    // Compacting the copy added a vertex there; the set it was copied from still has its own
    // three.
    EXPECT_EQ(s.GetVertexCount(), 3);
}

// The cases with one or three negative factors are mirror images and reverse the corner order;
// with two, or with none, the order stays.
TEST(d3D_PolygonsTest, ScaleMirrorsFacesAndNormals)
{
    struct Case {
        P3 f;
        bool reversed;
        P3 normal;
    } cases[] = {
        {{-1, 1, 1}, true, {0, 0, -1}},
        {{-1, -1, 1}, false, {0, 0, 1}},
        {{2, 2, 2}, false, {0, 0, 1}},
        {{-1, -1, -1}, true, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        d3D_Polygons s;
        s.AddFacePoints(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        s.Scale(c.f);
        EXPECT_EQ(s.Vertices().GetAt(1), P3(c.f.x, 0, 0));
        // Reversing the corners 0, 1, 2 gives 2, 1, 0, so the first corner alone tells which order
        // the face has.
        EXPECT_EQ(s.GetFace(0).GetAt(0).v, c.reversed ? 2 : 0);
        EXPECT_EQ(s.Normals().GetAt(0), c.normal);
    }
}

TEST(d3D_PolygonsTest, TranslateAndRotateMoveVerticesAndNormals)
{
    d3D_Polygons s;
    s.AddFacePoints(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    s.Translate(P3(0, 0, 2));
    EXPECT_EQ(s.Vertices().GetAt(1), P3(1, 0, 2));
    EXPECT_EQ(s.AddVertex(P3(1, 0, 2)), 1); // the search follows moved vertices
    s.Rotate(P3(M_PI / 2, 0, 0));
    // A quarter turn about x takes (y, z) to (-z, y), so (1,0,2) becomes (1,-2,0). The comparison
    // is a near one because the cosine of M_PI / 2 is not exactly zero in floating point.
    EXPECT_TRUE(s.Vertices().GetAt(1).IsNear(P3(1, -2, 0)));
    EXPECT_TRUE(s.Normals().GetAt(0).IsNear(P3(0, -1, 0)));
    // The probe is the stored normal itself, rounding included, so an exact search finds it if it
    // works on the rotated values.
    EXPECT_EQ(s.AddNormal(s.Normals().GetAt(0)), 0);
}

// In these cases each component is replaced by its sign, whatever its share of the length: the 1
// beside -5 still counts as 1, and zero stays zero.
TEST(d3D_PolygonsTest, SnapToDirectionClass)
{
    struct Case {
        P3 v;
        P3 expected;
    } cases[] = {
        {{3, 0, 0}, {1, 0, 0}},       {{0, 0, -2}, {0, 0, -1}},   {{2, -1, 0}, {1, -1, 0}},
        {{0, -1, 3}, {0, -1, 1}},     {{1, 0, -5}, {1, 0, -1}},   {{-1, 2, -3}, {-1, 1, -1}},
        {{1, 1, 0.5}, {1, 1, 1}},     {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToDirectionClass(c.v), c.expected) << c.v.x << "," << c.v.y << "," << c.v.z;
    // An infinite component comes back infinite and is not turned into 1.
    const P3 inf(INFINITY, 1, 0);
    EXPECT_EQ(SnapToDirectionClass(inf).x, INFINITY);
}

TEST(d3D_PolygonsTest, PlanarTextureCoordinates)
{
    // A face in the XY plane facing +Z is seen from (0, 0, 1): u = x, v = y.
    d3D_Polygons s;
    s.AddFacePoints(Points({{0, 0, 0}, {200, 0, 0}, {0, 100, 0}}));
    // The size divides the projected point: 200 / 100 gives u = 2 for the second corner and 100 /
    // 50 gives v = 2 for the third.
    s.MakeTexCoords(P2(100, 50));
    EXPECT_TRUE(SameP2A(s.TexCoords(), [] {
        P2A t;
        t.Add(P2(0, 0));
        t.Add(P2(2, 0));
        t.Add(P2(0, 2));
        return t;
    }()));
    EXPECT_EQ(CornerList(s.GetFace(0)), (std::vector<Pi3>{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}));

    // Size (0, 0) counts as (1, 1); a slanted face is projected along its
    // snapped direction (1, 1, 1), so equal points along it coincide.
    d3D_Polygons t;
    t.AddFacePoints(Points({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    t.MakeTexCoords(P2(0, 0));
    const P3 n = SnapToDirectionClass(t.Normals().GetAt(0));
    EXPECT_EQ(n, P3(1, 1, 1));
    const P2 u0 = t.TexCoords().GetAt(0);
    // The points (1,0,0) and (0,1,0) differ by (1,-1,0), which is perpendicular to the direction
    // (1,1,1). Projection therefore keeps their distance, the square root of 2.
    EXPECT_NEAR(u0.Distance(t.TexCoords().GetAt(1)), std::sqrt(2.0), 1e-9);

    // A face whose normal is (1, 1, 0.5) is projected along (1, 1, 1) too,
    // not along its own normal.
    d3D_Polygons w;
    // The edges (1,-1,0) and (0,1,-2) have the cross product (2,2,1), which is parallel to
    // (1,1,0.5).
    const P3A corners = Points({{0, 0, 2}, {1, -1, 2}, {0, 1, 0}});
    w.AddFacePoints(corners);
    ASSERT_TRUE(w.Normals().GetAt(0).IsNear(P3(1, 1, 0.5).Unit()));
    w.MakeTexCoords(P2(1, 1));
    const EyeM along = EyeM::EyeM_Pos(P3(1, 1, 1), 'P', P3());
    const EyeM own = EyeM::EyeM_Pos(P3(1, 1, 0.5), 'P', P3());
    ASSERT_EQ(w.GetTexCoordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const P3 v = corners.GetAt(i);
        // With size (1, 1) nothing is divided, so the stored coordinate must be the projected
        // point itself.
        EXPECT_TRUE(w.TexCoords().GetAt(i).IsEqual(along.ProjectPoint(v.x, v.y, v.z))) << i;
    }
    const P3 v = corners.GetAt(1);
    // Shows that the loop above can tell the two directions apart: the same corner seen along the
    // face's own normal lands elsewhere.
    EXPECT_FALSE(w.TexCoords().GetAt(1).IsEqual(own.ProjectPoint(v.x, v.y, v.z)));
}

TEST(d3D_PolygonsTest, GetAllMakesTextureCoordinatesFirst)
{
    d3D_Polygons s;
    s.AddFacePoints(Points({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}));
    Pi3AArray faces;
    P2A tex;
    const P3A v = s.GetAll(&faces, nullptr, nullptr, &tex);
    EXPECT_EQ(v.GetSize(), 4);
    ASSERT_EQ(tex.GetSize(), 4);
    // The corner (100,100,0) maps to (1,1), so 100 units make one texture repeat when GetAll
    // creates the coordinates.
    EXPECT_TRUE(tex.GetAt(2).IsEqual(P2(1, 1)));
    // The faces handed out must already carry the new indices, so the coordinates have to exist
    // before the faces are copied.
    for (const Pi3& c : faces[0])
        EXPECT_GE(c.t, 0);
    EXPECT_EQ(s.GetTexCoordCount(), 4); // the set keeps them
    s.GetAll();
    EXPECT_EQ(s.GetTexCoordCount(), 4);
}

TEST(d3D_PolygonsTest, MaterialsAndTheirArray)
{
    const Material m(L"a", L"t.png", 0xC0C0C0);
    // The key is name, colour as eight hex digits and texture, separated by tabs; an unset colour
    // of -1 appears as ffffffff.
    EXPECT_EQ(m.KeyText(), L"a\t00c0c0c0\tt.png");
    Material none;
    EXPECT_EQ(none.KeyText(), L"\tffffffff\t");
    none.Copy(m);
    // Copying a material onto itself must leave its values in place.
    none.Copy(none);
    EXPECT_EQ(none.GetTexture(), L"t.png");
    none.Clear();
    EXPECT_EQ(none.GetColor(), -1);

    T_Ary<Material> a;
    a.Add(m);
    // Appending an array to itself reads from what it is extending; it must double the contents
    // once and stop.
    a.Append(a);
    EXPECT_EQ(a.GetCount(), 2);
    // Reading outside the array gives a default material and does not fail.
    EXPECT_EQ(a.GetAt(-1).GetColor(), -1);
    EXPECT_EQ(a.GetAt(2).GetName(), L"");
    T_Ary<Material> b;
    b = a;
    a.RemoveAll();
    EXPECT_EQ(b.GetAt(1).GetName(), L"a");

    d3D_PgonsA sets;
    EXPECT_EQ(sets.GetAt(-1).GetColor(), kPgonsDefaultColor);
    sets.At(-1).SetColor(5);
    EXPECT_EQ(sets.At(-1).GetColor(), kPgonsDefaultColor); // no write through the default survives
    // Writing at index 1 of an empty array grows it to two sets, whereas At(-1) above added none.
    sets.At(1).SetName(L"x");
    EXPECT_EQ(sets.GetCount(), 2);
    EXPECT_EQ(sets.GetCopy(1).GetName(), L"x");
}

TEST(d3D_PolygonsTest, MakeMaterialNamesUniqueRepeatsUntilUnique)
{
    struct Case {
        std::vector<std::wstring> names;
        std::vector<std::wstring> expected;
    } cases[] = {
        {{L"", L"a b", L"a_b", L"a_b"}, {L"Pgons1_001", L"a_b", L"a_b_003", L"a_b_004"}},
        {{L"x", L"x_003", L"x"}, {L"x", L"x_003", L"x_003_003"}},
        {{L"a_003", L"a", L"a"}, {L"a_003", L"a", L"a_003_003"}},
    };
    for (const Case& c : cases) {
        d3D_PgonsA a;
        for (const std::wstring& n : c.names)
            a.Add(d3D_Pgons1::d3D_Pgons1_Set(d3D_Polygons(), 0, L"", n));
        a.MakeMaterialNamesUnique();
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(a.GetAt(int(i)).GetName(), c.expected[i]);
    }
    d3D_PgonsA big;
    for (int i = 0; i < 1001; ++i)
        big.Add(d3D_Pgons1());
    // The first set, being unnamed, is given Pgons1_001, which collides with this one. The suffix
    // is position 1001, showing that the three digits are a minimum width.
    big.At(1000).SetName(L"Pgons1_001");
    big.MakeMaterialNamesUnique();
    EXPECT_EQ(big.GetAt(1000).GetName(), L"Pgons1_001_1001");
}

TEST(d3D_PolygonsTest, ExtentOfAnArray)
{
    d3D_PgonsA a;
    // This box is the answer when no set has a usable extent.
    const Box3 unit{P3(0, 0, 0), P3(1, 1, 0)};
    auto same = [](const Box3& x, const Box3& y) { return x.min == y.min && x.max == y.max; };
    EXPECT_TRUE(same(a.GetExtent(), unit));
    d3D_Pgons1 loose;
    loose.SetVertices(Points({{5, 5, 5}, {9, 9, 9}}));
    a.Add(loose);
    EXPECT_TRUE(same(a.GetExtent(), unit)); // vertices without faces or edges do not count
    d3D_Pgons1 dot;
    dot.AddEdge(P3(2, 2, 2), P3(2, 2, 2));
    a.Add(dot);
    // One point spans no volume, so alone it still gives the default box. It does count beside the
    // triangle below, where the maximum x and y of 2 come from it.
    EXPECT_TRUE(same(a.GetExtent(), unit));
    d3D_Pgons1 tri;
    tri.AddFacePoints(Points({{-1, 0, 0}, {1, 0, 0}, {0, 1, 3}}));
    a.Add(tri);
    EXPECT_TRUE(same(a.GetExtent(), Box3{P3(-1, 0, 0), P3(2, 2, 3)}));
}

TEST(d3D_PolygonsTest, ArrayOperationsAndTextureCopies)
{
    d3D_PgonsA a;
    a.SetName(L"model");
    d3D_Pgons1 s;
    s.AddFacePoints(Points({{0, 0, 0}, {600, 0, 0}, {0, 600, 0}}));
    a.Add(s);
    d3D_Pgons1 textured = s;
    textured.MakeTexCoords(P2(1, 1));
    a.Add(textured);

    const d3D_PgonsA w = d3D_PgonsA::WithTexCoords(a, false);
    EXPECT_EQ(a.GetAt(0).GetTexCoordCount(), 0); // the source stays
    // The set without coordinates gets new ones, in which its 600 units span 0 to 1. The other
    // keeps those made with size (1, 1), so its corner stays at 600.
    EXPECT_TRUE(w.GetAt(0).TexCoords().GetAt(1).IsEqual(P2(1, 0)));
    EXPECT_TRUE(w.GetAt(1).TexCoords().GetAt(1).IsEqual(P2(600, 0)));
    const d3D_PgonsA f = d3D_PgonsA::WithTexCoords(a, true);
    // Forcing makes coordinates for the textured set as well. They join the three already there,
    // and (0,0) is shared, so 3 + 2 = 5 remain.
    EXPECT_EQ(f.GetAt(1).GetTexCoordCount(), 5);
    EXPECT_EQ(f.GetName(), L"model");

    a.Translate(P3(1, 0, 0));
    a.Scale(P3(2, 1, 1));
    // Translation comes first: (600 + 1) * 2 = 1202. The opposite order would give 1201.
    EXPECT_EQ(a.GetAt(1).Vertices().GetAt(1), P3(1202, 0, 0));
    a.CompactAll();
    EXPECT_EQ(a.GetAt(0).GetVertexCount(), 3);
    d3D_PgonsA b;
    b.Copy(a);
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetName(), L"");
    EXPECT_EQ(b.GetCount(), 2);
}

// The window over a list's ends answers what the search from both ends
// with the same limit answers, for lists shorter and far longer than twice
// the limit, values coming back near and far, -0 and NaN.
TEST(d3D_PolygonsTest, EndsWindowAnswersTheSearchFromBothEnds)
{
    for (int limit : {1, 2, 5, 40}) {
        std::mt19937 rng{unsigned(limit)};
        std::uniform_int_distribution<int> coord(-4, 4);
        P3A list3;
        P2A list2;
        // The window starts empty and learns of points only through Added, so it must be told of
        // each one in the order in which the list receives it.
        EndsWindow<P3> window3(nullptr, 0, limit);
        EndsWindow<P2> window2(nullptr, 0, limit);
        for (int step = 0; step < 3000; ++step) {
            // Every seventh step uses -0.0. NaN comes at multiples of 101 that are not also
            // multiples of 7.
            const double x = step % 7 == 0 ? -0.0 : (step % 101 == 0 ? NAN : double(coord(rng)));
            const P3 p(x, double(coord(rng)), double(coord(rng) % 2));
            const int found3 = window3.Find(p);
            ASSERT_EQ(found3, P3A::FindFromEnds(list3, p, limit)) << limit << " " << step;
            // A point is appended only when the search misses it. List and window are extended
            // together, or their indices would drift apart.
            if (found3 < 0) {
                list3.Add(p);
                window3.Added(p);
            }
            const P2 q(p.x, p.y);
            const int found2 = window2.Find(q);
            ASSERT_EQ(found2, P2A::FindFromEnds(list2, q, limit)) << limit << " " << step;
            if (found2 < 0) {
                list2.Add(q);
                window2.Added(q);
            }
        }
        EXPECT_GT(list3.GetSize(), 4 * limit); // the limit lets repeats in
    }
    // Built over a list given whole, it answers as if fed point by point.
    P3A given;
    for (int i = 0; i < 50; ++i)
        given.Add(P3(i % 9, 0, 0));
    // With limit 5 the search sees indices 0 to 4 and 45 to 49, both holding the values 0 to 4.
    // The values 5 to 8 lie only in the middle and must be missed, and 9 is not in the list.
    const EndsWindow<P3> whole(given.GetData(), given.GetSize(), 5);
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ(whole.Find(P3(v, 0, 0)), P3A::FindFromEnds(given, P3(v, 0, 0), 5)) << v;
}

// All normals at once give what the normal of each face added in turn
// gives: equal normals found only within the search's reach of the ends.
TEST(d3D_PolygonsTest, FaceNormalsAllAtOnceEqualFaceByFace)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> pick(0, 63);
    P3A grid;
    for (int i = 0; i < 64; ++i)
        grid.Add(P3(i % 8, i / 8, (i * 7) % 5));
    d3D_Polygons all, each;
    all.SetVertices(grid);
    each.SetVertices(grid);
    // A few normals already there, then 6,000 faces: far beyond twice the reach.
    for (d3D_Polygons* s : {&all, &each})
        s->SetNormals(Points({{0, 0, 1}, {1, 0, 0}}));
    for (int f = 0; f < 6000; ++f) {
        // The three draws may name the same vertex twice, so degenerate faces are part of the mix.
        const Pi3A face = Corners({{pick(rng), -1, -1}, {pick(rng), -1, -1}, {pick(rng), -1, -1}});
        all.AddFace(face);
        each.AddFace(face);
        // This set computes each normal as its face arrives, while the other adds all faces first
        // and computes once. The order of the normals must not show the difference.
        each.CalcLastFaceNormal();
    }
    all.CalcFaceNormals();
    EXPECT_TRUE(SameArray(all.Normals(), each.Normals()));
    EXPECT_GT(all.GetNormalCount(), 1000);
    // Equal normal arrays are not enough: each corner must also refer to the same entry in both
    // sets.
    for (int f = 0; f < all.GetCount(); ++f)
        ASSERT_EQ(CornerList(all.GetFace(f)), CornerList(each.GetFace(f))) << f;
}
