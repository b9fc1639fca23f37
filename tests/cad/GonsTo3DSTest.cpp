// Polygon sets into a 3DS tree: the bytes of small models written by hand,
// the hashed pair search against the linear one, the tree read back by our
// reader and by assimp, and a set past the 16-bit counts.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <limits>
#include <random>
#include <set>

#include "cad/Chunk3DSFile.h"
#include "cad/Chunk3DSToGons.h"
#include "cad/GonsTo3DS.h"
#include "meshio/Triangulate.h"
#include "platform/SafeReplace.h"
#include "tests/cad/Chunk3DSBytes.h"
#include "tests/cad/GonsSets.h"
#include "tests/common/PlainMeshExport.h"
#include "tests/common/Scratch.h"

using namespace chunk3ds_bytes;

namespace {

// x is the point's index and z the texture coordinate's, -1 where there is none; y stays -1 in
// every model here.
GonsFace Corners(std::initializer_list<Vector3<int>> corners) { return GonsFace(corners); }

GonsA Model(std::initializer_list<Gons1> sets)
{
    GonsA m;
    for (const Gons1& s : sets)
        m.push_back(s);
    return m;
}

// An untextured quad under a 12-character name and a textured triangle
// whose texture lies in the output's folder.
GonsA NamedQuadAndTriangle()
{
    // The colours show the byte order: 0xC08040 is written as 0x40, 0x80, 0xC0, low byte first.
    return Model({Set(L"abcdefghijkl", 0x0000FF, L"", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {},
                      {Corners({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}})}),
                  Set(L"wood", 0xC08040, L"\\work\\wood.png", {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}},
                      {{0, 0}, {1, 0}, {0, 1}}, {Corners({{0, -1, 0}, {1, -1, 1}, {2, -1, 2}})})});
}

std::string Written(const Chunk_3DS& tree, ScratchFolder& scratch, const char* name)
{
    // The file is read by name only after Commit, so the bytes are those of the finished file.
    // Failed steps are reported without stopping, since a function that returns a value cannot use
    // the ASSERT macros. Tests that ignore the result call this for the file it leaves behind.
    SafeReplaceFile file;
    EXPECT_TRUE(file.Open(scratch.WidePath(std::string("/") + name)));
    EXPECT_TRUE(Chunk3DS_Write(&file, tree));
    EXPECT_TRUE(file.Commit());
    return ReadSysFile(scratch.Path() + "/" + name);
}

// Each triangle of the sets as its three (point, texture coordinate)
// corners in single precision, set after set.
std::vector<std::array<float, 15>> Triangles(const GonsA& model)
{
    std::vector<std::array<float, 15>> out;
    for (const Gons1& set : model)
        for (GonsFaceCRef f : set.Faces()) {
            // Only the first three corners are read, so larger faces must be triangulated first.
            // Values are compared instead of indices, because the writer renumbers points when it
            // pairs them with texture coordinates. The cast to float matches the file's precision,
            // so a double such as 0.1 still compares equal after the round trip.
            std::array<float, 15> t{};
            for (size_t k = 0; k < 3; ++k) {
                const Vector3<double> p = Vector3At(set.Points(), f[k].x);
                const Vector2<double> uv = Vector2At(set.TexCoordList(), f[k].z);
                const float v[5] = {float(p.x), float(p.y), float(p.z), float(uv.x), float(uv.y)};
                std::copy(v, v + 5, t.begin() + ptrdiff_t(5 * k));
            }
            out.push_back(t);
        }
    return out;
}

const aiScene* Import(const std::string& path)
{
    // Flags of 0 ask for no post-processing. The caller must check for null, as EXPECT does not
    // stop the test, and must free the scene with aiReleaseImport.
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    EXPECT_NE(scene, nullptr) << aiGetErrorString();
    return scene;
}

unsigned FaceCount(const aiScene* scene)
{
    // Summed over the meshes, so the answer does not depend on how the importer divides objects
    // into meshes.
    unsigned n = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        n += scene->mMeshes[i]->mNumFaces;
    return n;
}

} // namespace

TEST(GonsTo3DS, TreesOfSmallModelsByteForByte)
{
    struct Case {
        const char* what;
        GonsA model;
        // The whole file, counted by hand. A chunk's length takes in its own 6 header bytes and
        // its children, so the empty model is 6 + 6 + 6 = 18. The quad's face chunk is 6 + 2 + 2 *
        // 8 + 23 = 47: header, count, two triangles of four 16-bit words each, and the material
        // group.
        Bytes bytes;
    } cases[] = {
        {"empty model", GonsA(), Cat({H(0x4D4D, 18), H(0x3D3D, 6), H(0xB000, 6)})},
        {"a set without faces: empty lists and an empty group",
         Model({Set(L"e", kPgonsDefaultColor, L"", {{1, 2, 3}}, {}, {})}),
         Cat({H(0x4D4D, 115), H(0x3D3D, 83),
              H(0xAFFF, 29), H(0xA000, 8), S("e"), H(0xA020, 15), H(0x0011, 9), {0xC0, 0xC0, 0xC0},
              H(0x4000, 48), S("e"), H(0x4100, 40), H(0x4110, 8), W({0}), H(0x4140, 8), W({0}),
              H(0x4120, 18), W({0}), H(0x4130, 10), S("e"), W({0}),
              H(0xB000, 26), H(0xB002, 20), H(0xB010, 14), S("e"), W({0, 0, 0xFFFF})})},
        {"quad under a 12-character name, textured triangle", NamedQuadAndTriangle(),
         Cat({H(0x4D4D, 467), H(0x3D3D, 403),
              H(0xAFFF, 38), H(0xA000, 17), S("cdefghijkl"), H(0xA020, 15), H(0x0011, 9), {0xFF, 0, 0},
              H(0x4000, 166), S("cdefghijkl"), H(0x4100, 149),
              H(0x4110, 56), W({4}), F({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
              H(0x4140, 40), W({4}), F({0, 0, 0, 0, 0, 0, 0, 0}),
              H(0x4120, 47), W({2, 0, 1, 2, 0, 2, 3, 0, 0}), H(0x4130, 23), S("cdefghijkl"), W({2, 0, 1}),
              H(0xAFFF, 69), H(0xA000, 11), S("wood"), H(0xA020, 15), H(0x0011, 9), {0x40, 0x80, 0xC0},
              H(0xA200, 37), H(0x0030, 8), W({100}), H(0xA300, 15), S("wood.png"), H(0xA351, 8), W({0x0010}),
              H(0x4000, 124), S("wood"), H(0x4100, 113),
              H(0x4110, 44), W({3}), F({0, 0, 1, 2, 0, 1, 0, 2, 1}),
              H(0x4140, 32), W({3}), F({0, 0, 1, 0, 0, 1}),
              H(0x4120, 31), W({1, 0, 1, 2, 0}), H(0x4130, 15), S("wood"), W({1, 0}),
              H(0xB000, 58), H(0xB002, 29), H(0xB010, 23), S("cdefghijkl"), W({0, 0, 0xFFFF}),
              H(0xB002, 23), H(0xB010, 17), S("wood"), W({0, 0, 0xFFFF})})},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GonsA before = c.model;
        // The path supplies the output's folder, against which \work\wood.png shortens to
        // wood.png; the bytes themselves go to the scratch folder.
        const Chunk_3DS tree = GonsA_To3DS(c.model, L"\\work\\m.3ds");
        EXPECT_EQ(tree.GetLength(), c.bytes.size());
        EXPECT_EQ(Written(tree, scratch, "m.3ds"), std::string(c.bytes.begin(), c.bytes.end()));
        ASSERT_EQ(c.model.size(), before.size());
        // Splitting the quad inside the model would raise its face count from 1 to 2.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(c.model[i].GetCountPoly(), before[i].GetCountPoly()) << "the model is not changed";
    }
}

TEST(GonsTo3DS, PairSearchAnswersAsTheLinearOne)
{
    // Corners over a few points and texture coordinates, so pairs repeat;
    // -0.0 twins of 0, NaN values, indices outside the lists, faces of 1 to
    // 5 corners.
    std::mt19937 rng(103);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 30; ++round) {
        Gons1 set;
        Vector3List points;
        Vector2List uvs;
        for (int i = 0; i < 12; ++i) {
            // Leaving NaN aside, only three points differ by value, as -0.0 equals 0.0. A hash of
            // the raw bits would part the two zeros, while a NaN equals nothing, itself included.
            // The seed is constant and braces fix the order of the rng calls, so each run tests
            // the same sets.
            points.push_back({double(rng() % 3), rng() % 5 == 0 ? -0.0 : 0.0, rng() % 20 == 0 ? nan : 1.0});
            uvs.push_back({double(rng() % 2), rng() % 4 == 0 ? -0.0 : 0.0});
        }
        if (round % 5 == 0)
            uvs.clear(); // every corner reads (0, 0)
        set.SetPoints(points);
        set.SetTexCoords(uvs);
        GonsFaceList faces;
        for (int f = 0; f < 200; ++f) {
            faces.StartFace();
            const int m = 1 + int(rng() % 5);
            // The remainder less 1 runs from -1 to 12, while a full list has indices 0 to 11, so
            // both ends go one step outside.
            for (int k = 0; k < m; ++k)
                faces.AddCorner({int(rng() % 14) - 1, -1, int(rng() % 14) - 1});
        }
        set.SetFaces(std::move(faces));

        Vector3List p, plainP;
        Vector2List t, plainT;
        const std::vector<PntUvFace> got = to_pnt_uv(set, p, t);
        const std::vector<std::array<int, 4>> expected = plain::to_pnt_uv(set, plainP, plainT);
        ASSERT_EQ(got, expected) << round;
        ASSERT_EQ(p.size(), plainP.size());
        // memcmp also lets a NaN match the same NaN, which == would refuse. t is read at p's index
        // because the two lists run in parallel, one entry for each pair.
        for (size_t i = 0; i < p.size(); ++i) {
            // Bit for bit: the first of equal values is the one kept (-0.0 or 0).
            ASSERT_EQ(std::memcmp(&p[i], &plainP[i], sizeof p[i]), 0) << round << " " << i;
            ASSERT_EQ(std::memcmp(&t[i], &plainT[i], sizeof t[i]), 0) << round << " " << i;
        }
    }
}

TEST(GonsTo3DS, ReadsBackByOurReaderAndByAssimp)
{
    // Names that meet after the cut to 10 characters; a textured quad whose
    // point 0 carries two texture coordinates.
    GonsA model = NamedQuadAndTriangle();
    // The last ten characters equal those of the first set's name, so uniqueness has to be
    // restored after the cut: this set reads back as cdefghijkl_003.
    model.push_back(Set(L"xxcdefghijkl", 0x00FF00, L"", {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {},
                        {Corners({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}})}));
    model.push_back(Set(L"split", 0x123456, L"\\elsewhere\\s.png", {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}},
                        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}},
                        {Corners({{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}),
                         Corners({{2, -1, 2}, {3, -1, 3}, {0, -1, 4}})}));
    ScratchFolder scratch;
    const Chunk_3DS tree = GonsA_To3DS(model, L"\\work\\m.3ds");
    Written(tree, scratch, "m.3ds");
    const GonsA back = Chunk3DS_ToGonsA(Chunk3DS_ReadFile(scratch.WidePath("/m.3ds").c_str()));

    ASSERT_EQ(back.size(), 4u);
    const wchar_t* names[] = {L"cdefghijkl", L"wood", L"cdefghijkl_003", L"split"};
    const int colors[] = {0x0000FF, 0xC08040, 0x00FF00, 0x123456};
    // A texture outside the output's folder is named by its system path.
    const wchar_t* textures[] = {L"", L"wood.png", L"", L"/elsewhere/s.png"};
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].GetName(), names[i]);
        EXPECT_EQ(back[i].GetColor(), colors[i]);
        EXPECT_EQ(back[i].GetTexture(), textures[i]);
    }
    // The model is triangulated first because Triangles reads three corners a face. Equality also
    // covers the order of sets and faces.
    EXPECT_EQ(Triangles(back), Triangles(To_Triangulate(model)));
    // The shared corner with two texture coordinates became two points.
    const Chunk_3DS* split = tree.GetChildRef(0).GetChildRef(7).FindChildPtr(0x4110);
    // The edit chunk's children alternate between material and object, so child 7 is the object of
    // the fourth set: 2 * 3 + 1.
    ASSERT_NE(split, nullptr);
    // Six corners hold five distinct (point, texture coordinate) pairs: (0, 0), (1, 1), (2, 2),
    // (3, 3) and (0, 4). Only (2, 2) is shared.
    EXPECT_EQ(split->GetValue16(), 5);

    const aiScene* scene = Import(scratch.Path() + "/m.3ds");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(FaceCount(scene), 6u);
    std::set<std::string> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        if (aiGetMaterialString(scene->mMaterials[i], AI_MATKEY_NAME, &name) == aiReturn_SUCCESS)
            materials.insert(name.C_Str());
    }
    // Only presence is checked, so a material added by the importer itself would not matter.
    for (const char* m : {"cdefghijkl", "wood", "cdefghijkl_003", "split"})
        EXPECT_TRUE(materials.count(m)) << m;
    aiReleaseImport(scene);
}

TEST(GonsTo3DS, SetPastSixteenBitCountsIsCutAndReadsBackWhole)
{
    // A strip of 70,000 triangles over 70,002 points: too many of both for
    // one mesh.
    Vector3List points;
    // The bound is inclusive: 35,000 squares need 35,001 columns of two points.
    for (int i = 0; i <= 35000; ++i) {
        points.push_back({double(i), 0, 0});
        points.push_back({double(i), 1, 0});
    }
    GonsFaceList faces;
    for (int i = 0; i < 35000; ++i) {
        // Square 0 gives (0, 2, 1) and (2, 3, 1), which turn the same way. The last square, i =
        // 34,999, ends at d = 70,001, the last point.
        const int a = 2 * i, b = 2 * i + 1, c = 2 * i + 2, d = 2 * i + 3;
        faces.push_back({{a, -1, -1}, {c, -1, -1}, {b, -1, -1}});
        faces.push_back({{c, -1, -1}, {d, -1, -1}, {b, -1, -1}});
    }
    Gons1 strip;
    strip.SetName(L"strip");
    strip.SetPoints(std::move(points));
    strip.SetFaces(std::move(faces));
    const GonsA model = Model({strip});

    ScratchFolder scratch;
    const Chunk_3DS tree = GonsA_To3DS(model, L"\\work\\big.3ds");
    Written(tree, scratch, "big.3ds");
    const GonsA back = Chunk3DS_ToGonsA(Chunk3DS_ReadFile(scratch.WidePath("/big.3ds").c_str()));
    // A run of n strip triangles uses n + 2 points, so 65,535 points hold at most 65,533 of them,
    // and the remaining 4,467 need a second piece.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].GetName(), L"strip");
    EXPECT_EQ(back[1].GetName(), L"strip_002");
    for (const Gons1& set : back)
        EXPECT_LE(set.GetCountPoint(), 65535);
    // Points along the cut are needed by both pieces, so the check goes by triangles and not by
    // point totals. It fails if a face is lost, doubled or moved at the cut.
    EXPECT_EQ(Triangles(back), Triangles(model));

    const aiScene* scene = Import(scratch.Path() + "/big.3ds");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(FaceCount(scene), 70000u);
    aiReleaseImport(scene);
}
