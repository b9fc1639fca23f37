#include <gtest/gtest.h>

#include "import/MeshImport.h"
#include "import/ZAE.h"
#include "meshio/MQO.h"
#include "meshio/PLY.h"
#include "meshio/WRL.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "system/ZipFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/xmlformats/DAEFixtures.h"

namespace {

const std::string kObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const std::string kStl = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid s\n";

// Unpacked archives go below the scratch folder.
class MeshImportTest : public testing::Test {
protected:
    ScratchFolder m_scratch;
    EnvOverride m_tmp{"TMP", m_scratch.Path()};

    std::wstring Put(const std::string& rel, const std::string& bytes)
    {
        RunSh("mkdir -p \"$(dirname \"$0\")\"", {m_scratch.Path() + rel});
        const std::wstring path = m_scratch.WidePath(rel);
        WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
        return path;
    }

    std::wstring Zip(const std::string& rel, const std::vector<std::wstring>& members)
    {
        RunSh("mkdir -p \"$(dirname \"$0\")\"", {m_scratch.Path() + rel});
        const std::wstring archive = m_scratch.WidePath(rel);
        ZipWriter zip;
        EXPECT_TRUE(zip.Open(archive));
        for (const std::wstring& m : members)
            EXPECT_TRUE(zip.Add(m));
        EXPECT_TRUE(zip.Commit());
        return archive;
    }

    // depth archives, each a member "m.dxf" of the next; the innermost holds
    // an OBJ file; the outermost is rel. Inner archives lie below rel's name.
    std::wstring Chain(const std::string& rel, int depth)
    {
        std::wstring member = Put(rel + ".in/0/a.obj", kObj);
        for (int k = 1; k < depth; ++k)
            member = Zip(rel + ".in/" + std::to_string(k) + "/m.dxf", {member});
        return Zip(rel, {member});
    }
};

} // namespace

TEST_F(MeshImportTest, SniffedWords)
{
    struct Case {
        const char* text;
        const wchar_t* kind;
    } cases[] = {
        {"Metasequoia Document\nvertex 3 {", L"mqo"},
        {"Metasequoia Document\nObject {", L"non"},
        {"# mtllib a.mtl\n# a ply file in ascii\nv 0 0 0\n", L"ply"}, // ply is looked for before obj
        {"mtllib a.mtl\nv 0 0 0\n", L"obj"},
        {"#VRML V2.0 utf8\n", L"wrl"},
        {"#X3D V3.0 utf8\n", L"wrl"},
        {"#VRML V2.0 utf8\n# a ply in ascii\n", L"ply"},
        {"#Inventor V2.1 ascii\n", L"wrl"},
        {"AC3Db\n", L"ac3"},
        {"solid x\n", L"stl"},
        {" solid x\n", L"non"},
        {"Solid x\n", L"non"},
        {"", L"non"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SniffMeshText(Put("/sniff.txt", c.text).c_str()), c.kind) << c.text;
    EXPECT_EQ(SniffMeshText(m_scratch.WidePath("/missing.txt").c_str()), L"non");
    // Only the first 16384 bytes count.
    EXPECT_EQ(SniffMeshText(Put("/late.txt", std::string(16384, ' ') + "mtllib").c_str()), L"non");
}

TEST_F(MeshImportTest, RoutesByExtensionRootAndWords)
{
    const std::string xmlHead = "<?xml version=\"1.0\"?>\n";
    struct Case {
        const char* name;
        std::string text;
        size_t sets;
    } cases[] = {
        {"/a.obj", kObj, 1},
        {"/obj.txt", "mtllib none.mtl\n" + kObj, 1},
        {"/stl.dat", kStl, 1},
        {"/nofacets.txt", "solid s\nendsolid s\n", 0},
        {"/ew7.xml", xmlHead + "<e_xml_3DS><_4D4D_MAIN3DS><_3D3D_EDIT3DS><_4000_OBJECT><_4100_TRIMESH>"
                               "<_4110_VERTEXL><vPosition>0 0 0</vPosition><vPosition>1 0 0</vPosition>"
                               "<vPosition>0 1 0</vPosition></_4110_VERTEXL><_4120_FACEL><vIndex>0 1 2</vIndex>"
                               "<_4130_MATERIAL>0</_4130_MATERIAL></_4120_FACEL></_4100_TRIMESH></_4000_OBJECT>"
                               "</_3D3D_EDIT3DS></_4D4D_MAIN3DS></e_xml_3DS>",
         1},
        {"/doctype.xml", xmlHead + "<!DOCTYPE X3D>\n<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2 -1\">"
                                   "<Coordinate point=\"0 0 0 1 0 0 0 1 0\"/></IndexedFaceSet></Shape></Scene></X3D>",
         1},
        {"/nobody.xml", xmlHead + "<foo><bar/></foo>", 0},
        {"/plyheader.txt", "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n", 0},
        {"/binary.bin", std::string("\0\1\2solid", 8), 0},
        {"/empty.stl", "", 0},
    };
    for (const Case& c : cases) {
        const std::wstring path = Put(c.name, c.text);
        const GonsA model = GonsA_FromFile(path.c_str());
        EXPECT_EQ(model.size(), c.sets) << c.name;
    }
    EXPECT_EQ(SniffMeshText(Put("/plyheader.txt", cases[7].text).c_str()), L"ply");
    EXPECT_TRUE(GonsA_FromFile(m_scratch.WidePath("/missing.obj").c_str()).empty());
    EXPECT_TRUE(GonsA_FromFile(nullptr).empty());
}

// The VRML, PLY and Metasequoia files reach their readers by extension row
// or by the words of their text, also under a name that says nothing.
TEST_F(MeshImportTest, BracketAndPlyReadersAreDispatched)
{
    const struct {
        const char* fixture;
        MeshReader reader;
    } rows[] = {{"vrml2.wrl", GonsA_FromWRL}, {"shapes.x3dv", GonsA_FromWRL}, {"triangle.ply", GonsA_FromPLY},
                {"box.mqo", GonsA_FromMQO}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fixture);
        const std::wstring fixture = FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/" + r.fixture);
        const size_t sets = r.reader(fixture.c_str()).size();
        ASSERT_GT(sets, 0u);
        EXPECT_EQ(GonsA_FromFile(fixture.c_str()).size(), sets);
        const ByteVec bytes = ReadFileBytes(fixture);
        const std::wstring renamed = Put("/renamed.txt", std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(GonsA_FromFile(renamed.c_str()).size(), sets);
    }
}

// Every extension row has its reader or waits with none; rows are never
// taken as archives.
TEST_F(MeshImportTest, ExtensionRows)
{
    for (const wchar_t* ext : {L"obj", L"eqa", L"x3d", L"wrl", L"x3dv", L"ac", L"dqv", L"amf", L"3mf", L"model",
                               L"3ds", L"ew7", L"dae", L"zae", L"stl", L"efk"})
        EXPECT_TRUE(IsMeshExtensionRow(ext)) << ext;
    for (const wchar_t* ext : {L"ply", L"mqo", L"txt", L"zip", L"dxf", L"OBJ", L""})
        EXPECT_FALSE(IsMeshExtensionRow(ext)) << ext;
    for (const wchar_t* ext : {L"obj", L"eqa", L"x3d", L"ac", L"dqv", L"3ds", L"ew7", L"stl", L"efk"})
        EXPECT_NE(MeshReaderOf(ext), nullptr) << ext;
    const std::wstring triangle = FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/triangle.3ds");
    EXPECT_EQ(GonsA_FromFile(triangle.c_str()).size(), 1u) << "the binary 3DS row";

    // A model archive under a row's extension is not unpacked by the
    // dispatcher: its row (waiting here) decides.
    const std::wstring obj = Put("/in/a.obj", kObj);
    const std::wstring named3mf = Zip("/model.3mf", {obj});
    EXPECT_TRUE(GonsA_FromFile(named3mf.c_str()).empty());
    EXPECT_EQ(GonsA_FromFile(Zip("/model.pak", {obj}).c_str()).size(), 1u);
}

TEST_F(MeshImportTest, ArchiveMemberByPriority)
{
    const std::wstring obj = Put("/in/b.obj", kObj);
    const std::wstring stl = Put("/in/a.stl", kStl + kStl);
    const std::wstring txt = Put("/in/c.txt", kObj);
    const GonsA model = GonsA_FromFile(Zip("/both.zip", {stl, txt, obj}).c_str());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(GetFileName(model.GetName()), L"b.obj") << "obj comes before stl";
    EXPECT_EQ(GonsA_FromArchive(Zip("/stl.zip", {stl, txt}).c_str()).size(), 1u);
    EXPECT_TRUE(GonsA_FromArchive(m_scratch.WidePath("/none.zip").c_str()).empty());

    const std::wstring folder = m_scratch.WidePath("/in");
    EXPECT_EQ(GetFileName(GonsA_FromFirstModel(folder).GetName()), L"b.obj");
    EXPECT_EQ(GonsA_FromArchive(folder.c_str()).size(), 1u) << "a folder is used as it is";
    EXPECT_TRUE(GonsA_FromFirstDAE(folder).empty());
    EXPECT_TRUE(GonsA_FromFirstModel(L"").empty());
}

// One listing serves every extension: the first file of an extension by the
// finder's order, its case folded; folders and names holding the extension
// further in are passed over.
TEST_F(MeshImportTest, FirstModelByFoldedExtensionInFinderOrder)
{
    Put("/pick/c.obj", kObj);
    Put("/pick/B.OBJ", kObj);
    Put("/pick/a.obj.txt", kObj);
    Put("/pick/a.STL", kStl);
    ASSERT_TRUE(CreateFolders(m_scratch.WidePath("/pick/a.obj")));
    const std::wstring folder = m_scratch.WidePath("/pick");
    EXPECT_EQ(GetFileName(GonsA_FromFirstModel(folder).GetName()), L"B.OBJ");
    Put("/only/x.obj.stl", kStl);
    Put("/only/y.Stl", kStl);
    EXPECT_EQ(GetFileName(GonsA_FromFirstModel(m_scratch.WidePath("/only")).GetName()), L"x.obj.stl");
}

// Members that are archives again are followed three levels deep, no more;
// a chain of any length (an archive holding itself) ends empty.
TEST_F(MeshImportTest, NestedArchivesBounded)
{
    EXPECT_EQ(GonsA_FromFile(Chain("/three.zip", 3).c_str()).size(), 1u);
    EXPECT_TRUE(GonsA_FromFile(Chain("/four.zip", 4).c_str()).empty());
    EXPECT_TRUE(GonsA_FromFile(Chain("/twelve.zip", 12).c_str()).empty());
}

// The inflated bytes count over every level of one import.
TEST_F(MeshImportTest, InflatedBytesCountedOverLevels)
{
    const std::wstring archive = Chain("/two.zip", 2);
    const uint64_t inner = ReadSysFile(m_scratch.Path() + "/two.zip.in/1/m.dxf").size();
    const uint64_t total = inner + kObj.size();
    const ZipLimits saved = GetZipLimits();
    SetZipLimits({total - 1, saved.maxEntries});
    EXPECT_TRUE(GonsA_FromFile(archive.c_str()).empty()) << "each level alone fits the bound";
    SetZipLimits({total, saved.maxEntries});
    EXPECT_EQ(GonsA_FromFile(archive.c_str()).size(), 1u);
    SetZipLimits(saved);
}

// An entry climbing out of the unpack folder refuses the whole archive.
TEST_F(MeshImportTest, ClimbingEntryRefused)
{
    const std::string fixture = std::string(QUELT_TEST_DATA) + "/zip/dotdot.zip";
    const std::string bytes = ReadSysFile(fixture);
    ASSERT_FALSE(bytes.empty());
    const std::wstring path = Put("/deep/er/evil.pak", bytes);
    EXPECT_TRUE(GonsA_FromFile(path.c_str()).empty());
    EXPECT_EQ(RunShOutput("find \"$0\" -name x", {m_scratch.Path()}), "");
}

// A folder reads as an unpacked archive: its first model by priority.
TEST_F(MeshImportTest, FolderGivesItsFirstModel)
{
    Put("/models/b.obj", kObj);
    Put("/models/a.stl", kStl);
    Put("/nothing/notes.txt", "no model\n");
    const GonsA model = GonsA_FromFile(m_scratch.WidePath("/models").c_str());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(GetFileName(model.GetName()), L"b.obj");
    EXPECT_TRUE(GonsA_FromFile(m_scratch.WidePath("/nothing").c_str()).empty());
}

// Whether the import has a reader for a file: by the extension's row, as an
// archive or folder, or by the text's root or opening words.
TEST_F(MeshImportTest, HasMeshReaderByRowArchiveOrText)
{
    const std::wstring obj = Put("/in/a.obj", kObj);
    const struct {
        std::wstring path;
        bool reader;
    } cases[] = {
        {Put("/empty.stl", ""), true},
        {Put("/box.x3d", "<X3D><Scene><Shape><Box/></Shape></Scene></X3D>"), true},
        {Put("/x3d.xml", "<?xml version=\"1.0\"?>\n<X3D><Scene/></X3D>"), true},
        {Put("/ascii.txt", "ply\nformat ascii 1.0\nend_header\n"), true},
        {Put("/binary.ply", std::string("ply\nformat binary_little_endian 1.0\nend_header\n\0\0", 50)), false},
        {Put("/a.mqo", "not yet\n"), true},
        {Put("/other.xml", "<?xml version=\"1.0\"?>\n<svg/>"), false},
        {Put("/notes.txt", "no model\n"), false},
        {Put("/model.3ds", "MM"), true},
        {Zip("/a.pak", {obj}), true},
        {m_scratch.WidePath("/in"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasMeshReader(c.path.c_str()), c.reader) << ToSysPath(c.path);
    EXPECT_FALSE(HasMeshReader(nullptr));
}

namespace {

// A zae archive of (member name, bytes) written by Python's zipfile, which
// takes any member name.
class ZAETest : public MeshImportTest {
protected:
    std::wstring Zae(const std::string& rel, const std::vector<std::pair<std::string, std::string>>& members)
    {
        std::vector<std::string> args{m_scratch.Path() + rel};
        for (const auto& [name, bytes] : members) {
            const std::string file = m_scratch.Path() + "/member" + std::to_string(args.size());
            WriteSysFile(file, bytes);
            args.push_back(name);
            args.push_back(file);
        }
        RunSh("python3 -c 'import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
              "for i in range(2, len(sys.argv), 2): z.write(sys.argv[i + 1], sys.argv[i])\n"
              "z.close()' \"$0\" \"$@\"",
              args);
        return m_scratch.WidePath(rel);
    }
};

const std::string kDae = daefix::Plain(R"(<node id="n">)" + daefix::Instance("g", "s", "mt") + "</node>");
const std::string kManifest = "<?xml version=\"1.0\"?><dae_root>./m.dae</dae_root>";
const std::string kObjWords = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

} // namespace

TEST_F(ZAETest, TheFirstTopLevelDaeInNameOrder)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;
        std::wstring read; // the member read, empty for an empty model
    } cases[] = {
        {"an upper-case extension", {{"manifest.xml", kManifest}, {"M.DAE", kDae}}, L"M.DAE"},
        {"only in a subfolder", {{"sub/m.dae", kDae}}, L""},
        {"of two, the first only", {{"b.dae", kDae}, {"A.dae", "<COLLADA/>"}}, L""},
        {"of two, the first", {{"b.dae", "<COLLADA/>"}, {"A.dae", kDae}}, L"A.dae"},
        {"a member climbing out", {{"../evil.dae", kDae}}, L""},
        {"a file and a folder of its name", {{"m.dae", kDae}, {"m.dae/x", "x"}}, L""},
        {"a folder named .dae first", {{"a.dae/m.dae", kDae}, {"b.dae", kDae}}, L"b.dae"},
        {"OBJ text under .dae, read by its words", {{"m.dae", kObjWords}}, L"m.dae"},
        {"no archive", {}, L""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = c.members.empty() ? Put("/plain" + std::to_string(n) + ".zae", "not a zip")
                                                    : Zae("/z" + std::to_string(n) + ".zae", c.members);
        ++n;
        const GonsA model = GonsA_FromFile(path.c_str());
        EXPECT_EQ(GetFileName(model.GetName()), c.read);
        EXPECT_EQ(model.size(), c.read.empty() ? 0u : 1u);
    }
    EXPECT_FALSE(SysFileExists(m_scratch.Path() + "/evil.dae"));
}

// The archive's document is read from memory: it is not written, yet its
// textures resolve beside it in the unpacked folder, and its bytes count
// against the import's bound with the others'.
TEST_F(ZAETest, TheDocumentReadsInsideItsUnpackedFolderWithinTheBound)
{
    const std::wstring path = Zae("/t.zae", {{"m.dae", kDae}, {"a.png", "png"}});
    const GonsA model = GonsA_FromFile(path.c_str());
    ASSERT_EQ(model.size(), 1u);
    const std::wstring folder = GetFolder(model.GetName());
    EXPECT_EQ(GetFolder(folder), ImportUnpackFolder());
    EXPECT_EQ(model[0].GetTexture(), folder + L"\\a.png");
    EXPECT_TRUE(FileExistsW(model[0].GetTexture()));
    EXPECT_FALSE(FileExistsW(model.GetName()));

    const ZipLimits saved = GetZipLimits();
    const uint64_t total = kDae.size() + 3;
    SetZipLimits({total - 1, saved.maxEntries});
    EXPECT_TRUE(GonsA_FromFile(path.c_str()).empty());
    SetZipLimits({total, saved.maxEntries});
    EXPECT_EQ(GonsA_FromFile(path.c_str()).size(), 1u);
    SetZipLimits(saved);
}

// The archive's document reads as the same bytes in a plain .dae file do,
// whether it is read while it is inflated (ASCII, UTF-8) or after (UTF-16,
// Shift-JIS text); a document whose CRC is wrong gives nothing.
TEST_F(ZAETest, TheDocumentReadsAsItsBytesInAFile)
{
    // Untextured: the textures would resolve beside each file.
    const std::string dae = daefix::Plain(R"(<node id="n">)" + daefix::Instance("g") + "</node>");
    const size_t body = dae.find("<COLLADA");
    const std::string head = dae.substr(0, body), rest = dae.substr(body);
    const std::string docs[] = {
        dae,
        "\xEF\xBB\xBF" + dae,
        head + "<!-- caf\xC3\xA9 \xE3\x81\x82 -->" + rest,
        "\xFF\xFE" + WideToUtf16(Utf8ToWide(dae), ByteOrder::LittleEndian),
        head + "<!-- \x82\xA0 -->" + rest,
        dae + std::string("\0<trailing/>", 12),
    };
    int n = 0;
    for (const std::string& doc : docs) {
        SCOPED_TRACE(n);
        const std::string name = "/e" + std::to_string(n++);
        const GonsA fromFile = GonsA_FromFile(Put(name + ".dae", doc).c_str());
        const GonsA fromZae = GonsA_FromFile(Zae(name + ".zae", {{"m.dae", doc}}).c_str());
        ASSERT_EQ(fromFile.size(), 1u);
        ASSERT_EQ(fromZae.size(), 1u);
        meshtest::ExpectSameSet(fromZae[0], fromFile[0]);
    }
    std::string zae = ReadSysFile(ToSysPath(Zae("/crc.zae", {{"m.dae", kDae}})));
    zae[14] ^= 1;
    zae[zae.find("PK\x01\x02") + 16] ^= 1;
    EXPECT_TRUE(GonsA_FromFile(Put("/crc2.zae", zae).c_str()).empty());
}

TEST_F(ZAETest, AFolderIsReadAsItStandsAndTexturesResolveInside)
{
    Put("/unpacked/m.dae", kDae);
    Put("/unpacked/a.png", "png");
    Put("/a.png", "outside");
    const GonsA model = GonsA_FromZAE(m_scratch.WidePath("/unpacked").c_str());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].GetTexture(), m_scratch.WidePath("/unpacked/a.png"));
    EXPECT_TRUE(GonsA_FromZAE(m_scratch.WidePath("/missing").c_str()).empty());
    // A ".dae" that is a ZIP is no COLLADA text: its row decides, nothing
    // is unpacked.
    const std::wstring inner = Zae("/inner.dae", {{"m.dae", kDae}});
    EXPECT_TRUE(GonsA_FromFile(inner.c_str()).empty());
}
