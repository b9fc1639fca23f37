#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "import/MeshExport.h"
#include "import/ZAE.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "meshio/AMFTextures.h"
#include "platform/ZipEngine.h"
#include "system/TextFiles.h"
#include "xmlformats/ThreeMFRecords.h"
#include "tests/common/Scratch.h"
#include "tests/import/CopyingSave.h"
#include "tests/meshio/FixedStamps.h"

namespace {

// Two triangles folded at 90 degrees along the Y axis, without normals; a
// triangle with one given normal for all its corners and a line.
GonsA FoldAndGivenNormal()
{
    Gons1 fold;
    fold.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    fold.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{0, -1, -1}, {2, -1, -1}, {3, -1, -1}}});
    fold.SetName(L"fold");
    fold.SetColor(0x2040C0);
    Gons1 given;
    given.SetPoints({{2, 0, 0}, {3, 0, 0}, {2, 1, 0}});
    given.SetNormals({{0.6, 0, 0.8}});
    given.SetFaces({{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}});
    given.SetLines({{0, 1}});
    given.SetName(L"given");
    GonsA model;
    model.SetName(L"\\in\\fold.obj");
    model.push_back(std::move(fold));
    model.push_back(std::move(given));
    return model;
}

// The clock's COLLADA times, the 3MF model part's time name and the dated
// conversion folder made fixed.
std::string FixedTimes(std::string bytes)
{
    static const std::regex time("<(created|modified)\t>[^<]*<"), part("_3MF_[0-9]{6}"),
        folder("\\\\[0-9]{6}\\\\[0-9]{6}(\\.[0-9]{3})?\\\\");
    bytes = std::regex_replace(bytes, time, "<$1\t>T<");
    bytes = std::regex_replace(bytes, part, "_3MF_T");
    return std::regex_replace(bytes, folder, "\\D\\T\\");
}

// Unpacked archives and work folders go below the scratch folder.
class MeshExportTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch;
    EnvOverride m_tmp{"TMP", m_scratch.Path()};
    TempFolder m_dir;

    static std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }
    static bool Exists(const std::wstring& path) { return SysFileExists(ToSysPath(path)); }

    // The entry names of an archive in name order.
    static std::vector<std::wstring> Entries(const std::wstring& archive)
    {
        std::vector<std::wstring> names;
        EXPECT_TRUE(ZipEntryNames(archive, names));
        std::sort(names.begin(), names.end());
        return names;
    }
    // What two saves of one model agree on: the file's bytes, or an
    // archive's entry names and bytes in name order, with FixedTimes.
    std::string Comparable(const std::wstring& path) const
    {
        if (!IsArchive(path))
            return FixedTimes(Bytes(path));
        const ZipUnpackResult unpacked = ZipUnpack(path, m_dir.Path());
        EXPECT_TRUE(unpacked.ok);
        std::string all;
        for (std::wstring name : Entries(path)) {
            all += WideToUtf8(name) + "\n";
            std::replace(name.begin(), name.end(), L'/', L'\\');
            if (name.back() != L'\\')
                all += Bytes(unpacked.folder + L"\\" + name) + "\n";
        }
        return FixedTimes(all);
    }
    static bool IsArchive(const std::wstring& path)
    {
        const std::wstring ext = GetExtLower(path);
        return ext == L"3mf" || ext == L"zae";
    }
};

// The distinct "vn" triples of an OBJ text, -0 read as 0.
std::set<std::tuple<double, double, double>> NormalsOfObj(const std::string& text)
{
    std::set<std::tuple<double, double, double>> normals;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        double x, y, z;
        if (std::sscanf(line.c_str(), "vn %lf %lf %lf", &x, &y, &z) == 3)
            normals.insert({x + 0.0, y + 0.0, z + 0.0});
    }
    return normals;
}

} // namespace

// Each name goes to the writer of its extension in any case, and the file
// holds exactly what the straightforward copying save writes.
TEST_F(MeshExportTest, ExtensionChoosesTheWriter)
{
    struct Case {
        const wchar_t* name;
        // A text only that writer's file holds.
        const char* mark;
    };
    const Case cases[] = {
        {L"m.obj", "\nv  "},           {L"upper.OBJ", "\nv  "},     {L"mixed.Obj", "\nv  "},
        {L"m.wrl", "#VRML V2.0 utf8"}, {L"m.x3dv", "#X3D V3.0 utf8"}, {L"m.ey7", "#VRML V2.0 utf8"},
        {L"m.x3d", "<X3D"},            {L"m.ac", "AC3Db"},          {L"m.ply", "ply\r\nformat ascii"},
        {L"m.dqv", "<dqv"},            {L"m.mqo", "Metasequoia"},   {L"m.3ds", "MM"},
        {L"m.ew7", "<e_xml_3DS"},      {L"m.eqa", "newmtl"},        {L"m.dae", "<COLLADA"},
        {L"m.3mf", "[Content_Types].xml"}, {L"m.zae", "m.dae\n<?xml"}, {L"m.amf", "<amf"},
        {L"m.a.stl", "solid \r\n facet normal"}, {L"m.efk", "#\t\tEFK exporter"},
    };
    const GonsA model = FoldAndGivenNormal();
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        const std::wstring path = m_dir / c.name;
        // The copying save draws the ids the save drew, from where the run's stood.
        IdCounter amfIds = AMF_RunIds();
        IdCounter tmfIds = tMF_RunIds();
        ASSERT_TRUE(GonsA_Save(model, path, nullptr, kFixedStamps));
        const std::string saved = Comparable(path);
        EXPECT_NE(saved.find(c.mark), std::string::npos);
        ASSERT_TRUE(GonsA_SaveCopying(model, path, amfIds, tmfIds, kFixedStamps));
        EXPECT_EQ(saved, Comparable(path));
    }
    EXPECT_EQ(model.size(), FoldAndGivenNormal().size());
    EXPECT_TRUE(model[0].NormalList().empty()) << "the caller's model is left as it was";
}

// The stamps handed to the save are the EXE and Time lines of every row
// that writes a header block, the parts inside the archives too.
TEST_F(MeshExportTest, HandedStampsReachEveryHeaderBlock)
{
    const ExportStamps probe{L"1999/01/02 03:04:05", L"/probe/bin/quelt", L"2000/06/07 08:09:10"};
    const std::string exe = "\t    \t1999/01/02 03:04:05\t/probe/bin/quelt";
    const std::string time = "\t    \t2000/06/07 08:09:10";
    for (const wchar_t* name : {L"m.obj", L"m.eqa", L"m.wrl", L"m.x3dv", L"m.ey7", L"m.x3d", L"m.ply", L"m.dqv",
                                L"m.mqo", L"m.ew7", L"m.efk", L"m.amf", L"m.dae", L"m.3mf", L"m.zae"}) {
        SCOPED_TRACE(WideToUtf8(name));
        ASSERT_TRUE(GonsA_Save(FoldAndGivenNormal(), m_dir / name, nullptr, probe));
        const std::string text = Comparable(m_dir / name);
        EXPECT_NE(std::string::npos, text.find(exe));
        EXPECT_NE(std::string::npos, text.find(time));
    }
}

TEST_F(MeshExportTest, OtherNamesWriteNothing)
{
    const GonsA model = FoldAndGivenNormal();
    for (const wchar_t* name : {L"m.objx", L"m", L"obj", L"m.obj.bak", L"m."}) {
        SCOPED_TRACE(WideToUtf8(name));
        EXPECT_FALSE(GonsA_Save(model, m_dir / name));
        EXPECT_FALSE(Exists(m_dir / name));
    }
}

namespace {

size_t g_pageSets = 0;
std::wstring g_pageProgram;
bool RecordPage(const GonsA& model, const std::wstring& path, const ExportStamps& stamps)
{
    g_pageSets = model.size();
    g_pageProgram = stamps.program;
    return WriteFileBytes(path, ByteVec{'p'});
}

} // namespace

// The htm and html rows go to the page writer the caller hands in, with
// the working copy and the stamps; without one the save fails loudly and
// writes nothing.
TEST_F(MeshExportTest, PageRowsGoToTheHandedPageWriter)
{
    const GonsA model = FoldAndGivenNormal();
    for (const wchar_t* name : {L"m.htm", L"m.HTML"}) {
        g_pageSets = 0;
        g_pageProgram.clear();
        EXPECT_TRUE(GonsA_Save(model, m_dir / name, RecordPage, kFixedStamps));
        EXPECT_TRUE(Exists(m_dir / name));
        EXPECT_EQ(model.size(), g_pageSets);
        EXPECT_EQ(kFixedStamps.program, g_pageProgram);
    }
    for (const wchar_t* name : {L"n.htm", L"n.html"}) {
        SCOPED_TRACE(WideToUtf8(name));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GonsA_Save(model, m_dir / name));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, told.find("GonsA_Save: page writer missing: ")) << told;
        EXPECT_NE(std::string::npos, told.find(WideToUtf8(name))) << told;
        EXPECT_FALSE(Exists(m_dir / name));
    }
}

TEST(MeshExportTypes, ExactlyTheTwentyExtensions)
{
    const wchar_t* const types[] = {L"obj", L"wrl", L"x3d", L"x3dv", L"ac",  L"ply", L"dqv", L"amf", L"3mf", L"mqo",
                                    L"3ds", L"dae", L"zae", L"stl",  L"ew7", L"efk", L"eqa", L"ey7", L"htm", L"html"};
    for (const wchar_t* ext : types) {
        SCOPED_TRACE(WideToUtf8(ext));
        EXPECT_TRUE(IsGonsAExportType(std::wstring(L"\\out\\m.") + ext));
        std::wstring upper(ext);
        for (wchar_t& ch : upper)
            ch = wchar_t(towupper(ch));
        EXPECT_TRUE(IsGonsAExportType(L"M." + upper));
    }
    for (const wchar_t* name : {L"m.objx", L"m.ob", L"m", L"obj", L"m.", L"m.x3", L"m.zip", L"m.dxf", L"m.tvk",
                                L"m.stl.", L"a.obj\\m", L"m.htmlx"}) {
        SCOPED_TRACE(WideToUtf8(name));
        EXPECT_FALSE(IsGonsAExportType(name));
    }
}

// A set without normals gets them at a 30-degree crease before its writer
// (the fold's faces keep their own directions, none averaged), a set with
// normals keeps its own.
TEST_F(MeshExportTest, NormalsMadeOnlyWhereMissing)
{
    const std::wstring path = m_dir / L"n.obj";
    ASSERT_TRUE(GonsA_Save(FoldAndGivenNormal(), path, nullptr, kFixedStamps));
    const std::set<std::tuple<double, double, double>> expected{{0, 1, 0}, {1, 0, 0}, {0.6, 0.8, 0}};
    EXPECT_EQ(NormalsOfObj(Bytes(path)), expected);
}

TEST_F(MeshExportTest, ThreeDSFailureKeepsTheOldFile)
{
    const std::wstring path = m_dir / L"old.3ds";
    WriteSysFile(ToSysPath(path), "old bytes");
    RunSh("chmod 444 \"$0\"", {ToSysPath(path)});
    EXPECT_FALSE(GonsA_Save(FoldAndGivenNormal(), path));
    EXPECT_EQ(Bytes(path), "old bytes");
    EXPECT_FALSE(GonsA_Save3DS(FoldAndGivenNormal(), m_dir / L"no\\such\\m.3ds"));
}

// A textured quad and an untextured triangle as zae: the archive holds the
// COLLADA file named after it, the manifest and the one texture that is a
// regular image file, copied under a 7-bit name; this program's zae reader
// and assimp's, which finds the COLLADA file by the manifest, read the sets
// back.
TEST_F(MeshExportTest, ZaeHoldsItsDocumentManifestAndTextures)
{
    const std::wstring texture = m_dir / L"木目.png";
    WriteSysFile(ToSysPath(texture), "not decoded here");
    RunSh("mkdir \"$0\"", {ToSysPath(m_dir / L"folder.png")});
    Gons1 quad;
    quad.SetPoints({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}});
    quad.SetTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad.SetFaces({{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {3, -1, 3}}});
    quad.SetName(L"quad");
    quad.SetTexture(texture);
    Gons1 folderTextured = quad, passwd = quad;
    folderTextured.SetName(L"dir");
    folderTextured.SetTexture(m_dir / L"folder.png");
    passwd.SetName(L"pw");
    passwd.SetTexture(L"\\etc\\passwd");
    GonsA model = FoldAndGivenNormal();
    model.insert(model.begin(), {quad, folderTextured, passwd});

    const std::wstring path = m_dir / L"n.zae";
    ASSERT_TRUE(GonsA_Save(model, path, nullptr, kFixedStamps));
    std::vector<std::wstring> entries = Entries(path);
    ASSERT_EQ(entries.size(), 3u) << testing::PrintToString(entries);
    for (const wchar_t* name : {L"manifest.xml", L"n.dae"})
        entries.erase(std::remove(entries.begin(), entries.end(), name), entries.end());
    ASSERT_EQ(entries.size(), 1u) << testing::PrintToString(entries);
    const std::wstring copy = entries[0];
    EXPECT_EQ(GetExtLower(copy), L"png");
    EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](wchar_t ch) { return ch < 128; }));

    const GonsA back = GonsA_FromZAE(path.c_str());
    ASSERT_EQ(back.size(), model.size());
    const size_t faces[] = {2, 2, 2, 2, 1};
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].Faces().size(), faces[i]);
        EXPECT_EQ(back[i].GetName(), model[i].GetName());
    }
    EXPECT_EQ(GetFileName(back[0].GetTexture()), copy);
    EXPECT_EQ(back[3].GetColor() & 0xFFFFFF, model[3].GetColor() & 0xFFFFFF);

    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), aiProcess_Triangulate);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    unsigned triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        triangles += scene->mMeshes[m]->mNumFaces;
    EXPECT_EQ(triangles, 9u);
    aiReleaseImport(scene);
}

// A save that cannot replace the output leaves the old file as it was.
TEST_F(MeshExportTest, ZaeCommitFailureKeepsTheOldOutput)
{
    const std::wstring path = m_dir / L"old.zae";
    WriteSysFile(ToSysPath(path), "old archive");
    RunSh("chmod 444 \"$0\"", {ToSysPath(path)});
    EXPECT_FALSE(GonsA_Save(FoldAndGivenNormal(), path));
    EXPECT_EQ(Bytes(path), "old archive");
}
