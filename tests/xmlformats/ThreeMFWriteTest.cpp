#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <regex>

#include "platform/SysPath.h"
#include "platform/ZipEngine.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "xmlformats/ThreeMFPackage.h"
#include "xmlformats/ThreeMFRead.h"
#include "xmlformats/ThreeMFWrite.h"

namespace {

Gons1 Set(const wchar_t* name, int color, const std::wstring& texture, Vector3List points, Vector2List uvs,
          GonsFaceList faces)
{
    Gons1 set;
    set.SetPoints(std::move(points));
    set.SetTexCoords(std::move(uvs));
    set.SetFaces(std::move(faces));
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

Gons1 Triangle(const wchar_t* name, int color, const std::wstring& texture = L"")
{
    return Set(name, color, texture, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {},
               {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
}

// The example of the writer: an untextured grey triangle A and a quad B
// textured with the texture, whose corner 3 has no uv.
GonsA Example(const std::wstring& texture)
{
    GonsA model;
    model.SetName(L"in.obj");
    model.push_back(Triangle(L"A", 0x00C0C0C0));
    model.push_back(Set(L"B", 0x00FFFFFF, texture, {{0, 0, 1}, {20, 0, 1}, {20, 20, 1.5}, {0, 20, 1}},
                        {{0, 0}, {1, 0}, {1, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {3, -1, -1}}}));
    return model;
}

// The model part's tree form, its ids drawn from 1.
std::string TreeBytes(const GonsA& model, const std::wstring& outputPath)
{
    IdCounter ids;
    Xml_TreeSink tree;
    GonsA_WriteModel(tree, model, outputPath, tMF_TextureList(model), ids, kFixedStamps);
    return Xml_Out::DocumentUtf8(tree.Result());
}

std::string GoldenPath(const std::string& name)
{
    return std::string(QUELT_TEST_DATA) + "/xmlformats/written/" + name;
}

// The golden file's bytes, rewritten first with QUELT_UPDATE_GOLDEN=1.
std::string Golden(const std::string& name, const std::string& bytes)
{
    if (std::getenv("QUELT_UPDATE_GOLDEN"))
        WriteSysFile(GoldenPath(name), bytes);
    return ReadSysFile(GoldenPath(name));
}

// The model part's time of day "_3MF_HHMMSS" as "_3MF_hhmmss", so that
// bytes naming it compare.
std::string WithoutTime(const std::string& text)
{
    return std::regex_replace(text, std::regex("_3MF_[0-9]{6}"), "_3MF_hhmmss");
}

// A package unpacked: its file entries (no folder entries) in archive order
// and the folder holding them.
struct Unpacked {
    std::vector<std::string> files;
    std::string folder;
    std::string Part(const std::string& name) const { return ReadSysFile(folder + "/" + name); }
};

Unpacked Unpack(const std::wstring& package, const ScratchFolder& into)
{
    Unpacked u;
    std::vector<std::wstring> names;
    EXPECT_TRUE(ZipEntryNames(package, names));
    for (const std::wstring& n : names)
        if (!n.empty() && n.back() != L'/')
            u.files.push_back(WideToUtf8(n));
    const ZipUnpackResult r = ZipUnpack(package, into.WidePath());
    EXPECT_TRUE(r.ok) << WideToUtf8(r.problem);
    u.folder = ToSysPath(r.folder);
    return u;
}

// The model part's name in the package ("_3MF_HHMMSS.model").
std::string ModelPartOf(const Unpacked& u)
{
    for (const std::string& f : u.files)
        if (f.find('/') == std::string::npos && f.size() > 6 && f.substr(f.size() - 6) == ".model")
            return f;
    return {};
}

class ThreeMFWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
    IdCounter m_ids; // each test's ids from 1
};

// The model part of the example: colour of A 1, texture 2, colour of B 3,
// objects 4 and 5; the streamed file has the tree form's bytes.
TEST_F(ThreeMFWriteTest, ModelPartGoldenAndStreamedBytes)
{
    const GonsA model = Example(L"\\tex\\wood.png");
    const std::string bytes = TreeBytes(model, L"\\out\\example.3mf");
    EXPECT_EQ(Golden("example.model", bytes), bytes);

    const std::wstring path = m_dir / L"example.model";
    ASSERT_TRUE(GonsA_To_model(model, path, m_ids, kFixedStamps));
    const std::string written = ReadSysFile(ToSysPath(path));
    EXPECT_EQ(TreeBytes(model, path), written);
    const ExpatRead read = ParseWithExpat(written);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ((std::vector<std::string>{"4", "5"}), read.values.at("object@id"));
    EXPECT_EQ((std::vector<std::string>{"1", "3"}), read.values.at("object@colorid"));
}

// The package of the example: its files by their exact names (the picture
// alone, no EMF it was played from), the parts'
// bytes (relationships rel6 to rel8 after the model's ids 1 to 5), the
// model part streamed for the output's name, and expat reads every part.
TEST_F(ThreeMFWriteTest, PackageFilesAndPartBytes)
{
    const std::wstring wood = m_dir / L"wood.png";
    WriteSysFile(ToSysPath(wood), "not really a png");
    const GonsA model = Example(wood);
    const std::wstring output = m_dir / L"example.3mf";
    ASSERT_TRUE(GonsA_To3MF(model, output, m_ids, kFixedStamps));

    ScratchFolder into;
    const Unpacked u = Unpack(output, into);
    std::vector<std::string> files = u.files;
    for (std::string& f : files)
        f = WithoutTime(f);
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"Thumb.png", "[Content_Types].xml", "_3MF_hhmmss.model",
                                        "_rels/.rels", "_rels/_3MF_hhmmss.model.rels", "wood.png"}),
              files);

    const struct {
        std::string part, golden;
    } parts[] = {
        {"[Content_Types].xml", "content_types.xml"},
        {"_rels/.rels", "package.rels"},
        {"_rels/" + ModelPartOf(u) + ".rels", "model.rels"},
    };
    for (const auto& p : parts) {
        const std::string bytes = WithoutTime(u.Part(p.part));
        EXPECT_EQ(Golden(p.golden, bytes), bytes) << p.part;
        const ExpatRead read = ParseWithExpat(bytes);
        EXPECT_TRUE(read.ok) << p.part << ": " << read.error;
    }
    EXPECT_EQ("not really a png", u.Part("wood.png"));

    EXPECT_EQ(TreeBytes(GonsA_UniqueName(model), output), u.Part(ModelPartOf(u)));
}

// Textures are keyed on their whole path: two files of one name go in as
// "wood.png" and "wood_2.png", each with its own bytes; a texture that is
// no regular image file is not packed.
TEST_F(ThreeMFWriteTest, PackageTexturesByWholePath)
{
    RunSh("mkdir -p \"$0/x\" \"$0/y\" \"$0/dir.png\" && printf X > \"$0/x/wood.png\" && printf Y > \"$0/y/wood.png\"",
          {ToSysPath(m_dir.Path())});
    GonsA model;
    for (const wchar_t* t : {L"x\\wood.png", L"y\\wood.png", L"x\\wood.png", L"dir.png"})
        model.push_back(Triangle(L"s", 0, m_dir / t));
    model.push_back(Triangle(L"s", 0, L"\\etc\\passwd"));
    const std::wstring output = m_dir / L"two.3mf";
    ASSERT_TRUE(GonsA_To3MF(model, output, m_ids, kFixedStamps));
    ScratchFolder into;
    const Unpacked u = Unpack(output, into);
    EXPECT_EQ("X", u.Part("wood.png"));
    EXPECT_EQ("Y", u.Part("wood_2.png"));
    for (const std::string& f : u.files)
        EXPECT_TRUE(f.find("passwd") == std::string::npos && f.find("dir.png") == std::string::npos) << f;
    const ExpatRead rels = ParseWithExpat(u.Part("_rels/" + ModelPartOf(u) + ".rels"));
    EXPECT_EQ((std::vector<std::string>{"wood.png", "wood_2.png"}), rels.values.at("Relationship@Target"));
    const ExpatRead part = ParseWithExpat(u.Part(ModelPartOf(u)));
    EXPECT_EQ((std::vector<std::string>{"/wood.png", "/wood_2.png", "/dir.png", "/passwd"}),
              part.values.at("texture@path"));
}

// Colours written with the alpha pair "ff" for an ordinary colour come back
// through the reader as they were; -1 comes back white.
TEST_F(ThreeMFWriteTest, ColoursThroughWriterAndReader)
{
    const struct {
        int color;
        const char* value;
        int back;
    } cases[] = {
        {0x00FFFFFF, "#ffffffff", 0x00FFFFFF},
        {0x00C0C0C0, "#c0c0c0ff", 0x00C0C0C0},
        {0x0000FF00, "#00ff00ff", 0x0000FF00},
        {-1, "#ffffffff", 0x00FFFFFF},
    };
    GonsA model;
    for (const auto& c : cases)
        model.push_back(Triangle(L"s", c.color));
    const std::wstring path = m_dir / L"colours.3mf";
    ASSERT_TRUE(GonsA_To3MF(model, path, m_ids, kFixedStamps));

    ScratchFolder into;
    const Unpacked u = Unpack(path, into);
    const ExpatRead read = ParseWithExpat(u.Part(ModelPartOf(u)));
    ASSERT_TRUE(read.ok) << read.error;
    const GonsA back = GonsA_From3MF(path.c_str());
    ASSERT_EQ(std::size(cases), back.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].value, read.values.at("color@value")[i]) << i;
        EXPECT_EQ(cases[i].back, back[i].GetColor()) << i;
    }
}

// What the model part makes of textures, faces and uv indices.
TEST_F(ThreeMFWriteTest, ResourcesAndTriangles)
{
    const struct {
        const char* what;
        GonsA model;
        std::vector<std::pair<std::string, std::vector<std::string>>> expect;
    } cases[] = {
        {"folders dropped from the path",
         [] {
             GonsA m;
             m.push_back(Triangle(L"a", 0, L"C:\\img\\a.png"));
             return m;
         }(),
         {{"texture@path", {"/a.png"}}, {"texture@contenttype", {"image/png"}}, {"color@value", {"tex(1)"}}}},
        {"content types by extension",
         [] {
             GonsA m;
             for (const wchar_t* t : {L"\\t\\a.tga", L"\\t\\b.JPG", L"\\t\\c.bmp"})
                 m.push_back(Triangle(L"a", 0, t));
             return m;
         }(),
         {{"texture@contenttype", {"", "image/jpeg", "image/bmp"}}}},
        {"one file shared, two files of one name distinct",
         [] {
             GonsA m;
             for (const wchar_t* t : {L"\\x\\wood.png", L"\\y\\wood.png", L"\\x\\wood.png"})
                 m.push_back(Triangle(L"a", 0, t));
             return m;
         }(),
         {{"texture@path", {"/wood.png", "/wood_2.png"}},
          {"texture@id", {"1", "3"}},
          {"color@value", {"tex(1)", "tex(3)", "tex(1)"}},
          {"color@id", {"2", "4", "5"}}}},
        {"the first object after one colour",
         [] {
             GonsA m;
             m.push_back(Triangle(L"a", 0));
             return m;
         }(),
         {{"object@id", {"2"}}, {"object@colorid", {"1"}}}},
        {"a quad cut in two, a face of two corners dropped, uv -1 left out",
         [] {
             GonsA m;
             m.push_back(Set(L"q", 0, L"", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 1}},
                             {{{0, -1, 0}, {1, -1, -1}, {2, -1, 1}},
                              {{0, -1, 0}, {1, -1, 0}},
                              {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
             return m;
         }(),
         {{"triangle@colorid", {"1", "1", "1"}},
          {"triangle@cv1", {"0"}},
          {"triangle@cv2", {}},
          {"triangle@cv3", {"1"}},
          {"texturevertex@u", {"0", "1"}}}},
        {"a triangle with a corner twice left out",
         [] {
             GonsA m;
             m.push_back(Set(L"d", 0, L"", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                             {{{0, -1, -1}, {1, -1, -1}, {1, -1, -1}},
                              {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}},
                              {{2, -1, -1}, {0, -1, -1}, {2, -1, -1}},
                              {{0, -1, -1}, {0, -1, -1}, {1, -1, -1}}}));
             return m;
         }(),
         {{"triangle@v1", {"0"}}, {"triangle@v2", {"1"}}, {"triangle@v3", {"2"}}}},
    };
    for (const auto& c : cases) {
        IdCounter ids;
        const std::wstring path = m_dir / L"r.model";
        ASSERT_TRUE(GonsA_To_model(c.model, path, ids, kFixedStamps)) << c.what;
        const ExpatRead read = ParseWithExpat(ReadSysFile(ToSysPath(path)));
        ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
        for (const auto& [key, values] : c.expect) {
            const auto it = read.values.find(key);
            EXPECT_EQ(values, it == read.values.end() ? std::vector<std::string>() : it->second)
                << c.what << ": " << key;
        }
    }
}

// The package read back by the own reader (points, colours, uvs through
// "tex(2)" and the texture's name) and by assimp (objects, vertices,
// triangles).
TEST_F(ThreeMFWriteTest, PackageReadBackByReaderAndAssimp)
{
    const std::wstring wood = m_dir / L"wood.png";
    WriteSysFile(ToSysPath(wood), "png");
    const std::wstring output = m_dir / L"back.3mf";
    ASSERT_TRUE(GonsA_To3MF(Example(wood), output, m_ids, kFixedStamps));

    const GonsA back = GonsA_From3MF(output.c_str());
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(0x00C0C0C0, back[0].GetColor());
    EXPECT_TRUE(back[0].GetTexture().empty());
    EXPECT_EQ(L"wood.png", GetFileName(back[1].GetTexture()));
    ASSERT_EQ(2u, back[1].Faces().size());
    const Vector3<double> p = back[1].Points()[size_t(back[1].Faces()[0][2].x)];
    EXPECT_TRUE(p.x == 20 && p.y == 20 && p.z == 1.5);
    const Vector2<double> uv = back[1].TexCoordList()[size_t(back[1].Faces()[0][1].z)];
    EXPECT_TRUE(uv.x == 1 && uv.y == 0);

    const aiScene* scene = aiImportFile(ToSysPath(output).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    unsigned vertices = 0, faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        vertices += scene->mMeshes[m]->mNumVertices;
        faces += scene->mMeshes[m]->mNumFaces;
    }
    EXPECT_EQ(2u, scene->mNumMeshes);
    EXPECT_EQ(3u, faces);
    EXPECT_LE(7u, vertices);
    aiReleaseImport(scene);
}

// Names and texture files holding "&", "<" and a double quote keep every
// part well-formed; the file goes in under its package name.
TEST_F(ThreeMFWriteTest, MarkupInNamesAndPaths)
{
    const std::wstring texture = m_dir / L"a&b<c\"d.png";
    WriteSysFile(ToSysPath(texture), "png");
    GonsA model;
    model.SetName(L"x&<\".obj");
    model.push_back(Triangle(L"t&<\"", 0, texture));
    model.push_back(Set(L"e&<\"", 0, L"", {}, {}, {}));
    const std::wstring output = m_dir / L"markup.3mf";
    ASSERT_TRUE(GonsA_To3MF(model, output, m_ids, kFixedStamps));
    ScratchFolder into;
    const Unpacked u = Unpack(output, into);
    const std::string name = WideToUtf8(TextureCopyNames({texture})[0]);
    for (const std::string& f : u.files) {
        if (f.find(".model") == std::string::npos && f.find(".xml") == std::string::npos &&
            f.find(".rels") == std::string::npos)
            continue;
        const ExpatRead read = ParseWithExpat(u.Part(f));
        EXPECT_TRUE(read.ok) << f << ": " << read.error;
        if (f.rfind("_rels/_3MF", 0) == 0) {
            EXPECT_EQ(name, read.values.at("Relationship@Target").at(0));
        }
        if (f == ModelPartOf(u)) {
            EXPECT_EQ("/" + name, read.values.at("texture@path").at(0));
        }
    }
    EXPECT_EQ("png", u.Part(name));
}

// A package or model part that cannot be written is reported, and the
// output stays as it was.
TEST_F(ThreeMFWriteTest, FailureLeavesTheOutput)
{
    const std::wstring output = m_dir / L"kept.3mf";
    WriteSysFile(ToSysPath(output), "old");
    RunSh("chmod a-w \"$0\"", {ToSysPath(output)});
    EXPECT_FALSE(GonsA_To3MF(Example(L""), output, m_ids));
    EXPECT_EQ("old", ReadSysFile(ToSysPath(output)));

    const std::wstring folder = m_dir / L"folder.3mf";
    RunSh("mkdir \"$0\"", {ToSysPath(folder)});
    EXPECT_FALSE(GonsA_To3MF(Example(L""), folder, m_ids));
    EXPECT_FALSE(PgonsA_Save3MF(d3D_PgonsA::d3D_PgonsA_Gons(Example(L"")), folder, m_ids));
    EXPECT_FALSE(GonsA_To_model(Example(L""), folder));
    EXPECT_FALSE(PgonsA_To_model(d3D_PgonsA::d3D_PgonsA_Gons(Example(L"")), folder));
}

// The drawing-side package of the example: the same files, the
// relationships naming "Thumb.png"; every texture "image/png"; a set
// without texture coordinates written with made ones; an empty set's
// comment holds its unique name; the streamed part has the tree's bytes.
TEST_F(ThreeMFWriteTest, DrawingSidePackage)
{
    const std::wstring wood = m_dir / L"wood.jpg";
    WriteSysFile(ToSysPath(wood), "jpg");
    GonsA gons = Example(wood);
    gons.push_back(Set(L"", 0, L"", {}, {}, {}));
    const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(gons);
    const std::wstring output = m_dir / L"drawing.3mf";
    ASSERT_TRUE(PgonsA_Save3MF(model, output, m_ids, kFixedStamps));

    ScratchFolder into;
    const Unpacked u = Unpack(output, into);
    std::vector<std::string> files = u.files;
    for (std::string& f : files)
        f = WithoutTime(f);
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"Thumb.png", "[Content_Types].xml", "_3MF_hhmmss.model",
                                        "_rels/.rels", "_rels/_3MF_hhmmss.model.rels", "wood.jpg"}),
              files);
    const ExpatRead rels = ParseWithExpat(u.Part("_rels/.rels"));
    EXPECT_EQ("Thumb.png", rels.values.at("Relationship@Target").at(1));

    const std::string part = u.Part(ModelPartOf(u));
    const ExpatRead read = ParseWithExpat(part);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ((std::vector<std::string>{"image/png"}), read.values.at("texture@contenttype"));
    EXPECT_EQ(3u, read.values.at("triangle@cv1").size());
    EXPECT_NE(std::string::npos, part.find("<!--\tPgons1_003\t-->"));

    Xml_TreeSink tree;
    IdCounter fresh;
    PgonsA_WriteModel(tree, model, output, tMF_TextureList(model), fresh, kFixedStamps);
    EXPECT_EQ(WithoutTime(Xml_Out::DocumentUtf8(tree.Result())), WithoutTime(part));
}

// A drawing-side export whose time folder exists already (an export of the
// same second) packs nothing of what lies there.
TEST_F(ThreeMFWriteTest, DrawingSideExportTakesAFreshFolder)
{
    std::vector<std::string> stale;
    const int64_t now = int64_t(std::time(nullptr));
    for (int64_t t = now; t < now + 20; ++t) {
        const std::wstring folder =
            AddLastSep(GetWorkFolder(), L'\\') + L"Export.3MF\\" + TimeToText(t, L"%y%m%d\\%H%M%S");
        ASSERT_TRUE(CreateFolders(folder));
        stale.push_back(ToSysPath(folder));
        WriteSysFile(stale.back() + "/stale.png", "old");
    }
    GonsA gons;
    gons.push_back(Triangle(L"t", 0));
    const std::wstring output = m_dir / L"fresh.3mf";
    ASSERT_TRUE(PgonsA_Save3MF(d3D_PgonsA::d3D_PgonsA_Gons(gons), output, m_ids, kFixedStamps));
    ScratchFolder into;
    const Unpacked u = Unpack(output, into);
    EXPECT_EQ(0, std::count(u.files.begin(), u.files.end(), "stale.png"));
    EXPECT_EQ(5u, u.files.size());
    for (const std::string& folder : stale)
        RunSh("rm -rf \"$0\"", {folder});
}

// The listed texture files are those of the straightforward scan: sets
// with faces, existing files, each once in order of first use.
TEST_F(ThreeMFWriteTest, ListedTextureFilesMatchTheScan)
{
    std::vector<std::wstring> pool{L""};
    for (int i = 0; i < 8; ++i) {
        pool.push_back(m_dir / (L"t" + std::to_wstring(i) + L".png"));
        if (i % 3)
            WriteSysFile(ToSysPath(pool.back()), "png");
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        GonsA gons;
        const int sets = int(rng() % 30);
        for (int i = 0; i < sets; ++i) {
            const std::wstring& texture = pool[rng() % pool.size()];
            gons.push_back(rng() % 5 ? Triangle(L"s", 0, texture) : Set(L"e", 0, texture, {{0, 0, 0}}, {}, {}));
        }
        const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(gons);
        std::vector<std::wstring> scan;
        for (int i = 0; i < model.GetCount(); ++i) {
            const std::wstring t = model.ElementAt(i).GetTexture();
            if (model.ElementAt(i).GetCount() > 0 && !t.empty() && FileExistsW(t) &&
                std::find(scan.begin(), scan.end(), t) == scan.end())
                scan.push_back(t);
        }
        EXPECT_EQ(scan, PgonsA_ListTextureFiles(model)) << "round " << round;
    }
}

} // namespace
