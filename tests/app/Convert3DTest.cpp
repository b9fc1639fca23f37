// The model forms side by side: each made from the other on request, the
// text-model sniffing rules in their order, and faces among the sets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/Convert3D.h"
#include "app/QueltApp.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/TvrExport.h"
#include "draw2d/TitleCache.h"
#include "geometry/Gons.h"
#include "conversion/PartsA_C3D.h"
#include "import/MeshImport.h"
#include "meshio/CalcNormal.h"
#include "meshio/STL.h"
#include "parts/PgonsParts.h"
#include "platform/FileApi.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/CubeObj.h"
#include "tests/system/SettingsFixture.h"
#include "tests/system/TempEnv.h"

namespace {

TEST(SniffText3D, RulesInOrder)
{
    TempEnv env;
    const struct {
        const char* head;
        const wchar_t* kind;
    } cases[] = {
        {"Metasequoia Document\nObject \"a\" {\n vertex 3 {", L"mqo"},
        {"Metasequoia Document without points", L"non"},
        // mqo wins over ply when both hold.
        {"ply\nformat ascii 1.0\ncomment Metasequoia vertex", L"mqo"},
        {"ply\nformat ascii 1.0\nelement vertex 3", L"ply"},
        {"ply\nformat binary_little_endian 1.0", L"non"},
        {"# made by hand\nmtllib a.mtl\nv 0 0 0", L"obj"},
        {"#VRML V2.0 utf8\nShape {}", L"wrl"},
        {"#X3D V3.0 utf8", L"wrl"},
        {"#Inventor V2.1 ascii", L"wrl"},
        // Only at the start.
        {" #VRML V2.0 utf8", L"non"},
        {"AC3Db\nMATERIAL", L"ac3"},
        // The mesh import reads STL text itself; here it is no text model.
        {"solid cube\nfacet normal 0 0 1", L"non"},
        {"", L"non"},
    };
    const std::wstring path = env.Wide("/m.dat");
    for (const auto& c : cases) {
        const std::string text = c.head;
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        EXPECT_EQ(SniffText3D(path), c.kind) << c.head;
    }
    EXPECT_EQ(SniffText3D(env.Wide("/missing.dat")), L"non");
}

d3D_PgonsA Triangle()
{
    d3D_Pgons1 set;
    P3A corners;
    corners.Add({0, 0, 0});
    corners.Add({1, 0, 0});
    corners.Add({0, 1, 1});
    set.AddFacePoints(corners);
    d3D_PgonsA sets;
    sets.Add(set);
    return sets;
}

TEST(Convert3D, EachFormMadeFromTheOther)
{
    Convert3D convert;
    convert.m_pgons = Triangle();
    EXPECT_TRUE(PgonsA_HasFaces(convert.m_pgons));
    const PartsA_C3M parts = convert.ToPartsA();
    EXPECT_EQ(parts.GetCount(), 1);
    EXPECT_EQ(parts.GetFaceCount(), 1);
    // The parts are kept: a second call gives the same list.
    EXPECT_EQ(convert.m_parts.GetCount(), 1);

    Convert3D back;
    back.m_parts = parts;
    const d3D_PgonsA sets = back.ToPgonsA();
    ASSERT_EQ(sets.GetCount(), 1);
    EXPECT_TRUE(PgonsA_HasFaces(sets));

    EXPECT_TRUE(back.Clear());
    EXPECT_EQ(back.m_parts.GetCount(), 0);
    EXPECT_EQ(back.m_pgons.GetCount(), 0);
}

TEST(Convert3D, SetsWithoutFacesHaveNone)
{
    d3D_Pgons1 lines;
    lines.AddEdge({0, 0, 0}, {1, 0, 0});
    d3D_PgonsA sets;
    EXPECT_FALSE(PgonsA_HasFaces(sets));
    sets.Add(lines);
    EXPECT_FALSE(PgonsA_HasFaces(sets));
}

class Convert3DRead : public SettingsFixture {
protected:
    std::wstring Write(const std::string& name, const std::string& text)
    {
        const std::wstring path = m_env.Wide(name);
        EXPECT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        return path;
    }
    static std::wstring TitleName(const std::wstring& path) { return std::wstring(TitleMFCacheNameImage(path.c_str(), 0)); }
};

TEST_F(Convert3DRead, MeshFileGivesBothFormsAndOneTitleImageForItsMaterials)
{
    const std::wstring obj = Write("/cube.obj", kCubeObj);
    const std::wstring mtl = Write("/cube.mtl", "newmtl a\nKd 1 0 0\n");
    Convert3D convert;
    ASSERT_TRUE(convert.Read(obj, false));
    EXPECT_TRUE(PgonsA_HasFaces(convert.m_pgons));
    // The six quadrilaterals stay whole, in one set and as one part's faces
    // with the cube's twelve edges; OBJ's Y up becomes Z up (its Z turns to -Y).
    ASSERT_EQ(convert.m_pgons.GetCount(), 1);
    EXPECT_EQ(convert.m_pgons.ElementAt(0).GetCount(), 6);
    EXPECT_EQ(convert.m_parts.GetFaceCount(), 6);
    EXPECT_EQ(convert.m_parts.GetEdgeCount(), 12);
    const Box3 box = convert.m_parts.GetExtent();
    EXPECT_EQ(box.min, P3(0, -1, 0));
    EXPECT_EQ(box.max, P3(1, 0, 1));
    const ByteVec image = ReadFileBytes(TitleName(obj));
    ASSERT_FALSE(image.empty());
    // The material file's picture is a copy of the model's.
    EXPECT_EQ(ReadFileBytes(TitleName(mtl)), image);
    EXPECT_FALSE(Exists(TitleName(obj + L".mtl")));
}

// Read for the parts alone gives the parts and the pictures Read gives, and
// keeps no polygon sets where the sets make part faces; a model of lines
// alone, or of faces of two corners, is read as Read reads it.
TEST_F(Convert3DRead, PartsAloneAsReadGivesThem)
{
    const struct {
        const char* name;
        const char* text;
        bool setsLetGo;
    } cases[] = {
        {"/cube.obj", kCubeObj, true},
        {"/lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n", false},
        {"/pairs.obj", "v 0 0 0\nv 1 0 0\nv 1 1 1\nf 1 2\nf 2 3\n", false},
    };
    Write("/cube.mtl", "newmtl a\nKd 1 0 0\n");
    for (const auto& c : cases) {
        const std::wstring path = Write(c.name, c.text);
        Convert3D both, parts;
        const bool read = both.Read(path, false);
        const ByteVec image = ReadFileBytes(TitleName(path));
        DeleteFileW(TitleName(path).c_str());
        EXPECT_EQ(parts.ReadToParts(path), read) << c.name;
        // The pictures are drawn on a thread of their own.
        parts.WaitTitleImages();
        // A file of faces of two corners alone draws nothing: both refuse it.
        EXPECT_EQ(read, std::string(c.name) != "/pairs.obj") << c.name;
        if (read) {
            EXPECT_EQ(parts.m_pgons.GetCount() == 0, c.setsLetGo) << c.name;
        }
        EXPECT_EQ(parts.m_parts.GetCount(), both.m_parts.GetCount()) << c.name;
        EXPECT_EQ(parts.m_parts.GetFaceCount(), both.m_parts.GetFaceCount()) << c.name;
        EXPECT_EQ(parts.m_parts.GetEdgeCount(), both.m_parts.GetEdgeCount()) << c.name;
        EXPECT_EQ(parts.m_parts.GetLineCount(), both.m_parts.GetLineCount()) << c.name;
        EXPECT_EQ(parts.m_parts.GetVertexCount(), both.m_parts.GetVertexCount()) << c.name;
        EXPECT_EQ(parts.m_parts.GetExtent().min, both.m_parts.GetExtent().min) << c.name;
        EXPECT_EQ(parts.m_parts.GetExtent().max, both.m_parts.GetExtent().max) << c.name;
        // Bit for bit, though made of sets that lost their normals first.
        EXPECT_EQ(parts.m_parts.ToText(), both.m_parts.ToText()) << c.name;
        EXPECT_EQ(ReadFileBytes(TitleName(path)), image) << c.name;
    }
    // The material file's picture is a copy of the model's.
    EXPECT_EQ(ReadFileBytes(TitleName(m_env.Wide("/cube.mtl"))), ReadFileBytes(TitleName(m_env.Wide("/cube.obj"))));
}

TEST_F(Convert3DRead, LinesOnlyObjKeepsItsLines)
{
    const std::wstring obj = Write("/lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n");
    Convert3D convert;
    ASSERT_TRUE(convert.Read(obj, false));
    EXPECT_FALSE(PgonsA_HasFaces(convert.m_pgons));
    EXPECT_EQ(convert.m_parts.GetFaceCount(), 0);
    EXPECT_GT(convert.m_parts.GetLineCount() + convert.m_parts.GetEdgeCount(), 0);
}

// A 3DS mesh without face groups gives the mesh import nothing; the
// drawing-side reader takes it as one set of its triangles.
TEST_F(Convert3DRead, UngroupedThreeDSMeshReadAsOneSet)
{
    // Main, editor, object "o" with four points and two faces, no 0x4130.
    const std::string bytes = std::string("\x4D\x4D\x6A\0\0\0" "\x3D\x3D\x64\0\0\0" "\x00\x40\x5E\0\0\0" "o\0"
                                          "\x00\x41\x56\0\0\0" "\x10\x41\x38\0\0\0" "\x04\0", 34) +
                              std::string(12, '\0') + std::string("\0\0\x80\x3F\0\0\0\0\0\0\0\0", 12) +
                              std::string("\0\0\x80\x3F\0\0\x80\x3F\0\0\0\0", 12) +
                              std::string("\0\0\0\0\0\0\x80\x3F\0\0\0\0", 12) +
                              std::string("\x20\x41\x18\0\0\0" "\x02\0" "\0\0\x01\0\x02\0\0\0" "\0\0\x02\0\x03\0\0\0", 24);
    const std::wstring path = Write("/square.3ds", bytes);
    Convert3D convert;
    ASSERT_TRUE(convert.Read(path, false));
    ASSERT_EQ(convert.m_pgons.GetCount(), 1);
    EXPECT_EQ(convert.m_pgons.ElementAt(0).GetCount(), 2);
    EXPECT_GT(convert.m_parts.GetFaceCount(), 0);
}

// Random bytes named .stl (as long as 400 records, the count at byte 80
// far beyond them) are refused on both roads, as other refused files.
TEST_F(Convert3DRead, RefusedFilesLeaveBothFormsEmpty)
{
    std::mt19937 rng(62);
    std::string noise(84 + 50 * 400, '\0');
    for (char& c : noise)
        c = char(rng());
    noise[83] = char(noise[83] | 0x10);
    const std::wstring random = Write("/random.stl", noise);
    Convert3D convert;
    for (const std::wstring& path : {std::wstring(), Write("/junk.xyz", "no model\n"), m_env.Wide("/missing.obj"), random}) {
        EXPECT_FALSE(convert.Read(path, false)) << testing::PrintToString(path);
        EXPECT_EQ(convert.m_parts.GetCount(), 0);
        EXPECT_EQ(convert.m_pgons.GetCount(), 0);
        EXPECT_FALSE(convert.ReadToParts(path)) << testing::PrintToString(path);
        EXPECT_EQ(convert.m_parts.GetCount(), 0);
        EXPECT_EQ(convert.m_pgons.GetCount(), 0);
    }
}

// A binary STL sheet of 4 x 3 squares whose attribute changes at nearly
// every facet, as colour STL files carry one a facet: one colour back after
// another, a run of three, two black attributes side by side.
std::string AttributeSheetStl()
{
    const uint16_t attributes[24] = {0x801F, 0xFC00, 0x801F, 0x83E0, 0x83E0, 0x83E0, 0x0000, 0x0001,
                                     0xFC00, 0x801F, 0xFC00, 0x801F, 0x8000, 0xFFFF, 0x8000, 0x7C00,
                                     0x801F, 0x801F, 0xFC00, 0x0000, 0x83E0, 0xFC00, 0x801F, 0xFC00};
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const uint32_t count = 24;
    put(&count, 4);
    for (int t = 0; t < 24; ++t) {
        const float x = float(t / 2 % 4), y = float(t / 8), z = float(t % 3) * 0.25f;
        const float half[2][9] = {{x, y, z, x + 1, y, 0, x + 1, y + 1, z}, {x, y, z, x + 1, y + 1, z, x, y + 1, 0}};
        const float normal[3] = {0, 0, 1};
        put(normal, sizeof normal);
        put(half[t % 2], sizeof half[0]);
        put(&attributes[t], 2);
    }
    return bytes;
}

// Such a file through the drop's road (Read and ReadToParts) gives a part
// per run of equal attributes, in their colours, and the very parts of the
// straightforward road: the solid read facet by facet, the sets and the
// parts copied at every step, then the clean-up.
TEST_F(Convert3DRead, PartPerAttributeRunAsTheStraightforwardRoad)
{
    const std::wstring path = Write("/colours.stl", AttributeSheetStl());
    GonsA mesh = STL_ToGonsA(STL_Read(path.c_str()));
    mesh.SetName(path.c_str());
    const d3D_PgonsA sets =
        d3D_PgonsA::WithTexCoords(d3D_PgonsA::d3D_PgonsA_Gons(GonsA_CalcNormal(mesh, false)), false);
    const PartsA made = PgonsA_ToPartsA(sets);
    PartsA_C3D expected;
    expected = made;
    PartsA_CleanSolid(expected);
    ASSERT_EQ(expected.GetCount(), 21);
    const int colours[] = {0xF80000, 0x0000F8, 0xF80000, 0x00F800};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected.GetAt(i).GetPenColor(), COLORREF(colours[i])) << i;
    Convert3D both, parts;
    ASSERT_TRUE(both.Read(path, false));
    ASSERT_TRUE(parts.ReadToParts(path));
    for (const Convert3D* road : {&both, &parts}) {
        ASSERT_EQ(road->m_parts.GetCount(), expected.GetCount());
        EXPECT_EQ(road->m_parts.ToText(), expected.ToText());
        for (int i = 0; i < expected.GetCount(); ++i)
            EXPECT_EQ(road->m_parts.GetAt(i).GetEdgeCount(), expected.GetAt(i).GetEdgeCount()) << i;
    }
}

TEST_F(Convert3DRead, WritesMeshAndPartsFormats)
{
    Convert3D convert;
    ASSERT_TRUE(convert.Read(Write("/cube.obj", kCubeObj), false));
    EXPECT_TRUE(convert.Write(m_env.Wide("/out.ply"), false));
    EXPECT_TRUE(Exists(m_env.Wide("/out.ply")));
    const std::wstring efw = m_env.Wide("/out.efw");
    ASSERT_TRUE(convert.Write(efw, false));
    Convert3D back;
    ASSERT_TRUE(back.Read(efw, false));
    EXPECT_EQ(back.m_parts.GetFaceCount(), convert.m_parts.GetFaceCount());
}

// The services main installs are all the program's roads need: a layout
// is written and read back, the mesh road writes a page. Without them the
// layout road fails.
TEST_F(Convert3DRead, InstalledServicesCarryLayoutsAndPages)
{
    Convert3D convert;
    ASSERT_TRUE(convert.Read(Write("/cube.obj", kCubeObj), false));
    const std::wstring tvr = m_env.Wide("/out.tvr");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(convert.Write(tvr, false));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("TVR layout maker missing"));

    ResetTvrRunSettings();
    InstallQueltServices();
    ASSERT_TRUE(convert.Write(tvr, false));
    Convert3D back;
    EXPECT_TRUE(back.Read(tvr, false));
    EXPECT_GT(back.m_parts.GetFaceCount(), 0);
    SetTvrLayoutMaker(nullptr);
    ResetTvrRunSettings();

    ASSERT_TRUE(convert.Write(m_env.Wide("/out.htm"), true));
    EXPECT_TRUE(Exists(m_env.Wide("/out.htm")));
    EXPECT_TRUE(Exists(m_env.Wide("/out.eqa")));
}

// The X3D and VRML readers give an empty set for a shape they do not read
// (primitives, USE): a file of such shapes is no model, and gets no title
// image; one face among them is.
TEST_F(Convert3DRead, FileOfShapesTheReadersSkipIsNoModel)
{
    const std::string face = "<Shape><IndexedFaceSet coordIndex=\"0 1 2 -1\">"
                             "<Coordinate point=\"0 0 0 1 0 0 0 1 0\"/></IndexedFaceSet></Shape>";
    const std::string box = "<Shape DEF=\"b\"><Box size=\"1 1 1\"/></Shape><Shape USE=\"b\"/>";
    const std::string x3d = "<?xml version=\"1.0\"?>\n<X3D><Scene>";
    Convert3D convert;
    for (const std::wstring& path :
         {Write("/box.x3d", x3d + box + "</Scene></X3D>\n"),
          Write("/box.wrl", "#VRML V2.0 utf8\nShape { geometry Box { size 1 1 1 } }\nShape { geometry Sphere {} }\n"),
          Write("/cone.x3dv", "#X3D V3.0 utf8\nDEF c Shape { geometry Cone {} }\nUSE c\n")}) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_FALSE(convert.Read(path, false));
        EXPECT_EQ(convert.m_parts.GetCount(), 0);
        EXPECT_EQ(convert.m_pgons.GetCount(), 0);
        EXPECT_FALSE(Exists(TitleName(path)));
    }
    const std::wstring mixed = Write("/mixed.x3d", x3d + box + face + "</Scene></X3D>\n");
    ASSERT_TRUE(convert.Read(mixed, false));
    EXPECT_EQ(convert.m_parts.GetFaceCount(), 1);
}

// The pattern writer hands its message back; the write shows it, once.
TEST_F(Convert3DRead, AnUnwritablePatternIsToldOnce)
{
    Convert3D convert;
    ASSERT_TRUE(convert.Read(Write("/cube.obj", kCubeObj), false));
    const std::wstring path = m_env.Wide("/missing/out.tvk");
    EXPECT_FALSE(convert.Write(path, false));
    const std::wstring log = ReadLog();
    const std::wstring word = L"ファイルに保存できません";
    const size_t at = log.find(word);
    ASSERT_NE(at, std::wstring::npos);
    // The log writes the line break as a tab.
    EXPECT_EQ(log.substr(at, word.size() + 1 + path.size()), word + L"\t" + path);
    EXPECT_EQ(log.find(word, at + 1), std::wstring::npos);
}

// Faces of every set of the file as the mesh import reads it.
size_t FacesReadBack(const std::wstring& path)
{
    size_t faces = 0;
    for (const Gons1& set : GonsA_FromFile(path.c_str()))
        faces += set.Faces().size();
    return faces;
}

// With the mesh route every extension the polygon-set save writes gives a
// file the mesh import reads back whole (the cube's six quads as twelve
// triangles) and its title image; so does every drawing-side writer.
TEST_F(Convert3DRead, MeshRouteWritesWhatTheImportReadsBack)
{
    Convert3D convert;
    ASSERT_TRUE(convert.Read(Write("/cube.obj", kCubeObj), false));
    for (const char* ext :
         {"obj", "eqa", "wrl", "x3dv", "ey7", "x3d", "ac", "ply", "dqv", "mqo", "3ds", "ew7", "dae", "zae", "3mf", "amf"}) {
        SCOPED_TRACE(ext);
        const std::wstring path = m_env.Wide(std::string("/mesh.") + ext);
        ASSERT_TRUE(convert.Write(path, true));
        EXPECT_EQ(FacesReadBack(path), 12u);
        EXPECT_TRUE(Exists(TitleName(path)));
    }
    // The drawing-side writers of COLLADA, OBJ, VRML, X3D, AC3D and Metasequoia keep
    // the quads.
    const std::pair<const char*, size_t> written[] = {{"dae", 6}, {"amf", 12}, {"3ds", 12}, {"3mf", 12},
                                                      {"obj", 6},  {"eqa", 6},  {"wrl", 6},  {"x3dv", 6},
                                                      {"x3d", 6},  {"dqv", 12}, {"ew7", 12}, {"ply", 12},
                                                      {"ac", 6},   {"mqo", 6}};
    for (const auto& [ext, faces] : written) {
        SCOPED_TRACE(ext);
        const std::wstring path = m_env.Wide(std::string("/sets.") + ext);
        ASSERT_TRUE(convert.Write(path, false));
        EXPECT_EQ(FacesReadBack(path), faces);
        EXPECT_TRUE(Exists(TitleName(path)));
    }
    // The page and its eqa model: with the mesh route from the polygon-set
    // page writer (the cube's twelve triangles), else from the drawing-side
    // sets (its six quads, and the eqa model's title image too).
    for (const bool meshRoute : {true, false}) {
        for (const char* ext : {"html", "htm"}) {
            SCOPED_TRACE(std::string(ext) + (meshRoute ? " mesh route" : ""));
            const std::wstring path = m_env.Wide(std::string("/page.") + ext);
            EXPECT_TRUE(convert.Write(path, meshRoute));
            EXPECT_TRUE(Exists(path));
            EXPECT_TRUE(Exists(TitleName(path)));
            EXPECT_EQ(FacesReadBack(m_env.Wide("/page.eqa")), meshRoute ? 12u : 6u);
            if (!meshRoute) {
                EXPECT_TRUE(Exists(TitleName(m_env.Wide("/page.eqa"))));
            }
        }
    }
}

// The texture step runs before a drawing-side writer: a texture in another
// folder is copied beside a 3DS file, which names the copy.
TEST_F(Convert3DRead, TexturesTravelWithTheWrittenModel)
{
    Convert3D convert;
    ASSERT_TRUE(convert.Read(Write("/cube.obj", kCubeObj), false));
    const std::wstring texture = m_env.Wide("/textures/alpha.png");
    ASSERT_TRUE(CopyFileMkDir(Utf8ToWide(QUELT_TEST_DATA "/image/codecs/alpha.png"), texture, false));
    for (int i = 0; i < convert.m_pgons.GetCount(); ++i)
        convert.m_pgons.At(i).SetTexture(texture);
    const std::wstring path = m_env.Wide("/out/m.3ds");
    ASSERT_TRUE(CreateFolders(m_env.Wide("/out")));
    ASSERT_TRUE(convert.Write(path, false));
    EXPECT_TRUE(Exists(m_env.Wide("/out/alpha.png")));
    const GonsA back = GonsA_FromFile(path.c_str());
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(GetFileName(back[0].GetTexture()), L"alpha.png");
}

} // namespace
