// Faces cut into triangles that keep their own corners: the small cases,
// outlines ear cutting stalls on, the hashed first-equal search against the
// linear one, and whole sets and models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/Triangulation.h"
#include "meshio/Triangulate.h"
#include "tests/common/PlainMeshExport.h"
#include "tests/meshio/MeshTestUtil.h"

namespace {

using meshtest::SameFaces;

GonsFaceList List(std::initializer_list<GonsFace> faces) { return GonsFaceList(faces); }

// Twice the area vector of a triangle of corners.
Vector3<double> Area2(const Vector3List& p, GonsFaceCRef t)
{
    const Vector3<double> a = Vector3At(p, t[0].x), b = Vector3At(p, t[1].x), c = Vector3At(p, t[2].x);
    const Vector3<double> u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// The summed z of the triangles' area vectors (the outlines below lie in
// z = 0, counter-clockwise), and whether every one turns that way.
double AreaZ(const Vector3List& p, const GonsFaceList& tris, bool* allUp)
{
    double sum = 0;
    *allUp = true;
    for (GonsFaceCRef t : tris) {
        const double z = Area2(p, t).z / 2;
        *allUp = *allUp && z > 0;
        sum += z;
    }
    return sum;
}

GonsFace Corners(std::initializer_list<int> vertices, int normalBase, int texBase)
{
    GonsFace f;
    for (int v : vertices)
        f.push_back({v, normalBase + v, texBase + v});
    return f;
}

} // namespace

TEST(FaceTriangulate, SmallFacesAndCornersKept)
{
    const Vector3List square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // An L of area 3 whose notch (1, 1) is point 3.
    const Vector3List ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    struct Case {
        const char* what;
        Vector3List points;
        GonsFace face;
        GonsFaceList expected;
    } cases[] = {
        {"one corner", square, {{0, 1, 2}}, {}},
        {"two corners", square, {{0, 1, 2}, {1, 2, 3}}, {}},
        {"triangle as it is", square, {{2, 7, 9}, {0, 8, 8}, {1, -1, -1}}, List({{{2, 7, 9}, {0, 8, 8}, {1, -1, -1}}})},
        {"four corners, the last repeating the first: kept whole", square, Corners({0, 1, 2, 0}, 10, 20),
         List({Corners({0, 1, 2, 0}, 10, 20)})},
        {"convex quad: two triangles of its own corners, its winding", square, Corners({0, 1, 2, 3}, 10, 20),
         List({Corners({0, 1, 2}, 10, 20), Corners({2, 3, 0}, 10, 20)})},
        // The last corner stands on point 0 again: it replaces the first.
        {"closed outline: the later corner on a point wins", square,
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}, {0, 5, 5}},
         List({{{0, 5, 5}, {1, 2, 2}, {2, 3, 3}}, {{2, 3, 3}, {3, 4, 4}, {0, 5, 5}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameFaces(Face_Triangulate(c.points, c.face), c.expected));
        EXPECT_TRUE(SameFaces(plain::Face_Triangulate(c.points, c.face), c.expected));
    }

    const GonsFaceList tris = Face_Triangulate(ell, Corners({0, 1, 2, 3, 4, 5}, 0, 0));
    bool up = false;
    EXPECT_NEAR(AreaZ(ell, tris, &up), 3.0, 1e-12);
    EXPECT_TRUE(up);
    for (GonsFaceCRef t : tris) {
        const Vector3<double> a = ell[size_t(t[0].x)], b = ell[size_t(t[1].x)], c = ell[size_t(t[2].x)];
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        EXPECT_FALSE(cx > 1 && cy > 1) << "a triangle reaches into the notch";
    }
}

TEST(FaceTriangulate, DuplicatedPointsAreCutAsTheFirst)
{
    // Point 4 repeats point 0: the outline (4, 1, 2, 3) is cut on 0, and the
    // triangles keep the corner that stands there, vertex 4.
    const Vector3List points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const GonsFaceList tris = Face_Triangulate(points, Corners({4, 1, 2, 3}, 0, 0));
    ASSERT_EQ(tris.size(), 2u);
    bool up = false;
    EXPECT_NEAR(AreaZ(points, tris, &up), 1.0, 1e-12);
    EXPECT_TRUE(up);
    for (GonsFaceCRef t : tris)
        for (const GonsCorner& c : t)
            EXPECT_NE(c.x, 0);
}

TEST(FaceTriangulate, OutlineEarCuttingStallsOnKeepsItsWholeArea)
{
    // Two unit squares meeting at (1, 1), the upper one's corner 1e-9 above
    // it: a simple outline, but within the ear tests' tolerance each corner
    // blocks the ears at the other, so ear cutting stops with most of it
    // left.
    const Vector3List points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0},
                                {2, 2, 0}, {1, 2, 0}, {1, 1 + 1e-9, 0}, {0, 1, 0}};
    Vector2List flat;
    for (const auto& p : points)
        flat.push_back({p.x, p.y});
    const IndexList outline = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_GT(EarClipOutline(flat, outline).rest.size(), 2u);
    double ring = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2<double> a = flat[i], b = flat[(i + 1) % flat.size()];
        ring += (a.x * b.y - a.y * b.x) / 2;
    }

    const GonsFaceList tris = Face_Triangulate(points, Corners({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0));
    bool up = false;
    EXPECT_NEAR(AreaZ(points, tris, &up), ring, 1e-12);
    EXPECT_TRUE(up);
}

TEST(FaceTriangulate, HashedSearchAnswersAsTheLinearOne)
{
    // Points on a coarse grid (so many repeat), some -0.0 twins of 0 and
    // some NaN; faces of 3 to 9 corners, some indices outside the list.
    std::mt19937 rng(65);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 40; ++round) {
        Vector3List points;
        const int n = 5 + int(rng() % 60);
        for (int i = 0; i < n; ++i) {
            Vector3<double> p{double(rng() % 4), double(rng() % 4), 0};
            if (rng() % 8 == 0)
                p.x = p.x == 0 ? -0.0 : p.x;
            if (rng() % 6 == 0)
                p.y = -0.0;
            if (rng() % 25 == 0)
                p.z = nan;
            points.push_back(p);
        }
        EndsIndex<Vector3<double>> shared;
        for (int f = 0; f < 30; ++f) {
            GonsFace face;
            const int m = 3 + int(rng() % 7);
            for (int k = 0; k < m; ++k)
                face.push_back({int(rng() % (n + 3)) - 1, int(rng() % 5), int(rng() % 5)});
            const GonsFaceList expected = plain::Face_Triangulate(points, face);
            ASSERT_TRUE(SameFaces(Face_Triangulate(points, face, &shared), expected)) << round << " " << f;
            ASSERT_TRUE(SameFaces(Face_Triangulate(points, face), expected)) << round << " " << f;
        }
    }
}

TEST(GonsTriangulate, SetsKeepTheirListsAndModelsEverySet)
{
    Gons1 set;
    set.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
    set.SetNormals({{0, 0, 1}});
    set.SetTexCoords({{0, 0}, {1, 1}});
    set.SetLines({{0, 1, 2}, {3, 4}});
    set.SetFaces(List({Corners({0, 1, 2, 3}, 0, 0), meshtest::Face({0, 1}), meshtest::Face({1, 4, 2}),
                       Corners({0, 1, 2, 0}, 0, 0)}));
    set.SetName(L"wood");
    set.SetColor(0x102030);
    set.SetTexture(L"w.png");

    const Gons1 cut = Gons1_Triangulate(set);
    EXPECT_TRUE(SameFaces(cut.Faces(), List({Corners({0, 1, 2}, 0, 0), Corners({2, 3, 0}, 0, 0),
                                             meshtest::Face({1, 4, 2}), Corners({0, 1, 2, 0}, 0, 0)})));
    EXPECT_TRUE(meshtest::SameList3(cut.Points(), set.Points()));
    EXPECT_TRUE(meshtest::SameList3(cut.NormalList(), set.NormalList()));
    EXPECT_TRUE(meshtest::SameList2(cut.TexCoordList(), set.TexCoordList()));
    EXPECT_EQ(cut.Lines(), set.Lines());
    EXPECT_EQ(cut.KeyText(), set.KeyText());

    // Without points nothing is cut, not even a face of two corners.
    Gons1 bare;
    bare.SetFaces(List({meshtest::Face({0, 1}), meshtest::Face({0, 1, 2, 3})}));
    EXPECT_TRUE(SameFaces(Gons1_Triangulate(bare).Faces(), bare.Faces()));

    // More sets than threads: each as Gons1_Triangulate makes it, the model
    // given unchanged.
    GonsA model;
    for (int i = 0; i < 37; ++i) {
        Gons1 s = set;
        s.SetName(L"s" + std::to_wstring(i));
        if (i % 3 == 0)
            s.SetFaces(List({Corners({3, 0, 1, 2}, 0, 0)}));
        model.push_back(s);
    }
    model.SetName(L"m");
    const GonsA before = model;
    const GonsA tri = To_Triangulate(model);
    ASSERT_EQ(tri.size(), model.size());
    EXPECT_EQ(tri.GetName(), L"m");
    for (size_t i = 0; i < model.size(); ++i) {
        EXPECT_TRUE(SameFaces(tri[i].Faces(), Gons1_Triangulate(model[i]).Faces())) << i;
        EXPECT_EQ(tri[i].GetName(), model[i].GetName());
        EXPECT_TRUE(SameFaces(model[i].Faces(), before[i].Faces()));
    }
}
