#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "meshio/AC3D.h"
#include "meshio/MQO.h"
#include "meshio/PLY.h"
#include "meshio/TextWrite.h"
#include "meshio/WRL.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/TextLinesReference.h"

namespace {

const wchar_t* const kExtensions[] = {L"wrl", L"x3dv", L"ey7", L"ac", L"mqo", L"ply"};

bool Write(const GonsA& model, const std::wstring& path)
{
    const std::wstring ext = GetExtLower(path);
    if (ext == L"ac")
        return GonsA_ToAC3D(model, path);
    if (ext == L"mqo")
        return GonsA_ToMQO(model, path, kFixedStamps);
    if (ext == L"ply")
        return GonsA_ToPLY(model, path, kFixedStamps);
    return GonsA_ToWRL(model, path, kFixedStamps);
}

Gons1 Set(const wchar_t* name, int color, const std::wstring& texture, Vector3List points, Vector3List normals,
          Vector2List uvs, GonsFaceList faces, GonsLineList lines = {})
{
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    set.SetTexCoords(std::move(uvs));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// A textured quad with uvs and a triangle with a corner without one; an
// untextured triangle of colour 0x00FF8000 with a line and a face of two
// corners; a face of 300 corners.
GonsA Fixture(const std::wstring& texture)
{
    GonsA model;
    model.SetName(L"in.3ds");
    model.push_back(Set(L"quad", 0x0000FF, texture, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {50, 25, 10}},
                        {{0, 0, 1}}, {{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}},
                        {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}, {{0, -1, 0}, {1, -1, 1}, {4, -1, -1}}}));
    model.push_back(Set(L"tri", 0x00FF8000, L"", {{0, 0, 20}, {30, 0, 20}, {0, 40, 25}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{0, -1, -1}, {2, -1, -1}}}, {{0, 1, 2}}));
    Vector3List ring;
    GonsFace big;
    for (int k = 0; k < 300; ++k) {
        const double a = 2 * std::numbers::pi * k / 300;
        ring.push_back({200 + 40 * std::cos(a), 40 * std::sin(a), 5});
        big.push_back({k, -1, -1});
    }
    GonsFaceList faces;
    faces.push_back(big.data(), big.size());
    model.push_back(Set(L"ring", 0xC0C0C0, L"", std::move(ring), {}, {}, std::move(faces)));
    return model;
}

std::string FileText(const std::wstring& path)
{
    const std::string sys = ToSysPath(path);
    return SysFileExists(sys) ? ReadSysFile(sys) : "<missing>";
}

std::string Golden(const char* name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/meshio/textexport/" + name);
}

// Every occurrence of what replaced by by.
std::string Replaced(std::string text, const std::string& what, const std::string& by)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

class TextWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

} // namespace

// The fixture against the files of every writer, checked by hand against
// the formats' layouts; the output path of the Save line stands as @SAVE@
// in them. QUELT_WRITE_GOLDEN=1
// rewrites them instead.
TEST_F(TextWriteTest, GoldenFiles)
{
    const GonsA model = Fixture(m_dir / L"tex\\a.png");
    for (const wchar_t* ext : kExtensions) {
        const std::string name = "fixture." + WideToUtf8(ext);
        SCOPED_TRACE(name);
        const std::wstring out = m_dir / Utf8ToWide(name);
        ASSERT_TRUE(Write(model, out));
        const std::string text = Replaced(FileText(out), WideToUtf8(out), "@SAVE@");
        if (std::getenv("QUELT_WRITE_GOLDEN")) {
            std::ofstream(std::string(QUELT_TEST_DATA) + "/meshio/textexport/" + name, std::ios::binary) << text;
            continue;
        }
        EXPECT_EQ(Golden(name.c_str()), text);
    }
}

// The point (1000, 2000, 3000) in each writer's axes and units.
TEST_F(TextWriteTest, AxesAndUnits)
{
    GonsA model;
    model.push_back(Set(L"p", 0, L"", {{1000, 2000, 3000}, {0, 0, 0}, {0, 0, 1}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    const struct {
        const wchar_t* ext;
        const char* line;
    } cases[] = {
        {L"wrl", "\r\n\t\t\t\t1\t3\t-2,\r\n"},
        {L"x3dv", "\r\n\t\t\t\t1\t3\t-2,\r\n"},
        {L"ey7", "\r\n\t\t\t\t1\t3\t-2,\r\n"},
        {L"ac", "\r\n1000\t3000\t-2000\r\n"},
        {L"mqo", "\r\n\t\t1000 3000 -2000\r\n"},
        {L"ply", "\r\n1000 2000 3000     0 0 0     0     "},
    };
    for (const auto& c : cases) {
        const std::wstring out = m_dir / (std::wstring(L"axes.") + c.ext);
        ASSERT_TRUE(Write(model, out));
        EXPECT_NE(std::string::npos, FileText(out).find(c.line)) << WideToUtf8(c.ext) << "\n" << FileText(out);
    }
}

// A texture reference holding a double quote or a line break would end the
// quoted string or the line. The VRML family writes it percent-encoded as a
// URL; the other formats write the set as if it had no texture.
TEST_F(TextWriteTest, UnquotableTextureIsEncodedOrNotWritten)
{
    const std::wstring plain = m_dir / L"plain";
    const std::wstring bad = m_dir / L"bad";
    ASSERT_TRUE(CreateFolders(plain));
    ASSERT_TRUE(CreateFolders(bad));
    const struct {
        const wchar_t* texture;
        const char* url;
    } cases[] = {{L"a\".png", "\"a%22.png\""}, {L"a\r\n.png", "\"a%0D%0A.png\""}, {L"a\n.png", "\"a%0A.png\""}};
    for (const auto& c : cases)
        for (const wchar_t* ext : kExtensions) {
            SCOPED_TRACE(WideToUtf8(ext));
            ASSERT_TRUE(Write(Fixture(c.texture), bad + L"\\m." + ext));
            const std::string written = FileText(bad + L"\\m." + ext);
            if (std::wstring(ext) == L"wrl" || std::wstring(ext) == L"x3dv" || std::wstring(ext) == L"ey7") {
                EXPECT_NE(std::string::npos, written.find(c.url)) << written.substr(0, 1200);
                continue;
            }
            // The same name in both folders: the Save lines differ by the folder alone.
            ASSERT_TRUE(Write(Fixture(L""), plain + L"\\m." + ext));
            EXPECT_EQ(Replaced(FileText(plain + L"\\m." + ext), WideToUtf8(plain), WideToUtf8(bad)), written);
        }
}

namespace {

// A model of random sets. Wild: empty sets and lists, faces of one to six
// corners, stray and missing indices, repeated and non-ASCII names, textures
// with and without quotes. Otherwise what the readers take back whole:
// every set with points, faces of three to six corners with every index
// inside, a texture coordinate per corner of a textured set, names unique.
GonsA RandomModel(std::mt19937& rng, bool wild)
{
    std::uniform_real_distribution<double> coord(-1e3, 1e3);
    std::uniform_int_distribution<int> pick(0, 99);
    const wchar_t* names[] = {L"a", L"a", L"", L"\u6728", L"b c"};
    GonsA model;
    model.SetName(L"C:\\in\\random.3ds");
    const int sets = 1 + pick(rng) % 6;
    for (int s = 0; s < sets; ++s) {
        const int points = wild ? pick(rng) % 12 : 3 + pick(rng) % 12;
        const bool textured = pick(rng) % 3 == 0, hasUV = textured || (wild && pick(rng) % 2);
        Vector3List p, n;
        Vector2List uv;
        for (int i = 0; i < points; ++i) {
            p.push_back({coord(rng), coord(rng), coord(rng)});
            if (pick(rng) % 2)
                n.push_back({coord(rng) / 1e3, coord(rng) / 1e3, coord(rng) / 1e3});
            if (hasUV)
                uv.push_back({coord(rng) / 1e3, coord(rng) / 1e3});
        }
        GonsFaceList faces;
        for (int f = 0, count = wild ? pick(rng) % 8 : 1 + pick(rng) % 8; f < count && points; ++f) {
            GonsFace face;
            for (int c = 0, corners = wild ? 1 + pick(rng) % 6 : 3 + pick(rng) % 4; c < corners; ++c) {
                const int v = pick(rng) % points;
                if (wild)
                    face.push_back({pick(rng) % 20 == 0 ? points : v, pick(rng) % points - 1,
                                    pick(rng) % (points + 1) - 1});
                else
                    face.push_back({v, n.empty() ? -1 : v % int(n.size()), hasUV ? v : -1});
            }
            faces.push_back(face.data(), face.size());
        }
        std::wstring texture;
        if (textured)
            texture = wild && pick(rng) % 4 == 0 ? L"C:\\t\\q\".png" : L"C:\\t\\w" + std::to_wstring(s) + L".png";
        const std::wstring name = wild ? names[pick(rng) % 5] : L"set" + std::to_wstring(s);
        model.push_back(Set(name.c_str(), int(rng()) & 0xFFFFFF, texture, std::move(p), std::move(n), std::move(uv),
                            std::move(faces), {{0, 1}}));
    }
    return model;
}

} // namespace

// The streamed files hold the bytes of the line lists saved whole.
TEST_F(TextWriteTest, StreamEqualsLineLists)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const GonsA model = RandomModel(rng, true);
        for (const wchar_t* ext : kExtensions) {
            SCOPED_TRACE(WideToUtf8(ext) + " round " + std::to_string(round));
            const std::wstring out = m_dir / (std::wstring(L"s.") + ext);
            ASSERT_TRUE(Write(model, out));
            const std::string streamed = FileText(out);
            ASSERT_TRUE(textref::Save(model, out));
            ASSERT_EQ(FileText(out), streamed);
        }
    }
}

// False when the file cannot be written, for every writer; an empty model
// is a file too.
TEST_F(TextWriteTest, Failures)
{
    for (const wchar_t* ext : kExtensions) {
        SCOPED_TRACE(WideToUtf8(ext));
        EXPECT_FALSE(Write(Fixture(L""), m_dir / (std::wstring(L"no\\such\\m.") + ext)));
        EXPECT_TRUE(Write(GonsA(), m_dir / (std::wstring(L"empty.") + ext)));
    }
}

namespace {

GonsA Read(const std::wstring& path)
{
    const std::wstring ext = GetExtLower(path);
    if (ext == L"ac")
        return GonsA_FromAC3D(path.c_str());
    if (ext == L"mqo")
        return GonsA_FromMQO(path.c_str());
    if (ext == L"ply")
        return GonsA_FromPLY(path.c_str());
    return GonsA_FromWRL(path.c_str());
}

// The read model against the written one, face by face and corner by
// corner: positions, texture coordinates of textured sets, colours (one
// step of rounding), texture file names, and set names where the format
// keeps them.
void ExpectSameModel(const GonsA& written, const GonsA& back, const std::wstring& ext)
{
    const GonsA named = GonsA_UniqueName(written);
    ASSERT_EQ(written.size(), back.size());
    for (size_t s = 0; s < written.size(); ++s) {
        SCOPED_TRACE("set " + std::to_string(s));
        const Gons1& a = named[s];
        const Gons1& b = back[s];
        if (ext != L"mqo" && ext != L"ply") {
            EXPECT_EQ(a.GetName(), b.GetName());
        }
        const bool textured = !a.GetTexture().empty();
        if (textured) {
            EXPECT_EQ(GetFileName(a.GetTexture()), GetFileName(b.GetTexture()));
        } else {
            for (int k : {0, 8, 16})
                EXPECT_NEAR(a.GetColor() >> k & 0xFF, b.GetColor() >> k & 0xFF, 1);
        }
        ASSERT_EQ(a.Faces().size(), b.Faces().size());
        for (size_t f = 0; f < a.Faces().size(); ++f) {
            const GonsFaceCRef fa = a.Faces()[f], fb = b.Faces()[f];
            ASSERT_EQ(fa.size(), fb.size());
            for (size_t c = 0; c < fa.size(); ++c) {
                const auto pa = Vector3At(a.Points(), fa[c].x), pb = Vector3At(b.Points(), fb[c].x);
                EXPECT_NEAR(pa.x, pb.x, 1e-7);
                EXPECT_NEAR(pa.y, pb.y, 1e-7);
                EXPECT_NEAR(pa.z, pb.z, 1e-7);
                if (!textured)
                    continue;
                const auto ta = Vector2At(a.TexCoordList(), fa[c].z), tb = Vector2At(b.TexCoordList(), fb[c].z);
                EXPECT_NEAR(ta.x, tb.x, 1e-7);
                EXPECT_NEAR(ta.y, tb.y, 1e-7);
            }
        }
    }
}

} // namespace

// Every format read back by this program's readers gives the sets, faces,
// points and materials written, on random models.
TEST_F(TextWriteTest, ReadBack)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const GonsA model = RandomModel(rng, false);
        for (const wchar_t* ext : kExtensions) {
            SCOPED_TRACE(WideToUtf8(ext) + " round " + std::to_string(round));
            const std::wstring out = m_dir / (std::wstring(L"r.") + ext);
            ASSERT_TRUE(Write(model, out));
            ExpectSameModel(model, Read(out), ext);
            if (HasFailure())
                return;
        }
    }
}

// A set name that is no VRML identifier (a blank ends the name for every
// reader, a leading digit is refused) is written as one, unique again, so
// the file reads back whole; valid names keep their bytes.
TEST_F(TextWriteTest, VrmlDefNamesAreIdentifiers)
{
    const struct {
        std::vector<const wchar_t*> names, ids;
    } cases[] = {
        {{L"2 Granite"}, {L"_2_Granite"}},
        {{L"2 Granite", L"_2_Granite", L"Stone-2"}, {L"_2_Granite", L"_2_Granite_002", L"Stone-2"}},
        {{L"a.b", L"a_b", L"ok"}, {L"a_b", L"a_b_002", L"ok"}},
    };
    for (const auto& c : cases) {
        GonsA model;
        for (size_t s = 0; s < c.names.size(); ++s)
            model.push_back(Set(c.names[s], 0x00FF8000, L"", {{0, 0, double(s)}, {30, 0, 20}, {0, 40, 25}}, {}, {},
                                {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
        GonsA expected = model;
        for (size_t s = 0; s < c.ids.size(); ++s)
            expected[s].SetName(c.ids[s]);
        for (const wchar_t* ext : {L"wrl", L"x3dv"}) {
            SCOPED_TRACE(WideToUtf8(c.names.front()) + " ." + WideToUtf8(ext));
            const std::wstring out = m_dir / (std::wstring(L"n.") + ext);
            ASSERT_TRUE(Write(model, out));
            ExpectSameModel(expected, Read(out), ext);
        }
    }
}

namespace {

// Two untextured sets: a red quad and a green triangle.
GonsA TwoColours()
{
    GonsA model;
    model.push_back(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 5}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
    model.push_back(Set(L"green", 0x00FF00, L"", {{0, 0, 7}, {1, 0, 7}, {0, 1, 7.5}}, {}, {},
                        {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    return model;
}

struct PeerCounts {
    unsigned faces = 0, vertices = 0;
    std::vector<aiColor4D> colors; // per face: its first corner's colour, else its material's diffuse
};

PeerCounts AssimpRead(const std::wstring& path)
{
    PeerCounts counts;
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    if (!scene) {
        ADD_FAILURE() << aiGetErrorString();
        return counts;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        counts.faces += mesh->mNumFaces;
        counts.vertices += mesh->mNumVertices;
        aiColor4D diffuse;
        aiGetMaterialColor(scene->mMaterials[mesh->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE, &diffuse);
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            counts.colors.push_back(mesh->mColors[0] && mesh->mFaces[f].mNumIndices
                                        ? mesh->mColors[0][mesh->mFaces[f].mIndices[0]]
                                        : diffuse);
    }
    aiReleaseImport(scene);
    return counts;
}

} // namespace

// assimp reads the AC3D and PLY files: faces, corners and colours.
TEST_F(TextWriteTest, AssimpReads)
{
    for (const wchar_t* ext : {L"ac", L"ply"}) {
        SCOPED_TRACE(WideToUtf8(ext));
        const std::wstring out = m_dir / (std::wstring(L"peer.") + ext);
        ASSERT_TRUE(Write(TwoColours(), out));
        const PeerCounts counts = AssimpRead(out);
        EXPECT_EQ(2u, counts.faces);
        EXPECT_EQ(7u, counts.vertices);
        ASSERT_EQ(2u, counts.colors.size());
        EXPECT_FLOAT_EQ(1, counts.colors[0].r);
        EXPECT_FLOAT_EQ(0, counts.colors[0].g);
        EXPECT_FLOAT_EQ(0, counts.colors[1].r);
        EXPECT_FLOAT_EQ(1, counts.colors[1].g);
    }
}
