#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <sys/stat.h>

#include "meshio/STLWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Paths.h"
#include "tests/common/Scratch.h"

namespace {

Gons1 Part(int color, Vector3List points, GonsFaceList faces)
{
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetFaces(std::move(faces));
    set.SetColor(color);
    return set;
}

// A grey part of two facets facing +Z and a white part of two facets, the
// first facing -Z, the second +Z.
GonsA TwoParts()
{
    GonsA model;
    model.push_back(Part(0xC0C0C0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                         {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{3, -1, -1}, {2, -1, -1}, {1, -1, -1}}}));
    model.push_back(Part(0xFFFFFF, {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}},
                         {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{0, -1, -1}, {2, -1, -1}, {1, -1, -1}}}));
    return model;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == ' ')
            continue;
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        ++i;
    }
    return bytes;
}

std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }

} // namespace

// 84 + 50 n bytes: an empty name as 80 zero bytes, the count, then per facet
// the normal and the corners as little-endian floats and the attribute:
// grey 0xC0C0C0 is 0x8000 | 24 << 10 | 24 << 5 | 24 = 0xE318; white at the
// odd position 1 is 0xFFFF with its lowest bit flipped, 0xFFFE (an added 1
// would have overflowed it to 0x0000).
TEST(STLWrite, BinaryBytes)
{
    TempFolder dir;
    const char* const facets[] = {
        // normal                  first corner               second corner              third corner               attribute
        "00000000 00000000 0000803F 00000000 00000000 00000000 0000803F 00000000 00000000 00000000 0000803F 00000000 18E3",
        "00000000 00000000 0000803F 0000803F 0000803F 00000000 00000000 0000803F 00000000 0000803F 00000000 00000000 18E3",
        "00000000 00000000 000080BF 00000000 00000000 00000040 00000000 0000803F 00000040 0000803F 00000000 00000040 FEFF",
        "00000000 00000000 0000803F 00000000 00000000 00000040 0000803F 00000000 00000040 00000000 0000803F 00000040 FEFF",
    };
    std::string expected(80, '\0');
    expected += FromHex("04000000");
    for (const char* facet : facets)
        expected += FromHex(facet);
    ASSERT_EQ(84u + 50u * 4u, expected.size());
    const std::wstring path = dir / L"two.stl";
    ASSERT_TRUE(STL_Write_Binary(GonsA_ToSTL(TwoParts()), path));
    EXPECT_EQ(expected, Bytes(path));
    // The save by name triangulates first, which leaves triangles as they are.
    const std::wstring saved = dir / L"saved.stl";
    ASSERT_TRUE(GonsA_SaveSTL(TwoParts(), saved));
    EXPECT_EQ(expected, Bytes(saved));
}

// The attribute keeps each colour field apart: the mark of an odd position
// flips the lowest bit and never carries.
TEST(STLWrite, PartAttribute)
{
    struct Case {
        int color;
        size_t position;
        uint16_t attribute;
    } cases[] = {
        {0xC0C0C0, 0, 0xE318}, {0xC0C0C0, 1, 0xE319}, {0xC0C0C0, 2, 0xE318}, {0xFFFFFF, 0, 0xFFFF},
        {0xFFFFFF, 1, 0xFFFE}, {0xF80000, 1, 0x801E}, {0x000000, 3, 0x8001}, {0x0000FF, 0, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.attribute, STL_PartAttribute(c.color, c.position)) << std::hex << c.color << " @" << c.position;
}

TEST(STLWrite, AsciiText)
{
    TempFolder dir;
    GonsA model;
    model.push_back(Part(0x0000FF, {{0.5, 0.25, 1500}, {1.5, 0.25, 1500}, {0.5, 1.25, 1500}, {7, 7, 7}},
                         {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{3, -1, -1}, {3, -1, -1}, {3, -1, -1}}}));
    const std::wstring path = dir / L"m.a.stl";
    ASSERT_TRUE(STL_Save(GonsA_ToSTL(model), path));
    // A degenerate facet keeps the normal 0 0 0.
    EXPECT_EQ("solid \r\n"
              " facet normal 0 0 1\r\n"
              "  outer loop\r\n"
              "   vertex 0.5 0.25 1500\r\n"
              "   vertex 1.5 0.25 1500\r\n"
              "   vertex 0.5 1.25 1500\r\n"
              "  endloop\r\n"
              " endfacet\r\n"
              " facet normal 0 0 0\r\n"
              "  outer loop\r\n"
              "   vertex 7 7 7\r\n"
              "   vertex 7 7 7\r\n"
              "   vertex 7 7 7\r\n"
              "  endloop\r\n"
              " endfacet\r\n"
              "endsolid\r\n",
              Bytes(path));
}

// ".a.stl" in any case and any other extension are ASCII; other ".stl"
// names are binary.
TEST(STLWrite, NameChoosesTheForm)
{
    TempFolder dir;
    struct Case {
        const wchar_t* name;
        bool ascii;
    } cases[] = {
        {L"m.stl", false},  {L"m.STL", false}, {L"m.b.stl", false}, {L"a.stl", false},
        {L"m.a.stl", true}, {L"m.A.STL", true}, {L"m.a.Stl", true}, {L"m.txt", true},
        {L"m.stla", true},  {L"m", true},
    };
    const STL_solid solid = GonsA_ToSTL(TwoParts());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        EXPECT_EQ(c.ascii, STL_IsAsciiName(c.name));
        // A folder each: names that differ only in case meet one file.
        const std::wstring folder = dir / std::to_wstring(n++);
        RunSh("mkdir \"$0\"", {ToSysPath(folder)});
        const std::wstring path = folder + L"\\" + c.name;
        ASSERT_TRUE(STL_Save(solid, path));
        const std::string bytes = Bytes(path);
        if (c.ascii)
            EXPECT_EQ("solid \r\n facet", bytes.substr(0, 14));
        else
            EXPECT_EQ(84u + 50u * 4u, bytes.size());
    }
}

// Faces of fewer than three corners give no facet; a quadrilateral that
// reaches the solid untriangulated gives its first three corners; a corner
// naming no point reads the origin.
TEST(STLWrite, FacetsOfFaces)
{
    GonsA model;
    model.push_back(Part(0, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                         {{{0, -1, -1}, {1, -1, -1}}, {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}},
                          {{9, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    const STL_solid solid = GonsA_ToSTL(model);
    ASSERT_EQ(2u, solid.size());
    EXPECT_EQ(2, solid[0].GetVertex2().x);
    EXPECT_EQ(2, solid[0].GetVertex2().y);
    EXPECT_EQ(0, solid[1].GetVertex0().x);
    EXPECT_TRUE(solid.GetName().empty());
}

// A file that cannot be replaced is reported, and an existing one stays as
// it was.
TEST(STLWrite, FailuresReported)
{
    TempFolder dir;
    const STL_solid solid = GonsA_ToSTL(TwoParts());
    for (const wchar_t* name : {L"no\\such\\m.stl", L"no\\such\\m.a.stl"})
        EXPECT_FALSE(STL_Save(solid, dir / name)) << WideToUtf8(name);
    for (const wchar_t* name : {L"locked.stl", L"locked.a.stl"}) {
        const std::wstring path = dir / name;
        WriteSysFile(ToSysPath(path), "old");
        ASSERT_EQ(0, chmod(ToSysPath(path).c_str(), 0444));
        EXPECT_FALSE(STL_Save(solid, path)) << WideToUtf8(name);
        EXPECT_EQ("old", Bytes(path));
    }
}

// Both forms read back by the project's reader give the facets written, the
// binary one with its attributes; assimp reads both.
TEST(STLWrite, ReadBack)
{
    TempFolder dir;
    const STL_solid written = GonsA_ToSTL(TwoParts());
    for (const wchar_t* name : {L"r.stl", L"r.a.stl"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring path = dir / name;
        ASSERT_TRUE(STL_Save(written, path));
        const STL_solid back = STL_Read(path.c_str());
        ASSERT_EQ(written.size(), back.size());
        for (size_t i = 0; i < written.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                const Vector3<double> a = k == 0 ? written[i].GetVertex0() : k == 1 ? written[i].GetVertex1()
                                                                                    : written[i].GetVertex2();
                const Vector3<double> b = k == 0 ? back[i].GetVertex0() : k == 1 ? back[i].GetVertex1()
                                                                                 : back[i].GetVertex2();
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.y, b.y);
                EXPECT_EQ(a.z, b.z);
            }
            if (GetExtLower(DelExt(path)) != L"a") {
                EXPECT_EQ(written[i].GetAttribute(), back[i].GetAttribute());
            }
        }
        // The parts come back apart by their attributes, white as near
        // white (blue loses the mark's bit).
        const GonsA parts = GonsA_FromSTL(path.c_str());
        if (GetExtLower(DelExt(path)) != L"a") {
            ASSERT_EQ(2u, parts.size());
            EXPECT_EQ(0xC0C0C0, parts[0].GetColor());
            EXPECT_EQ(0xF0F8F8, parts[1].GetColor());
        }
        const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
        ASSERT_NE(nullptr, scene) << aiGetErrorString();
        unsigned faces = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        EXPECT_EQ(4u, faces);
        aiReleaseImport(scene);
    }
}
