// Polygon sets to triangles over shared corner arrays: the find-or-add
// lookups and the face-point mapping against their scans, the faces with
// all, some and no normals and texture coordinates, and the small cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "meshio/PolygonsTriangulate.h"
#include "tests/meshio/SharedCornersReference.h"

namespace ref = shared_corners_reference;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Bits(const P3& a, const P3& b) { return Bits(a.x, b.x) && Bits(a.y, b.y) && Bits(a.z, b.z); }
bool Bits(const P2& a, const P2& b) { return Bits(a.x, b.x) && Bits(a.y, b.y); }

template <typename A> bool SameArray(const A& a, const A& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (!Bits(a.GetAt(i), b.GetAt(i)))
            return false;
    return true;
}

bool SameFaces(const Pi3AArray& a, const Pi3AArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        if (a[i].GetSize() != b[i].GetSize())
            return false;
        for (int j = 0; j < a[i].GetSize(); ++j)
            if (!(a[i].GetAt(j) == b[i].GetAt(j)))
                return false;
    }
    return true;
}

// Coordinates from a small pool, so that values repeat, with -0 beside 0
// and a NaN now and then.
struct Pool {
    std::mt19937 rng{7};
    double Value()
    {
        static const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, kNaN};
        const int k = int(rng() % 40);
        return k < 6 ? values[k] : k == 6 ? values[6] : double(k % 3);
    }
    P3 Point() { return P3(Value(), Value(), Value()); }
    P2 Tex() { return P2(Value(), Value()); }
};

// Mixed lookups on one group of arrays, hashed and scanned side by side:
// every answer and every array equal bit for bit. Part of the rounds add
// to the arrays by hand (unequal lengths, the zero answer) or change an
// entry in place, which the hashed state must notice.
TEST(SharedCornerLookups, AnswerAsTheScans)
{
    Pool pool;
    P3A V, N, rV, rN;
    P2A T, rT;
    SharedCornerIndex index;
    int zeroAnswers = 0;
    for (int round = 0; round < 6000; ++round) {
        const P3 p = pool.Point(), n = pool.Point();
        const P2 t = pool.Tex();
        int got = 0, want = 0;
        switch (pool.rng() % 16) {
        case 0: case 1: case 2:
            got = FindOrAddPoint(V, p, index);
            want = ref::FindOrAddPoint(rV, p);
            break;
        case 3: case 4: case 5:
            got = FindOrAddPointNormal(V, N, p, n, index);
            want = ref::FindOrAddPointNormal(rV, rN, p, n);
            break;
        case 6: case 7: case 8:
            got = FindOrAddPointTexCoord(V, T, p, t, index);
            want = ref::FindOrAddPointTexCoord(rV, rT, p, t);
            break;
        case 9: case 10: case 11: case 12:
            got = FindOrAddPointNormalTexCoord(V, N, T, p, n, t, index);
            want = ref::FindOrAddPointNormalTexCoord(rV, rN, rT, p, n, t);
            break;
        case 13: // bring the lengths together again, or apart
            while (N.GetSize() < V.GetSize())
                N.Add(n), rN.Add(n);
            while (T.GetSize() < V.GetSize())
                T.Add(t), rT.Add(t);
            if (pool.rng() % 4 == 0)
                N.Add(n), rN.Add(n);
            break;
        case 14: // an entry changed in place
            if (V.GetSize() > 0) {
                const int j = int(pool.rng() % unsigned(V.GetSize()));
                V.At(j) = p;
                rV.At(j) = p;
            }
            break;
        default: // an entry found again: a repeat of a stored corner
            if (V.GetSize() > 0 && V.GetSize() == N.GetSize() && V.GetSize() == T.GetSize()) {
                const int j = int(pool.rng() % unsigned(V.GetSize()));
                got = FindOrAddPointNormalTexCoord(V, N, T, V.GetAt(j), N.GetAt(j), T.GetAt(j), index);
                want = ref::FindOrAddPointNormalTexCoord(rV, rN, rT, rV.GetAt(j), rN.GetAt(j), rT.GetAt(j));
            }
            break;
        }
        ASSERT_EQ(got, want) << "round " << round;
        zeroAnswers += got == 0;
        ASSERT_TRUE(SameArray(V, rV) && SameArray(N, rN) && SameArray(T, rT)) << "round " << round;
    }
    EXPECT_GT(V.GetSize(), 100);
    EXPECT_GT(zeroAnswers, 10);
}

// Exact comparison: -0 finds 0, a NaN is never found (so it is appended
// each time); the lengths rule answers 0 and appends nothing.
TEST(SharedCornerLookups, ExactEqualityAndLengths)
{
    SharedCornerIndex index;
    P3A V;
    EXPECT_EQ(FindOrAddPoint(V, P3(0, 1, 2), index), 0);
    EXPECT_EQ(FindOrAddPoint(V, P3(-0.0, 1, 2), index), 0);
    EXPECT_EQ(FindOrAddPoint(V, P3(kNaN, 1, 2), index), 1);
    EXPECT_EQ(FindOrAddPoint(V, P3(kNaN, 1, 2), index), 2);
    EXPECT_EQ(FindOrAddPoint(V, P3(0, 1, 2 + 1e-15), index), 3);

    struct Case {
        int v, n, t;
    };
    for (const Case c : {Case{2, 1, 2}, Case{2, 2, 1}, Case{1, 2, 2}}) {
        P3A v(c.v, 10), n(c.n, 10);
        P2A t(c.t, 10);
        SharedCornerIndex fresh;
        EXPECT_EQ(FindOrAddPointNormalTexCoord(v, n, t, P3(5, 5, 5), P3(), P2(), fresh), 0);
        EXPECT_EQ(v.GetSize() * 100 + n.GetSize() * 10 + t.GetSize(), c.v * 100 + c.n * 10 + c.t);
    }
    P3A v2(2, 10), n1(1, 10);
    P2A t1(1, 10);
    EXPECT_EQ(FindOrAddPointNormal(v2, n1, P3(5, 5, 5), P3(), index), 0);
    EXPECT_EQ(FindOrAddPointTexCoord(v2, t1, P3(5, 5, 5), P2(), index), 0);
    EXPECT_EQ(v2.GetSize() + n1.GetSize() + t1.GetSize(), 4);
}

// A star outline whose points repeat (it touches itself), -0 beside 0 and
// of n points: the hashed mapping gives what the scan gives.
P3A Star(int n, int repeatEvery)
{
    P3A points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = i % 2 ? 5 : 10;
        P3 p(r * std::cos(a), r * std::sin(a), i % 3 == 0 ? -0.0 : 0.0);
        if (repeatEvery > 0 && i % repeatEvery == repeatEvery - 1)
            p = points.GetAt(i - repeatEvery + 1);
        points.Add(p);
    }
    return points;
}

TEST(TriangulateFaceCorners, MappingAsTheScan)
{
    for (int n : {5, 12, 61, 400}) {
        for (int repeatEvery : {0, 7}) {
            const P3A points = Star(n, repeatEvery);
            P3A normals;
            for (int i = 0; i < n; ++i)
                normals.Add(P3(0, 0, 1));
            Pi3AArray got;
            ASSERT_TRUE(TriangulateFaceCorners(points, normals, P2A(), got));
            EXPECT_TRUE(SameFaces(got, ref::DividedByScan(points, true, false))) << n << " " << repeatEvery;
            EXPECT_GT(got.GetSize(), 0);
        }
    }
}

// The small faces, and which corners name normals and texture coordinates.
TEST(TriangulateFaceCorners, SmallFaces)
{
    const P3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    struct Case {
        const char* what;
        std::vector<P3> points;
        int normals, texCoords; // entries handed in
        bool result;
        std::vector<std::array<int, 3>> triangles; // the one triangle's corners (vertex, normal, texture)
    };
    const Case cases[] = {
        {"two points", {a, b}, 2, 2, false, {}},
        {"triangle", {a, b, c}, 3, 3, true, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
        {"triangle, normals short", {a, b, c}, 2, 3, true, {{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}},
        {"triangle, none", {a, b, c}, 0, 0, true, {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}},
        {"fourth repeats the first", {a, b, c, a}, 0, 4, true, {{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}},
        {"fourth repeats the first as -0", {a, b, c, P3(-0.0, 0, -0.0)}, 0, 0, true, {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}},
    };
    for (const Case& k : cases) {
        P3A points, normals;
        P2A texCoords;
        for (const P3& p : k.points)
            points.Add(p);
        for (int i = 0; i < k.normals; ++i)
            normals.Add(P3(0, 0, 1));
        for (int i = 0; i < k.texCoords; ++i)
            texCoords.Add(P2(i, 0));
        Pi3AArray out;
        EXPECT_EQ(TriangulateFaceCorners(points, normals, texCoords, out), k.result) << k.what;
        if (k.triangles.empty()) {
            EXPECT_EQ(out.GetSize(), 0) << k.what;
            continue;
        }
        ASSERT_EQ(out.GetSize(), 1) << k.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[0].GetAt(i), Pi3(k.triangles[size_t(i)][0], k.triangles[size_t(i)][1], k.triangles[size_t(i)][2]))
                << k.what << " corner " << i;
    }
    // A plain quadrilateral goes through the division: two triangles over
    // all four corners.
    P3A quad;
    for (const P3& p : {a, b, c, d})
        quad.Add(p);
    Pi3AArray out;
    ASSERT_TRUE(TriangulateFaceCorners(quad, P3A(), P2A(), out));
    ASSERT_EQ(out.GetSize(), 2);
    int used = 0;
    for (int k = 0; k < 2; ++k)
        for (const Pi3& corner : out[k]) {
            used |= 1 << corner.v;
            EXPECT_EQ(corner.n, -1);
        }
    EXPECT_EQ(used, 0xF);
}

// A set of one quad (corners 0..3 on points 0..3), normals and texture
// coordinates given to the corners that the mask names.
d3D_Polygons QuadSet(const std::vector<std::pair<int, int>>& faces)
{
    d3D_Polygons s;
    for (const P3& p : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(2, 0, 0), P3(2, 1, 0)})
        s.Vertices().Add(p);
    for (int i = 0; i < 6; ++i) {
        s.Normals().Add(P3(0, 0.1 * i, 1));
        s.TexCoords().Add(P2(0.5 * i, 0.25 * i));
    }
    // Two quads sharing the edge 1-2.
    const int corners[2][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}};
    for (size_t f = 0; f < faces.size(); ++f) {
        Pi3A face;
        for (int k = 0; k < 4; ++k) {
            const int v = corners[f][k];
            face.Add(Pi3(v, faces[f].first >> k & 1 ? v : -1, faces[f].second >> k & 1 ? v : -1));
        }
        s.Faces().Add(face);
    }
    return s;
}

// Faces with all, some and no normals and texture coordinates: the arrays
// stay parallel, a face names its normals (texture coordinates) exactly when
// every corner has one, and every index named reads the corner's own value.
TEST(PolygonsTriangulate, PartialNormalsAndTexCoords)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> masks; // per face: normal mask, texture mask
    };
    const Case cases[] = {
        {"all, all", {{0xF, 0xF}, {0xF, 0xF}}},
        {"all, then some normals", {{0xF, 0xF}, {0x7, 0xF}}},
        {"some normals first", {{0x5, 0xF}, {0xF, 0xF}}},
        {"no normals, then all", {{0x0, 0xF}, {0xF, 0xF}}},
        {"all, then some texture coordinates", {{0xF, 0xF}, {0xF, 0xE}}},
        {"all, then none of either", {{0xF, 0xF}, {0x0, 0x0}}},
        {"normals only on the second", {{0x0, 0xF}, {0xF, 0x0}}},
    };
    for (const Case& k : cases) {
        const d3D_Polygons in = QuadSet(k.masks);
        const d3D_Polygons out = Polygons_Triangulate(in);
        ASSERT_EQ(out.GetCount(), 4) << k.what;
        const int nv = out.GetVertexCount();
        EXPECT_TRUE(out.GetNormalCount() == 0 || out.GetNormalCount() == nv) << k.what;
        EXPECT_TRUE(out.GetTexCoordCount() == 0 || out.GetTexCoordCount() == nv) << k.what;
        for (int f = 0; f < 4; ++f) {
            const auto [nm, tm] = k.masks[size_t(f / 2)];
            for (const Pi3& c : out.Faces()[f]) {
                ASSERT_TRUE(c.v >= 0 && c.v < nv) << k.what;
                // The corner's source vertex is the one at its position.
                int src = -1;
                for (int v = 0; v < 6; ++v)
                    if (in.Vertices().GetAt(v) == out.Vertices().GetAt(c.v))
                        src = v;
                ASSERT_GE(src, 0) << k.what;
                if (nm == 0xF) {
                    ASSERT_EQ(c.n, c.v) << k.what;
                    EXPECT_TRUE(Bits(out.Normals().GetAt(c.n), in.Normals().GetAt(src))) << k.what;
                } else {
                    EXPECT_EQ(c.n, -1) << k.what;
                }
                if (tm == 0xF) {
                    ASSERT_EQ(c.t, c.v) << k.what;
                    EXPECT_TRUE(Bits(out.TexCoords().GetAt(c.t), in.TexCoords().GetAt(src))) << k.what;
                } else {
                    EXPECT_EQ(c.t, -1) << k.what;
                }
            }
        }
        EXPECT_TRUE(SameFaces(out.Faces(), ref::Triangulate(in).Faces())) << k.what;
    }
}

// Edge cases on whole sets: shared corners, normals that split them, short,
// closing and dangling faces, edges, and sets without faces.
TEST(PolygonsTriangulate, EdgeCases)
{
    auto set = [](std::vector<std::vector<Pi3>> faces, std::vector<P3> vertices, std::vector<P3> normals) {
        d3D_Polygons s;
        for (const P3& p : vertices)
            s.Vertices().Add(p);
        for (const P3& n : normals)
            s.Normals().Add(n);
        s.TexCoords().Add(P2(0.25, 0.75));
        for (const auto& f : faces) {
            Pi3A face;
            for (const Pi3& c : f)
                face.Add(c);
            s.Faces().Add(face);
        }
        return s;
    };
    const std::vector<P3> square = {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(0, 0, 1)};
    const P3 up(0, 0, 1), side(1, 0, 0);

    // Two triangles sharing two corners of equal values: four vertices.
    d3D_Polygons shared = Polygons_Triangulate(
        set({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, square, {up}));
    EXPECT_EQ(shared.GetVertexCount(), 4);
    EXPECT_EQ(shared.GetCount(), 2);
    // The same positions with another normal on the second: new vertices.
    d3D_Polygons split = Polygons_Triangulate(
        set({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {2, 1, 0}, {3, 1, 0}}}, square, {up, side}));
    EXPECT_EQ(split.GetVertexCount(), 6);
    EXPECT_EQ(split.GetNormalCount(), 6);

    // A face of two points is dropped, the next still converted.
    d3D_Polygons dropped =
        Polygons_Triangulate(set({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, square, {up}));
    ASSERT_EQ(dropped.GetCount(), 1);
    EXPECT_TRUE(dropped.Vertices().GetAt(0) == square[1]);

    // A fourth corner repeating the first: one triangle.
    d3D_Polygons closed =
        Polygons_Triangulate(set({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}}, square, {up}));
    EXPECT_EQ(closed.GetCount(), 1);

    // A corner without a vertex is left out of its face.
    d3D_Polygons holed =
        Polygons_Triangulate(set({{{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, square, {up}));
    ASSERT_EQ(holed.GetCount(), 1);
    EXPECT_EQ(holed.GetVertexCount(), 3);

    // Edges come back through AddVertex; the normals and texture
    // coordinates grow with the vertices an edge adds.
    d3D_Polygons edged = set({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, square, {up});
    edged.Edges().Add(Pi2(0, 4));
    const d3D_Polygons withEdge = Polygons_Triangulate(edged);
    EXPECT_EQ(withEdge.GetVertexCount(), 4);
    EXPECT_EQ(withEdge.GetNormalCount(), 4);
    EXPECT_EQ(withEdge.GetTexCoordCount(), 4);
    ASSERT_EQ(withEdge.GetEdgeCount(), 1);
    EXPECT_EQ(withEdge.Edges().GetAt(0), Pi2(0, 3));

    // Vertices and edges but no faces: an empty set, edges included.
    d3D_Polygons bare = set({}, square, {up});
    bare.Edges().Add(Pi2(0, 1));
    const d3D_Polygons empty = Polygons_Triangulate(bare);
    EXPECT_EQ(empty.GetVertexCount() + empty.GetEdgeCount() + empty.GetNormalCount() + empty.GetTexCoordCount(), 0);
}

// Random sets (repeated values, -0, NaN, faces of 2 to 7 corners with
// normals and texture coordinates in part) equal the scanned conversion
// bit for bit.
TEST(PolygonsTriangulate, AsTheScannedConversion)
{
    Pool pool;
    for (int round = 0; round < 40; ++round) {
        d3D_Polygons s;
        const int nv = 3 + int(pool.rng() % 30);
        for (int i = 0; i < nv; ++i) {
            const double a = 2 * M_PI * i / nv;
            // Distinct positions on a circle for most, pooled ones for some.
            s.Vertices().Add(pool.rng() % 5 ? P3(std::cos(a), std::sin(a), 0) : pool.Point());
            s.Normals().Add(pool.Point());
            s.TexCoords().Add(pool.Tex());
        }
        const int nf = 1 + int(pool.rng() % 12);
        for (int f = 0; f < nf; ++f) {
            Pi3A face;
            const int corners = 2 + int(pool.rng() % 6);
            const bool someN = pool.rng() % 3 == 0, someT = pool.rng() % 3 == 0;
            for (int k = 0; k < corners; ++k) {
                const int v = int(pool.rng() % unsigned(nv));
                face.Add(Pi3(v, someN && k == 1 ? -1 : int(pool.rng() % unsigned(nv)),
                             someT && k == 2 ? -1 : int(pool.rng() % unsigned(nv))));
            }
            s.Faces().Add(face);
        }
        const d3D_Polygons got = Polygons_Triangulate(s), want = ref::Triangulate(s);
        ASSERT_TRUE(SameArray(got.Vertices(), want.Vertices())) << round;
        ASSERT_TRUE(SameArray(got.Normals(), want.Normals())) << round;
        ASSERT_TRUE(SameArray(got.TexCoords(), want.TexCoords())) << round;
        ASSERT_TRUE(SameFaces(got.Faces(), want.Faces())) << round;
        for (int f = 0; f < got.GetCount(); ++f)
            for (const Pi3& c : got.Faces()[f])
                ASSERT_GE(c.v, 0) << round;
    }
}

} // namespace
