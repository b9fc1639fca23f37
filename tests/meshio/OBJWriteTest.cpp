/*
 * Checks the OBJ and MTL export from four sides: exact bytes against hand-written text, equality
 * with a simpler line-list writer, reading back through the project's own reader, and import by
 * assimp. The file tests build a model with Set, export it with GonsA_ToOBJ into the fixture's
 * folder and compare the result with expected lines that Bytes turns into stored form. Header text
 * is compared only for exports given kFixedStamps, since the header prints a time. ObjLines
 * includes MaterialLines, so a change to the material text affects both.
 */
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <filesystem>
#include <map>
#include <random>

#include "meshio/OBJ.h"
#include "meshio/OBJWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/ObjFileText.h"
#include "tests/meshio/ObjLinesReference.h"

namespace {

// The lists come in the order of a corner's fields: x indexes points, y normals and z uvs, with -1
// for none. A colour keeps red in its lowest byte, so 0x0000FF is written as Kd 1 0 0.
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

// Two sets: the second numbered from 5, corners without texture coordinate
// or normal, a face of two corners, a polyline, (1, 2, 3) and a -1e-20.
GonsA TwoSets(const std::wstring& texture)
{
    // ObjLines and MaterialLines spell out this very model, so a change here needs the same change
    // there. The export turns (x, y, z) into (x, z, -y): (1, 2, 3) is expected as 1 3 -2, and (0,
    // 1e-20, 0) as 0 0 -0, where only the sign survives rounding.
    GonsA model;
    model.SetName(L"in.3ds");
    const Vector3<double> down{0, -1, 0}; // along +Z once turned
    model.push_back(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {1, 0, 0}, {1, 2, 3}, {0, 1e-20, 0}},
                        {down, down, down, down}, {{0, 0}, {1, 0}, {1, 1}, {0.1, 0}},
                        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{2, 2, 2}, {3, 3, 3}}}, {{0, 1, 2}}));
    // Red fills four points, texture coordinates and normals, so blue starts at 5 in all three
    // numberings. Its first face lacks texture coordinates, giving 5//5, and its second lacks
    // normals, giving 5/5/.
    model.push_back(Set(L"blue", 0xC0C0C0, texture, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {down}, {{0.5, 0.25}},
                        {{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}, {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}}}));
    return model;
}

// One list entry with several lines inside; Bytes adds the line end after the last #. W, D and H
// are the extents of TwoSets before the turn, which would swap D and H. The save path appears
// exactly as passed to the exporter.
std::wstring Header(const std::wstring& save)
{
    return L"#\r\n#\t\tOBJ Exporter \t1.40\t2021/07/07 16:40:10\tfe_obj\r\n"
           L"#\t\tEXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
           L"#\t\tTime         \t    \t2026/12/14 14:20:05\r\n"
           L"#\t\tSize         \tW = 1\tD = 2\tH = 3\tsize= 2\t\r\n"
           L"#\t\tRead         \tin.3ds\r\n"
           L"#\t\tSave         \t" +
           save + L"\r\n#\t\t\r\n#";
}

// A material block ends with its own CRLF and Bytes adds another, so a blank line follows it in
// the file. An empty blueMap expects blue untextured with an active Kd; otherwise map_Kd replaces
// it and Kd stays as a comment.
std::vector<std::wstring> MaterialLines(const std::wstring& save, const std::wstring& blueMap)
{
    const std::wstring grey = L"0.752941176470588 0.752941176470588 0.752941176470588 #00c0c0c0";
    const std::wstring blue = blueMap.empty()
                                  ? L"newmtl blue\r\nKd " + grey + L"\r\n"
                                  : L"newmtl blue\r\nmap_Kd " + blueMap + L"\r\n#   Kd " + grey + L"\r\n";
    return {Header(save), L"#", L"newmtl red\r\nKd 1 0 0 #000000ff\r\nKs 0.1 0.1 0.1\r\nNs 100\r\nillum 2\r\n#\t\r\n",
            blue + L"Ks 0.1 0.1 0.1\r\nNs 100\r\nillum 2\r\n#\t\r\n"};
}

// A section covers both sets before the next one begins, so indices count through the whole file.
// The two-corner face becomes a #f comment but still counts in red's total of 2, and the polyline
// 0, 1, 2 is written as the pairs 1 2 and 2 3.
std::vector<std::wstring> ObjLines(const std::wstring& save, const std::wstring& library, const std::wstring& blueMap)
{
    std::vector<std::wstring> lines = {
        Header(save), L"#", L"mtllib  " + library, L"#",
        L"#\t-------------------- vertex ---------------------",
        L"#\t4\tred", L"v   0    0    0", L"v   1    0    0", L"v   1    3    -2", L"v   0    0    -0", L"#",
        L"#\t3\tblue", L"v   0    0    0", L"v   1    0    0", L"v   0    1    0", L"#",
        L"#\t-------------------- texture --------------------",
        L"#\t4\tred", L"vt  0    0", L"vt  1    0", L"vt  1    1", L"vt  0.1    0", L"#",
        L"#\t1\tblue", L"vt  0.5    0.25", L"#",
        L"#\t-------------------- normal ---------------------",
        L"#\t4\tred", L"vn  0    0    1    # 31", L"vn  0    0    1    # 31", L"vn  0    0    1    # 31", L"vn  0    0    1    # 31", L"#",
        L"#\t1\tblue", L"vn  0    0    1    # 31", L"#",
        L"#\t-------------------- face -----------------------",
        L"#", L"usemtl  red", L"g       red", L"#\t2\tred",
        L"f   1/1/1    2/2/2    3/3/3", L"#f  3/3/3    4/4/4", L"g       red", L"l   1/   2/   2/   3/",
        L"#", L"usemtl  blue", L"g       blue", L"#\t2\tblue",
        L"f   5//5    6//5    7//5", L"f   5/5/    6/5/    7/5/", L"g       blue",
    };
    // The material list is appended whole, so its header and # appear a second time after the
    // faces.
    for (const std::wstring& m : MaterialLines(save, blueMap))
        lines.push_back(m);
    return lines;
}

class ObjWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

// Restores the current folder at the end of the scope.
class InFolder {
public:
    explicit InFolder(const std::wstring& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(ToSysPath(folder));
    }
    // Also runs when an ASSERT returns early from the test body, so a failed test does not leave
    // later ones in its folder.
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

} // namespace

// OBJ and MTL against their hand-written files; the texture lies below the
// output's folder and is named by its relative path.
TEST_F(ObjWriteTest, GoldenObjAndMtl)
{
    const std::wstring out = m_dir / L"out\\m.obj";
    // The exporter reports failure for a missing folder, as FailuresAreReported shows, so this one
    // must exist first. The test makes no texture file; only its path counts.
    ASSERT_TRUE(CreateFolders(m_dir / L"out"));
    ASSERT_TRUE(GonsA_ToOBJ(TwoSets(m_dir / L"out\\tex\\a.png"), out, kFixedStamps));
    EXPECT_EQ(Bytes(ObjLines(out, L"m.mtl", L"tex/a.png")), FileText(out));
    EXPECT_EQ(Bytes(MaterialLines(out, L"tex/a.png")), FileText(m_dir / L"out\\m.mtl"));
}

// eqa is one file, written once: its mtllib names itself and the material
// lines end it; no library file is made.
TEST_F(ObjWriteTest, GoldenEqa)
{
    const std::wstring out = m_dir / L"m.eqa";
    ASSERT_TRUE(GonsA_ToOBJ(TwoSets(L""), out, kFixedStamps));
    EXPECT_EQ(Bytes(ObjLines(out, L"m.eqa", L"")), FileText(out));
    EXPECT_EQ("<missing>", FileText(m_dir / L"m.mtl"));
}

// A base name beyond 7 bits names its library too, and saving again
// rewrites that library: no file is left behind.
TEST_F(ObjWriteTest, LibraryNamedAfterAnyOutput)
{
    const std::wstring out = m_dir / L"\u6a21\u578b.obj";
    // The second pass saves over existing files. Two entries after each pass, the OBJ and its
    // library, rule out leftovers.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(GonsA_ToOBJ(TwoSets(L""), out, kFixedStamps));
        EXPECT_NE(std::string::npos, FileText(out).find("mtllib  \xe6\xa8\xa1\xe5\x9e\x8b.mtl\r\n"));
        EXPECT_EQ(Bytes(MaterialLines(out, L"")), FileText(m_dir / L"\u6a21\u578b.mtl"));
        EXPECT_EQ(2u, ListFolder(m_dir.Path(), true).size());
    }
}

// An output name without a folder puts its library in the current folder.
TEST_F(ObjWriteTest, BareOutputName)
{
    // As a local it is destroyed before the fixture's m_dir, so the current folder has moved away
    // by then; Windows refuses to remove a folder that is current.
    InFolder here(m_dir.Path());
    ASSERT_TRUE(GonsA_ToOBJ(TwoSets(L""), L"bare.obj", kFixedStamps));
    EXPECT_EQ(Bytes(MaterialLines(L"bare.obj", L"")), FileText(m_dir / L"bare.mtl"));
    EXPECT_EQ(Bytes(ObjLines(L"bare.obj", L"bare.mtl", L"")), FileText(m_dir / L"bare.obj"));
}

// A texture reference holding a line break would break the map_Kd line:
// the set is written untextured.
TEST_F(ObjWriteTest, TextureWithLineBreakIsNotWritten)
{
    const std::wstring out = m_dir / L"m.obj";
    ASSERT_TRUE(GonsA_ToOBJ(TwoSets(L"a\r\nmap_Kd /etc/passwd"), out, kFixedStamps));
    EXPECT_EQ(Bytes(MaterialLines(out, L"")), FileText(m_dir / L"m.mtl"));
}

// The material blocks: untextured, textured, the "bg" background, a
// texture in the output folder and elsewhere.
TEST(MaterialToMtlTest, Blocks)
{
    const std::wstring tail = L"Ks 0.1 0.1 0.1\r\nNs 100\r\nillum 2\r\n#\t\r\n";
    // All cases use the output C:\out\m.obj, so a texture in C:\out shrinks to its file name,
    // while \other\a.png keeps its path with the slashes turned. The name bg matters only with a
    // usable texture: Ks becomes 0.0 and no Kd comment is written. Colour -1 has all 32 bits set,
    // hence Kd 1 1 1 and ffffffff.
    struct Case {
        Material material;
        std::wstring text;
    } cases[] = {
        {Material(L"red", L"", 0x0000FF), L"newmtl red\r\nKd 1 0 0 #000000ff\r\n" + tail},
        {Material(L"none", L"", -1), L"newmtl none\r\nKd 1 1 1 #ffffffff\r\n" + tail},
        {Material(L"w", L"C:\\out\\a.png", 0x0000FF),
         L"newmtl w\r\nmap_Kd a.png\r\n#   Kd 1 0 0 #000000ff\r\n" + tail},
        {Material(L"w", L"\\other\\a.png", 0x0000FF),
         L"newmtl w\r\nmap_Kd /other/a.png\r\n#   Kd 1 0 0 #000000ff\r\n" + tail},
        {Material(L"bg", L"C:\\out\\sky.jpg", 0x0000FF),
         L"newmtl bg\r\nmap_Kd sky.jpg\r\nKs 0.0 0.0 0.0\r\nNs 100\r\nillum 2\r\n#\t\r\n"},
        {Material(L"bg", L"", 0x0000FF), L"newmtl bg\r\nKd 1 0 0 #000000ff\r\n" + tail},
        {Material(L"bg", L"x\ny.png", 0x0000FF), L"newmtl bg\r\nKd 1 0 0 #000000ff\r\n" + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Material_ToMTL(c.material, L"C:\\out\\m.obj")) << WideToUtf8(c.text);
}

// False when either file cannot be written; the other is still written.
TEST_F(ObjWriteTest, FailuresAreReported)
{
    // A folder occupies the library's path, so that file cannot be written while the OBJ path
    // stays free.
    ASSERT_TRUE(CreateFolders(m_dir / L"held.mtl"));
    EXPECT_FALSE(GonsA_ToOBJ(TwoSets(L""), m_dir / L"held.obj", kFixedStamps));
    EXPECT_EQ(Bytes(ObjLines(m_dir / L"held.obj", L"held.mtl", L"")), FileText(m_dir / L"held.obj"));

    // The parent folders do not exist, so both forms of output must fail. No text is compared, so
    // the stamps are left at their default.
    const std::wstring lost = m_dir / L"no\\such\\m.obj";
    EXPECT_FALSE(GonsA_ToOBJ(TwoSets(L""), lost));
    EXPECT_FALSE(GonsA_ToOBJ(TwoSets(L""), m_dir / L"no\\such\\m.eqa"));
}

// The streamed files hold the bytes of the line lists saved whole, for a
// model of many sets: repeated, empty and non-ASCII names, missing lists,
// stray indices and polylines.
TEST_F(ObjWriteTest, StreamEqualsLineLists)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-1e3, 1e3);
    std::uniform_int_distribution<int> pick(0, 9);
    GonsA model;
    model.SetName(L"C:\\in\\many.obj");
    const wchar_t* names[] = {L"a", L"a", L"", L"\u6728", L"b c"};
    // The remainders mix the cases: normals are missing when s is a multiple of 3, texture
    // coordinates when it is a multiple of 4, and both at 0, 12 and 24. Names come round every
    // five sets.
    for (int s = 0; s < 25; ++s) {
        Vector3List points, normals;
        Vector2List uvs;
        GonsFaceList faces;
        for (int i = 0; i < 12; ++i) {
            points.push_back({coord(rng), coord(rng), coord(rng)});
            if (s % 3)
                normals.push_back({coord(rng) / 1e3, coord(rng) / 1e3, coord(rng) / 1e3});
            if (s % 4)
                uvs.push_back({coord(rng) / 1e3, coord(rng) / 1e3});
        }
        for (int f = 0; f < 8; ++f) {
            GonsFace face;
            // Faces get 1 to 5 corners, so some fall under three and become #f lines. Indices stay
            // below the 12 entries of a list; a missing list gives -1, as does a texture pick of
            // 0.
            for (int c = 0, n = 1 + pick(rng) % 5; c < n; ++c)
                face.push_back({pick(rng), normals.empty() ? -1 : pick(rng), uvs.empty() ? -1 : pick(rng) - 1});
            faces.push_back(face);
        }
        // The polyline {5} has a single point and so no segment; the reference writes it as a bare
        // l. {0, 3, 11} reaches the set's last point.
        model.push_back(Set(names[s % 5], int(rng()), s % 2 ? L"C:\\t\\w.png" : L"", std::move(points),
                            std::move(normals), std::move(uvs), std::move(faces), {{0, 3, 11}, {5}}));
    }
    for (const wchar_t* name : {L"s.obj", L"s.eqa"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring out = m_dir / name;
        const std::wstring library = ObjMaterialLibraryPath(out, ObjMaterialLibraryName(out));
        ASSERT_TRUE(GonsA_ToOBJ(model, out, kFixedStamps));
        // Both files must be read before objref::Save, which writes to the same paths; read later,
        // the reference would be compared with itself.
        const std::string streamed = FileText(out), streamedLibrary = FileText(library);
        ASSERT_TRUE(objref::Save(model, out, GetFileName(library)));
        EXPECT_EQ(FileText(out), streamed);
        EXPECT_EQ(FileText(library), streamedLibrary);
    }
}

namespace {

// A model the readers take back whole: triangles and quads, every corner
// with all three indices, colours of full bytes.
GonsA Readable()
{
    GonsA model;
    model.SetName(L"r");
    model.push_back(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 5}},
                        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}}));
    model.push_back(Set(L"green", 0x00FF00, L"", {{0, 0, 7}, {1, 0, 7}, {0, 1, 7.5}}, {{0, 1, 0}}, {{0.5, 0.25}},
                        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}}));
    return model;
}

} // namespace

// The OBJ reader takes the written files back: sets, corner points,
// texture coordinates and materials, in the model's axes.
TEST_F(ObjWriteTest, ReadsBack)
{
    const GonsA model = Readable();
    for (const wchar_t* name : {L"r.obj", L"r.eqa"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring out = m_dir / name;
        ASSERT_TRUE(GonsA_ToOBJ(model, out, kFixedStamps));
        const GonsA back = GonsA_FromOBJ(out.c_str());
        ASSERT_EQ(model.size(), back.size());
        for (size_t s = 0; s < model.size(); ++s) {
            const Gons1& a = model[s];
            const Gons1& b = back[s];
            EXPECT_EQ(a.GetName(), b.GetName());
            // Compares the red, green and blue bytes one by one, allowing a rounding step of 1 on
            // the way through text.
            for (int k : {0, 8, 16})
                EXPECT_NEAR((a.GetColor() >> k) & 0xFF, (b.GetColor() >> k) & 0xFF, 1);
            ASSERT_EQ(a.Faces().size(), b.Faces().size());
            for (size_t f = 0; f < a.Faces().size(); ++f) {
                ASSERT_EQ(a.Faces()[f].size(), b.Faces()[f].size());
                for (size_t c = 0; c < a.Faces()[f].size(); ++c) {
                    // Looks up what the corners refer to instead of comparing indices, so the
                    // reader may number its points differently. Equal coordinates require it to
                    // undo the exporter's turn.
                    const auto pa = a.Points()[size_t(a.Faces()[f][c].x)];
                    const auto pb = b.Points()[size_t(b.Faces()[f][c].x)];
                    EXPECT_NEAR(pa.x, pb.x, 1e-12);
                    EXPECT_NEAR(pa.y, pb.y, 1e-12);
                    EXPECT_NEAR(pa.z, pb.z, 1e-12);
                    const auto ta = a.TexCoordList()[size_t(a.Faces()[f][c].z)];
                    const auto tb = b.TexCoordList()[size_t(b.Faces()[f][c].z)];
                    EXPECT_EQ(float(ta.x), float(tb.x));
                    EXPECT_EQ(float(ta.y), float(tb.y));
                }
            }
        }
    }
}

// assimp reads the OBJ with its library: faces, corners and the materials'
// names and Kd colours.
TEST_F(ObjWriteTest, AssimpReadsObjAndMtl)
{
    const std::wstring out = m_dir / L"peer.obj";
    ASSERT_TRUE(GonsA_ToOBJ(Readable(), out, kFixedStamps));
    // Flags of 0 ask for no post-processing, so assimp neither splits the quad nor joins equal
    // vertices. One quad and two triangles then give 3 faces and 4 + 3 + 3 = 10 vertices.
    const aiScene* scene = aiImportFile(ToSysPath(out).c_str(), 0);
    ASSERT_NE(nullptr, scene) << aiGetErrorString();
    unsigned faces = 0, corners = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        faces += scene->mMeshes[m]->mNumFaces;
        corners += scene->mMeshes[m]->mNumVertices;
    }
    EXPECT_EQ(3u, faces);
    EXPECT_EQ(10u, corners);
    // Keyed by name, so the check depends neither on the order of the materials nor on extra ones
    // the importer may add.
    std::map<std::string, aiColor4D> kd;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        aiColor4D color;
        if (aiGetMaterialString(scene->mMaterials[i], AI_MATKEY_NAME, &name) == AI_SUCCESS &&
            aiGetMaterialColor(scene->mMaterials[i], AI_MATKEY_COLOR_DIFFUSE, &color) == AI_SUCCESS)
            kd[name.C_Str()] = color;
    }
    ASSERT_EQ(1u, kd.count("red"));
    ASSERT_EQ(1u, kd.count("green"));
    EXPECT_FLOAT_EQ(1, kd["red"].r);
    EXPECT_FLOAT_EQ(0, kd["red"].g);
    EXPECT_FLOAT_EQ(1, kd["green"].g);
    EXPECT_FLOAT_EQ(0, kd["green"].b);
    aiReleaseImport(scene);
}
