#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "system/StrTools.h"
#include "tests/meshio/MeshOracles.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;
using namespace oracle;

namespace {

// A unit cube of 8 points and 6 outward quads.
Gons1 Cube()
{
    const Vector3List p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    return Set(p, {Face({0, 3, 2, 1}), Face({4, 5, 6, 7}), Face({0, 1, 5, 4}), Face({2, 3, 7, 6}),
                   Face({1, 2, 6, 5}), Face({0, 4, 7, 3})});
}

// Two triangles on the edge (0,0,0)-(1,0,0), folded by the angle, then
// turned so that no normal lies on an axis or in a coordinate plane.
Gons1 Fold(double degrees)
{
    const double a = degrees * M_PI / 180;
    const Vector3List p{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -std::cos(a), std::sin(a)}};
    return Set(RotateVector3List(p, {0.3, 0.5, 0.7}), {Face({0, 1, 2}), Face({1, 0, 3})});
}

Vector3<double> CornerNormal(const Gons1& s, size_t f, size_t c)
{
    return s.NormalList()[size_t(s.Faces()[f][c].y)];
}

} // namespace

TEST(CalcNormalTest, CubeFacesAlongAxesStayFlat)
{
    for (uint16_t crease : {30, 89, 179}) {
        Gons1 cube = Cube();
        ASSERT_TRUE(CalcNormal(cube, crease));
        ASSERT_EQ(cube.NormalList().size(), 24u);
        const Vector3<double> expected[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
        for (size_t f = 0; f < 6; ++f)
            for (size_t c = 0; c < 4; ++c)
                EXPECT_TRUE(Near(CornerNormal(cube, f, c), expected[f])) << crease << " face " << f;
    }
}

TEST(CalcNormalTest, CreaseAngleDecidesSmoothing)
{
    // At 20 degrees: smoothed under 30, own normals under 10.
    Gons1 smooth = Fold(20), sharp = Fold(20);
    ASSERT_TRUE(CalcNormal(smooth, 30));
    ASSERT_TRUE(CalcNormal(sharp, 10));
    // Shared vertices: face 0 corners 0, 1; face 1 corners 1, 0.
    EXPECT_TRUE(Near(CornerNormal(smooth, 0, 0), CornerNormal(smooth, 1, 1)));
    EXPECT_TRUE(Near(CornerNormal(smooth, 0, 1), CornerNormal(smooth, 1, 0)));
    EXPECT_FALSE(Near(CornerNormal(sharp, 0, 0), CornerNormal(sharp, 1, 1)));
    EXPECT_TRUE(Near(CornerNormal(sharp, 0, 0), CornerNormal(sharp, 0, 2)));
    // Exactly at the crease angle the faces are still smoothed (limit 30.1).
    Gons1 edge = Fold(30);
    ASSERT_TRUE(CalcNormal(edge, 30));
    EXPECT_TRUE(Near(CornerNormal(edge, 0, 0), CornerNormal(edge, 1, 1)));
    Gons1 beyond = Fold(31);
    ASSERT_TRUE(CalcNormal(beyond, 30));
    EXPECT_FALSE(Near(CornerNormal(beyond, 0, 0), CornerNormal(beyond, 1, 1)));
}

TEST(CalcNormalTest, FlatNormalsKeepSlotsOfEmptyFaces)
{
    for (uint16_t crease : {0, 180}) {
        Gons1 s = Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Face({0, 1, 2}), {}, Face({0, 2, 1})});
        ASSERT_TRUE(CalcNormal(s, crease));
        ASSERT_EQ(s.NormalList().size(), 3u);
        EXPECT_TRUE(Near(CornerNormal(s, 0, 1), {0, 0, 1}));
        EXPECT_TRUE(Near(CornerNormal(s, 2, 0), {0, 0, -1}));
        EXPECT_EQ(s.Faces()[2][0].y, 2);
    }
}

TEST(CalcNormalTest, NothingToDoAndCornersOutsideThePoints)
{
    Gons1 noFaces = Set({{0, 0, 0}}, {}, {{1, 2, 3}});
    EXPECT_FALSE(CalcNormal(noFaces, 30));
    EXPECT_EQ(noFaces.NormalList().size(), 1u);
    Gons1 noPoints = Set({}, {Face({0, 1, 2})});
    EXPECT_FALSE(CalcNormal(noPoints, 30));

    // A corner beyond the points adds nothing: the face normal is that of the
    // two corners that exist (zero), and nothing outside the lists is read.
    Gons1 bad = Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Face({0, 1, 99}), Face({0, 1, 2}), Face({-7, 2, 1})});
    ASSERT_TRUE(CalcNormal(bad, 30));
    EXPECT_EQ(bad.NormalList().size(), 9u);
    EXPECT_TRUE(Near(CornerNormal(bad, 0, 2), {0, 0, 0}));
    EXPECT_TRUE(Near(CornerNormal(bad, 1, 0), {0, 0, 1}));
}

TEST(CalcNormalTest, ModelSkipsSetsWithNormals)
{
    GonsA model;
    model.push_back(Fold(5));
    Gons1 withNormals = Fold(5);
    withNormals.SetNormals({{9, 9, 9}});
    model.push_back(withNormals);
    model.push_back(Cube());
    const GonsA out = GonsA_CalcNormal(model, false);
    EXPECT_EQ(out[0].NormalList().size(), 6u);
    ExpectSameSet(out[1], withNormals);
    EXPECT_EQ(out[2].NormalList().size(), 24u);
    EXPECT_EQ(GonsA_CalcNormal(model, true)[1].NormalList().size(), 6u);
    EXPECT_TRUE(model[0].NormalList().empty()); // the argument stays
}

// Shared points, a point twice in one face, corners outside the points,
// empty faces, degenerate faces, creases from flat to 180 degrees.
TEST(CalcNormalTest, BitIdenticalToTheStraightforwardForm)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-3, 3), corner(-2, 44), size(0, 5);
    for (uint16_t crease : {0, 1, 30, 89, 90, 179, 180}) {
        for (int round = 0; round < 8; ++round) {
            Vector3List points;
            for (int i = 0; i < 40; ++i)
                points.push_back({coord(rng) * 0.5, double(coord(rng)), coord(rng) * 0.25});
            GonsFaceList faces;
            for (int f = 0; f < 70; ++f) {
                GonsFace face;
                for (int k = size(rng); k > 0; --k)
                    face.push_back({corner(rng), -1, -1});
                faces.push_back(face);
            }
            Gons1 a = Set(points, faces), b = a;
            EXPECT_TRUE(CalcNormal(a, crease));
            EXPECT_TRUE(PlainCalcNormal(b, crease));
            ExpectSameSet(a, b);
        }
    }
}

// Larger meshes of shared points (a grid with its points shuffled, so a
// face's last point in point order falls on any corner) with signed zeros
// and non-finite coordinates, corners outside the points and repeated
// corners, bit for bit against the straightforward form.
TEST(CalcNormalTest, ShuffledGridsWithNonFinitePointsBitIdentical)
{
    std::mt19937 rng(5);
    const double odd[] = {-0.0, 0.0, NAN, INFINITY, -INFINITY, 1e308, 5e-324};
    for (uint16_t crease : {1, 30, 90, 179}) {
        for (int round = 0; round < 6; ++round) {
            const int side = 12;
            std::vector<int> place(side * side);
            for (size_t i = 0; i < place.size(); ++i)
                place[i] = int(i);
            std::shuffle(place.begin(), place.end(), rng);
            Vector3List points(place.size());
            for (int k = 0; k < side * side; ++k) {
                const double z = rng() % 25 == 0 ? odd[rng() % 7] : std::sin(k * 0.7) * 0.5;
                points[size_t(place[size_t(k)])] = {double(k % side), double(k / side), z};
            }
            GonsFaceList faces;
            for (int j = 0; j + 1 < side; ++j)
                for (int i = 0; i + 1 < side; ++i) {
                    const int a = place[size_t(j * side + i)], b = place[size_t(j * side + i + 1)];
                    const int c = place[size_t((j + 1) * side + i + 1)], d = place[size_t((j + 1) * side + i)];
                    switch (rng() % 8) {
                    case 0:
                        faces.push_back(Face({a, b, c, d}));
                        break;
                    case 1:
                        faces.push_back(Face({a, b, a, c, -3, side * side}));
                        break;
                    default:
                        faces.push_back(Face({a, b, c}));
                        faces.push_back(Face({a, c, d}));
                    }
                }
            Gons1 a = Set(points, faces), b = a;
            ASSERT_TRUE(CalcNormal(a, crease));
            ASSERT_TRUE(PlainCalcNormal(b, crease));
            ExpectSameSet(a, b);
        }
    }
}

// Lists read with room to spare give it back: the set's lists hold exactly
// their items after CalcNormal, old normals included.
TEST(CalcNormalTest, ListsHoldNoSpareRoom)
{
    for (uint16_t crease : {0, 30}) {
        Vector3List points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        points.reserve(100);
        GonsFaceList faces{Face({0, 1, 2}), Face({2, 1, 3})};
        faces.reserve(50, 200);
        Gons1 set = Set({}, {}, {{1, 2, 3}});
        set.SetPoints(std::move(points));
        set.SetFaces(std::move(faces));
        ASSERT_TRUE(CalcNormal(set, crease));
        EXPECT_EQ(set.Points().capacity(), 4u);
        EXPECT_EQ(set.Faces().HeapBytes(), 6 * sizeof(GonsCorner) + 2 * sizeof(uint32_t));
        EXPECT_EQ(set.NormalList().capacity(), set.NormalList().size());
    }
}

TEST(GonsPackTest, MergesEqualValuesInFirstUseOrder)
{
    // A cube with four points per face packs to 8 points; an unused point goes.
    Gons1 cube = Cube();
    Vector3List points;
    GonsFaceList faces;
    for (const GonsFace& f : cube.Faces()) {
        GonsFace nf;
        for (const GonsCorner& c : f) {
            nf.push_back({int(points.size()), -1, -1});
            points.push_back(cube.Points()[size_t(c.x)]);
        }
        faces.push_back(nf);
    }
    points.push_back({7, 7, 7});
    Gons1 s = Set(points, faces);
    ASSERT_TRUE(Gons1_Pack(s));
    EXPECT_EQ(s.Points().size(), 8u);
    EXPECT_EQ(Vertices(s.Faces()[0]), (std::vector<int>{0, 1, 2, 3}));

    // -0 equals 0; NaN equals nothing; a line index outside reads the zero point.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Gons1 t = Set({{nan, 0, 0}, {0, 0, 0}}, {{{0, -1, 0}, {0, -1, 1}, {1, -1, 0}}}, {}, {{-0.0, 1}, {0.0, 1}},
                  {{-4, 1, 9}});
    Gons1_Pack(t);
    EXPECT_EQ(t.TexCoordList().size(), 1u);
    EXPECT_EQ(t.Points().size(), 3u); // NaN twice, then the zero point
    EXPECT_EQ(Vertices(t.Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t.Lines()[0], (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(t.Faces()[0][0].y, -1);
}

TEST(GonsPackTest, HashedSearchAnswersAsTheLinearSearch)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 30), pick(-2, 90);
    for (int round = 0; round < 20; ++round) {
        Vector3List points, normals;
        Vector2List tex;
        for (int i = 0; i < 80; ++i) {
            points.push_back({double(value(rng) % 4), i % 3 ? 0.0 : -0.0, double(value(rng) % 2)});
            normals.push_back({0, 0, value(rng) % 3 ? 1.0 : std::numeric_limits<double>::quiet_NaN()});
            tex.push_back({double(value(rng) % 3), -0.0});
        }
        GonsFaceList faces;
        GonsLineList lines;
        for (int f = 0; f < 60; ++f) {
            faces.push_back({{pick(rng), pick(rng), pick(rng)}, {pick(rng), pick(rng), pick(rng)}});
            lines.push_back({pick(rng), pick(rng)});
        }
        Gons1 a = Set(points, faces, normals, tex, lines), b = a;
        Gons1_Pack(a);
        PlainPack(b);
        ExpectSameSet(a, b);
    }
}

// Lists whose indices come mostly in list order (as normals made per corner
// and parts renumbered in first use do), so the packed list is written over
// the old one, with detours that force it apart mid-way.
TEST(GonsPackTest, IndicesInListOrderPackAsTheLinearSearch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int detourPercent; // chance that an index leaves the list order
        int nanPercent;
    };
    const Case cases[] = {{"in order", 0, 0}, {"in order with NaN", 0, 20}, {"rare detours", 3, 5},
                          {"many detours", 40, 10}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            std::uniform_int_distribution<int> percent(0, 99), value(0, 5);
            const auto element = [&] {
                const int roll = percent(rng);
                return roll < c.nanPercent ? nan : roll < c.nanPercent + 15 ? -0.0 : double(value(rng));
            };
            Vector3List points, normals;
            Vector2List tex;
            for (int i = 0; i < 90; ++i) {
                points.push_back({element(), double(value(rng) % 2), 0});
                normals.push_back({0, element(), 1});
                tex.push_back({element(), 0});
            }
            // Each list has its own cursor: the next unused index, or a detour
            // back, ahead or beyond the list.
            int next[3] = {0, 0, 0};
            std::uniform_int_distribution<int> anywhere(-1, 95);
            const auto index = [&](int k) {
                return percent(rng) < c.detourPercent || next[k] >= 90 ? anywhere(rng) : next[k]++;
            };
            GonsFaceList faces;
            for (int f = 0; f < 30; ++f) {
                GonsFace face;
                for (int k = 0; k < 3; ++k)
                    face.push_back({index(0), index(1), index(2)});
                faces.push_back(face);
            }
            GonsLineList lines{{index(0), index(0), -3, 200}};
            Gons1 a = Set(points, faces, normals, tex, lines), b = a;
            Gons1_Pack(a);
            PlainPack(b);
            ExpectSameSet(a, b);
        }
    }
}

TEST(GonsAppendTest, IndicesMoveByTheTargetsCounts)
{
    Vector3List ten(10);
    Gons1 target = Set(ten, {}, {}, Vector2List(5));
    Gons1 other = Set({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{{0, -1, 2}}}, {}, {{0, 0}, {1, 1}, {2, 2}}, {{2, -1}});
    other.SetName(L"other");
    ASSERT_TRUE(Gons1_Append(target, other));
    ASSERT_EQ(target.Faces().size(), 1u);
    EXPECT_EQ(target.Faces()[0][0].x, 10);
    EXPECT_EQ(target.Faces()[0][0].y, -1);
    EXPECT_EQ(target.Faces()[0][0].z, 7);
    EXPECT_EQ(target.Lines()[0], (std::vector<int>{12, -1}));
    EXPECT_EQ(target.Points().size(), 13u);
    EXPECT_EQ(target.GetName(), L"");

    Gons1 empty;
    Gons1 withNormals = other;
    withNormals.SetNormals({{0, 0, 1}});
    Gons1_Append(empty, withNormals);
    EXPECT_TRUE(SameFaces(empty.Faces(), withNormals.Faces()));
    EXPECT_EQ(empty.NormalList().size(), 1u);
    EXPECT_EQ(empty.TexCoordList().size(), 3u);
}

// Appending a record costs what it appends: the growing set's point list is
// extended where it lies (its storage never moves while its capacity lasts),
// not copied whole for every record as a reader of many records would.
TEST(GonsAppendTest, RecordsAreAppendedWithoutCopyingTheSet)
{
    const int records = 200;
    Gons1 set = Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
    Vector3List points = set.TakePoints();
    points.reserve(3 * (records + 1));
    set.SetPoints(std::move(points));
    const Vector3<double>* storage = set.Points().data();
    for (int r = 1; r <= records; ++r) {
        const Gons1 record = Set({{0, 0, double(r)}, {1, 0, double(r)}, {0, 1, double(r)}},
                                 {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
        Gons1_Append(set, record);
        ASSERT_EQ(set.Points().data(), storage) << "record " << r;
    }
    ASSERT_EQ(set.Faces().size(), size_t(records + 1));
    EXPECT_EQ(set.Faces()[records][2].x, 3 * records + 2);
    EXPECT_EQ(set.Points()[3 * records + 2].z, records);

    // The set appended to itself doubles.
    Gons1_Append(set, set);
    EXPECT_EQ(set.Faces().size(), size_t(2 * (records + 1)));
    EXPECT_EQ(set.Faces().back()[2].x, 6 * records + 5);
}

// A set without points has no box of its own, before or after the others.
TEST(GonsExtentTest, SetsWithoutPointsAreSkipped)
{
    GonsA model;
    EXPECT_EQ(GonsA_GetExtent(model).max, P3());
    model.push_back(Gons1());
    EXPECT_EQ(GonsA_GetExtent(model).max, P3());
    model.push_back(Set({{10, 15, 20}, {20, 10, 10}}, {}));
    const Box3 one = GonsA_GetExtent(model);
    EXPECT_EQ(one.min, P3(10, 10, 10));
    model.push_back(Gons1());
    const Box3 two = GonsA_GetExtent(model);
    EXPECT_EQ(two.min, P3(10, 10, 10));
    EXPECT_EQ(two.max, P3(20, 15, 20));
}

TEST(GonsTurnScaleTest, RotationAndMirrors)
{
    GonsA model;
    model.push_back(Set({{0, 0, 1}, {0, 1, 0}, {1, 2, 3}}, {Face({0, 1, 2})}, {{0, 1, 0}}));
    const GonsA back = GonsA_Rotate(model, {-M_PI / 2, 0, 0});
    EXPECT_TRUE(Near(back[0].Points()[0], {0, 1, 0}));
    EXPECT_TRUE(Near(back[0].Points()[1], {0, 0, -1}));
    const GonsA up = GonsA_Rotate(model, {M_PI / 2, 0, 0});
    EXPECT_TRUE(Near(up[0].Points()[2], {1, -3, 2}));
    EXPECT_TRUE(Near(up[0].NormalList()[0], {0, 0, 1}));
    EXPECT_TRUE(SameList3(GonsA_Rotate(model, {0, 0, 0})[0].Points(), model[0].Points()));

    const GonsA mirror = GonsA_Scale(model, {-1, 1, 1});
    EXPECT_EQ(Vertices(mirror[0].Faces()[0]), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(Near(mirror[0].Points()[2], {-1, 2, 3}));
    Gons1 n = Set({{0, 0, 0}}, {Face({0})}, {{0.6, 0.8, 0}, {0, 0, 0}});
    Gons1_Scale(n, {-1, 1, 1});
    EXPECT_TRUE(Near(n.NormalList()[0], {-0.6, 0.8, 0}));
    EXPECT_TRUE(Near(n.NormalList()[1], {0, 0, 0}));
    const GonsA two = GonsA_Scale(model, {-1, -1, 1});
    EXPECT_EQ(Vertices(two[0].Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Near(two[0].NormalList()[0], {0, -1, 0}));
    const GonsA stretch = GonsA_Scale(model, {2, 1, 1});
    EXPECT_TRUE(Near(stretch[0].NormalList()[0], {0, 1, 0}));
    EXPECT_TRUE(Near(stretch[0].Points()[2], {2, 2, 3}));
}

TEST(GonsUniqueNameTest, EmptyRepeatedAndNonAsciiNames)
{
    struct Case {
        std::vector<std::wstring> in, out;
    } cases[] = {
        {{L"Red", L"Red", L""}, {L"Red", L"Red_002", L"Gons_003"}},
        {{L"", L"", L""}, {L"Gons_001", L"Gons_002", L"Gons_003"}},
        {{L"A", L"A", L"A_002"}, {L"A", L"A_002", L"A_002_003"}},
    };
    for (const Case& c : cases) {
        GonsA model;
        for (const std::wstring& n : c.in) {
            model.push_back(Gons1());
            model.back().SetName(n);
        }
        const GonsA out = GonsA_UniqueName(model);
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(out[i].GetName(), c.out[i]);
    }
    GonsA model;
    model.push_back(Gons1());
    model.push_back(Gons1());
    model[0].SetName(L"墓 石");
    model[1].SetName(L"x");
    const GonsA out = GonsA_UniqueName(model);
    EXPECT_EQ(out[0].GetName(), NameTo7Bit(L"墓 石"));
    EXPECT_NE(out[0].GetName(), L"墓 石");
}

TEST(GonsEdgesTest, LinesAndEdgesKeepOneImplementation)
{
    const std::vector<std::vector<int>> lines{{0, 1, 2}, {4}};
    const auto pairs = Lines_ToEdges(lines);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(Edges_ToLines(pairs), (std::vector<std::vector<int>>{{0, 1}, {1, 2}}));
}

// The face runs of an index list as the flat face store holds them, against
// the runs as lists: every -1 ends a face (an empty one too), a last run
// without -1 counts when not empty, corners know their face's number.
TEST(SplitFaceRunsTest, SameRunsAsTheListForm)
{
    const std::vector<std::vector<int>> cases = {
        {}, {-1}, {-1, -1}, {0, 1, 2}, {0, 1, 2, -1}, {0, 1, 2, -1, 3, 4, 5}, {0, 1, 2, -1, -1, 3, 4, 5, -1}, {-1, 7, -1, 8}};
    for (const std::vector<int>& list : cases) {
        const auto make = [&](size_t i, size_t f) { return GonsCorner{list[i], int(f), int(i)}; };
        const std::vector<GonsFace> want = SplitIndexRuns<GonsCorner>(list, make);
        const GonsFaceList got = SplitFaceRuns(list, make);
        ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(list);
        for (size_t f = 0; f < want.size(); ++f)
            EXPECT_TRUE(got[f] == want[f]) << ::testing::PrintToString(list) << " face " << f;
    }
}

// Per-corner normals on disc fans (one point with every face around it),
// flat, smooth and creased, against the straightforward form, bit for bit.
TEST(CalcNormalTest, HighValenceFanBitIdentical)
{
    for (int n : {3, 50, 400}) {
        Vector3List points{{0, 0, 0.5}};
        GonsFaceList faces;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            points.push_back({std::cos(a), std::sin(a), 0.01 * (i % 7)});
            faces.push_back({GonsCorner{0, -1, -1}, GonsCorner{1 + i, -1, -1}, GonsCorner{1 + (i + 1) % n, -1, -1}});
        }
        for (uint16_t crease : {0, 30, 90}) {
            Gons1 a = Set(points, faces), b = a;
            ASSERT_TRUE(CalcNormal(a, crease));
            ASSERT_TRUE(PlainCalcNormal(b, crease));
            ExpectSameSet(a, b);
        }
    }
}

// A point shared by flat faces (normals equal but for the sign of a zero,
// from rim points at z 0 and -0), by tilted faces of unequal normals, by
// faces with a NaN corner and by faces that hold it twice; as many faces as
// fall below and above the sizes where the pairs are tested by table and
// where classes are looked for, bit for bit against the straightforward
// form; the same fans again with every face holding the point once.
TEST(CalcNormalTest, MixedFanPointsBitIdentical)
{
    std::mt19937 rng(23);
    for (int n : {5, 15, 16, 40, 63, 64, 65, 130}) {
        Vector3List points{{0, 0, 0}};
        GonsFaceList faces, onceEach;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const int kind = int(rng() % 8);
            const double z = kind < 3 ? 0.0 : kind < 5 ? -0.0 : kind < 7 ? 0.25 * (i % 3) : NAN;
            points.push_back({std::cos(a), std::sin(a), z});
            const int b = 1 + i, c = 1 + (i + 1) % n;
            faces.push_back(rng() % 9 == 0 ? Face({0, b, 0, c}) : Face({0, b, c}));
            onceEach.push_back(Face({0, b, c}));
        }
        for (const GonsFaceList* list : {&faces, &onceEach})
            for (uint16_t crease : {0, 1, 30, 90}) {
                SCOPED_TRACE(testing::Message() << n << " faces, crease " << crease << (list == &faces ? "" : ", once each"));
                Gons1 a = Set(points, *list), b = a;
                ASSERT_TRUE(CalcNormal(a, crease));
                ASSERT_TRUE(PlainCalcNormal(b, crease));
                ExpectSameSet(a, b);
            }
    }
}

// Cones of up to 65 faces around their apex (the pairs' table reaches 64
// corners), from flat over faces that all meet to opposite faces just
// inside, at and just outside the crease limit, so that some corners meet
// every corner at the point and others not; with a zero-area face at the
// apex (whose normal meets nothing) or not, turned off the axes or not,
// and a triangle apart whose points each take one corner. Bit for bit
// against the straightforward form.
TEST(CalcNormalTest, ConesAroundTheCreaseLimitBitIdentical)
{
    for (int n : {1, 2, 3, 6, 17, 63, 64})
        for (double tilt : {0.0, 5.0, 14.9, 15.05, 15.2, 40.0})
            for (const bool zeroArea : {false, true})
                for (const bool turned : {false, true}) {
                    SCOPED_TRACE(testing::Message() << n << " faces, tilt " << tilt << (zeroArea ? ", zero area" : "")
                                                    << (turned ? ", turned" : ""));
                    // A face's tilt is its apex height over the distance to its rim edge.
                    const double height = std::cos(M_PI / n) * std::tan(tilt * M_PI / 180);
                    Vector3List points{{0, 0, height}};
                    GonsFaceList faces;
                    for (int i = 0; i < n; ++i) {
                        const double a = 2 * M_PI * i / n;
                        points.push_back({std::cos(a), std::sin(a), 0});
                        faces.push_back(Face({0, 1 + i, 1 + (i + 1) % n}));
                    }
                    if (zeroArea)
                        faces.push_back(Face({0, 1, 1}));
                    const int apart = int(points.size());
                    points.insert(points.end(), {{5, 0, 0}, {6, 0, 0.5}, {5, 1, 0}});
                    faces.push_back(Face({apart, apart + 1, apart + 2}));
                    if (turned)
                        points = RotateVector3List(points, {0.3, 0.5, 0.7});
                    for (uint16_t crease : {1, 30, 90}) {
                        Gons1 a = Set(points, faces), b = a;
                        ASSERT_TRUE(CalcNormal(a, crease));
                        ASSERT_TRUE(PlainCalcNormal(b, crease));
                        ExpectSameSet(a, b);
                    }
                }
}
