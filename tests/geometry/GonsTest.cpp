/*
 * Checks that polygon sets survive the trip between the Gons and d3D containers, that moves and
 * copies behave, that the triangle mesh stores equal points once, and that the flat face store
 * acts like a list of corner lists. Two helpers build a small square with a line and turn an edge
 * array into comparable pairs. Each test makes its own data, but inside a test the order matters:
 * later expectations rely on the vertices, faces or values that earlier calls left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/Gons.h"

namespace {

// A square face without normals or texture coordinates, and the line 0-1-2-3.
Gons1 SquareWithLine(const Material& m)
{
    Gons g;
    g.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // A corner is a vertex index followed by two attribute indices, and -1 means it names none.
    // The round trip below needs this start to show that texture coordinates are added on one way
    // only.
    g.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}});
    g.SetLines({{0, 1, 2, 3}});
    return Gons1::Gons1_Set(g, m.GetColor(), m.GetTexture(), m.GetName());
}

std::vector<std::pair<int, int>> EdgeList(const Pi2A& edges)
{
    std::vector<std::pair<int, int>> out;
    for (const Pi2& e : edges)
        out.emplace_back(e.a, e.b);
    return out;
}

} // namespace

TEST(GonsTest, ConversionsBothWays)
{
    // The whole trip runs once per material, so KeyText has to come through unchanged in both
    // directions for each.
    for (const Material& m : {Material(L"wood", L"w.png", 0x123456), Material(L"", L"", -1)}) {
        GonsA g;
        g.SetName(L"model");
        g.push_back(SquareWithLine(m));

        const d3D_PgonsA a = d3D_PgonsA::d3D_PgonsA_Gons(g);
        EXPECT_EQ(a.GetName(), L"model");
        ASSERT_EQ(a.GetCount(), 1);
        const d3D_Pgons1 s = a.GetAt(0);
        // A line of four points becomes three edges, and no closing edge from 3 to 0 is added.
        EXPECT_EQ(EdgeList(s.Edges()), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
        EXPECT_EQ(s.GetFace(0).GetAt(3), Pi3(3, -1, -1));
        EXPECT_EQ(s.GetTexCoordCount(), 0);
        EXPECT_EQ(s.KeyText(), m.KeyText());

        // The way back does more than copy: it sets the flag, keeps the edges as separate lines
        // and makes texture coordinates.
        const GonsA back = GonsA::GonsA_Pgons(a);
        EXPECT_EQ(back.GetName(), L"model");
        // A new GonsA has the flag off, so a true value here can only come from the conversion.
        EXPECT_TRUE(back.GetFlag());
        ASSERT_EQ(back.size(), 1u);
        const Gons1& b = back[0];
        // The edges are not joined up again: one line of four points comes back as three lines of
        // two.
        EXPECT_EQ(b.Lines(), (GonsLineList{{0, 1}, {1, 2}, {2, 3}}));
        EXPECT_EQ(b.KeyText(), m.KeyText());
        EXPECT_EQ(b.GetCountPoint(), 4);
        // Texture coordinates made at size (100, 100), named by every corner.
        ASSERT_EQ(b.TexCoordList().size(), 4u);
        for (const GonsCorner& c : b.Faces()[0])
            EXPECT_GE(c.z, 0);
        // Vertex 2 lies at x = 1, and 1 / 100 = 0.01.
        EXPECT_EQ(b.TexCoordList()[2].x, 0.01);
        EXPECT_EQ(a.GetAt(0).GetTexCoordCount(), 0); // the source is not changed
    }

    // An array without sets still has to hand over its name and get the flag.
    d3D_PgonsA empty;
    empty.SetName(L"none");
    const GonsA e = GonsA::GonsA_Pgons(empty);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.GetName(), L"none");
    EXPECT_TRUE(e.GetFlag());
}

TEST(GonsTest, MovesAndCopies)
{
    Gons1 s = SquareWithLine(Material(L"m", L"t", 7));
    const Gons1 copy = s;
    Gons1 moved = Gons1::Gons1_Gons(std::move(s));
    EXPECT_EQ(moved.GetCountPoint(), 4);
    EXPECT_EQ(moved.GetName(), L"m");
    EXPECT_EQ(moved.GetColor(), 7);
    // The moved-from set is read on purpose: Gons1_Gons must leave it empty, while the copy taken
    // before the move keeps its polygon.
    EXPECT_EQ(s.GetCountPoint(), 0);
    EXPECT_EQ(s.GetCountLine(), 0);
    EXPECT_EQ(copy.GetCountPoly(), 1);

    GonsA a;
    EXPECT_FALSE(a.GetFlag());
    // The name and m_p2 are kept beside the list elements, so the move constructor has to carry
    // them as well.
    a.m_p2 = P3(1, 2, 3);
    a.SetName(L"n");
    a.push_back(copy);
    GonsA b(std::move(a));
    EXPECT_EQ(b.GetName(), L"n");
    EXPECT_EQ(b.m_p2, P3(1, 2, 3));
    EXPECT_EQ(b.size(), 1u);

    GonsFaceList faces;
    // The list starts with a leftover entry. GetAll must empty it, since the set has no normals,
    // and must accept null for an output that is not wanted.
    Vector3List normals{{1, 0, 0}};
    EXPECT_EQ(copy.GetAll(&faces, nullptr, &normals).size(), 4u);
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_TRUE(normals.empty());
}

TEST(GonsTest, TriangleMeshKeepsVerticesUnique)
{
    Gons3 g;
    const Vector3<double> p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{1, 1, 0};
    // The corners are looked up from last to first, so p2 gets index 0, p1 gets 1 and p0 gets 2,
    // and the triangle is stored as (2, 1, 0).
    g.AddTrianglePoints(p0, p1, p2);
    const Vector3List v = g.GetVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].x, p2.x); // looked up p2 first
    EXPECT_EQ(v[0].y, p2.y);
    EXPECT_EQ(v[2].x, p0.x);
    EXPECT_EQ(g.GetTriangleIndices()[0].x, 2);
    EXPECT_EQ(g.GetTriangleIndices()[0].z, 0);
    // Only p3 is new and becomes vertex 3; p1 and p2 are found again, which gives the triangle (1,
    // 3, 0).
    g.AddTriangleArray({p1, p3, p2});
    EXPECT_EQ(g.GetVertices().size(), 4u);
    EXPECT_EQ(g.GetTriangleIndices()[1].x, 1);
    EXPECT_EQ(g.GetTriangleCount(), 2);
    EXPECT_EQ(g.GetTriangle(1)[1].x, 1.0);
    // Only triangles 0 and 1 exist here; asking for one past the end gives a zero corner.
    EXPECT_EQ(g.GetTriangle(2)[0].x, 0.0);

    // After replacing the vertices the first equal one is found.
    g.SetVertices({{5, 5, 5}, {6, 6, 6}, {5, 5, 5}});
    EXPECT_EQ(g.FindVertex({5, 5, 5}), 0);
    // FindVertex adds a point it cannot find, so this one becomes vertex 3 after the three set
    // above. The next lookup finds it again because -0.0 equals 0.0.
    EXPECT_EQ(g.FindVertex({-0.0, 0, 0}), 3);
    EXPECT_EQ(g.FindVertex({0, 0, 0}), 3);
    // Neither 9 nor -1 names one of the four vertices, yet reading the triangle back must stay
    // within the list.
    g.AddTriangle(0, 9, -1);
    EXPECT_EQ(g.GetTriangle(2)[1].x, 0.0); // corner outside the vertices: the zero point
}

TEST(GonsTest, ListConversions)
{
    Pi3AArray target;
    // The target already holds a face. A size of 2 after the conversion, not 3, shows that the old
    // content is replaced and that the empty second face is kept.
    target.Add(Pi3A());
    const GonsFaceList faces{{{0, 1, 2}, {3, -1, -1}}, {}};
    EXPECT_EQ(FaceArrayFromFaceList(faces, nullptr), 0);
    EXPECT_EQ(FaceArrayFromFaceList(faces, &target), 1);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target[0].GetAt(1), Pi3(3, -1, -1));
    EXPECT_EQ(FaceListFromPi3AArray(target)[0][0].z, 2);
    EXPECT_EQ(Vector3ListFromP3A(P3AFromVector3List({{1, 2, 3}}))[0].z, 3.0);
    EXPECT_EQ(P2AFromVector2List({{1, 2}}).GetAt(0).y, 2.0);
    EXPECT_EQ(Pi2AFromInt2List({{4, 5}}).GetAt(0), Pi2(4, 5));
}

TEST(GonsTest, PointTextAndUvSearch)
{
    struct Case {
        P3 p;
        // Least width of each number: a positive one pads on the left, a negative one on the
        // right, and 0 adds nothing. A number that already fills the width, such as -0.5 at width
        // 4, stays as it is.
        int width;
        std::wstring text;
    } cases[] = {
        {{1, -0.5, 0}, 0, L"(1,-0.5,0)"},
        {{1, -0.5, 0}, 4, L"(   1,-0.5,   0)"},
        {{1, 2, 3}, -2, L"(1 ,2 ,3 )"},
        {{0.1, 1e20, -2.5}, 0, L"(0.1,1e+20,-2.5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P3::ToText(c.p, c.width), c.text);

    // Texture coordinates pair with vertices by index. Vertices 1 and 2 share a position, so only
    // the texture coordinate tells them apart, and vertex 3 has none.
    const Vector3List v{{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}};
    const Vector2List t{{0, 0}, {0.5, 0.5}, {0.7, 0.7}};
    EXPECT_EQ(FindVertexWithUV(v, t, {1, 1, 1}, {0.7, 0.7}), 2);
    EXPECT_EQ(FindVertexWithUV(v, t, {1, 1, 1}, {0.5, 0.5}), 1);
    EXPECT_EQ(FindVertexWithUV(v, t, {2, 2, 2}, {0, 0}), -1); // index past the texture list
    EXPECT_EQ(FindVertexWithUV(v, t, {1, 1, 1}, {0, 0}), -1);
}

// The flat face store against the list of corner lists it replaced: every
// way of adding a face, empty faces among them, views that write through,
// copies, equality and the corner numbering.
TEST(GonsFaceListTest, HoldsWhatAListOfCornerListsHolds)
{
    const std::vector<GonsFace> want = {{{0, 1, 2}, {3, -1, -1}}, {}, {{4, 4, 4}}, {}, {{5, 0, -1}, {6, 1, -1}, {7, 2, -1}}};
    GonsFaceList byFace, byCorner, byView, byList{want[0], want[1], want[2], want[3], want[4]};
    for (const GonsFace& f : want) {
        byFace.push_back(f);
        byCorner.StartFace();
        for (const GonsCorner& c : f)
            byCorner.AddCorner(c);
    }
    for (const GonsFaceCRef f : byFace)
        byView.push_back(f);
    for (const GonsFaceList* list : {&byFace, &byCorner, &byView, &byList}) {
        ASSERT_EQ(list->size(), want.size());
        EXPECT_EQ(list->CornerCount(), 6u);
        size_t at = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_TRUE((*list)[i] == want[i]) << i;
            EXPECT_EQ(GonsFace((*list)[i]).size(), want[i].size());
            // The corners lie in one run, so the five faces start at 0, 2, 2, 3 and 3, and an
            // empty face starts where it ends.
            EXPECT_EQ(list->Start(i), at);
            at += want[i].size();
            EXPECT_EQ(list->End(i), at);
        }
        EXPECT_TRUE(*list == byFace);
    }
    GonsFaceList changed = byFace;
    changed[4][1].y = 9;
    std::reverse(changed[0].begin(), changed[0].end());
    EXPECT_EQ(byFace[4][1].y, 1) << "a copy is a list of its own";
    // Face 4 starts at corner 3, so its corner 1 is number 4 in the flat list.
    EXPECT_EQ(changed.Corners()[4].y, 9);
    EXPECT_EQ(changed[0].front().x, 3);
    EXPECT_FALSE(changed == byFace);
    EXPECT_TRUE(changed.back() == (GonsFace{{5, 0, -1}, {6, 9, -1}, {7, 2, -1}}));
    changed.clear();
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(changed.CornerCount(), 0u);
}

// Faces of equal size appended in one step and filled in place hold what
// the same faces pushed one by one hold, after faces already there; none,
// empty ones, and more corners than the store numbers (refused before any
// allocation).
TEST(GonsFaceListTest, EqualFacesAppendedAndFilledInPlace)
{
    const GonsFace first = {{9, 9, 9}, {8, 8, 8}};
    struct Case {
        size_t count, n;
    } cases[] = {{0, 3}, {1, 3}, {4, 3}, {3, 4}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " faces of " << c.n);
        GonsFaceList inPlace{first}, pushed{first};
        GonsCorner* corners = inPlace.AppendFaces(c.count, c.n);
        for (size_t f = 0; f < c.count; ++f) {
            GonsFace face;
            for (size_t k = 0; k < c.n; ++k)
                face.push_back(corners[f * c.n + k] = {int(f), int(k), -1});
            pushed.push_back(face);
        }
        EXPECT_TRUE(inPlace == pushed);
        EXPECT_EQ(inPlace.size(), 1 + c.count);
    }
    GonsFaceList big{first};
    // The new corners alone come to exactly UINT32_MAX, and the two already there push the total
    // past it.
    EXPECT_THROW(big.AppendFaces(size_t(UINT32_MAX) / 3, 3), std::length_error);
    // Here the product of count and size does not even fit size_t, and the call must still throw.
    EXPECT_THROW(big.AppendFaces(SIZE_MAX, 2), std::length_error);
    // A refused append leaves the list as it was.
    EXPECT_EQ(big.size(), 1u);
}
