// The face clean-up: degenerate faces, direction order, joining of coplanar
// neighbours (against the plain pass-by-pass form), and flat-part packing.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conversion/FacePipeline.h"
#include "conversion/PartsA_C3D.h"
#include "parts/PgonsParts.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/FaceOracle.h"
#include "tests/common/ThreadCount.h"

using namespace meshes;

namespace {

std::wstring Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return std::to_wstring(b);
}

// Every face (corners, attribute), every vertex bit for bit, the text list.
std::wstring Snapshot(const Parts& part)
{
    std::wstring s;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        const Face f = part.GetFace(i);
        s += L"F" + std::to_wstring(f.m_attr) + L":";
        for (int k = 0; k < f.m_vertices.GetSize(); ++k)
            s += std::to_wstring(f.m_vertices[k]) + L",";
        s += L"\n";
    }
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i);
        s += L"V" + Bits(p.x) + L" " + Bits(p.y) + L" " + Bits(p.z) + L"\n";
    }
    for (int i = 0; i < part.GetText0Count(); ++i)
        s += L"T" + std::to_wstring(part.GetText0(i).m_vertex) + L"\n";
    s += L"L" + std::to_wstring(part.GetLineCount()) + L" E" + std::to_wstring(part.GetEdgeCount());
    return s;
}

void Clean(Parts1& part)
{
    Parts_DropDegenerateFaces(part);
    Parts_SortFacesByDirection(part);
    Parts_JoinCoplanarFaces(part);
}

// The same clean-up with the plain passes.
void CleanByOracle(Parts1& part)
{
    Parts_DropDegenerateFaces(part);
    Parts_SortFacesByDirection(part);
    oracle::JoinCoplanarFaces(part);
}

P3 FaceNormal(const Parts& part, int i) { return PolygonNormal(part.GetFacePolygon(i)); }

} // namespace

TEST(FacePipeline, CubeBecomesSixQuadsInDirectionOrder)
{
    PartsA model;
    model.Add(CubeTriangles());
    EXPECT_EQ(1, PartsA_JoinFaces(model));
    const Parts1& part = model.m_parts.GetData()[0];
    ASSERT_EQ(6, part.GetFaceCount());
    const P3 expected[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(4, part.GetFace(i).m_vertices.GetSize()) << i;
        EXPECT_EQ(0, part.GetFace(i).m_attr) << i;
        EXPECT_TRUE(FaceNormal(part, i).IsNear(expected[i])) << i;
    }
    EXPECT_EQ(8, part.GetVertexCount());
}

TEST(FacePipeline, SquaresJoinOnlyIntoConvexOutlines)
{
    struct Case {
        const char* name;
        std::vector<P3A> faces;
        int expected;
    };
    const P3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), m(0.5, 0.5, 0);
    const Case cases[] = {
        {"diagonal", {Poly({a, b, c}), Poly({a, c, d})}, 1},
        {"around the centre", {Poly({a, b, m}), Poly({b, c, m}), Poly({c, d, m}), Poly({d, a, m})}, 4},
        {"flipped neighbour", {Poly({a, b, c}), Poly({a, d, c})}, 2},
        {"touching at a corner", {Poly({a, b, m}), Poly({m, P3(2, 1, 0), P3(1, 2, 0)})}, 2},
        {"repeated face", {Poly({a, b, c}), Poly({a, b, c})}, 2},
    };
    for (const Case& k : cases) {
        Parts1 part;
        for (const P3A& f : k.faces)
            part.AddFace(f, 0);
        Clean(part);
        EXPECT_EQ(k.expected, part.GetFaceCount()) << k.name;
    }
}

TEST(FacePipeline, NearlyEqualNormalsJoin)
{
    // The second triangle is tilted by less than 1e-7 at its far corner.
    Parts1 part;
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 0);
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 1, 0), P3(0, 1, 2e-8)}), 0);
    Clean(part);
    EXPECT_EQ(1, part.GetFaceCount());
}

TEST(FacePipeline, DegenerateFaces)
{
    const P3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), e(-1, 0.5, 0);
    struct Case {
        const char* name;
        P3A face;
        int corners; // 0: dropped
    };
    const Case cases[] = {
        {"two corners", Poly({a, b}), 0},
        {"triangle with a repeat", Poly({a, b, b}), 0},
        {"triangle closed on itself", Poly({a, b, a}), 0},
        {"quad closed on its first corner", Poly({a, b, c, a}), 3},
        {"closed quad with a repeat", Poly({a, b, b, a}), 0},
        {"quad with another repeat", Poly({a, b, b, c}), 4},
        {"pentagon with a repeat", Poly({a, b, b, c, d}), 5},
        {"pentagon", Poly({a, b, c, d, e}), 5},
    };
    for (const Case& k : cases) {
        Parts part;
        part.AddFace(k.face, 1);
        Parts_DropDegenerateFaces(part);
        ASSERT_EQ(k.corners ? 1 : 0, part.GetFaceCount()) << k.name;
        if (k.corners) {
            EXPECT_EQ(k.corners, part.GetFace(0).m_vertices.GetSize()) << k.name;
            EXPECT_EQ(0, part.GetFace(0).m_attr) << k.name;
        }
    }
}

TEST(FacePipeline, RebuildKeepsOnlyFacesAndTheFirstTextList)
{
    PartsA model;
    Parts1 part;
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 1);
    part.AddLine(P3(5, 5, 5), P3(6, 6, 6));
    part.AddText0(P3(2, 2, 2), L"t");
    part.AddText(P3(3, 3, 3), L"u");
    part.AddPoint(P3(4, 4, 4));
    part.SetName(L"kept");
    model.Add(part);
    PartsA_JoinFaces(model);
    const Parts1& out = model.m_parts.GetData()[0];
    EXPECT_EQ(1, out.GetFaceCount());
    EXPECT_EQ(0, out.GetFace(0).m_attr);
    EXPECT_EQ(0, out.GetLineCount());
    EXPECT_EQ(0, out.GetTextCount());
    EXPECT_EQ(0, out.GetPointCount());
    EXPECT_EQ(1, out.GetText0Count());
    EXPECT_EQ(4, out.GetVertexCount());
    EXPECT_EQ(CString(L"kept"), out.GetName());
}

// The pass leaves the attribute of a last face after a joined pair as it was
// (not 1 or 0 by the size of the pair's outline).
TEST(FacePipeline, LastFaceAfterAJoinedPairKeepsItsAttribute)
{
    const P3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    for (int attr : {0, 1, 7}) {
        Parts1 part;
        part.AddFace(Poly({a, b, c}), 0);
        part.AddFace(Poly({a, c, d}), 0);
        part.AddFace(Poly({P3(5, 0, 0), P3(6, 0, 0), P3(6, 1, 0)}), attr);
        Parts1 byPass(part), byRuns(part);
        EXPECT_EQ(1, Parts_JoinFacesPass(byPass));
        ASSERT_EQ(2, byPass.GetFaceCount());
        EXPECT_EQ(attr, byPass.GetFace(1).m_attr);
        Parts_JoinCoplanarFaces(byRuns);
        EXPECT_EQ(Snapshot(byPass), Snapshot(byRuns));
    }
    // After an unjoined pair, too.
    Parts1 part;
    part.AddFace(Poly({a, b, c}), 0);
    part.AddFace(Poly({P3(5, 0, 0), P3(6, 0, 0), P3(6, 1, 0)}), 3);
    EXPECT_EQ(0, Parts_JoinFacesPass(part));
    EXPECT_EQ(3, part.GetFace(1).m_attr);
}

TEST(FacePipeline, JoinAtSharedEdgeMatchesTheWalk)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Two fans of a random disc that share one rim-to-centre side; big
        // ones use the side index.
        const int n = 3 + int(rng() % 40), m = 3 + int(rng() % 40);
        P3A a, b;
        for (int k = 0; k <= n; ++k) {
            const double t = 3.141592653589793 * k / n;
            a.Add(P3(std::cos(t), std::sin(t), 0));
        }
        a.Add(P3(0, 0, 0));
        b.Add(P3(0, 0, 0));
        for (int k = 0; k <= m; ++k) {
            const double t = 3.141592653589793 * (1 + double(k) / m);
            b.Add(P3(std::cos(t), std::sin(t), 0));
        }
        if (rng() % 2)
            std::rotate(b.GetData(), b.GetData() + int(rng() % b.GetSize()), b.GetData() + b.GetSize());
        if (rng() % 3 == 0)
            b.Add(b.GetAt(0));
        P3A fast, plain;
        ASSERT_EQ(oracle::JoinAtSharedEdge(a, b, plain), P3A_JoinAtSharedEdge(a, b, fast)) << round;
        ASSERT_EQ(plain.GetSize(), fast.GetSize()) << round;
        for (int i = 0; i < plain.GetSize(); ++i)
            ASSERT_TRUE(plain.GetAt(i) == fast.GetAt(i)) << round << " " << i;
    }
    // No shared side: 1, the output a's corners.
    P3A out;
    EXPECT_EQ(1, P3A_JoinAtSharedEdge(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)}),
                                      Poly({P3(5, 0, 0), P3(6, 0, 0), P3(5, 1, 0)}), out));
    EXPECT_EQ(3, out.GetSize());
}

TEST(FacePipeline, RotateToEdgeAndOpen)
{
    const P3A b = Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)});
    P3A bc(b);
    CloseP3A(bc);
    EXPECT_EQ(-1, P3A_RotateToEdge(bc, b, P3(0, 0, 0), P3(1, 1, 1)));
    EXPECT_EQ(4, bc.GetSize());
    EXPECT_EQ(3, P3A_RotateToEdge(bc, b, P3(0, 0, 0), P3(1, 1, 0)));
    ASSERT_EQ(3, bc.GetSize());
    EXPECT_TRUE(bc.GetAt(0) == P3(0, 0, 0));
    EXPECT_TRUE(bc.GetAt(2) == P3(1, 1, 0));

    P3A one = Poly({P3(1, 2, 3)});
    EXPECT_EQ(0, OpenP3A(one));
    P3A closed = Poly({P3(0, 0, 0), P3(1, 0, 0), P3(-0.0, 0, 0)});
    EXPECT_EQ(1, OpenP3A(closed));
    EXPECT_EQ(2, closed.GetSize());
}

// The runs that only test pairs holding a new face give what the plain
// pass-by-pass runs give, on shapes that join in many passes, not at all, or
// oddly.
TEST(FacePipeline, JoinRunsMatchThePlainPasses)
{
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, Parts1>> models;
    for (int n : {6, 16, 40, 90})
        models.push_back({"sorted fan " + std::to_string(n), DiscFan(n, nullptr)});
    for (int n : {7, 24, 64, 150})
        models.push_back({"shuffled fan " + std::to_string(n), DiscFan(n, &rng)});
    for (int n : {1, 3, 8})
        models.push_back({"grid " + std::to_string(n), Grid(n, false, rng)});
    models.push_back({"grid with flipped triangles", Grid(6, true, rng)});
    models.push_back({"cube", CubeTriangles()});
    models.push_back({"subdivided cube", SubdividedCube(4)});
    models.push_back({"grid with holes", GridWithHoles(9, 4, P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0))});
    models.push_back({"tilted grid with holes",
                      GridWithHoles(9, 5, P3(1, 2, 3), P3(0.3, 0.4, 0.5), P3(-0.4, 0.3, 0.1))});
    models.push_back({"sphere", UVSphere(6, 10)});
    models.push_back({"soup", TriangleSoup(50, rng)});
    {
        // Signed zeros and NaN corners, repeated and degenerate faces.
        Parts1 odd;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        odd.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 0);
        odd.AddFace(Poly({P3(-0.0, 0, 0), P3(1, 1, 0), P3(0, 1, -0.0)}), 0);
        odd.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 0);
        odd.AddFace(Poly({P3(nan, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 0);
        odd.AddFace(Poly({P3(1, 0, 0), P3(nan, 0, 0), P3(0, 1, 0)}), 0);
        odd.AddFace(Poly({P3(2, 0, 0), P3(2, 0, 0), P3(3, 1, 0)}), 0);
        odd.AddText0(P3(-0.0, 0, 0), L"origin");
        models.push_back({"signed zeros and NaN", odd});
    }
    for (int round = 0; round < 6; ++round) {
        // A random soup of small integer triangles: many shared sides.
        Parts1 soup;
        for (int k = 0; k < 120; ++k) {
            auto r = [&] { return double(int(rng() % 4)); };
            soup.AddFace(Poly({P3(r(), r(), 0), P3(r(), r(), 0), P3(r(), r(), rng() % 5 == 0 ? 1.0 : 0.0)}), 0);
        }
        models.push_back({"soup " + std::to_string(round), soup});
    }
    for (auto& [name, model] : models) {
        Parts1 fast(model), plain(model);
        Clean(fast);
        CleanByOracle(plain);
        EXPECT_EQ(Snapshot(plain), Snapshot(fast)) << name;
    }
}

// The model's clean-up rebuilds each part once; it gives what the three
// steps with their own rebuilds give, also where equal corners differ in
// the sign of a zero (the first one's coordinates win), where the table holds
// repeated or signed-zero vertices, corners outside the table and texts.
TEST(FacePipeline, OneRebuildMatchesTheSteps)
{
    std::mt19937 rng(17);
    std::vector<Parts1> parts;
    parts.push_back(CubeTriangles());
    parts.push_back(SubdividedCube(3));
    parts.push_back(DiscFan(30, &rng));
    parts.push_back(Grid(5, true, rng));
    parts.push_back(UVSphere(5, 8));
    parts.push_back(TriangleSoup(20, rng));
    // Tables of some thousand vertices: their equal points are found bucket by bucket.
    parts.push_back(TriangleSoup(2000, rng));
    parts.push_back(Grid(40, true, rng));
    parts.push_back(Parts1());
    {
        // -0 corners after +0 ones and the other way round, a text on a
        // corner in the other sign, a text off the faces, dropped faces.
        Parts1 odd;
        odd.AddFace(Poly({P3(2, 0, 0), P3(2, 0, 0), P3(3, 1, 0)}), 1);
        odd.AddFace(Poly({P3(0, -0.0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 1);
        odd.AddFace(Poly({P3(0, 0, 0), P3(1, 1, 0), P3(0, 1, -0.0)}), 1);
        odd.AddFace(Poly({P3(0, 1, 0), P3(1, 1, 0), P3(0.5, 2, 0)}), 1);
        odd.AddFace(Poly({P3(0, 0, 0), P3(0, 1, 0), P3(-1, 0, 0)}), 1);
        odd.AddText0(P3(-0.0, -0.0, 0), L"on a corner");
        odd.AddText0(P3(9, -0.0, 0), L"off");
        odd.AddText0(P3(9, 0, 0), L"off, other sign");
        odd.AddLine(P3(0, 0, 0), P3(5, 5, 5));
        parts.push_back(odd);
    }
    {
        // A table with a repeated vertex and one in the other zero sign, and
        // a corner outside the table (read as the origin).
        Parts1 table;
        table.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 0);
        table.AddFace(Poly({P3(0, 0, 0), P3(1, 1, 0), P3(0, 1, 0)}), 0);
        table.m_vertices.Add(P3(-0.0, 0, 0));
        table.m_vertices.Add(P3(1, 0, 0));
        table.m_vertexFlags.Add(1);
        table.m_vertexFlags.Add(1);
        Face f = Face::Face_Tri(4, 5, 2);
        table.m_faces.Add(f);
        Face outside = Face::Face_Tri(1, 99, 2);
        table.m_faces.Add(outside);
        parts.push_back(table);
    }
    PartsA model;
    for (const Parts1& p : parts)
        model.Add(p);
    PartsA_JoinFaces(model);
    for (size_t k = 0; k < parts.size(); ++k) {
        Parts1 steps(parts[k]);
        Parts_DropDegenerateFaces(steps);
        Parts_SortFacesByDirection(steps);
        oracle::JoinCoplanarFaces(steps);
        EXPECT_EQ(Snapshot(steps), Snapshot(model.m_parts.GetData()[k])) << k;
    }
}

namespace {

// A part of the vertex table (flags 1) and faces of the given corners,
// attribute 7, extra vertex 0 and every edge entry 0.
Parts1 TablePart(std::initializer_list<P3> table, std::initializer_list<std::vector<int>> faces)
{
    Parts1 part;
    for (const P3& p : table) {
        part.m_vertices.Add(p);
        part.m_vertexFlags.Add(1);
    }
    for (const std::vector<int>& corners : faces) {
        Face f;
        f.m_attr = 7;
        f.m_extra = 0;
        for (int v : corners) {
            f.m_vertices.Add(v);
            f.m_edges.Add(0);
        }
        part.m_faces.Add(f);
    }
    return part;
}

// Each face's extra vertex and edge entries.
std::wstring FaceLinks(const Parts& part)
{
    std::wstring s;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        const Face& f = std::as_const(part.m_faces).GetData()[i];
        s += std::to_wstring(f.m_extra) + L":";
        for (int k = 0; k < f.m_edges.GetSize(); ++k)
            s += std::to_wstring(f.m_edges[k]) + L",";
        s += L"\n";
    }
    return s;
}

} // namespace

// The clean-up reads the corners from the faces where they stand and writes
// the rebuilt faces over them: tables whose vertices repeat, differ in the
// sign of a zero (also where no face uses them), hold a NaN or miss an index
// give what the steps give, and a rebuilt face keeps nothing of the one it
// is written over (extra vertex, edge entries, a longer or shorter list).
TEST(FacePipeline, CleanUpOverTheFacesMatchesTheSteps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char*, Parts1> cases[] = {
        {"-0 vertex no face uses",
         TablePart({P3(-0.0, 0, 0), P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0)}, {{1, 2, 3}, {1, 3, 4}})},
        {"pair joined across corners of both zero signs",
         TablePart({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, -0.0), P3(0, 1, 0), P3(0, -0.0, 0), P3(1, 1, 0)},
                   {{0, 1, 2}, {4, 5, 3}})},
        {"NaN corner twice in a face and in two faces",
         TablePart({P3(nan, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0)}, {{0, 1, 2, 0}, {0, 2, 3}, {1, 2, 3}})},
        {"-0 origin before indices outside the table",
         TablePart({P3(-0.0, -0.0, -0.0), P3(1, 0, 0), P3(0, 1, 0), P3(1, 1, 0)}, {{0, 1, 2}, {7, 3, 2}, {-1, 1, 3}})},
        {"index outside the table before a -0 origin",
         TablePart({P3(1, 0, 0), P3(0, 1, 0), P3(-0.0, 0, 0), P3(1, 1, 0)}, {{9, 0, 1}, {2, 3, 1}})},
        {"repeated vertex, closed quadrilateral, equal corners, two corners",
         TablePart({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 0, 0), P3(0, 1, 0)},
                   {{0, 1, 2, 3}, {3, 2, 4}, {0, 0, 4}, {1, 2}})},
        // Sorted by direction, the hexagon's place takes a triangle and the
        // other way round.
        {"hexagon before triangles of another direction",
         TablePart({P3(0, 0, 0), P3(2, 0, 0), P3(3, 1, 0), P3(2, 2, 0), P3(0, 2, 0), P3(-1, 1, 0), P3(0, 0, 1),
                    P3(0, 2, 1)},
                   {{5, 4, 3, 2, 1, 0}, {0, 4, 7}, {0, 7, 6}, {0, 1, 2, 3, 4, 5}})},
        {"triangles before a hexagon of another direction",
         TablePart({P3(0, 0, 0), P3(2, 0, 0), P3(3, 1, 0), P3(2, 2, 0), P3(0, 2, 0), P3(-1, 1, 0), P3(0, 0, 1),
                    P3(0, 2, 1)},
                   {{0, 7, 4}, {0, 6, 7}, {0, 1, 2, 3, 4, 5}, {0, 2, 1}})},
    };
    for (const auto& [name, part] : cases) {
        Parts1 steps(part);
        Parts_DropDegenerateFaces(steps);
        Parts_SortFacesByDirection(steps);
        oracle::JoinCoplanarFaces(steps);
        PartsA model;
        model.Add(part);
        PartsA_JoinFaces(model);
        const Parts1& cleaned = model.m_parts.GetData()[0];
        EXPECT_EQ(Snapshot(steps), Snapshot(cleaned)) << name;
        EXPECT_EQ(FaceLinks(steps), FaceLinks(cleaned)) << name;
    }
}

// The parts are cleaned in parallel; every worker keeps its own vertex
// search state, and the result does not depend on the thread count.
TEST(FacePipeline, SameResultWithOneAndEightThreads)
{
    std::mt19937 rng(3);
    PartsA model;
    for (int k = 0; k < 16; ++k)
        model.Add(k % 3 == 0 ? CubeTriangles() : k % 3 == 1 ? DiscFan(40 + k, &rng) : Grid(4 + k % 5, true, rng));
    PartsA one(model), eight(model);
    const ScopedThreadCount restoreThreads;
    omp_set_num_threads(1);
    PartsA_JoinFaces(one);
    omp_set_num_threads(8);
    PartsA_JoinFaces(eight);
    for (int k = 0; k < model.GetCount(); ++k)
        EXPECT_EQ(Snapshot(one.m_parts.GetData()[k]), Snapshot(eight.m_parts.GetData()[k])) << k;
}

namespace {

std::string SearchStateText()
{
    const P3ASearchState& s = CurrentP3ASearchState();
    return std::to_string(s.direction) + " " + std::to_string(s.count) + " " + std::to_string(s.window);
}

// The vertex search state the clean-up's last rebuild leaves when it adds
// the faces of result one by one from state start.
std::string StateAfterAddingFaces(const Parts& result, const P3ASearchState& start)
{
    CurrentP3ASearchState() = start;
    Parts fresh;
    for (int i = 0; i < result.GetFaceCount(); ++i)
        fresh.AddFace(result.GetFacePolygon(i), result.GetFace(i).m_attr);
    return SearchStateText();
}

} // namespace

// Parts of tens of thousands of faces take the clean-up's parallel and hashed
// roads: the same faces, corners and vertices as the steps with the plain
// passes, with one thread and with many, and the calling thread's vertex
// search state as adding the faces one by one leaves it.
TEST(FacePipeline, LargePartsMatchTheStepsOnAnyThreadCount)
{
    std::mt19937 rng(29);
    std::vector<std::pair<std::string, Parts1>> models;
    models.push_back({"subdivided cube", SubdividedCube(53)});
    models.push_back({"grid with holes", GridWithHoles(150, 5, P3(0, 0, -0.0), P3(0, 1, 0), P3(0, 0, 1))});
    models.push_back({"tilted grid with holes",
                      GridWithHoles(140, 7, P3(1, 2, 3), P3(0.3, 0.4, 0.5), P3(-0.4, 0.3, 0.1))});
    models.push_back({"sorted fan", DiscFan(34000, nullptr)});
    models.push_back({"shuffled fan", DiscFan(34000, &rng)});
    models.push_back({"rounded sphere", RoundedSphere(34000)});
    models.push_back({"grid with flipped triangles", Grid(130, true, rng)});
    {
        // A soup with repeated, degenerate, signed-zero and NaN faces.
        Parts1 soup = TriangleSoup(32000, rng);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int k = 0; k < 600; ++k) {
            const double x = double(k % 7);
            soup.AddFace(Poly({P3(x, -0.0, 0), P3(x + 1, 0, 0), P3(x + 1, 1, -0.0)}), 0);
            soup.AddFace(Poly({P3(x, 0, 0), P3(x + 1, 1, 0), P3(x, 1, 0)}), 0);
            if (k % 50 == 0) {
                soup.AddFace(Poly({P3(nan, 0, 0), P3(x, 0, 0), P3(x, 1, 0)}), 0);
                soup.AddFace(Poly({P3(x, 2, 0), P3(x, 2, 0), P3(x, 3, 0)}), 0);
            }
        }
        models.push_back({"odd soup", soup});
    }
    const ScopedThreadCount restoreThreads;
    for (auto& [name, part] : models) {
        ASSERT_GE(part.GetFaceCount(), 32768) << name;
        Parts1 steps(part);
        Parts_DropDegenerateFaces(steps);
        Parts_SortFacesByDirection(steps);
        oracle::JoinCoplanarFaces(steps);
        for (int t : {1, 8}) {
            PartsA model;
            model.Add(part);
            omp_set_num_threads(t);
            CurrentP3ASearchState() = P3ASearchState{1, 7, -1};
            PartsA_JoinFaces(model);
            const std::string state = SearchStateText();
            const Parts1& cleaned = model.m_parts.GetData()[0];
            EXPECT_EQ(Snapshot(steps), Snapshot(cleaned)) << name << ", threads " << t;
            EXPECT_EQ(StateAfterAddingFaces(cleaned, P3ASearchState{1, 7, -1}), state) << name << ", threads " << t;
        }
    }
}

TEST(FacePipeline, PackGroupsFlatParts)
{
    auto flat = [](int k) {
        Parts1 p;
        p.AddLine(P3(k, 0, 0), P3(k, 1, 0));
        return p;
    };
    Parts1 solid;
    solid.AddLine(P3(0, 0, 0), P3(1, 1, 1));
    solid.SetName(L"solid");
    struct Case {
        int flats;
        int solids;
        std::vector<int> linesPerPart; // -1: the solid part
    };
    const Case cases[] = {
        {250, 0, {100, 100, 50}},
        {200, 0, {100, 100, 0}},
        {0, 2, {-1, -1, 0}},
        {3, 1, {-1, 3}},
    };
    for (const Case& c : cases) {
        PartsA model;
        for (int k = 0; k < c.solids; ++k)
            model.Add(solid);
        for (int k = 0; k < c.flats; ++k)
            model.Add(flat(k));
        const PartsA packed = PartsA_Pack(model);
        ASSERT_EQ(int(c.linesPerPart.size()), packed.GetCount()) << c.flats;
        for (int k = 0; k < packed.GetCount(); ++k) {
            const Parts1 p = packed.GetAt(k);
            if (c.linesPerPart[size_t(k)] < 0)
                EXPECT_EQ(CString(L"solid"), p.GetName());
            else
                EXPECT_EQ(c.linesPerPart[size_t(k)], p.GetLineCount()) << c.flats << " " << k;
        }
    }
}

// A model of a part per facet (a colour STL's) pays each list of each part:
// made from the sets and cleaned, a one-facet part's lists hold no more room
// than their elements (the lists' grow-by steps of 10 to 50 reserve none).
TEST(FacePipeline, PartsOfOneFacetKeepNoSpareRoom)
{
    d3D_PgonsA sets;
    for (int i = 0; i < 3; ++i) {
        d3D_Pgons1 set;
        P3A corners;
        for (const P3& p : {P3{0, 0, double(i)}, P3{1, 0, 0}, P3{0, 1, 0}})
            corners.Add(p);
        set.AddFacePoints(corners);
        sets.Add(set);
    }
    PartsA_C3D model;
    model = PgonsA_ToPartsA(std::move(sets));
    const auto room = [](const auto& list) { return std::as_const(list).Items().Vector().capacity(); };
    const auto expectExact = [&](const char* stage) {
        ASSERT_EQ(model.GetCount(), 3) << stage;
        for (int i = 0; i < 3; ++i) {
            const Parts1& part = std::as_const(model.m_parts).GetData()[i];
            EXPECT_EQ(room(part.m_vertices), size_t(part.GetVertexCount())) << stage << i;
            EXPECT_EQ(part.m_vertexFlags.Vector().capacity(), size_t(part.GetVertexCount())) << stage << i;
            EXPECT_EQ(room(part.m_faces), size_t(part.GetFaceCount())) << stage << i;
            EXPECT_EQ(room(part.m_edges), size_t(part.GetEdgeCount())) << stage << i;
            EXPECT_EQ(room(part.m_lines), size_t(part.GetLineCount())) << stage << i;
        }
    };
    expectExact("made ");
    PartsA_CleanSolid(model);
    expectExact("cleaned ");
    EXPECT_EQ(model.GetAt(0).GetEdgeCount(), 3);
    EXPECT_EQ(model.GetAt(0).GetLineCount(), 3);
}
