/*
 * Checks the pass that gives the corners of a polygon set their normals from a crease angle.
 * Hinges of two faces show when neighbours are blended, a cube and a triangle pair show how many
 * normals come out, and further tests cover stray indices and sets without faces. The angle picks
 * one of two ways: strictly between 0 and 180 each corner gets its own normal, otherwise the
 * corners of a face share one. Random meshes also go through a second, plain pass, which must give
 * equal results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "geometry/Normals.h"
#include "tests/common/PlainPolygons.h"

namespace {

using Faces = std::vector<std::vector<int>>;

// A unit vector in the XZ plane, tilted from Z by the given angle, so Rad(10) and Rad(-10) are 20
// degrees apart.
P3 Rad(double degrees) { return P3(std::sin(degrees * M_PI / 180), 0, std::cos(degrees * M_PI / 180)); }

// Two quads sharing the edge from the origin along n1 x n2: the first has the
// normal n1 and width w1, the second n2 and w2. Vertices: 0 origin, 1 the
// shared edge's end, 2-3 the first quad's far side, 4-5 the second's.
d3D_Pgons1 Hinge(const P3& n1, const P3& n2, double w1, double w2)
{
    // The two normals must not be parallel, or the cross product is zero and there is no edge
    // direction.
    const P3 e = n1.Unit().Cross(n2.Unit()).Unit();
    // The shared edge has length 1, so the widths are also the areas of the two quads.
    const P3 t = e.Cross(n1.Unit()) * w1, s = n2.Unit().Cross(e) * w2;
    return SetOfFaces({P3(), e, t, t + e, s + e, s}, {{0, 2, 3, 1}, {0, 1, 4, 5}});
}

// The vector is not shortened to unit length: its size carries the weight of the face in the
// blend.
P3 Area(const d3D_Pgons1& s, int face) { return s.GetFacePoints(face).GetAreaVector(); }

// The unit normal each corner ends up with, in corner order.
std::vector<P3> CornerNormals(const d3D_Pgons1& s)
{
    std::vector<P3> out;
    for (int i = 0; i < s.GetCount(); ++i)
        for (const Pi3& c : s.GetFace(i))
            out.push_back(s.Normals().GetAt(c.n));
    return out;
}

void ExpectNear(const P3& a, const P3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

} // namespace

TEST(NormalsTest, HingesAreSmoothedOnlyWithinTheCreaseAndTheirDirectionKind)
{
    const P3 general = P3(1, 1, 1).Unit();
    // A unit vector at right angles to the general one, so that turned(deg) is exactly deg away
    // from it up to rounding.
    const P3 side = P3(1, -1, 0).Unit().Cross(general);
    const auto turned = [&](double deg) { return general * std::cos(deg * M_PI / 180) + side * std::sin(deg * M_PI / 180); };
    struct Case {
        const char* what;
        P3 n1, n2;
        double angle;
        // False has three causes in the table: an angle beyond the crease, faces of different
        // direction kinds even at 5 degrees, and a crease value that switches blending off.
        bool smooth;
    } cases[] = {
        {"XZ-plane faces 20 degrees apart", Rad(10), Rad(-10), 30, true},
        {"XZ-plane faces 20 degrees apart, crease 15", Rad(10), Rad(-10), 15, false},
        {"top face next to one tilted 5 degrees", P3(0, 0, 1), Rad(5), 30, false},
        {"general faces of different classes", P3(0.1, 1, 0.1), P3(-0.1, 1, 0.1), 30, true},
        {"general faces exactly 30 degrees apart", general, turned(30), 30, true},
        {"general faces 30.05 degrees apart", general, turned(30.05), 30, true},
        {"general faces 30.3 degrees apart", general, turned(30.3), 30, false},
        {"crease 0", Rad(10), Rad(-10), 0, false},
        {"crease 180", Rad(10), Rad(-10), 180, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unequal widths make the weighting visible: the second face counts three times as much,
        // so a plain average of the unit normals would fail.
        const d3D_Pgons1 s = Hinge(c.n1, c.n2, 1, 3);
        const d3D_Pgons1 r = d3D_Pgons1::CalcVertexNormals(s, c.angle);
        const P3 a1 = Area(s, 0), a2 = Area(s, 1);
        const bool flat = c.angle <= 0 || c.angle >= 180;
        // Either one normal for each of the two faces, or one for each of the eight corners.
        ASSERT_EQ(r.GetNormalCount(), flat ? 2 : 8);
        const std::vector<P3> n = CornerNormals(r);
        const P3 both = (a1 + a2).Unit();
        // Corners 0 and 3 of the first face and 4 and 5 of the second lie on the shared edge.
        const bool shared[8] = {true, false, false, true, true, true, false, false};
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            // Corners away from the shared edge keep their own face's normal even when the edge is
            // smoothed.
            ExpectNear(n[k], c.smooth && shared[k] ? both : (k < 4 ? a1 : a2).Unit());
        }
        // The pass makes texture coordinates for a set whose first corner had none.
        EXPECT_GT(r.GetTexCoordCount(), 0);
    }
}

TEST(NormalsTest, CubeStaysFlatAndFlatCreasesGiveOneNormalPerFace)
{
    const std::vector<P3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const Faces f = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const d3D_Pgons1 cube = SetOfFaces(v, f);
    // Cube faces meet at 90 degrees, so 30 and 89 blend nothing. The other four angles lie outside
    // the open range and give one normal per face.
    for (const double angle : {30.0, 89.0, 0.0, -5.0, 180.0, 200.0}) {
        SCOPED_TRACE(angle);
        const d3D_Pgons1 r = d3D_Pgons1::CalcVertexNormals(cube, angle);
        const bool flat = angle <= 0 || angle >= 180;
        // Six faces with four corners each give 24 normals, though only six directions occur.
        EXPECT_EQ(r.GetNormalCount(), flat ? 6 : 24);
        for (int i = 0; i < 6; ++i)
            for (const Pi3& c : r.GetFace(i)) {
                if (flat) {
                    EXPECT_EQ(c.n, i);
                }
                EXPECT_EQ(r.Normals().GetAt(c.n), Area(cube, i).Unit());
            }
    }
    // Two triangles on one edge: one normal per corner even where they are equal.
    const d3D_Pgons1 pair = SetOfFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    const d3D_Pgons1 r = d3D_Pgons1::CalcVertexNormals(pair, 30);
    EXPECT_EQ(r.GetNormalCount(), 6);
    for (const P3& n : CornerNormals(r))
        EXPECT_EQ(n, P3(0, 0, 1));
}

TEST(NormalsTest, VertexIndicesOutsideTheVerticesReadAsTheOrigin)
{
    // With a growing read the first index would ask for some 48 GB.
    const d3D_Pgons1 s = SetOfFaces({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, INT_MAX}, {0, -1, 1}, {2, 1, 0}});
    for (const double angle : {30.0, 0.0}) {
        const d3D_Pgons1 r = d3D_Pgons1::CalcVertexNormals(s, angle);
        // The vertex list must not grow to fit the index, and the next check shows that the stray
        // index itself is kept.
        EXPECT_EQ(r.GetVertexCount(), 3);
        EXPECT_EQ(r.GetFace(0).GetAt(2).v, INT_MAX);
        for (const P3& n : CornerNormals(r))
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
    const std::vector<P3> n = CornerNormals(d3D_Pgons1::CalcVertexNormals(s, 30));
    EXPECT_EQ(n[0], P3(0, 0, 1)); // the origin stands in for INT_MAX
    // Corner 4 is the middle corner of the second face, which runs the other way round than the
    // first and so points down.
    EXPECT_EQ(n[4], P3(0, 0, -1)); // and for -1
}

namespace {

// A wavy grid of triangles and quads, with faces that name a vertex twice,
// faces without corners or area, and stray indices.
d3D_Pgons1 RandomMesh(std::mt19937& rng, int side)
{
    std::uniform_real_distribution<double> wave(-0.6, 0.6);
    std::vector<P3> v;
    // Vertices are stored row by row, and the index formula below depends on that: at side 2 a row
    // has three, so (1, 2) is number 2 * 3 + 1 = 7. About a third of the heights are exactly 0,
    // which mixes level faces with tilted ones.
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            v.push_back(P3(x, y, rng() % 3 ? wave(rng) : 0.0));
    Faces f;
    const auto at = [side](int x, int y) { return y * (side + 1) + x; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
            switch (rng() % 8) {
            case 0: f.push_back({a, b, c, d}); break;
            // One face of six corners that names a and c twice, so it meets the same vertex more
            // than once.
            case 1: f.push_back({a, b, c, a, c, d}); break;
            // The empty face shifts the numbering, so face numbers and corner numbers cannot be
            // mixed up unnoticed.
            case 2: f.push_back({}); f.push_back({a, b, c}); f.push_back({a, c, d}); break;
            // The first face repeats b and has no area, so it has no direction to add to its
            // neighbours.
            case 3: f.push_back({a, b, b}); f.push_back({a, b, c, d}); break;
            case 4: f.push_back({a, b, -1}); f.push_back({a, c, d}); break;
            default: f.push_back({a, b, c}); f.push_back({c, d, a}); break;
            }
        }
    return SetOfFaces(v, f);
}

} // namespace

TEST(NormalsTest, VertexGroupsGiveExactlyWhatThePlainPassGives)
{
    // The fixed seed repeats the same meshes on each run with the same library, so a failing round
    // can be found again.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        // The side runs from 2 to 10 cells and starts over every nine rounds.
        const d3D_Pgons1 s = RandomMesh(rng, 2 + round % 9);
        // Zero takes the way with one normal per face; the others blend with ever wider creases.
        for (const double angle : {30.0, 60.0, 95.0, 179.0, 0.0}) {
            const d3D_Pgons1 fast = d3D_Pgons1::CalcVertexNormals(s, angle);
            const d3D_Pgons1 straight = plain::CalcVertexNormals(s, angle);
            ASSERT_EQ(fast.GetNormalCount(), straight.GetNormalCount());
            // Equality is exact, without a tolerance. Adding the same face vectors in another
            // order can round differently, so a change to the order of the sums may fail here.
            for (int i = 0; i < fast.GetNormalCount(); ++i)
                ASSERT_EQ(fast.Normals().GetAt(i), straight.Normals().GetAt(i)) << "round " << round << " normal " << i;
            for (int i = 0; i < fast.GetCount(); ++i)
                for (int j = 0; j < fast.GetFace(i).GetSize(); ++j)
                    ASSERT_EQ(fast.GetFace(i).GetAt(j), straight.GetFace(i).GetAt(j));
        }
    }
}

TEST(NormalsTest, ArrayPassLeavesSetsWithoutFacesAndItsSourceAlone)
{
    d3D_PgonsA a;
    d3D_Pgons1 lines;
    // A set with an edge but no faces has to come through without normals and without the texture
    // coordinates the pass makes elsewhere.
    lines.AddEdge(P3(0, 0, 0), P3(1, 0, 0));
    lines.SetName(L"lines");
    a.Add(lines);
    a.Add(SetOfFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    a.SetName(L"model");
    // The result keeps the name, the number of sets and their order, so index 0 is still the line
    // set.
    const d3D_PgonsA r = PgonsA_CalcVertexNormal(a, 30);
    EXPECT_EQ(r.GetName(), L"model");
    ASSERT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r.GetAt(0).GetEdgeCount(), 1);
    EXPECT_EQ(r.GetAt(0).GetNormalCount(), 0);
    EXPECT_EQ(r.GetAt(0).GetTexCoordCount(), 0);
    EXPECT_EQ(r.GetAt(0).GetName(), L"lines");
    EXPECT_EQ(r.GetAt(1).GetNormalCount(), 3);
    // The pass works on a copy, so the triangle in the source still has no normals.
    EXPECT_EQ(a.GetAt(1).GetNormalCount(), 0);
}
