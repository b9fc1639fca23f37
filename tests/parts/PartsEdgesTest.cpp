#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "parts/FaceArea.h"
#include "parts/Parts.h"
#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "system/Message.h"
#include "tests/common/FakeProgressSink.h"
#include "tests/common/PointLists.h"
#include "tests/parts/EdgesByScan.h"
#include "tests/parts/SearchWindow.h"
#include "tests/common/ThreadCount.h"

namespace {

// The kinds of the part's edges in order, as letters.
std::string Kinds(const Parts& part)
{
    std::string kinds;
    for (int i = 0; i < part.GetEdgeCount(); ++i)
        kinds += char(part.GetEdge(i).m_kind);
    return kinds;
}

void AddCube(Parts& part)
{
    const P3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads)
        part.AddFace(P3AOf({c[q[0]], c[q[1]], c[q[2]], c[q[3]]}), 1);
}

// Triangle (0,0,0) (1,0,0) (0,1,0) and a second one beyond its side from
// (0,1,0) to (0,0,0), turned out of the plane about that side by the angle.
void AddFold(Parts& part, double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    part.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1);
    part.AddFace(P3AOf({{0, 1, 0}, {-std::cos(r), 0.5, std::sin(r)}, {0, 0, 0}}), 1);
}

struct EdgeCase {
    const char* name;
    std::function<void(Parts&)> build;
    std::string kinds;
    int linesAdded;
};

TEST(PartsEdgesTest, KindsAndLinesOfSmallParts)
{
    const EdgeCase cases[] = {
        {"cube", AddCube, "NNNNNNNNNNNN", 12},
        {"coplanar triangles", [](Parts& p) { AddFold(p, 0); }, "NNeNN", 4},
        {"20 degree fold", [](Parts& p) { AddFold(p, 20); }, "NNhNN", 4},
        {"100 degree fold", [](Parts& p) { AddFold(p, 100); }, "NNNNN", 5},
        {"lines only",
         [](Parts& p) {
             p.AddLine({0, 0, 0}, {1, 0, 0});
             p.AddLine({1, 0, 0}, {1, 1, 0});
         },
         "ll", 0},
        {"collinear face beside a triangle",
         [](Parts& p) {
             p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1);
             p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1);
         },
         "NNN", 3},
        {"same-direction shared side",
         [](Parts& p) {
             p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1);
             p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}), 1);
         },
         "NNNNNN", 6},
        {"repeated corner", [](Parts& p) { p.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1); },
         "NNN", 3},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSearchState();
        Parts part;
        c.build(part);
        const int lines = part.GetLineCount();
        ASSERT_TRUE(part.MakeEdges());
        EXPECT_EQ(Kinds(part), c.kinds);
        EXPECT_EQ(part.GetLineCount() - lines, c.linesAdded);
        for (int i = 0; i < part.GetEdgeCount(); ++i)
            EXPECT_EQ(part.GetEdge(i).m_flag, c.kinds[size_t(i)] == 'l' ? 1 : 0) << i;
        // Every side with two corners found its edge, when there is one.
        for (int f = 0; f < part.GetFaceCount(); ++f) {
            const Face face = part.GetFace(f);
            for (int j = 0; j < face.GetSideCount(); ++j) {
                const int a = face.GetSideStart(j), b = face.GetSideEnd(j);
                if (a == b)
                    continue;
                const int k = face.m_edges.GetAt(j);
                if (k < 0) {
                    EXPECT_LT(part.m_edges.FindByScan(a, b), 0) << "face " << f << " side " << j;
                    continue;
                }
                const Edge1 e = part.GetEdge(k);
                EXPECT_TRUE((e.m_vertex1 == a && e.m_vertex2 == b) || (e.m_vertex1 == b && e.m_vertex2 == a))
                    << "face " << f << " side " << j;
            }
        }
        // A second run finds every pair known.
        const int edges = part.GetEdgeCount();
        const int linesAfter = part.GetLineCount();
        ASSERT_TRUE(part.MakeEdges());
        EXPECT_EQ(part.GetEdgeCount(), edges);
        EXPECT_EQ(part.GetLineCount(), linesAfter);
    }
}

TEST(PartsEdgesTest, SharedEdgeLinksBothFacesAndBorderLinksOne)
{
    ResetSearchState();
    Parts part;
    AddFold(part, 20);
    part.MakeEdges();
    ASSERT_EQ(part.GetEdgeCount(), 5);
    const Edge1 shared = part.GetEdge(2);
    EXPECT_EQ(shared.m_face1, 0);
    EXPECT_EQ(shared.m_face2, 1);
    EXPECT_EQ(shared.m_extra, -1);
    const Edge1 border = part.GetEdge(3);
    EXPECT_EQ(border.m_face1, 1);
    EXPECT_EQ(border.m_face2, -1);
}

TEST(PartsEdgesTest, PointEdgeListsTakeEveryEdgeAtTheVertexInOrder)
{
    ResetSearchState();
    Parts part;
    AddCube(part);
    part.AddPoint2({1, 1, 1}, 7);
    part.AddPoint2({5, 5, 5}, 3);
    Point stale = part.GetPoint2(1);
    stale.m_extra = 4;
    stale.m_edges.Add(0);
    part.SetPoint2(1, stale);
    part.MakeEdges();

    const Point corner = part.GetPoint2(0);
    EXPECT_EQ(corner.m_value, 7);
    EXPECT_EQ(corner.m_extra, -1);
    ASSERT_EQ(corner.m_edges.GetSize(), 3);
    for (int k = 0; k < 3; ++k) {
        const Edge1 e = part.GetEdge(corner.m_edges[k]);
        EXPECT_TRUE(e.m_vertex1 == corner.m_vertex || e.m_vertex2 == corner.m_vertex);
        if (k > 0) {
            EXPECT_LT(corner.m_edges[k - 1], corner.m_edges[k]);
        }
    }
    const Point alone = part.GetPoint2(1);
    EXPECT_EQ(alone.m_value, 3);
    EXPECT_EQ(alone.m_extra, -1);
    EXPECT_EQ(alone.m_edges.GetSize(), 0);
}

TEST(PartsEdgesTest, FaceEdgeLinksKeepKnownEntriesAndPadShortLists)
{
    ResetSearchState();
    Parts part;
    AddCube(part);
    part.MakeEdges();
    const Face filled = part.GetFace(0);
    // A face read with no edge list, and one whose first entry is set by hand.
    Face bare = filled;
    bare.m_edges.RemoveAll();
    part.SetFace(0, bare);
    Face marked = part.GetFace(1);
    marked.m_edges[0] = 11;
    marked.m_edges[1] = -1;
    part.SetFace(1, marked);

    ASSERT_TRUE(part.MakeFaceEdgeLinks());
    const Face padded = part.GetFace(0);
    ASSERT_EQ(padded.m_edges.GetSize(), 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(padded.m_edges[j], filled.m_edges[j]);
    EXPECT_EQ(part.GetFace(1).m_edges[0], 11);
    EXPECT_GE(part.GetFace(1).m_edges[1], 0);
}

// Random parts over a few grid positions: shared, repeated, same-direction
// and non-manifold sides, flat and collinear faces, corners repeated or
// outside the table, edge entries set by hand, lines, second points,
// sometimes edges already there.
Parts RandomPart(std::mt19937& rng)
{
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Parts part;
    const int pool = 4 + pick(10);
    for (int i = 0; i < pool; ++i)
        part.m_vertices.Add(P3{double(pick(3)), double(pick(3)), double(pick(2))});
    part.m_vertexFlags.SetSize(pool);
    const int outside[] = {-1, pool, pool + 1, 2000000000, -2000000000};
    std::vector<Face> faces;
    const int faceCount = pick(4) == 0 ? 0 : pick(40);
    for (int i = 0; i < faceCount; ++i) {
        Face face;
        if (!faces.empty() && pick(3) == 0) {
            face = faces[size_t(pick(int(faces.size())))];
            if (pick(2))
                face.Reverse();
        } else {
            const int corners = pick(6);
            for (int j = 0; j < corners; ++j)
                face.m_vertices.Add(pick(8) == 0 ? outside[pick(5)] : pick(pool));
            for (int j = 0; j < corners; ++j)
                face.m_edges.Add(-1);
        }
        if (pick(10) == 0)
            face.m_edges.RemoveAll();
        else if (face.m_edges.GetSize() > 0 && pick(5) == 0)
            face.m_edges[pick(int(face.m_edges.GetSize()))] = pick(4);
        faces.push_back(face);
        part.m_faces.Add(face);
    }
    for (int i = pick(4); i > 0; --i)
        part.AddLine(part.GetVertex(pick(pool)), part.GetVertex(pick(pool)));
    if (pick(3) == 0)
        part.AddEdge(part.GetVertex(pick(pool)), part.GetVertex(pick(pool)), 'w', -1, -1, 2);
    for (int i = pick(4); i > 0; --i)
        part.AddPoint2(part.GetVertex(pick(pool)), pick(3));
    return part;
}

void ExpectSameEdgeScan(const Parts& fast, const Parts& scan)
{
    EXPECT_EQ(fast.m_vertices.ToText(), scan.m_vertices.ToText());
    EXPECT_EQ(fast.m_edges.ToText(), scan.m_edges.ToText());
    EXPECT_EQ(fast.m_lines.ToText(), scan.m_lines.ToText());
    EXPECT_EQ(fast.m_faces.ToText(), scan.m_faces.ToText());
    EXPECT_EQ(fast.Points2().ToText(), scan.Points2().ToText());
}

TEST(PartsEdgesTest, RandomPartsGetTheEdgesOfThePlainScans)
{
    std::mt19937 rng(112);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Parts original = RandomPart(rng);
        Parts fast = original, scan = original;
        for (int run = 0; run < 2; ++run) {
            ResetSearchState();
            FindFacesOfSideStart() = 0;
            fast.MakeEdges();
            ResetSearchState();
            FindFacesOfSideStart() = 0;
            edges_by_scan::MakeEdges(scan);
            ExpectSameEdgeScan(fast, scan);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The normals MakeEdges hands back are the made part's faces' own, bit for
// bit, and asking for them changes nothing it makes.
TEST(PartsEdgesTest, NormalsHandedBackAreTheFacesOwn)
{
    std::mt19937 rng(113);
    auto bits = [](const P3& p) { return std::vector<uint64_t>{std::bit_cast<uint64_t>(p.x), std::bit_cast<uint64_t>(p.y), std::bit_cast<uint64_t>(p.z)}; };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Parts original = RandomPart(rng);
        Parts plain = original, handing = original;
        ResetSearchState();
        FindFacesOfSideStart() = 0;
        plain.MakeEdges();
        ResetSearchState();
        FindFacesOfSideStart() = 0;
        P3A normals;
        normals.Add(P3{9, 9, 9});
        handing.MakeEdges(normals);
        ExpectSameEdgeScan(handing, plain);
        ASSERT_EQ(normals.GetSize(), handing.GetFaceCount());
        for (int i = 0; i < handing.GetFaceCount(); ++i)
            EXPECT_EQ(bits(normals.GetAt(i)), bits(FaceAreaVector(handing, i).Unit())) << "face " << i;
    }
}

// Many edges at one vertex (a fan's centre, with repeated and reversed
// triangles and edges already there) are looked up as the scans find them:
// the first edge joining each pair.
TEST(PartsEdgesTest, FanCentreLinksTheFirstEdgeOfEachPair)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Parts part;
        const int spokes = 20 + int(rng() % 60);
        auto rim = [&](int k) {
            const double a = 2 * std::numbers::pi * (k % spokes) / spokes;
            return P3{std::cos(a), std::sin(a), double(k % 3) * 0.1};
        };
        for (int k = 0; k < spokes; ++k) {
            part.AddFace(P3AOf({{0, 0, 0}, rim(k), rim(k + 1)}), 1);
            if (rng() % 4 == 0)
                part.AddFace(P3AOf({rim(k + 1), rim(k), {0, 0, 0}}), 1);
            if (rng() % 5 == 0)
                part.AddLine(P3{0, 0, 0}, rim(int(rng() % unsigned(spokes))));
        }
        if (round % 2)
            part.AddEdge(P3{0, 0, 0}, rim(3), 'w', -1, -1, 2);
        Parts scan = part;
        ResetSearchState();
        FindFacesOfSideStart() = 0;
        part.MakeEdges();
        ResetSearchState();
        FindFacesOfSideStart() = 0;
        edges_by_scan::MakeEdges(scan);
        ExpectSameEdgeScan(part, scan);
    }
}

// The area vector read from the table has the bits of the polygon's own,
// for faces with corners outside the table, short faces and bad indices.
TEST(PartsEdgesTest, FaceAreaVectorIsThePolygons)
{
    Parts part;
    part.m_vertices.Add(P3{0.1, -0.0, 3});
    part.m_vertices.Add(P3{1e300, 2, -7.5});
    part.m_vertices.Add(P3{-0.3, 4, 1.0 / 3});
    part.m_vertices.Add(P3{5, 5, 5});
    const std::vector<std::vector<int>> corners = {
        {0, 1, 2}, {0, 1, 2, 3}, {3, 2, 1, 0, 2}, {}, {1}, {1, 2}, {0, -1, 2}, {4, 0, 1}, {2, 2000000000, 3, 1}};
    for (const auto& list : corners) {
        Face face;
        for (int v : list)
            face.m_vertices.Add(v);
        part.m_faces.Add(face);
    }
    auto bits = [](const P3& p) { return std::vector<uint64_t>{std::bit_cast<uint64_t>(p.x), std::bit_cast<uint64_t>(p.y), std::bit_cast<uint64_t>(p.z)}; };
    for (int i = -1; i <= part.GetFaceCount(); ++i)
        EXPECT_EQ(bits(FaceAreaVector(part, i)), bits(part.GetFacePolygon(i).GetAreaVector())) << "face " << i;
}

TEST(PartsEdgesTest, NormalLoopCountsEveryFaceOnEveryThread)
{
    ResetSearchState();
    Parts part;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-10, 10);
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        part.AddFace(P3AOf({{coord(rng), coord(rng), 0}, {coord(rng), coord(rng), 1}, {coord(rng), 0, coord(rng)}}), 1);

    const ScopedThreadCount restoreThreads;
    omp_set_num_threads(8);
    P3A normals;
    normals.SetSize(n);
    Message progress;
    progress.SetRange(n);
    Parts_CalcFaceNormalsWorker(normals, progress, part);

    EXPECT_EQ(progress.GetPos(), n);
    for (int i = 0; i < n; i += 97)
        EXPECT_EQ(normals.GetAt(i), part.GetFacePolygon(i).GetAreaVector().Unit());
}

// A sink that counts the looks at the event queue made outside a parallel
// region (where the window's events may run).
struct LevelSink : FakeSink {
    LevelSink() : FakeSink(false) {}
    void PeekQueue() override
    {
        if (omp_get_level() == 0)
            ++outside;
    }
    int outside = 0;
};

std::atomic<DWORD> g_tick{0};

TEST(PartsEdgesTest, NormalLoopDrawsBetweenBlocksOutsideTheParallelLoop)
{
    Parts part;
    const int n = 140000; // more than two of the loop's blocks
    for (int i = 0; i < n; ++i)
        part.AddFace(P3AOf({{double(i), 0, 0}, {double(i) + 1, 0, 0}, {double(i), 1, double(i % 3)}}), 1);
    LevelSink sink;
    CWnd window; // no window behind it
    SetProgressSink(&sink);
    SetThreadMainWnd(&window);
    // Every look at the clock finds a draw due.
    SetTickSource([] { return g_tick += 1000; });
    P3A normals;
    normals.SetSize(n);
    Message progress;
    progress.SetRange(n);
    const int before = sink.outside;
    Parts_CalcFaceNormalsWorker(normals, progress, part);
    const int during = sink.outside - before;
    SetTickSource(nullptr);
    SetThreadMainWnd(nullptr);
    SetProgressSink(nullptr);

    EXPECT_GE(during, 3) << "the loop drew no progress where the window's events may run";
    EXPECT_EQ(progress.GetPos(), n);
    EXPECT_EQ(sink.foreignCalls.load(), 0);
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(normals.GetAt(i), part.GetFacePolygon(i).GetAreaVector().Unit());
}

} // namespace

namespace {

// An n x n grid of triangles over random integer heights (flat, soft and
// sharp joints), its table without repeated points.
Parts HeightGrid(int n, std::mt19937& rng)
{
    std::vector<double> h(size_t((n + 1) * (n + 1)));
    for (double& z : h)
        z = double(rng() % 3);
    auto at = [&](int i, int j) { return P3{double(i), double(j), h[size_t(i * (n + 1) + j)]}; };
    Parts part;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            part.AddFace(P3AOf({at(i, j), at(i + 1, j), at(i + 1, j + 1)}), 1);
            part.AddFace(P3AOf({at(i, j), at(i + 1, j + 1), at(i, j + 1)}), 1);
        }
    return part;
}

std::string SearchStateText()
{
    const P3ASearchState& s = CurrentP3ASearchState();
    return std::to_string(s.direction) + " " + std::to_string(s.count) + " " + std::to_string(s.window);
}

} // namespace

// Where the table's points all differ, the edges' own vertices are not
// searched: the edges, lines and vertices of the plain scans, and the
// search state their searches leave, also with NaN vertices, corners
// outside the table and a search window; on grids large enough for the
// edges to be written in parallel, blocks of faces apart, too.
TEST(PartsEdgesTest, TablesOfDifferentPointsAnswerAsTheSearches)
{
    std::mt19937 rng(41);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        int window;
        std::function<void(Parts&)> spoil;
        int grid = 14;
    };
    const auto nanVertices = [&](Parts& part) {
        part.AddFace(P3AOf({P3{nan, 0, 0}, P3{0, 0, 0}, P3{0, 1, 0}}), 1);
        part.AddFace(P3AOf({P3{0, 1, 0}, P3{0, 0, 0}, P3{1, nan, 0}}), 1);
    };
    const auto cornersOutside = [](Parts& part) {
        part.m_faces.Add(Face::Face_Tri(0, part.GetVertexCount(), 1));
        part.m_faces.Add(Face::Face_Tri(1, part.GetVertexCount() + 3, 0));
    };
    // Flat faces among the grid's: they give no sides.
    const auto flatFaces = [](Parts& part) {
        part.m_faces.Add(Face::Face_Tri(0, 1, 1));
        part.m_faces.Add(Face::Face_Tri(2, 2, 2));
    };
    // Faces again, one turned round: sides that two faces run the same
    // way, left unpaired, whose faces are looked up.
    const auto repeatedFaces = [](Parts& part) {
        for (int f : {0, 7, 1500, 3001}) {
            part.m_faces.Add(part.GetFace(f));
            Face turned = part.GetFace(f + 1);
            turned.Reverse();
            part.m_faces.Add(turned);
        }
    };
    const Case cases[] = {
        {"plain", -1, [](Parts&) {}},
        {"NaN vertices", -1, nanVertices},
        {"corners outside the table", -1, cornersOutside},
        {"search window", 40, [](Parts&) {}},
        {"large plain", -1, [](Parts&) {}, 50},
        {"large with flat faces", -1, flatFaces, 50},
        {"large with repeated faces", -1, repeatedFaces, 50},
        {"large with NaN vertices", -1, nanVertices, 50},
        {"large with corners outside the table", -1, cornersOutside, 50},
        {"large with a search window", 100, [](Parts&) {}, 50},
        // A point the table holds twice, the second time with -0: the
        // table's check must find the repeat and let the searches answer.
        {"a point repeated with -0",
         -1,
         [](Parts& part) {
             const P3 p = part.GetVertex(0);
             ASSERT_EQ(p.x, 0);
             const int v = part.GetVertexCount();
             part.m_vertices.Add(P3{-p.x, p.y, p.z});
             part.m_vertexFlags.Add(1);
             part.m_faces.Add(Face::Face_Tri(1, v, 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts fast = HeightGrid(c.grid, rng);
        c.spoil(fast);
        Parts scan = fast;
        SearchWindow window(c.window);
        CurrentP3ASearchState() = P3ASearchState{1, 5, -1};
        FindFacesOfSideStart() = 0;
        fast.MakeEdges();
        const std::string fastState = SearchStateText();
        const int fastStart = FindFacesOfSideStart();
        CurrentP3ASearchState() = P3ASearchState{1, 5, -1};
        FindFacesOfSideStart() = 0;
        edges_by_scan::MakeEdges(scan);
        ExpectSameEdgeScan(fast, scan);
        EXPECT_EQ(SearchStateText(), fastState);
        EXPECT_EQ(FindFacesOfSideStart(), fastStart);
    }
}
