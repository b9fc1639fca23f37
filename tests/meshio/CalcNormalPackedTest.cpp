// CalcNormal on meshes large enough to run on several threads, and
// CalcNormalPacked, each bit for bit against the straightforward forms (the
// per-corner normals, then the packing), on 1 and 8 threads.
#include <gtest/gtest.h>

#include <omp.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "tests/meshio/MeshOracles.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/common/ThreadCount.h"

using namespace meshtest;
using namespace oracle;

namespace {

struct Mesh {
    Vector3List points;
    GonsFaceList faces;

    void Append(const Mesh& o)
    {
        const int shift = int(points.size());
        points.insert(points.end(), o.points.begin(), o.points.end());
        for (GonsFaceCRef f : o.faces) {
            faces.StartFace();
            for (const GonsCorner& c : f)
                faces.AddCorner({c.x >= 0 && c.x < int(o.points.size()) ? c.x + shift : c.x, c.y, c.z});
        }
    }
};

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A side x side grid with its points shuffled (so a face's points come in
// any order) or in file order, heights from the function, now and then an odd coordinate;
// cells as two triangles, a quad, a repeated face, an empty face, a
// degenerate face, or a face with a repeated corner and corners outside the
// points.
Mesh Grid(std::mt19937& rng, int side, double (*height)(int), int oddPercent, bool shuffled = true)
{
    const double odd[] = {-0.0, 0.0, kNan, kInf, -kInf, 1e308, 5e-324};
    std::vector<int> place(size_t(side * side));
    for (size_t i = 0; i < place.size(); ++i)
        place[i] = int(i);
    if (shuffled)
        std::shuffle(place.begin(), place.end(), rng);
    Mesh m;
    m.points.resize(place.size());
    for (int k = 0; k < side * side; ++k) {
        const double z = int(rng() % 100) < oddPercent ? odd[rng() % 7] : height(k);
        m.points[size_t(place[size_t(k)])] = {(k % side) * 0.5, (k / side) * 0.25, z};
    }
    const int n = side * side;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = place[size_t(j * side + i)], b = place[size_t(j * side + i + 1)];
            const int c = place[size_t((j + 1) * side + i + 1)], d = place[size_t((j + 1) * side + i)];
            switch (rng() % 40) {
            case 0:
                m.faces.push_back(Face({a, b, c, d}));
                break;
            case 1:
                m.faces.push_back(Face({a, b, a, c, -3, n, INT_MAX}));
                break;
            case 2:
                m.faces.push_back(Face({a, b, c}));
                m.faces.push_back(Face({a, b, c}));
                break;
            case 3:
                m.faces.push_back(Face({}));
                m.faces.push_back(Face({a, a, a}));
                break;
            case 4:
                m.faces.push_back(Face({n + 1, -1}));
                break;
            default:
                m.faces.push_back(Face({a, b, c}));
                m.faces.push_back(Face({a, c, d}));
            }
        }
    return m;
}

double Smooth(int k) { return std::sin(k * 0.001); }
double Wavy(int k) { return std::sin(k * 0.7) * 0.5; }
double Level(int k) { return k % 5 ? 0.0 : -0.0; }

// A disc fan around one point, its rim points high and low by turns, so
// that neighbouring faces meet at sharp angles and the centre has a normal
// for nearly every face.
Mesh Fan(int n, double rise)
{
    Mesh m;
    m.points.push_back({0, 0, 0.5});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        m.points.push_back({std::cos(a), std::sin(a), i % 2 ? rise : -rise});
        m.faces.push_back(Face({0, 1 + i, 1 + (i + 1) % n}));
    }
    return m;
}

// A fan whose faces hold the centre twice (first and last), one rim point
// not a number.
Mesh DoubledFan(int n)
{
    Mesh m = Fan(n, 0.3);
    m.faces.clear();
    for (int i = 0; i < n; ++i)
        m.faces.push_back(Face({0, 1 + i, 1 + (i + 1) % n, 0}));
    m.points[size_t(n / 2)].z = kNan;
    return m;
}

// Fans around the origin in planes that lie on no axis: strips of
// triangles (0, s(i, h, w), s(i + 1, h, w)) on either side of it, s an
// integer shear, so that every face of a strip has the very same normal
// (a sum of such normals rounds), and faces of a strip that hold the
// centre twice (a run of two corners there). Strips h = 1 and h = 10 (w = 1)
// meet at 7.5 degrees, strip w = 1 (h = 0) meets them at 62 and 69 degrees
// only, strip h = -1 faces the other way; the faces come in shuffled order.
Mesh ShearedFans(std::mt19937& rng, int n)
{
    Mesh m;
    const auto point = [&m](double x, double y, double z) {
        m.points.push_back({x + 2 * y, y + 3 * z, 2 * x + z});
        return int(m.points.size()) - 1;
    };
    const int centre = point(0, 0, 0);
    std::vector<GonsFace> faces;
    const auto strip = [&](double h, double w, bool twice) {
        std::vector<int> at;
        for (int i = 0; i <= n + 1; ++i)
            at.push_back(point(i - n / 2, h, w));
        for (int i = 0; i < n; ++i)
            faces.push_back(twice && i % 3 == 0 ? Face({centre, at[size_t(i)], at[size_t(i) + 1], centre, at[size_t(i) + 2]})
                                                : Face({centre, at[size_t(i)], at[size_t(i) + 1]}));
    };
    strip(1, 0, true);
    strip(-1, 0, false);
    strip(10, 1, false);
    strip(0, 1, false);
    std::shuffle(faces.begin(), faces.end(), rng);
    for (const GonsFace& f : faces)
        m.faces.push_back(f);
    return m;
}

// Separate triangles in the plane z = 0 (given as 0 or -0), their points
// shuffled: every normal is (0, 0, 1) or (0, 0, -1), so nearly every value
// merges with one of another point.
Mesh LevelTriangles(std::mt19937& rng, int n)
{
    std::vector<int> place(size_t(3 * n));
    for (size_t i = 0; i < place.size(); ++i)
        place[i] = int(i);
    std::shuffle(place.begin(), place.end(), rng);
    std::uniform_int_distribution<int> coord(-4, 4);
    Mesh m;
    m.points.resize(place.size());
    for (size_t i = 0; i < place.size(); ++i)
        m.points[size_t(place[i])] = {double(coord(rng)), double(coord(rng)), rng() % 2 ? 0.0 : -0.0};
    for (int f = 0; f < n; ++f)
        m.faces.push_back(Face({place[size_t(3 * f)], place[size_t(3 * f + 1)], place[size_t(3 * f + 2)]}));
    return m;
}

// Every face led by a corner outside the points, which takes its face's
// normal as made, -0 and all, before the faces' points use theirs.
Mesh LedByStrays(Mesh m)
{
    GonsFaceList faces;
    for (GonsFaceCRef f : m.faces) {
        faces.StartFace();
        faces.AddCorner({f.empty() ? -1 : int(m.points.size()) + f[0].x, -1, -1});
        for (const GonsCorner& c : f)
            faces.AddCorner(c);
    }
    m.faces = std::move(faces);
    return m;
}

// Faces of many corners: one wound round and round five points (each
// point holds a long run of the face's corners), one round a ring of
// points of its own with now and then a corner outside the points.
Mesh WideFaces(int corners)
{
    Mesh m;
    for (int i = 0; i < 5; ++i)
        m.points.push_back({double(i % 2), double(i / 2), 0.1 * i});
    GonsFace wound, ring;
    for (int i = 0; i < corners; ++i) {
        wound.push_back({i % 5, -1, -1});
        const double a = 2 * M_PI * i / corners;
        m.points.push_back({std::cos(a), std::sin(a), 0.01 * (i % 3)});
        ring.push_back({i % 50 == 7 ? -2 : 5 + i, -1, -1});
    }
    m.faces.push_back(wound);
    m.faces.push_back(Face({0, 1, 2}));
    m.faces.push_back(ring);
    return m;
}

// Texture coordinates with repeats and -0, old normals, lines, and texture
// indices on the corners (some outside the list).
Gons1 Dressed(const Mesh& m, std::mt19937& rng)
{
    Vector2List tex;
    for (int i = 0; i < 50; ++i)
        tex.push_back({double(rng() % 4), rng() % 3 ? 0.5 : -0.0});
    GonsFaceList faces = m.faces;
    for (GonsCorner& c : faces.Corners())
        c.z = int(rng() % 54) - 2;
    const int n = int(m.points.size());
    GonsLineList lines{{0, n / 2, -4, n + 3}, {n - 1}};
    return Set(m.points, faces, {{0, 0, 1}, {1, 0, 0}}, tex, lines);
}

Gons1 Bare(const Mesh& m) { return Set(m.points, m.faces); }

struct Case {
    const char* name;
    std::function<Gons1(std::mt19937&)> make;
};

const Case kCases[] = {
    {"smooth grid", [](std::mt19937& r) { return Bare(Grid(r, 110, Smooth, 0)); }},
    // Normals first used near their place, which move to their packed
    // places on all threads.
    {"wavy grid in file order", [](std::mt19937& r) { return Bare(Grid(r, 160, Wavy, 1, false)); }},
    {"wavy grid with odd points", [](std::mt19937& r) { return Dressed(Grid(r, 100, Wavy, 4), r); }},
    {"level grid", [](std::mt19937& r) { return Dressed(Grid(r, 100, Level, 0), r); }},
    {"grid and jagged fans",
     [](std::mt19937& r) {
         Mesh m = Grid(r, 90, Wavy, 1);
         m.Append(Fan(700, 0.8));
         m.Append(Fan(40, 0.05));
         m.Append(Fan(300, 0.8));
         return Dressed(m, r);
     }},
    // Centres of more corners than a thread smooths alone.
    {"wide fans on a grid",
     [](std::mt19937& r) {
         Mesh m = Grid(r, 100, Wavy, 2);
         m.Append(Fan(2000, 0.8));
         m.Append(DoubledFan(1200));
         m.Append(Fan(600, 0.0));
         return Dressed(m, r);
     }},
    // Points whose faces fall into few classes of equal normals, some of
    // them met by no other; the second centre smoothed on all threads.
    {"sheared level fans",
     [](std::mt19937& r) {
         Mesh m = Grid(r, 100, Smooth, 0);
         m.Append(ShearedFans(r, 60));
         m.Append(ShearedFans(r, 160));
         return Bare(m);
     }},
    {"wide faces on a grid",
     [](std::mt19937& r) {
         Mesh m = Grid(r, 60, Wavy, 1);
         m.Append(WideFaces(600));
         m.Append(Grid(r, 20, Smooth, 0));
         return Dressed(m, r);
     }},
    {"level triangles", [](std::mt19937& r) { return Bare(LevelTriangles(r, 12000)); }},
    {"level triangles led by strays", [](std::mt19937& r) { return Bare(LedByStrays(LevelTriangles(r, 12000))); }},
    {"small jagged fan", [](std::mt19937&) { return Bare(Fan(600, 0.8)); }},
};

// CalcNormal then Gons1_Pack, both the straightforward way where it is fast
// enough.
Gons1 Oracle(Gons1 set, uint16_t crease, bool plainPack)
{
    PlainCalcNormal(set, crease);
    if (plainPack)
        PlainPack(set);
    else
        Gons1_Pack(set);
    return set;
}

} // namespace

TEST(CalcNormalPackedTest, EqualsTheStraightforwardPairOnAnyThreadCount)
{
    std::mt19937 rng(41);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Gons1 source = c.make(rng);
        const bool small = source.Faces().CornerCount() < 5000;
        for (uint16_t crease : {0, 1, 30, 90}) {
            SCOPED_TRACE(crease);
            Gons1 plain = source;
            ASSERT_TRUE(PlainCalcNormal(plain, crease));
            const Gons1 packed = Oracle(source, crease, small);
            for (int threads : {1, 8}) {
                SCOPED_TRACE(threads);
                const ScopedThreadCount count(threads);
                Gons1 a = source, b = source;
                ASSERT_TRUE(CalcNormal(a, crease));
                ExpectSameSet(a, plain);
                ASSERT_TRUE(CalcNormalPacked(b, crease));
                ExpectSameSet(b, packed);
            }
        }
    }
}

// Without faces or points nothing is computed, and the set is packed as the
// pair packs it.
TEST(CalcNormalPackedTest, NothingToComputeStillPacks)
{
    const Vector3List points{{1, 2, 3}, {1, 2, 3}, {-0.0, 0, 0}, {0, 0, 0}};
    const Gons1 sets[] = {Set(points, {}, {{0, 0, 1}}, {}, {{0, 1, 2, 3}}), Set({}, {Face({0, 1, 2})}),
                          Set(points, {Face({}), Face({})})};
    for (const Gons1& s : sets) {
        Gons1 a = s, b = s;
        const bool pair = CalcNormal(b, 30);
        Gons1_Pack(b);
        EXPECT_EQ(CalcNormalPacked(a, 30), pair);
        ExpectSameSet(a, b);
    }
}

namespace {

// A list's corner indices for the packing: mostly the next unused entry or
// one used before (first use in list order), now and then -1 or -5; the
// fault, if any, planted once somewhere in the middle.
enum class Fault { none, leap, beyond, nan };

struct InOrderList {
    std::vector<int> indices;
    size_t used = 0;
};

InOrderList InOrderIndices(std::mt19937& rng, size_t corners, int newPercent, Fault fault)
{
    InOrderList l;
    std::uniform_int_distribution<int> percent(0, 99);
    for (size_t k = 0; k < corners; ++k) {
        const int roll = percent(rng);
        if (roll < 2)
            l.indices.push_back(roll == 0 ? -1 : -5);
        else if (l.used == 0 || roll < newPercent)
            l.indices.push_back(int(l.used++));
        else
            l.indices.push_back(int(rng() % l.used));
    }
    const size_t at = corners / 2 + rng() % (corners / 4);
    // The entry leapt to holds a value of its own (see FewValues).
    if (fault == Fault::leap)
        l.indices[at] = int(l.used + 1);
    // The last corner takes the entry just past those used, which lies
    // beyond a list of the used ones only.
    if (fault == Fault::beyond)
        l.indices.back() = int(l.used);
    return l;
}

// Values that repeat nearby (a few in every 64 entries, so that linear
// searches stay quick), -0 and 0 among them, with a NaN when asked; entry
// `used + 1` (when there) a value of its own.
template <typename Pt> std::vector<Pt> FewValues(std::mt19937& rng, size_t n, size_t used, bool nan)
{
    const double values[] = {0.0, -0.0, 1.0, 0.5, -2.0, 1e300};
    std::vector<Pt> list(n);
    for (size_t i = 0; i < n; ++i) {
        list[i].x = values[rng() % 6];
        list[i].y = double(i / 64);
    }
    if (nan)
        list[n / 3].y = std::numeric_limits<double>::quiet_NaN();
    if (used + 1 < n)
        list[used + 1].x = 7.25;
    return list;
}

} // namespace

// Lists taken by many corners in first-use order are packed on several
// threads; the result is the linear searches' on 1 and 8 threads, with
// repeats, -0, negative indices and an unused tail, and when a leap, an
// index beyond the list, a NaN or lines send it the common way.
TEST(GonsPackTest, ListsTakenInFirstUseOrderPackAsTheLinearSearch)
{
    struct Case {
        const char* name;
        int newPercent;
        Fault fault;
        bool lines;
    };
    const Case cases[] = {{"mostly new", 80, Fault::none, false},  {"mostly repeats", 10, Fault::none, false},
                          {"a leap", 50, Fault::leap, false},      {"an index beyond", 50, Fault::beyond, false},
                          {"a NaN", 50, Fault::nan, false},        {"lines", 50, Fault::none, true}};
    std::mt19937 rng(5);
    const size_t corners = 3 * 14000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InOrderList p = InOrderIndices(rng, corners, c.newPercent, c.fault);
        const InOrderList n = InOrderIndices(rng, corners, c.newPercent, c.fault);
        const InOrderList t = InOrderIndices(rng, corners, c.newPercent, c.fault);
        GonsFaceList faces;
        for (size_t k = 0; k < corners; k += 3) {
            faces.StartFace();
            for (size_t j = k; j < k + 3; ++j)
                faces.AddCorner({p.indices[j], n.indices[j], t.indices[j]});
        }
        const bool nan = c.fault == Fault::nan;
        GonsLineList lines;
        if (c.lines)
            lines = {{0, int(p.used) + 3, 2}};
        // Lists of the used entries and an unused tail, but no tail for
        // the index beyond.
        const size_t tail = c.fault == Fault::beyond ? 0 : 7;
        const Gons1 source = Set(FewValues<Vector3<double>>(rng, p.used + tail, p.used, nan), faces,
                                 FewValues<Vector3<double>>(rng, n.used + tail, n.used, nan),
                                 FewValues<Vector2<double>>(rng, t.used + tail, t.used, nan), lines);
        Gons1 expected = source;
        PlainPack(expected);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(threads);
            const ScopedThreadCount count(threads);
            Gons1 a = source;
            ASSERT_TRUE(Gons1_Pack(a));
            ExpectSameSet(a, expected);
        }
    }
}
