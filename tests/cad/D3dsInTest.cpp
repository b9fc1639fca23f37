#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "cad/Chunk3DSToGons.h"
#include "cad/D3dsIn.h"
#include "draw2d/Color16.h"
#include "meshio/ReadThreads.h"
#include "system/TextFiles.h"
#include "tests/cad/Chunk3DSBytes.h"
#include "tests/common/Scratch.h"

using namespace chunk3ds_bytes;

namespace {

// A chunk of the payload's bytes, its length counted.
Bytes C(uint16_t id, std::initializer_list<Bytes> payload)
{
    const Bytes body = Cat(payload);
    return Cat({H(id, uint32_t(6 + body.size())), body});
}

Bytes Main(std::initializer_list<Bytes> editChildren) { return C(0x4D4D, {C(0x3D3D, editChildren)}); }

Bytes MaterialOf(const char* name, std::initializer_list<Bytes> rest)
{
    Bytes m = C(0xA000, {S(name)});
    for (const Bytes& b : rest)
        m = Cat({m, b});
    return C(0xAFFF, {m});
}

Bytes Diffuse(uint8_t r, uint8_t g, uint8_t b) { return C(0xA020, {C(0x0011, {{r, g, b}})}); }

const Bytes kSquarePoints = C(0x4110, {W({4}), F({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})});
const Bytes kSquareUvs = C(0x4140, {W({4}), F({0, 0, 1, 0, 1, 1, 0, 1})});
const Bytes kTwoFaceList = W({2, 0, 1, 2, 0, 0, 2, 3, 0});

Bytes Group(const char* name, std::initializer_list<uint16_t> indices)
{
    Bytes words = W({uint16_t(indices.size())});
    for (uint16_t i : indices)
        words = Cat({words, W({i})});
    return C(0x4130, {S(name), words});
}

// An object of the square's points, two faces and the chunks given after
// the face list's own bytes (its groups).
Bytes Square(const char* name, std::initializer_list<Bytes> groups)
{
    return C(0x4000, {S(name), C(0x4100, {kSquarePoints, kSquareUvs, C(0x4120, {kTwoFaceList, Cat(groups)})})});
}

COLORREF Palette(int index) { return ColorHSV(Color16ToRGB(index)).AddValue(128).GetRGB(); }

struct LoadedModel {
    bool loaded;
    d3D_PgonsA sets;
};

LoadedModel Load(const ScratchFolder& scratch, const Bytes& bytes)
{
    const std::wstring path = scratch.WidePath("/model.3ds");
    EXPECT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
    D3dsIn reader;
    const bool loaded = reader.Load(path.c_str());
    return {loaded, reader.GetPgonsA()};
}

// The points of each triangle of the set, corner by corner.
std::vector<P3> TrianglePoints(const d3D_Pgons1& set)
{
    std::vector<P3> points;
    for (const Pi3A& face : set.Faces())
        for (const Pi3& c : face)
            points.push_back(set.Vertices().GetAt(c.v));
    return points;
}

std::vector<P3> TrianglePoints(const Gons1& set)
{
    std::vector<P3> points;
    for (size_t f = 0; f < set.Faces().size(); ++f)
        for (const GonsCorner& c : set.Faces()[f]) {
            const Vector3<double>& p = set.Points()[size_t(c.x)];
            points.push_back(P3(p.x, p.y, p.z));
        }
    return points;
}

} // namespace

// The hand-written model of two materials and two objects: groups take
// their materials by name, a group naming none gets the default, face
// index 7 of 5 is passed over, a face listed twice comes twice, a mesh
// without 0x4140 has no texture coordinates, and every corner carries its
// face's normal.
TEST(D3dsInTest, HandWrittenModel)
{
    const ScratchFolder scratch;
    const LoadedModel r = Load(scratch, kModel);
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.sets.GetCount(), 3);
    const d3D_Pgons1& red = r.sets.ElementAt(0);
    EXPECT_EQ(red.GetName(), L"red");
    EXPECT_EQ(red.GetColor(), 0x0000FF);
    EXPECT_NE(red.GetTexture().find(L"a.png"), std::wstring::npos);
    EXPECT_EQ(red.GetCount(), 1);
    EXPECT_EQ(red.GetVertexCount(), 3) << "only the points the faces use";
    EXPECT_EQ(red.GetTexCoordCount(), 3);
    const d3D_Pgons1& unnamed = r.sets.ElementAt(1);
    EXPECT_EQ(unnamed.GetName(), L"");
    EXPECT_EQ(unnamed.GetColor(), 0x8080C0);
    EXPECT_EQ(unnamed.GetCount(), 3);
    const d3D_Pgons1& blue = r.sets.ElementAt(2);
    EXPECT_EQ(blue.GetColor(), 0xFF0000);
    EXPECT_EQ(blue.GetTexCoordCount(), 0);
    EXPECT_EQ(blue.GetFace(0).GetAt(0).t, -1);
    for (int i = 0; i < r.sets.GetCount(); ++i) {
        const d3D_Pgons1& set = r.sets.ElementAt(i);
        for (const Pi3A& face : set.Faces())
            for (const Pi3& c : face)
                EXPECT_EQ(set.Normals().GetAt(c.n), P3(0, 0, 1)) << "flat normals of the plane z = 0";
    }
}

// The chunk walk's edge files, each read whole: what each set gets, and
// where the walk ends.
TEST(D3dsInTest, EdgeFiles)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<int> colours; // one per set
        std::vector<int> faces;   // one per set
    };
    const int kNone = -1;
    const Case cases[] = {
        {"materials after objects are skipped",
         Main({Square("o", {Group("red", {0, 1})}), MaterialOf("red", {Diffuse(255, 0, 0)})}), {0x8080C0}, {2}},
        {"pure white and black become greys",
         Main({MaterialOf("w", {Diffuse(255, 255, 255)}), MaterialOf("k", {Diffuse(0, 0, 0)}),
               Square("o", {Group("w", {0}), Group("k", {1})})}),
         {0xDCDCDC, 0x242424}, {1, 1}},
        {"a run of materials: the first without diffuse grey, a later one none",
         Main({MaterialOf("a", {}), MaterialOf("b", {}), MaterialOf("c", {Diffuse(1, 2, 3)}),
               Square("o", {Group("a", {0}), Group("b", {1}), Group("c", {0})})}),
         {0xC0C0C0, kNone, 0x030201}, {1, 1, 1}},
        {"a mesh without groups is one set of palette colour 0",
         Main({Square("o", {})}), {int(Palette(0))}, {2}},
        {"the palette index counts the sets before it",
         Main({Square("o", {Group("", {0}), Group("", {1})}), Square("p", {})}), {0x8080C0, 0x8080C0, int(Palette(2))},
         {1, 1, 2}},
        {"a float colour ends the material's step, and a texture after it is lost",
         Main({C(0xAFFF, {C(0xA000, {S("m")}), C(0xA020, {C(0x0010, {F({1, 0, 0})}), C(0x0011, {{9, 9, 9}})}),
                          C(0xA200, {C(0xA300, {S("t.png")})})}),
               Square("o", {Group("m", {0})})}),
         {0xC0C0C0}, {1}},
        {"a face index equal to the face count is passed over",
         Main({Square("o", {Group("g", {2, 0, 1})})}), {0x8080C0}, {2}},
        {"a chunk length of 3 ends the walk after the sets read",
         Cat({Main({Square("o", {Group("g", {0}), Cat({H(0x4150, 3), W({1, 2})}), Group("h", {1})})})}), {0x8080C0},
         {1}},
        {"a length of 3 in the editor ends the walk",
         Main({Cat({H(0x0100, 3), {0, 0, 0}}), Square("o", {Group("g", {0})})}), {}, {}},
        {"a group name cut by the end of the file drops its set",
         Cat({Main({Square("o", {Group("g", {0})})}), H(0x4130, 20), {'c', 'u'}}), {0x8080C0}, {1}},
        {"a group cut after its name is dropped",
         Cat({Main({Square("o", {})}), H(0x4130, 20), S("x"), {1}}), {int(Palette(0))}, {2}},
        {"an object name cut by the end of the file leaves nothing",
         Cat({H(0x4D4D, 40), H(0x3D3D, 34), H(0x4000, 28), {'o', 'b'}}), {}, {}},
    };
    const ScratchFolder scratch;
    for (const Case& c : cases) {
        const LoadedModel r = Load(scratch, c.bytes);
        EXPECT_TRUE(r.loaded) << c.what;
        ASSERT_EQ(r.sets.GetCount(), int(c.colours.size())) << c.what;
        for (int i = 0; i < r.sets.GetCount(); ++i) {
            EXPECT_EQ(r.sets.ElementAt(i).GetColor(), c.colours[size_t(i)]) << c.what << ", set " << i;
            EXPECT_EQ(r.sets.ElementAt(i).GetCount(), c.faces[size_t(i)]) << c.what << ", set " << i;
            EXPECT_EQ(r.sets.ElementAt(i).GetTexture(), L"") << c.what;
        }
    }
}

// A 0x4140 after the groups comes too late for them; texture names of a
// map are resolved inside the model's folder; name bytes above 0x7F are
// characters 0x80 to 0xFF.
TEST(D3dsInTest, ListsNamesAndTextures)
{
    const ScratchFolder scratch;
    RunSh("mkdir -p \"$0/tex\" && : > \"$0/tex/wood.png\"", {scratch.Path()});
    const Bytes late = Main({C(0x4000, {S("o"), C(0x4100, {kSquarePoints, C(0x4120, {kTwoFaceList, Group("", {0})}), kSquareUvs})})});
    EXPECT_EQ(Load(scratch, late).sets.ElementAt(0).GetTexCoordCount(), 0);

    const Bytes named = Main({MaterialOf("\xE9", {C(0xA200, {C(0xA300, {S("tex/wood.png")})})}), Square("o", {Group("\xE9", {0})})});
    const d3D_Pgons1 set = Load(scratch, named).sets.ElementAt(0);
    EXPECT_EQ(set.GetName(), L"\u00E9");
    EXPECT_EQ(set.GetTexture(), scratch.WidePath("/tex/wood.png"));
}

TEST(D3dsInTest, FilesThatAreNotRead)
{
    const ScratchFolder scratch;
    D3dsIn reader;
    EXPECT_FALSE(reader.Load(scratch.WidePath("/missing.3ds").c_str()));
    EXPECT_FALSE(reader.Load(scratch.WidePath().c_str())) << "a folder";
    EXPECT_FALSE(Load(scratch, Cat({H(0x4D4E, 6)})).loaded) << "not a main chunk";
    EXPECT_FALSE(Load(scratch, {0x4D, 0x4D, 6}).loaded) << "shorter than a header";
    EXPECT_FALSE(Load(scratch, {}).loaded);
    EXPECT_TRUE(PgonsA_From3DS(scratch.WidePath("/missing.3ds").c_str()).IsEmpty());
}

// Load appends: a second file read by the same reader adds its sets to the
// first one's. The parts list is logged from the sets, a mesh without
// groups under its object's name.
TEST(D3dsInTest, LoadAppendsAndNamesParts)
{
    const ScratchFolder scratch;
    const std::wstring path = scratch.WidePath("/model.3ds");
    const Bytes bytes = Main({Square("obj", {})});
    ASSERT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
    D3dsIn reader;
    ASSERT_TRUE(reader.Load(path.c_str()));
    ASSERT_TRUE(reader.Load(path.c_str()));
    const d3D_PgonsA sets = reader.GetPgonsA();
    ASSERT_EQ(sets.GetCount(), 2);
    EXPECT_EQ(sets.ElementAt(1).GetColor(), int(Palette(1)));
    EXPECT_EQ(reader.GetObjectName(), L"obj");
    EXPECT_TRUE(reader.LogParts());

    const d3D_PgonsA named = PgonsA_From3DS(path.c_str());
    EXPECT_EQ(named.GetName(), path);
    EXPECT_EQ(named.GetCount(), 1);
}

// A group's set made from the points its faces use equals the whole lists
// copied and compacted: with equal values, -0, NaN (equal to nothing),
// indices beyond the points and the texture coordinates, and texture
// coordinates used again after more than a thousand others (searched near
// the list's ends only).
TEST(D3dsInTest, GroupSetEqualsCompactedCopy)
{
    std::mt19937 random(7);
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int round = 0; round < 53; ++round) {
        const bool large = round >= 50;
        P3A points;
        P2A uvs;
        const int count = large ? 3000 : 1 + int(random() % 40);
        for (int i = 0; i < count; ++i) {
            const double x = large ? i : double(random() % 4) - 2, y = random() % 3 ? 0.0 : -0.0;
            points.Add(P3(x, random() % 17 ? y : NAN, double(random() % 2)));
            if (i < count - int(random() % 3))
                uvs.Add(P2(large ? i : double(random() % 3), y));
        }
        std::vector<std::array<uint16_t, 3>> triangles;
        for (int f = 0, n = large ? 3000 : int(random() % 30); f < n; ++f) {
            // The large rounds run through the list, then back to its start.
            const int a = large ? (f < 2500 ? f : int(random() % 20)) : int(random() % (count + 2));
            triangles.push_back({uint16_t(a), uint16_t(random() % (count + 2)), uint16_t(random() % count)});
        }

        d3D_Polygons copy;
        copy.SetVertices(points);
        copy.SetTexCoords(uvs);
        for (const auto& t : triangles) {
            Pi3A face;
            for (uint16_t a : t)
                face.Add(Pi3(a, -1, a));
            copy.AddFace(face);
        }
        copy.Compact();
        const d3D_Polygons built = D3ds_TrianglesSet(points, uvs, triangles);
        ASSERT_EQ(built.GetVertexCount(), copy.GetVertexCount()) << round;
        for (int i = 0; i < copy.GetVertexCount(); ++i) {
            const P3 a = built.Vertices().GetAt(i), b = copy.Vertices().GetAt(i);
            EXPECT_TRUE(same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z)) << round << " vertex " << i;
        }
        ASSERT_EQ(built.GetTexCoordCount(), copy.GetTexCoordCount()) << round;
        for (int i = 0; i < copy.GetTexCoordCount(); ++i) {
            const P2 a = built.TexCoords().GetAt(i), b = copy.TexCoords().GetAt(i);
            EXPECT_TRUE(same(a.x, b.x) && same(a.y, b.y)) << round << " texture coordinate " << i;
        }
        ASSERT_EQ(built.GetCount(), copy.GetCount());
        for (int f = 0; f < copy.GetCount(); ++f)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(built.GetFace(f).GetAt(k), copy.GetFace(f).GetAt(k)) << round << " face " << f;
    }
}

// Both readers on the same files give the same triangles group by group;
// they differ only where the tree's reader chains materials, smooths
// normals and fixes no colours.
TEST(D3dsInTest, SameTrianglesAsTheTreeReader)
{
    const ScratchFolder scratch;
    const Bytes files[] = {
        kModel,
        Main({MaterialOf("w", {Diffuse(255, 255, 255)}), Square("o", {Group("w", {1, 0}), Group("x", {0})}),
              Square("p", {Group("w", {1})})}),
    };
    for (const Bytes& bytes : files) {
        const std::wstring path = scratch.WidePath("/same.3ds");
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
        const GonsA tree = GonsA_From3DS(path.c_str());
        const d3D_PgonsA sets = PgonsA_From3DS(path.c_str());
        ASSERT_EQ(size_t(sets.GetCount()), tree.size());
        for (size_t i = 0; i < tree.size(); ++i)
            EXPECT_EQ(TrianglePoints(sets.ElementAt(int(i))), TrianglePoints(tree[i])) << "set " << i;
    }
}

// The sets are built on a team once the walk is done: on the threaded road
// (forced for a small file) they come in the walk's order with the same
// lists, materials and palette colours as on one thread, and a list read
// after a group does not reach that group's set.
TEST(D3dsInTest, SetsOnThreadsAsOnOne)
{
    const ScratchFolder scratch;
    const Bytes late = C(0x4000, {S("late"), C(0x4100, {kSquarePoints, C(0x4120, {kTwoFaceList, Group("", {0})}), kSquareUvs})});
    const Bytes bytes = Main({MaterialOf("w", {Diffuse(255, 255, 255)}), Square("a", {Group("w", {1, 0}), Group("x", {0})}),
                              Square("b", {}), late, Square("c", {Group("", {1})}), Square("d", {})});
    const uint64_t threadsFrom = ThreadsFromBytes();
    const LoadedModel one = Load(scratch, bytes);
    SetThreadsFromBytes(0);
    const LoadedModel team = Load(scratch, bytes);
    SetThreadsFromBytes(threadsFrom);
    ASSERT_EQ(one.sets.GetCount(), 6);
    EXPECT_EQ(one.sets.ElementAt(2).GetColor(), int(Palette(2)));
    EXPECT_EQ(one.sets.ElementAt(5).GetColor(), int(Palette(5)));
    EXPECT_EQ(one.sets.ElementAt(3).GetTexCoordCount(), 0);
    EXPECT_EQ(one.sets.ElementAt(4).GetTexCoordCount(), 3);
    ASSERT_EQ(team.sets.GetCount(), one.sets.GetCount());
    for (int i = 0; i < one.sets.GetCount(); ++i) {
        const d3D_Pgons1& a = team.sets.ElementAt(i);
        const d3D_Pgons1& b = one.sets.ElementAt(i);
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetColor(), b.GetColor());
        EXPECT_EQ(TrianglePoints(a), TrianglePoints(b)) << "set " << i;
        EXPECT_EQ(a.GetTexCoordCount(), b.GetTexCoordCount()) << "set " << i;
        EXPECT_EQ(a.GetNormalCount(), b.GetNormalCount()) << "set " << i;
    }
}
