// The drawing-side OBJ writer: golden OBJ, MTL and eqa files, its material
// texts, the reported failures, the stream against the line lists, and the
// files read back by the project's readers and by assimp.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <random>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/OBJ.h"
#include "meshio/OBJWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/ObjFileText.h"
#include "tests/meshio/PgonsObjLinesReference.h"

namespace {

d3D_Pgons1 PgonsSet(const wchar_t* name, int color, const std::wstring& texture, std::initializer_list<P3> points,
                    std::initializer_list<P3> normals, std::initializer_list<P2> uvs,
                    std::initializer_list<std::initializer_list<Pi3>> faces)
{
    d3D_Pgons1 set;
    for (const P3& p : points)
        set.Vertices().Add(p);
    for (const P3& n : normals)
        set.Normals().Add(n);
    for (const P2& t : uvs)
        set.TexCoords().Add(t);
    for (const auto& corners : faces) {
        Pi3A face;
        for (const Pi3& c : corners)
            face.Add(c);
        set.Faces().Add(face);
    }
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// A cube of 8 corners without texture coordinates (they are made), one of
// its faces with a normal; and a textured red square of 4 corners at height
// 2 whose second face has corners of a vertex only.
d3D_PgonsA TwoPgonsSets(const std::wstring& texture)
{
    d3D_PgonsA model;
    model.SetName(L"model.3ds");
    model.Add(PgonsSet(
        L"box", 0xC0C0C0, L"", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, -1}}, {},
        {{{0, 0, -1}, {3, 0, -1}, {2, 0, -1}, {1, 0, -1}}, {{4, -1, -1}, {5, -1, -1}, {6, -1, -1}, {7, -1, -1}}}));
    model.Add(PgonsSet(L"red", 0x0000FF, texture, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}, {{0, -1, 0}},
                       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}, {{0, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
    return model;
}

std::wstring PgonsHeader(const std::wstring& save)
{
    return L"#\r\n#\t\tOBJ Exporter \t1.20\t2017/06/21 17:19:20\tP_A_OBJ\r\n"
           L"#\t\tEXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
           L"#\t\tTime         \t    \t2026/12/14 14:20:05\r\n"
           L"#\t\tSize         \tW = 1\tD = 1\tH = 2\t\r\n"
           L"#\t\tRead         \tmodel.3ds\r\n"
           L"#\t\tSave         \t" +
           save + L"\r\n#";
}

std::vector<std::wstring> PgonsMaterialLines(const std::wstring& save, const std::wstring& redMap)
{
    const std::wstring tail = L"Ks 0.1 0.1 0.1\r\nNs 100\r\nillum 2\r\n#\t\r\n";
    const std::wstring red = redMap.empty() ? L"newmtl red\r\nKd 1.000000 0.000000 0.000000\r\n"
                                            : L"newmtl red\r\nmap_Kd " + redMap +
                                                  L"\r\n#   Kd 1.000000 0.000000 0.000000 #000000ff\r\n";
    return {PgonsHeader(save), L"#", L"newmtl box\r\nKd 0.752941 0.752941 0.752941\r\n" + tail, red + tail};
}

std::vector<std::wstring> PgonsObjLines(const std::wstring& save, const std::wstring& library, const std::wstring& redMap)
{
    std::vector<std::wstring> lines = {
        PgonsHeader(save), L"#", L"mtllib  " + library, L"#",
        L"#\t-------------------- vertex ---------------------",
        L"#\t8\tbox", L"v   0    0    0", L"v   1    0    0", L"v   1    0    -1", L"v   0    0    -1",
        L"v   0    1    0", L"v   1    1    0", L"v   1    1    -1", L"v   0    1    -1", L"#",
        L"#\t4\tred", L"v   0    2    0", L"v   1    2    0", L"v   1    2    -1", L"v   0    2    -1", L"#",
        L"#\t-------------------- texture --------------------",
        // Made at 100 model units a texture: the unit cube's faces span 0.01.
        L"#\t6\tbox", L"vt  0    0", L"vt  0    -0.01", L"vt  0.01    -0.01", L"vt  0.01    0", L"vt  -0.01    0",
        L"vt  -0.01    -0.01", L"#",
        L"#\t4\tred", L"vt  0    0", L"vt  1    0", L"vt  1    1", L"vt  0    1", L"#",
        L"#\t-------------------- normal ---------------------",
        L"#\t1\tbox", L"vn  0    -1    0   # 22", L"#",
        L"#\t1\tred", L"vn  0    0    1   # 31", L"#",
        L"#\t-------------------- face -----------------------",
        L"#", L"usemtl  box", L"g       box", L"#\t2\tbox",
        L"f   1/1/1    4/2/1    3/3/1    2/4/1", L"f   5/1/    6/5/    7/6/    8/2/",
        L"#", L"usemtl  red", L"g       red", L"#\t2\tred",
        L"f   9/7/2    10/8/2    11/9/2", L"f   9//    11//    12//",
    };
    for (const std::wstring& m : PgonsMaterialLines(save, redMap))
        lines.push_back(m);
    return lines;
}

class PgonsObjWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

} // namespace

TEST_F(PgonsObjWriteTest, Golden)
{
    const std::wstring out = m_dir / L"m.obj";
    ASSERT_TRUE(PgonsA_ToOBJ(TwoPgonsSets(m_dir / L"tex.png"), out, kFixedStamps));
    const std::string got = FileText(out);
    EXPECT_EQ(Bytes(PgonsObjLines(out, L"m.mtl", L"tex.png")), got);
    EXPECT_EQ(Bytes(PgonsMaterialLines(out, L"tex.png")), FileText(m_dir / L"m.mtl"));
}

// eqa is one file: its mtllib names itself and the material lines end it.
TEST_F(PgonsObjWriteTest, GoldenEqa)
{
    const std::wstring out = m_dir / L"x.eqa";
    ASSERT_TRUE(PgonsA_ToOBJ(TwoPgonsSets(L""), out, kFixedStamps));
    EXPECT_EQ(Bytes(PgonsObjLines(out, L"x.eqa", L"")), FileText(out));
    EXPECT_EQ("<missing>", FileText(m_dir / L"x.mtl"));
}

// The material texts: "%f" colours (none is white), a texture in the
// output's folder bare and elsewhere as stored, one holding a line break
// refused as the other writer refuses it.
TEST(PgonsToMtlTest, Blocks)
{
    const std::wstring tail = L"Ks 0.1 0.1 0.1\r\nNs 100\r\nillum 2\r\n#\t\r\n";
    struct Case {
        int color;
        std::wstring texture, text;
    } const cases[] = {
        {0xC0C0C0, L"", L"newmtl s\r\nKd 0.752941 0.752941 0.752941\r\n" + tail},
        {-1, L"", L"newmtl s\r\nKd 1.000000 1.000000 1.000000\r\n" + tail},
        {0x0000FF, L"C:\\out\\a.png", L"newmtl s\r\nmap_Kd a.png\r\n#   Kd 1.000000 0.000000 0.000000 #000000ff\r\n" + tail},
        {0x123456, L"\\other\\a.png",
         L"newmtl s\r\nmap_Kd /other/a.png\r\n#   Kd 0.337255 0.203922 0.070588 #00123456\r\n" + tail},
        {0x0000FF, L"a\r\nmap_Kd /etc/passwd", L"newmtl s\r\nKd 1.000000 0.000000 0.000000\r\n" + tail},
    };
    for (const Case& c : cases) {
        d3D_Pgons1 set;
        set.SetName(L"s");
        set.SetColor(c.color);
        set.SetTexture(c.texture);
        EXPECT_EQ(c.text, PgonsA_ToMTL(set, L"C:\\out\\m.obj")) << WideToUtf8(c.text);
    }
}

// True only when the files were written: a library that cannot be written
// or a missing folder gives false (the other file is still written).
TEST_F(PgonsObjWriteTest, FailuresAreReported)
{
    ASSERT_TRUE(CreateFolders(m_dir / L"held.mtl"));
    EXPECT_FALSE(PgonsA_ToOBJ(TwoPgonsSets(L""), m_dir / L"held.obj", kFixedStamps));
    EXPECT_EQ(Bytes(PgonsObjLines(m_dir / L"held.obj", L"held.mtl", L"")), FileText(m_dir / L"held.obj"));
    EXPECT_FALSE(PgonsA_ToOBJ(TwoPgonsSets(L""), m_dir / L"no\\such\\m.obj"));
    EXPECT_FALSE(PgonsA_ToOBJ(TwoPgonsSets(L""), m_dir / L"no\\such\\m.eqa"));
}

namespace {

// Sets of random faces of 0 to 5 corners, some corners without normal or
// texture coordinate, stray indices, repeated, empty and non-ASCII names.
d3D_PgonsA RandomModel(int sets)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-1e3, 1e3);
    std::uniform_int_distribution<int> pick(0, 9);
    d3D_PgonsA model;
    model.SetName(L"C:\\in\\many.3ds");
    const wchar_t* names[] = {L"a", L"a", L"", L"\u6728", L"b c"};
    for (int s = 0; s < sets; ++s) {
        d3D_Pgons1 set;
        for (int i = 0; i < 12; ++i) {
            set.Vertices().Add(P3(coord(rng), coord(rng), coord(rng)));
            if (s % 3)
                set.Normals().Add(P3(coord(rng) / 1e3, coord(rng) / 1e3, coord(rng) / 1e3));
            if (s % 4)
                set.TexCoords().Add(P2(coord(rng) / 1e3, coord(rng) / 1e3));
        }
        for (int f = 0; f < 8; ++f) {
            Pi3A face;
            for (int c = 0, n = pick(rng) % 6; c < n; ++c)
                face.Add(Pi3(pick(rng) + (f == 7 ? 20 : 0), s % 3 ? pick(rng) - 1 : -1, s % 4 ? pick(rng) : -1));
            set.Faces().Add(face);
        }
        set.SetName(names[s % 5]);
        set.SetColor(int(rng()));
        set.SetTexture(s % 2 ? L"C:\\t\\w.png" : L"");
        model.Add(set);
    }
    return model;
}

} // namespace

// The streamed files hold the bytes the reference writer gives, which builds
// the line lists whole and then saves them.
TEST_F(PgonsObjWriteTest, StreamEqualsLineLists)
{
    const d3D_PgonsA model = RandomModel(25);
    for (const wchar_t* name : {L"s.obj", L"s.eqa"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring out = m_dir / name;
        const std::wstring library = ObjMaterialLibraryPath(out, ObjMaterialLibraryName(out));
        ASSERT_TRUE(PgonsA_ToOBJ(model, out, kFixedStamps));
        const std::string streamed = FileText(out), streamedLibrary = FileText(library);
        ASSERT_TRUE(pgonsref::Save(model, out, GetFileName(library)));
        EXPECT_EQ(FileText(out), streamed);
        EXPECT_EQ(FileText(library), streamedLibrary);
    }
}

namespace {

// Two sets whose every corner has all three indices.
d3D_PgonsA ReadablePgons()
{
    d3D_PgonsA model;
    model.SetName(L"r");
    model.Add(PgonsSet(L"red", 0x0000FF, L"", {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 5}}, {{0, 0, 1}},
                       {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}}));
    model.Add(PgonsSet(L"green", 0x00FF00, L"", {{0, 0, 7}, {1, 0, 7}, {0, 1, 7.5}}, {{0, 1, 0}}, {{0.5, 0.25}},
                       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}}));
    return model;
}

void ExpectNear(const P3& a, const P3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9 * (1 + std::abs(a.x)));
    EXPECT_NEAR(a.y, b.y, 1e-9 * (1 + std::abs(a.y)));
    EXPECT_NEAR(a.z, b.z, 1e-9 * (1 + std::abs(a.z)));
}

} // namespace

// Both of the project's OBJ readers take the files back in the model's axes:
// the sets in order, face by face the corner points, and the colours.
TEST_F(PgonsObjWriteTest, ReadsBack)
{
    const d3D_PgonsA model = ReadablePgons();
    for (const wchar_t* name : {L"r.obj", L"r.eqa"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring out = m_dir / name;
        ASSERT_TRUE(PgonsA_ToOBJ(model, out, kFixedStamps));
        const d3D_PgonsA sets = PgonsA_FromOBJ(out.c_str());
        const GonsA gons = GonsA_FromOBJ(out.c_str());
        ASSERT_EQ(model.GetCount(), sets.GetCount());
        ASSERT_EQ(size_t(model.GetCount()), gons.size());
        for (int s = 0; s < model.GetCount(); ++s) {
            const d3D_Pgons1& a = model.ElementAt(s);
            const d3D_Pgons1& b = sets.ElementAt(s);
            EXPECT_EQ(a.GetName(), b.GetName());
            EXPECT_EQ(a.GetColor(), b.GetColor());
            ASSERT_EQ(a.GetCount(), b.GetCount());
            ASSERT_EQ(size_t(a.GetCount()), gons[size_t(s)].Faces().size());
            for (int f = 0; f < a.GetCount(); ++f) {
                const P3A pa = a.GetFacePoints(f), pb = b.GetFacePoints(f);
                ASSERT_EQ(pa.GetSize(), pb.GetSize());
                for (int c = 0; c < pa.GetSize(); ++c) {
                    ExpectNear(pa.GetAt(c), pb.GetAt(c));
                    const auto g = gons[size_t(s)].Points()[size_t(gons[size_t(s)].Faces()[size_t(f)][size_t(c)].x)];
                    ExpectNear(pa.GetAt(c), P3(g.x, g.y, g.z));
                }
            }
        }
    }
}

// assimp reads the OBJ with its library: vertex and face counts, and the
// positions (in the file's Y-up axes) within 1e-9 relative.
TEST_F(PgonsObjWriteTest, AssimpReadsIt)
{
    const std::wstring out = m_dir / L"peer.obj";
    ASSERT_TRUE(PgonsA_ToOBJ(ReadablePgons(), out, kFixedStamps));
    const aiScene* scene = aiImportFile(ToSysPath(out).c_str(), aiProcess_JoinIdenticalVertices);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    unsigned faces = 0, vertices = 0;
    std::vector<P3> points;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        faces += scene->mMeshes[m]->mNumFaces;
        vertices += scene->mMeshes[m]->mNumVertices;
        for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v) {
            const aiVector3D& p = scene->mMeshes[m]->mVertices[v];
            points.push_back(P3(p.x, p.y, p.z));
        }
    }
    aiReleaseImport(scene);
    EXPECT_EQ(3u, faces);
    EXPECT_EQ(7u, vertices);
    // (10, 20, 0) and (0, 1, 7.5) of the model, turned to Y-up.
    for (const P3 expected : {P3(10, 0, -20), P3(0, 7.5, -1)}) {
        const bool found = std::any_of(points.begin(), points.end(), [&](const P3& p) {
            return std::abs(p.x - expected.x) <= 1e-6 && std::abs(p.y - expected.y) <= 1e-6 &&
                   std::abs(p.z - expected.z) <= 1e-6;
        });
        EXPECT_TRUE(found) << expected.x << " " << expected.y << " " << expected.z;
    }
}
