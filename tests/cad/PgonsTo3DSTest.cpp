// Drawing-side polygon sets written as 3DS: the bytes of small models and
// of a model past the 16-bit counts written by hand, read back by both
// readers and by assimp; the save's refusals.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <string>
#include <vector>

#include "cad/Chunk3DSFile.h"
#include "cad/D3dsIn.h"
#include "cad/PgonsTo3DS.h"
#include "tests/cad/Chunk3DSBytes.h"
#include "tests/common/Scratch.h"

using namespace chunk3ds_bytes;

namespace {

// A set of triangles (t, 0, 0), (t, 1, 0), (t, 0, 1) for t from 0, each
// corner with its own texture coordinate; no normals.
d3D_Pgons1 Strip(const wchar_t* name, int color, const std::wstring& texture, int triangles)
{
    d3D_Pgons1 s;
    s.SetName(name);
    s.SetColor(color);
    s.SetTexture(texture);
    for (int t = 0; t < triangles; ++t) {
        Pi3A face;
        const P3 p[3] = {P3(t, 0, 0), P3(t, 1, 0), P3(t, 0, 1)};
        const P2 uv[3] = {P2(0, 0), P2(0.5, 0), P2(0, 0.5)};
        for (int k = 0; k < 3; ++k) {
            const int i = s.Vertices().Add(p[k]);
            s.TexCoords().Add(uv[k]);
            face.Add(Pi3(i, -1, i));
        }
        s.Faces().Add(face);
    }
    return s;
}

d3D_PgonsA Model(std::initializer_list<d3D_Pgons1> sets)
{
    d3D_PgonsA m;
    for (const d3D_Pgons1& s : sets)
        m.Add(s);
    return m;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A chunk of the parts, its length counted from them.
Bytes C(uint16_t id, std::initializer_list<Bytes> parts)
{
    const Bytes body = Cat(parts);
    return Cat({H(id, uint32_t(6 + body.size())), body});
}

// The mesh of strip triangles first..first+count-1 with local indices, one
// group of all faces named group.
Bytes StripMesh(int first, int count, const char* group)
{
    Bytes points = W({uint16_t(3 * count)}), uvs = W({uint16_t(3 * count)}), faces = W({uint16_t(count)});
    Bytes list = Cat({S(group), W({uint16_t(count)})});
    auto put = [](Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); };
    for (int t = 0; t < count; ++t) {
        const float x = float(first + t);
        put(points, F({x, 0, 0, x, 1, 0, x, 0, 1}));
        put(uvs, F({0, 0, 0.5f, 0, 0, 0.5f}));
        put(faces, W({uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2), 0}));
        put(list, W({uint16_t(t)}));
    }
    return C(0x4100, {C(0x4110, {points}), C(0x4140, {uvs}), C(0x4160, {F({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})}),
                      C(0x4120, {faces, C(0x4130, {list})})});
}

std::string Save(const d3D_PgonsA& model, const ScratchFolder& scratch, bool single, const wchar_t* date)
{
    Chunk_3DS tree = PgonsA_To3DSTree(model, scratch.WidePath("/out.3ds"), single, date);
    EXPECT_EQ(Chunk3DS_SaveFile(tree, scratch.WidePath("/out.3ds")), 1);
    return ReadSysFile(scratch.Path() + "/out.3ds");
}

int AssimpFaces(const std::string& path, unsigned* meshes)
{
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    EXPECT_NE(scene, nullptr) << aiGetErrorString();
    if (!scene)
        return -1;
    int faces = 0;
    *meshes = scene->mNumMeshes;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        faces += int(scene->mMeshes[i]->mNumFaces);
    aiReleaseImport(scene);
    return faces;
}

} // namespace

// Two sets of 4 and 5 characters in one object: every chunk as written by
// hand, the textured set white with its map beside the output, the face
// indices of the second group going on from the first.
TEST(PgonsTo3DSTest, SingleObjectBytes)
{
    const ScratchFolder scratch;
    const d3D_PgonsA model = Model(
        {Strip(L"abcd", 0x0000FF, L"", 1), Strip(L"efghi", 0x00C08040, scratch.WidePath("/wood.png"), 1)});
    const Bytes want = Cat({
        H(0x4D4D, 415),
        H(0x3D3D, 375),
        H(0xAFFF, 32), H(0xA000, 11), S("abcd"), H(0xA020, 15), H(0x0011, 9), {255, 0, 0},
        H(0xAFFF, 70), H(0xA000, 12), S("efghi"), H(0xA020, 15), H(0x0011, 9), {255, 255, 255},
        H(0xA200, 37), H(0x0030, 8), W({100}), H(0xA300, 15), S("wood.png"), H(0xA351, 8), W({0x0010}),
        H(0x4000, 267), S("abcdefghi"),
        H(0x4100, 251),
        H(0x4110, 80), W({6}), F({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}),
        H(0x4140, 56), W({6}), F({0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f}),
        H(0x4160, 54), F({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
        H(0x4120, 55), W({2, 0, 1, 2, 0, 3, 4, 5, 0}),
        H(0x4130, 15), S("abcd"), W({1, 0}),
        H(0x4130, 16), S("efghi"), W({1, 1}),
        H(0xB000, 34), H(0xB002, 28), H(0xB010, 22), S("abcdefghi"), W({0, 0, 0xFFFF}),
    });
    // The first set's first point repeats in the second at another
    // position: both stay, as the sets are merged without a search.
    EXPECT_EQ(Save(model, scratch, true, L"20261215"), Text(want));

    const std::string path = scratch.Path() + "/out.3ds";
    const d3D_PgonsA back = PgonsA_From3DS(scratch.WidePath("/out.3ds").c_str());
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.ElementAt(0).GetCount() + back.ElementAt(1).GetCount(), 2);
    const Chunk_3DS tree = Chunk3DS_ReadFile(scratch.WidePath("/out.3ds").c_str());
    const Chunk_3DS* faces = tree.FindChildPtr(0x4120);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->Faces().size(), 2u);
    unsigned meshes = 0;
    EXPECT_EQ(AssimpFaces(path, &meshes), 2);

    // Joined names past 10 characters: the object takes the date.
    const d3D_PgonsA longer = Model({Strip(L"abcdef", 1, L"", 1), Strip(L"ghijk", 2, L"", 1)});
    const Chunk_3DS dated = PgonsA_To3DSTree(longer, scratch.WidePath("/out.3ds"), true, L"20261215");
    EXPECT_EQ(dated.FindChild(0x4000).GetName(), L"20261215");
    EXPECT_EQ(dated.FindChild(0xB010).GetName(), L"20261215");
}

// An empty model in one object: an object of empty name with empty lists
// and a keyframer node of empty name.
TEST(PgonsTo3DSTest, EmptyModelBytes)
{
    const ScratchFolder scratch;
    const Bytes want = Cat({
        H(0x4D4D, 128),
        H(0x3D3D, 97),
        H(0x4000, 91), S(""),
        H(0x4100, 84),
        H(0x4110, 8), W({0}),
        H(0x4140, 8), W({0}),
        H(0x4160, 54), F({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
        H(0x4120, 8), W({0}),
        H(0xB000, 25), H(0xB002, 19), H(0xB010, 13), S(""), W({0, 0, 0xFFFF}),
    });
    EXPECT_EQ(Save(d3D_PgonsA(), scratch, true, L"20261215"), Text(want));
}

// 70,002 points: one object is past 16 bits, so each set gets objects of
// its own (no keyframer), the big set cut in face order at 65,535 points
// into two objects named by the unique-name rule, a long name cut to its
// last 10 characters. Counts are whole, and every reader gets every face.
TEST(PgonsTo3DSTest, PerSetModeCutsPast16Bits)
{
    const ScratchFolder scratch;
    const int big = 23334, firstPiece = 21845;
    const d3D_PgonsA model = Model({Strip(L"big", 0x00FF00, L"", big), Strip(L"abcdefghijkl", -1, L"", 1)});
    const Bytes materials = Cat({
        C(0xAFFF, {C(0xA000, {S("big")}), C(0xA020, {C(0x0011, {{0, 255, 0}})})}),
        C(0xAFFF, {C(0xA000, {S("cdefghijkl")}), C(0xA020, {C(0x0011, {{255, 255, 255}})})}),
    });
    const Bytes want = C(0x4D4D, {C(0x3D3D, {
                                             materials,
                                             C(0x4000, {S("big"), StripMesh(0, firstPiece, "big")}),
                                             C(0x4000, {S("big_002"), StripMesh(firstPiece, big - firstPiece, "big")}),
                                             C(0x4000, {S("cdefghijkl"), StripMesh(0, 1, "cdefghijkl")}),
                                         })});
    EXPECT_TRUE(Save(model, scratch, true, L"20261215") == Text(want));

    const d3D_PgonsA back = PgonsA_From3DS(scratch.WidePath("/out.3ds").c_str());
    int faces = 0, points = 0;
    for (int i = 0; i < back.GetCount(); ++i) {
        faces += back.ElementAt(i).GetCount();
        points += back.ElementAt(i).GetVertexCount();
    }
    EXPECT_EQ(faces, big + 1);
    EXPECT_EQ(points, 3 * big + 3);
    const Chunk_3DS tree = Chunk3DS_ReadFile(scratch.WidePath("/out.3ds").c_str());
    EXPECT_EQ(tree.FindChildPtr(0xB000), nullptr);
    size_t treeFaces = 0;
    const Chunk_3DS edit = tree.FindChild(0x3D3D);
    for (const Chunk_3DS& object : edit.Children())
        if (object.IsID(0x4000))
            treeFaces += object.FindChild(0x4120).Faces().size();
    EXPECT_EQ(treeFaces, size_t(big + 1));
    unsigned meshes = 0;
    EXPECT_EQ(AssimpFaces(scratch.Path() + "/out.3ds", &meshes), big + 1);
    EXPECT_EQ(meshes, 3u);
}

// A save that cannot be made reports 0 and leaves an old file whole.
TEST(PgonsTo3DSTest, FailedSaveKeepsOldFile)
{
    const ScratchFolder scratch;
    const d3D_PgonsA model = Model({Strip(L"abcd", 0, L"", 1)});
    EXPECT_EQ(PgonsA_To3DS(model, scratch.WidePath("/missing/out.3ds"), true), 0);
    RunSh("mkdir \"$0/ro\" && echo old > \"$0/ro/out.3ds\" && chmod a-w \"$0/ro\"", {scratch.Path()});
    // A user the folder's bits do not stop (root) cannot show this part.
    if (RunSh("touch \"$0/ro/probe\" 2>/dev/null", {scratch.Path()}) != 0) {
        EXPECT_EQ(PgonsA_To3DS(model, scratch.WidePath("/ro/out.3ds"), true), 0);
        EXPECT_EQ(ReadSysFile(scratch.Path() + "/ro/out.3ds"), "old\n");
    }
    EXPECT_EQ(PgonsA_To3DS(model, scratch.WidePath("/out.3ds"), false), 1);
}

// 70,000 faces over three points: the merged face count passes 16 bits
// though the points do not, so one object would cut it; per-set mode
// writes two objects of 65,535 and 4,465 faces instead.
TEST(PgonsTo3DSTest, FacesPast16BitsLeaveSingleObjectMode)
{
    const ScratchFolder scratch;
    d3D_Pgons1 s = Strip(L"same", 0, L"", 1);
    const Pi3A face = s.Faces()[0];
    for (int k = 1; k < 70000; ++k)
        s.Faces().Add(face);
    const Chunk_3DS tree = PgonsA_To3DSTree(Model({s}), scratch.WidePath("/out.3ds"), true, L"20261215");
    EXPECT_EQ(tree.FindChildPtr(0xB000), nullptr);
    std::vector<size_t> faces;
    const Chunk_3DS edit = tree.FindChild(0x3D3D);
    for (const Chunk_3DS& object : edit.Children())
        if (object.IsID(0x4000))
            faces.push_back(object.FindChild(0x4120).GetValue16());
    EXPECT_EQ(faces, (std::vector<size_t>{65535, 4465}));
}
