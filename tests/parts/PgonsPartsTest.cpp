// Polygon sets to parts and parts to polygon sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "geometry/d3D_Polygons.h"
#include "parts/PartsA.h"
#include "parts/PgonsParts.h"
#include "tests/parts/SearchWindow.h"
#include "tests/parts/FaceCornerList.h"

namespace {

d3D_Pgons1 Set(std::initializer_list<P3> vertices, std::initializer_list<std::vector<int>> faces,
               const wchar_t* name, int color)
{
    d3D_Pgons1 s;
    s.SetName(name);
    s.SetColor(color);
    for (const P3& p : vertices)
        s.Vertices().Add(p);
    for (const std::vector<int>& f : faces) {
        Pi3A face;
        for (int v : f)
            face.Add(Pi3(v, -1, -1));
        s.AddFace(face);
    }
    return s;
}

TEST(PgonsPartsTest, SetsBecomePartsAndEmptyOnesAreDropped)
{
    d3D_PgonsA sets;
    sets.SetName(L"model");
    // Two triangles over four vertices; vertex 4 is used by nothing.
    sets.Add(Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {2, 1, 3}}, L"first", 0x0000FF));
    sets.Add(Set({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, L"second", 0x00FF00));
    d3D_Pgons1 lines = Set({{0, 0, 0}, {0, 0, 2}}, {}, L"third", -1);
    lines.Edges().Add(Pi2(0, 1));
    sets.Add(lines);

    const PartsA parts = PgonsA_ToPartsA(sets);
    EXPECT_EQ(parts.GetName(), L"model");
    ASSERT_EQ(parts.GetCount(), 2);
    const Parts1 a = parts.GetAt(0), c = parts.GetAt(1);
    EXPECT_EQ(a.GetName(), L"first");
    EXPECT_EQ(a.GetPenColor(), COLORREF(0x0000FF));
    EXPECT_EQ(a.GetVertexCount(), 4);
    ASSERT_EQ(a.GetFaceCount(), 2);
    EXPECT_EQ(Corners(a.GetFace(0)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Corners(a.GetFace(1)), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(a.GetFace(1).m_attr, 0);
    EXPECT_EQ(c.GetName(), L"third");
    EXPECT_EQ(c.GetPenColor(), COLORREF(0xFFFFFFFF)); // the material's -1 as it stands
    EXPECT_EQ(c.GetLineCount(), 1);
    EXPECT_EQ(c.GetFaceCount(), 0);
    EXPECT_TRUE(c.GetLineEnd(0) == P3(0, 0, 2));
}

// The elements of the parts in order, as text: name, pen, vertices, face
// corners and lines of each part.
std::wstring PartsText(const PartsA& parts)
{
    std::wostringstream out;
    for (int i = 0; i < parts.GetCount(); ++i) {
        const Parts1 p = parts.GetAt(i);
        out << static_cast<const wchar_t*>(p.GetName()) << ' ' << p.GetPenColor() << " v";
        for (int v = 0; v < p.GetVertexCount(); ++v)
            out << ' ' << p.GetVertex(v).x << ',' << p.GetVertex(v).y << ',' << p.GetVertex(v).z;
        for (int f = 0; f < p.GetFaceCount(); ++f) {
            out << " f";
            for (int c : Corners(p.GetFace(f)))
                out << ' ' << c;
        }
        for (int l = 0; l < p.GetLineCount(); ++l)
            out << " l " << p.GetLine(l).m_vertex1 << ' ' << p.GetLine(l).m_vertex2;
        out << '\n';
    }
    return out.str();
}

// Sets given up as their parts are made give the same parts, and are left
// empty: faces of three corners or more, faces of two, edges, corners
// outside the vertices, a set that makes no part.
TEST(PgonsPartsTest, SetsLetGoGiveTheSameParts)
{
    d3D_PgonsA sets;
    sets.SetName(L"model");
    sets.Add(Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {2, 1, 3}}, L"first", 0x0000FF));
    sets.Add(Set({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, L"second", 0x00FF00));
    d3D_Pgons1 lines = Set({{1, 1, 1}, {2, 1, 1}}, {{0, 1, 99}, {-1, 0, 1}}, L"third", -1);
    lines.Edges().Add(Pi2(0, 1));
    sets.Add(lines);
    const PartsA kept = PgonsA_ToPartsA(sets);
    d3D_PgonsA given = sets;
    const PartsA made = PgonsA_ToPartsA(std::move(given));
    EXPECT_EQ(PartsText(made), PartsText(kept));
    EXPECT_EQ(made.GetName(), L"model");
    EXPECT_EQ(given.GetCount(), 0);
    EXPECT_EQ(sets.GetCount(), 3);
}

TEST(PgonsPartsTest, CornersOutsideTheVerticesReadAsTheZeroPoint)
{
    d3D_PgonsA sets;
    d3D_Pgons1 s = Set({{1, 1, 1}, {2, 1, 1}}, {{0, 1, 99}, {-1, 0, 1}, {1, 0, 1000000000}}, L"bad", 0);
    s.Edges().Add(Pi2(0, 77));
    sets.Add(s);
    const PartsA parts = PgonsA_ToPartsA(sets);
    ASSERT_EQ(parts.GetCount(), 1);
    const Parts1 p = parts.GetAt(0);
    EXPECT_EQ(p.GetVertexCount(), 3); // the two vertices and the zero point, once
    EXPECT_TRUE(p.GetVertex(2) == P3(0, 0, 0));
    EXPECT_EQ(Corners(p.GetFace(0)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Corners(p.GetFace(1)), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Corners(p.GetFace(2)), (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(p.GetLineEnd(0) == P3(0, 0, 0));
    // The source keeps its own vertex array as it was.
    EXPECT_EQ(sets.GetAt(0).GetVertexCount(), 2);
}

// A set of random faces (3 to 5 corners, some of 2) over a small grid whose
// positions repeat at other vertex indices, with -0 beside 0, NaN corners,
// corners outside the vertices and a few edges.
d3D_Pgons1 MixedSet(unsigned seed, int faces, int vertices = 400)
{
    std::mt19937 rng(seed);
    d3D_Pgons1 s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < vertices; ++i) {
        const int k = int(rng() % unsigned(vertices * 3 / 8));
        P3 p(k % 7, k / 7 % 5, k / 35);
        if (rng() % 20 == 0)
            p.x = p.x == 0 ? -0.0 : p.x;
        if (rng() % 97 == 0)
            p.y = nan;
        s.Vertices().Add(p);
    }
    for (int f = 0; f < faces; ++f) {
        Pi3A face;
        const int n = rng() % 30 == 0 ? 2 : 3 + int(rng() % 3);
        for (int c = 0; c < n; ++c)
            face.Add(Pi3(rng() % 200 == 0 ? vertices + int(rng() % 5) : int(rng() % unsigned(vertices)), -1, -1));
        s.Faces().Add(face);
    }
    for (int e = 0; e < 20; ++e)
        s.Edges().Add(Pi2(int(rng() % 400), int(rng() % 401)));
    return s;
}

// The part made the plain way: each face's corner points through AddFace,
// each edge through AddLine.
Parts1 FaceByFace(const d3D_Pgons1& set)
{
    ResetSearchState();
    Parts1 part;
    for (const Pi3A& face : set.Faces()) {
        if (face.GetSize() < 3)
            continue;
        P3A corners;
        for (const Pi3& c : face)
            corners.Add(set.Vertices().GetAt(c.v));
        part.AddFace(corners, 0);
    }
    for (const Pi2& e : set.Edges())
        part.AddLine(set.Vertices().GetAt(e.a), set.Vertices().GetAt(e.b));
    return part;
}

void ExpectSameParts1(const Parts1& want, const Parts1& got)
{
    ASSERT_EQ(want.GetVertexCount(), got.GetVertexCount());
    for (int i = 0; i < want.GetVertexCount(); ++i) {
        const P3 a = want.GetVertex(i), b = got.GetVertex(i);
        ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "vertex " << i; // zero signs and NaNs too
        ASSERT_EQ(want.m_vertexFlags.GetAt(i), got.m_vertexFlags.GetAt(i)) << "flag " << i;
    }
    ASSERT_EQ(want.GetFaceCount(), got.GetFaceCount());
    for (int i = 0; i < want.GetFaceCount(); ++i) {
        const Face a = want.GetFace(i), b = got.GetFace(i);
        ASSERT_EQ(Corners(a), Corners(b)) << "face " << i;
        ASSERT_EQ(std::vector<int>(a.m_edges.begin(), a.m_edges.end()),
                  std::vector<int>(b.m_edges.begin(), b.m_edges.end()));
        ASSERT_EQ(a.m_attr, b.m_attr);
        ASSERT_EQ(a.m_extra, b.m_extra);
    }
    ASSERT_EQ(want.GetLineCount(), got.GetLineCount());
    for (int i = 0; i < want.GetLineCount(); ++i) {
        EXPECT_EQ(want.GetLine(i).m_vertex1, got.GetLine(i).m_vertex1);
        EXPECT_EQ(want.GetLine(i).m_vertex2, got.GetLine(i).m_vertex2);
    }
}

// Each set vertex is searched once and the faces are made in parallel; the
// part is the one of adding face by face, with the whole table searched and
// with a window (where a position seen long ago is added again).
TEST(PgonsPartsTest, PartIsTheOneOfAddingFaceByFace)
{
    struct Case {
        unsigned seed;
        int faces;
        int window;
    };
    for (const Case c : {Case{1, 300, -1}, Case{2, 9000, -1}, Case{3, 300, 20}, Case{4, 9000, 50}}) {
        SearchWindow window(c.window);
        d3D_PgonsA sets;
        sets.Add(MixedSet(c.seed, c.faces));
        const Parts1 want = FaceByFace(sets.GetAt(0));
        ResetSearchState();
        const PartsA parts = PgonsA_ToPartsA(sets);
        ASSERT_EQ(parts.GetCount(), 1);
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " window " << c.window);
        ExpectSameParts1(want, parts.GetAt(0));
    }
}

// The vertices of the parts' walk the plain way: each set vertex through
// AddVertex at its first corner in face order (a NaN or a corner outside
// the vertices at each of its corners), then the edges through AddLine.
Parts1 VertexByVertex(const d3D_Pgons1& set)
{
    ResetSearchState();
    Parts1 part;
    const P3A& vertices = set.Vertices();
    std::vector<int> added(size_t(vertices.GetSize()), -1);
    for (const Pi3A& face : set.Faces()) {
        if (face.GetSize() < 3)
            continue;
        for (const Pi3& c : face) {
            const P3 p = vertices.GetAt(c.v);
            if (c.v < 0 || c.v >= vertices.GetSize() || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
                part.AddVertex(p, 1);
            else if (added[size_t(c.v)] < 0)
                added[size_t(c.v)] = part.AddVertex(p, 1);
        }
    }
    for (const Pi2& e : set.Edges())
        part.AddLine(vertices.GetAt(e.a), vertices.GetAt(e.b));
    return part;
}

// The part's vertices are found through an index of their own: the same
// vertices, lines and search state (direction, count, window) as AddVertex
// gives, also past the search count's wrap at 1000.
TEST(PgonsPartsTest, VerticesAndSearchStateAreThoseOfAddVertex)
{
    struct Case {
        unsigned seed;
        int faces;
        int vertices;
    };
    // The last case's set is long enough to be parted into many buckets by the team.
    for (const Case c : {Case{5, 40, 400}, Case{6, 900, 400}, Case{7, 9000, 3000}, Case{8, 3, 3}, Case{9, 60000, 50000}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " vertices " << c.vertices);
        d3D_PgonsA sets;
        sets.Add(MixedSet(c.seed, c.faces, c.vertices));
        const Parts1 want = VertexByVertex(sets.GetAt(0));
        const P3ASearchState wantState = CurrentP3ASearchState();
        ResetSearchState();
        const PartsA parts = PgonsA_ToPartsA(sets);
        const P3ASearchState got = CurrentP3ASearchState();
        ASSERT_EQ(parts.GetCount(), 1);
        const Parts1& part = parts.m_parts.GetData()[0];
        ASSERT_EQ(want.GetVertexCount(), part.GetVertexCount());
        for (int i = 0; i < want.GetVertexCount(); ++i) {
            const P3 a = want.GetVertex(i), b = part.GetVertex(i);
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "vertex " << i;
            ASSERT_EQ(want.m_vertexFlags.GetAt(i), part.m_vertexFlags.GetAt(i)) << "flag " << i;
        }
        ASSERT_EQ(want.GetLineCount(), part.GetLineCount());
        for (int i = 0; i < want.GetLineCount(); ++i) {
            EXPECT_EQ(want.GetLine(i).m_vertex1, part.GetLine(i).m_vertex1);
            EXPECT_EQ(want.GetLine(i).m_vertex2, part.GetLine(i).m_vertex2);
        }
        EXPECT_EQ(wantState.direction, got.direction);
        EXPECT_EQ(wantState.count, got.count);
        EXPECT_EQ(wantState.window, got.window);
    }
}

TEST(PgonsPartsTest, PartBecomesPolygonSet)
{
    Parts p;
    P3A quad;
    for (const P3& q : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0)})
        quad.Add(q);
    p.AddFace0(quad, 1);                          // vertices 0..3: an open chain of three edges
    p.AddLine(P3(5, 5, 5), P3(6, 5, 5));          // vertices 4, 5
    p.AddFace(quad, 1);                           // reuses 0..3
    P3A two;
    two.Add(P3(0, 0, 0));
    two.Add(P3(1, 0, 0));
    p.AddFace(two, 1);                            // two corners: dropped
    p.AddCircle(P3(7, 7, 7), 1.0, 0);             // not carried, its vertices are

    const d3D_Polygons s = d3D_Polygons::d3D_Polygons_Parts(p);
    EXPECT_EQ(s.GetVertexCount(), p.GetVertexCount());
    const Pi2 edges[] = {{4, 5}, {0, 1}, {1, 2}, {2, 3}};
    ASSERT_EQ(s.GetEdgeCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.Edges().GetAt(i), edges[i]) << i;
    ASSERT_EQ(s.GetCount(), 1);
    const Pi3A face = s.GetFace(0);
    ASSERT_EQ(face.GetSize(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(face.GetAt(k).v, k);
    EXPECT_TRUE(s.Normals().GetAt(face.GetAt(0).n) == P3(0, 0, 1));
    EXPECT_EQ(s.GetTexCoordCount(), 0);
}

TEST(PgonsPartsTest, PartsListBecomesPolygonSetsWithTexturesAndCreaseNormals)
{
    Parts cube, lines;
    cube.AddBox(P3(0, 0, 0), P3(1, 1, 1));
    lines.AddLine(P3(0, 0, 5), P3(1, 0, 5));
    PartsA list;
    list.SetName(L"model");
    Parts1 black(cube, 0x000000, 0, L"black pen");
    black.MetricB::SetColor(0x00FF00);
    Parts1 red(cube, 0x0000FF, 0, L"red pen");
    red.MetricB::SetColor(0x00FF00);
    list.Add(black);
    list.Add(red);
    list.Add(Parts1(lines, 0x123456, 0, L"lines"));

    const d3D_PgonsA sets = d3D_PgonsA::d3D_PgonsA_Parts(list);
    EXPECT_EQ(sets.GetName(), L"model");
    ASSERT_EQ(sets.GetCount(), 3);
    struct Expect {
        const wchar_t* name;
        int color;
    };
    const Expect expect[] = {{L"black pen", 0x00FF00}, {L"red pen", 0x0000FF}, {L"lines", 0x123456}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets.GetAt(i).GetName(), expect[i].name) << i;
        EXPECT_EQ(sets.GetAt(i).GetColor(), expect[i].color) << i;
    }
    const d3D_Pgons1 box = sets.GetAt(0);
    EXPECT_EQ(box.GetVertexCount(), 8);
    ASSERT_EQ(box.GetCount(), 6);
    EXPECT_GT(box.GetTexCoordCount(), 0);
    // Faces meet at 90 degrees, above the crease angle: every corner keeps
    // its face's own normal.
    for (int f = 0; f < 6; ++f) {
        const Pi3A face = box.GetFace(f);
        const P3A polygon = cube.GetFacePolygon(f);
        const P3 area = polygon.GetAreaVector();
        const double length = std::sqrt(area.x * area.x + area.y * area.y + area.z * area.z);
        for (int k = 0; k < face.GetSize(); ++k) {
            EXPECT_GE(face.GetAt(k).t, 0) << f;
            const P3 n = box.Normals().GetAt(face.GetAt(k).n);
            EXPECT_NEAR(n.x, area.x / length, 1e-12) << f;
            EXPECT_NEAR(n.y, area.y / length, 1e-12) << f;
            EXPECT_NEAR(n.z, area.z / length, 1e-12) << f;
        }
    }
    const d3D_Pgons1 only = sets.GetAt(2);
    EXPECT_EQ(only.GetCount(), 0);
    EXPECT_EQ(only.GetEdgeCount(), 1);
    EXPECT_EQ(only.GetTexCoordCount(), 0);

    // And back: the cube part again, named after it, with its material colour.
    const PartsA back = PgonsA_ToPartsA(sets);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetAt(0).GetVertexCount(), 8);
    EXPECT_EQ(back.GetAt(0).GetFaceCount(), 6);
    EXPECT_EQ(back.GetAt(0).GetName(), L"black pen");
    EXPECT_EQ(back.GetAt(0).GetPenColor(), COLORREF(0x00FF00));
}

} // namespace
