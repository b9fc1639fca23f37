/*
 * Writes small polygon models as PLY, AC3D and Metasequoia text files and checks them byte for
 * byte, by single lines, through the project's own readers and, for PLY and AC3D, through assimp.
 * Models are built in memory by the fixture's Set, where corner i takes the point and the texture
 * coordinate of one index and colours hold red in the low byte. Tests that look into a file first
 * assert that the writer returned true, then read it from the test's own folder. PLY and
 * Metasequoia headers carry times and paths, so those writers are handed kFixedStamps; the AC3D
 * text has no such header.
 */
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <sstream>

#include "meshio/AC3D.h"
#include "meshio/MQO.h"
#include "meshio/PLY.h"
#include "meshio/PgonsTextWrite.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/TextWriteParts.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Paths.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/PgonsSetFixture.h"

namespace {

using pgonstest::Set;

// The bytes come back unconverted, so the whole-file comparisons also check the CR LF line ends.
std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }

// The lines of a file (CR LF taken off).
std::vector<std::string> Lines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::istringstream in(Bytes(path));
    // getline gives no extra empty entry after a final line end, so the last element is the last
    // line written. PlyTextureTable counts back from the end and relies on this.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The match is exact, trailing blanks included: expected texts such as dif(1.0) followed by a
// blank must keep it. The file is read again at each call, so a test may ask at any time after the
// writer returns.
bool HasLine(const std::wstring& path, const std::string& line)
{
    for (const std::string& l : Lines(path))
        if (l == line)
            return true;
    return false;
}

class PgonsTextWriteTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the file names chosen in one test cannot
    // meet those of another.
    TempFolder m_dir;
};

} // namespace

// A red triangle: three vertex lines ending with the bytes 255 0 0 255 and
// one face line of texture number -1, the element counts those of the lines.
TEST_F(PgonsTextWriteTest, PlyRedTriangle)
{
    d3D_PgonsA model;
    model.SetName(L"red.3ds");
    model.Add(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {2000, 0, 0}, {0, 1000, 0}}, {{0, 0}, {1, 0}, {0, 1}},
                  {{0, 1, 2}}));
    const std::wstring path = m_dir / L"red.ply";
    ASSERT_TRUE(PgonsA_ToPLY(model, path, kFixedStamps));
    // The Size line is in metres while the vertex lines stay in model units: extents of 2000, 1000
    // and 0 give W = 2, D = 1 and H = 0. In the face line, 3 counts the vertex indices and 6
    // counts the texture values, two for each corner.
    EXPECT_EQ("ply\r\n"
              "format ascii 1.0\r\n"
              "comment\r\n"
              "comment\tPLY Exporter \t1.01\t2023/04/17 17:45:18\tPgA_PLY\r\n"
              "comment\tEXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
              "comment\tTime         \t    \t2026/12/14 14:20:05\r\n"
              "comment\tSize         \tW = 2\tD = 1\tH = 0\tm\r\n"
              "comment\tRead         \tred.3ds\r\n"
              "comment\tSave         \t" +
                  WideToUtf8(path) +
                  "\r\n"
                  "comment\r\n"
                  "comment\r\n"
                  "element vertex 3\r\n"
                  "property float x\r\n"
                  "property float y\r\n"
                  "property float z\r\n"
                  "property float nx\r\n"
                  "property float ny\r\n"
                  "property float nz\r\n"
                  "property int flags\r\n"
                  "property uchar red\r\n"
                  "property uchar green\r\n"
                  "property uchar blue\r\n"
                  "property uchar alpha\r\n"
                  "comment\r\n"
                  "element face 1\r\n"
                  "property list uchar int vertex_indices\r\n"
                  "property int flags\r\n"
                  "property list uchar float texcoord\r\n"
                  "property int texnumber\r\n"
                  "comment\r\n"
                  "end_header\r\n"
                  "0 0 0     0 0 0     0     255 0 0 255 \r\n"
                  "2000 0 0     0 0 0     0     255 0 0 255 \r\n"
                  "0 1000 0     0 0 0     0     255 0 0 255 \r\n"
                  "3 0 1 2      0     6 0 0  1 0  0 1       -1 \r\n",
              Bytes(path));
}

// Two textured sets naming one file: two TextureFile comments and the
// numbers 0 and 1; an untextured set between them -2; a set without faces
// keeps its comment and its number; a quad becomes two triangles.
TEST_F(PgonsTextWriteTest, PlyTextureTable)
{
    const std::wstring tex = m_dir / L"t.png";
    d3D_PgonsA model;
    model.Add(Set(L"a", 0, tex, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{0, 1, 2, 3}}));
    model.Add(Set(L"b", 0x00FF00, L"", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}));
    // This set has a point but no face, so it adds nothing to the vertex or face counts. Its
    // number 1 therefore stands on no face line, and only the second TextureFile comment shows
    // that the set was kept.
    model.Add(Set(L"c", 0, tex, {{0, 0, 2}}, {}, {}));
    const std::wstring path = m_dir / L"t.ply";
    ASSERT_TRUE(PgonsA_ToPLY(model, path, kFixedStamps));
    const std::vector<std::string> lines = Lines(path);
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "comment TextureFile t.png"));
    // Vertices are written per triangle corner, not per model point: the quad gives 2 triangles of
    // 3 corners and set b gives 3 more, so 6 + 3 = 9, though the three sets hold 4 + 3 + 1 = 8
    // points.
    EXPECT_TRUE(HasLine(path, "element vertex 9"));
    EXPECT_TRUE(HasLine(path, "element face 3"));
    ASSERT_GE(lines.size(), 3u);
    // The texture number is the last field and is set off by several blanks, with a single blank
    // after it. The last double blank thus lies just before the number, and stoi stops at the
    // closing blank.
    auto texNumber = [](const std::string& line) { return std::stoi(line.substr(line.rfind("  ") + 2)); };
    // The file ends with its face lines in set order: two triangles of set a, then the one of set
    // b.
    EXPECT_EQ(0, texNumber(lines[lines.size() - 3]));
    EXPECT_EQ(0, texNumber(lines[lines.size() - 2]));
    EXPECT_EQ(-2, texNumber(lines[lines.size() - 1]));
    // Before the 3 face lines come the 9 vertex lines, at size - 12 to size - 4. So size - 7 is
    // the last corner of set a, white because a textured set does not show its own colour 0, and
    // size - 4 is the last corner of set b, in green.
    EXPECT_NE(std::string::npos, lines[lines.size() - 7].find("     255 255 255 255 "));
    EXPECT_NE(std::string::npos, lines[lines.size() - 4].find("     0 255 0 255 "));
}

// Metasequoia: corners reversed, v flipped, six decimals; the opacity of
// col is 1 whatever the colour.
TEST_F(PgonsTextWriteTest, MqoQuad)
{
    d3D_PgonsA model;
    model.Add(Set(L"quad", 0x0000FF, L"", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                  {{0, 0}, {1, 0}, {1, 1}, {0.25, 0.75}}, {{0, 1, 2, 3}}));
    const std::wstring path = m_dir / L"q.mqo";
    ASSERT_TRUE(PgonsA_ToMQO(model, path, kFixedStamps));
    const std::vector<std::string> lines = Lines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("Metasequoia Document", lines[0]);
    EXPECT_EQ("Format Text Ver 1.0", lines[1]);
    EXPECT_EQ("", lines[2]);
    EXPECT_TRUE(HasLine(path, "\t\"quad\" col(1 0 0 1) dif(1.0) "));
    // Corners run 3 2 1 0 and each v becomes 1 - v: corner 3 at (0.25, 0.75) is written as 0.25
    // 0.25, corner 2 at (1, 1) as 1 0, corner 1 at (1, 0) as 1 1 and corner 0 at (0, 0) as 0 1.
    EXPECT_TRUE(HasLine(path, "\t\t4  V(3 2 1 0) M(0) UV(0.25 0.25 1 0 1 1 0 1)"));
    EXPECT_TRUE(HasLine(path, "\t\t1 0 0"));
    // Points are turned as (x, y, z) to (x, z, -y), so the model's (0, 1, 0) becomes 0 0 -1.
    EXPECT_TRUE(HasLine(path, "\t\t0 0 -1"));
    // Six is the limit of decimals, not a fixed width: 1/3 is cut to 0.333333 while 0.25 and 2 get
    // no padding zeros.
    EXPECT_EQ(L"0.25 0.25", DoublePairText(P2(0.25, 1 - 0.75), L" ", 0, 6));
    EXPECT_EQ(L"0.333333;2", DoublePairText(P2(1.0 / 3, 2), L";", 0, 6));
}

// A model of two sets, the first textured: the white material and the
// textured set's surfaces on material 0, the second set on material 2, the
// points turned to Y-up in model units.
TEST_F(PgonsTextWriteTest, Ac3dTwoSets)
{
    d3D_PgonsA model;
    model.SetName(L"two.3ds");
    model.Add(Set(L"stone", 0x808080, m_dir / L"tex.png", {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}},
                  {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}));
    model.Add(Set(L"red", 0x0000FF, L"", {{0, 0, 0}, {0, 0, 500}, {500, 0, 0}}, {{0, 0}, {0.5, 0}, {0, 0.5}},
                  {{0, 1, 2}}));
    const std::wstring path = m_dir / L"two.ac";
    ASSERT_TRUE(PgonsA_ToAC3D(model, path));
    const std::string tail = "amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0\r\n";
    // Material 0 is the added white one, so the set at index s owns material s + 1: "red" at index
    // 1 uses mat 2. The textured "stone" has a material 1 of its own, written white instead of its
    // grey, yet its surface uses mat 0. The turn to (x, z, -y) makes 0 1000 0 into 0 0 -1000, and
    // a y of 0 must print as 0, not -0. Texture coordinates are not flipped here.
    EXPECT_EQ("AC3Db\r\nMATERIAL \"White\" rgb 1 1 1 " + tail + "MATERIAL \"stone\" rgb  1 1 1 " + tail +
                  "MATERIAL \"red\" rgb  1 0 0 " + tail +
                  "OBJECT world\r\nkids 2\r\n"
                  "OBJECT poly\r\nname \"stone\"\r\ntexture \"tex.png\"\r\nnumvert 3\r\n"
                  "0\t0\t0\r\n1000\t0\t0\r\n0\t0\t-1000\r\n"
                  "numsurf 1\r\nSURF 0x30\r\nmat 0\r\nrefs 3\r\n0 0 0\r\n1 1 0\r\n2 0 1\r\nkids 0\r\n"
                  "OBJECT poly\r\nname \"red\"\r\ntexture \"\"\r\nnumvert 3\r\n"
                  "0\t0\t0\r\n0\t500\t0\r\n500\t0\t0\r\n"
                  "numsurf 1\r\nSURF 0x30\r\nmat 2\r\nrefs 3\r\n0 0 0\r\n1 0.5 0\r\n2 0 0.5\r\nkids 0\r\n",
              Bytes(path));
}

// Names stay on their line and inside their quotes: control characters
// become "_", double quotes single ones, and the names are unique again.
TEST_F(PgonsTextWriteTest, HostileNames)
{
    // Each name is paired with the text expected in both formats. The order matters for the last
    // two: "x_" comes first and keeps its name, then "x" with a line feed would also become "x_"
    // and gets the suffix _005, the number of its place in the table. CR and LF are replaced one
    // by one, hence the two underscores in "line__break".
    struct Case {
        const wchar_t* name;
        const char* written;
    } cases[] = {
        {L"a\"b", "a'b"}, {L"line\r\nbreak", "line__break"}, {L"tab\tx", "tab_x"}, {L"x_", "x_"}, {L"x\n", "x__005"},
    };
    d3D_PgonsA model;
    model.SetName(L"model \"n\"\r\n<&>.3ds");
    for (const Case& c : cases)
        model.Add(Set(c.name, 0, L"", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}));
    for (const wchar_t* ext : {L"ac", L"mqo"}) {
        SCOPED_TRACE(WideToUtf8(ext));
        const std::wstring path = m_dir / (std::wstring(L"names.") + ext);
        // Building a wstring makes this compare the text; two plain wchar_t pointers would be
        // compared by address.
        ASSERT_TRUE(ext == std::wstring(L"ac") ? PgonsA_ToAC3D(model, path) : PgonsA_ToMQO(model, path, kFixedStamps));
        for (const Case& c : cases)
            EXPECT_TRUE(HasLine(path, ext == std::wstring(L"ac") ? "name \"" + std::string(c.written) + "\""
                                                                 : "Object \"" + std::string(c.written) + "\" {"))
                << c.written;
        // The model's name stays on its comment line too (AC3D has none).
        if (ext != std::wstring(L"ac")) {
            // The double quotes survive here because the name stands in a comment line and not
            // between quotes; only the CR and the LF are replaced.
            EXPECT_TRUE(HasLine(path, "#\t\tRead         \tmodel \"n\"__<&>.3ds"));
        }
        // Reading back shows that the names did not break the structure: the reader must find one
        // set for each case.
        const GonsA back = ext == std::wstring(L"ac") ? GonsA_FromAC3D(path.c_str()) : GonsA_FromMQO(path.c_str());
        EXPECT_EQ(std::size(cases), back.size());
    }
    // The literals are split because a hex escape takes in all hex digits that follow, so \x7F
    // directly before b would be read as one longer number. The flag turns double quotes into
    // single ones; with false, as below, they stay.
    EXPECT_EQ(L"a_b_c'd", LineSafeName(L"a\x7F" L"b\x85" L"c\"d", true));
    EXPECT_EQ(L"a_b\"", LineSafeName(L"a\x1b" L"b\"", false));
}

// A texture reference holding a double quote is not written; its set goes
// out untextured with its own colour.
TEST_F(PgonsTextWriteTest, UnquotableTexture)
{
    d3D_PgonsA model;
    model.Add(Set(L"s", 0x0000FF, L"/x/a\"b.png", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}},
                  {{0, 1, 2}}));
    const std::wstring ac = m_dir / L"u.ac", mqo = m_dir / L"u.mqo", ply = m_dir / L"u.ply";
    ASSERT_TRUE(PgonsA_ToAC3D(model, ac));
    ASSERT_TRUE(PgonsA_ToMQO(model, mqo, kFixedStamps));
    ASSERT_TRUE(PgonsA_ToPLY(model, ply, kFixedStamps));
    EXPECT_TRUE(HasLine(ac, "texture \"\""));
    // Material 1 is the set's own; a textured set would have used the white material 0.
    EXPECT_TRUE(HasLine(ac, "mat 1"));
    EXPECT_TRUE(HasLine(mqo, "\t\"s\" col(1 0 0 1) dif(1.0) "));
    EXPECT_EQ(std::string::npos, Bytes(ply).find("TextureFile"));
}

TEST_F(PgonsTextWriteTest, Failures)
{
    d3D_PgonsA model;
    model.Add(Set(L"s", 0, L"", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}));
    // The folders in this path are not created, so the writers cannot open their output and must
    // return false. Each call adds its own extension after the dot.
    const std::wstring missing = m_dir / L"no\\such\\m.";
    EXPECT_FALSE(PgonsA_ToPLY(model, missing + L"ply"));
    EXPECT_FALSE(PgonsA_ToAC3D(model, missing + L"ac"));
    EXPECT_FALSE(PgonsA_ToMQO(model, missing + L"mqo"));
    // An empty array still writes its frame.
    EXPECT_TRUE(PgonsA_ToPLY(d3D_PgonsA(), m_dir / L"e.ply", kFixedStamps));
    EXPECT_TRUE(PgonsA_ToAC3D(d3D_PgonsA(), m_dir / L"e.ac"));
    EXPECT_TRUE(PgonsA_ToMQO(d3D_PgonsA(), m_dir / L"e.mqo", kFixedStamps));
}

namespace {

// A textured quad and an untextured set of a triangle and a pentagon.
d3D_PgonsA RoundTripModel(const std::wstring& texture)
{
    d3D_PgonsA model;
    model.SetName(L"rt.3ds");
    model.Add(Set(L"quad", 0x0000FF, texture, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 10}},
                  {{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}}, {{0, 1, 2, 3}}));
    // The second set has no texture coordinates, so its corners carry index -1 there and the
    // writers have to cope with that. Its two faces, of 3 and 4 corners, share no point.
    model.Add(Set(L"solid", 0x20C040, L"",
                  {{0, 0, 20}, {30, 0, 20}, {0, 40, 25}, {50, 50, 30}, {60, 70, 30}, {45, 90, 30}, {30, 70, 30}},
                  {}, {{0, 1, 2}, {3, 4, 5, 6}}));
    return model;
}

// The corner points of every face of every set, in order.
std::vector<std::vector<Vector3<double>>> FaceCorners(const GonsA& model)
{
    std::vector<std::vector<Vector3<double>>> faces;
    for (const Gons1& set : model)
        for (const GonsFaceCRef face : set.Faces()) {
            // The entry is added before the corners are read, so a face without corners still
            // counts and later faces keep their index.
            faces.emplace_back();
            for (const GonsCorner& c : face)
                faces.back().push_back(Vector3At(set.Points(), c.x));
        }
    return faces;
}

// The expected side of the comparison. With triangulated set, each face is split by
// Polygons_Triangulate, so a file matches only if its triangles come in that same order with the
// same corner order.
std::vector<std::vector<Vector3<double>>> FaceCorners(const d3D_PgonsA& model, bool triangulated)
{
    std::vector<std::vector<Vector3<double>>> faces;
    for (int s = 0; s < model.GetCount(); ++s) {
        // Taken by value, so the triangulation replaces a local copy and leaves the caller's model
        // as it was for the next comparison.
        d3D_Polygons set = model.ElementAt(s);
        if (triangulated)
            set = Polygons_Triangulate(set);
        for (const Pi3A& face : set.Faces()) {
            faces.emplace_back();
            for (const Pi3& c : face) {
                const P3 p = set.Vertices().GetAt(c.v);
                faces.back().push_back({p.x, p.y, p.z});
            }
        }
    }
    return faces;
}

void ExpectSameCorners(const std::vector<std::vector<Vector3<double>>>& a,
                       const std::vector<std::vector<Vector3<double>>>& b)
{
    // The counts are asserted before b is indexed, since a shorter b would be read past its end. A
    // failed ASSERT leaves only this helper, and the calling test goes on with its next check.
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f) {
        ASSERT_EQ(a[f].size(), b[f].size()) << "face " << f;
        for (size_t c = 0; c < a[f].size(); ++c) {
            EXPECT_NEAR(a[f][c].x, b[f][c].x, 1e-6);
            EXPECT_NEAR(a[f][c].y, b[f][c].y, 1e-6);
            EXPECT_NEAR(a[f][c].z, b[f][c].z, 1e-6);
        }
    }
}

} // namespace

// Read back by the project's readers, each file gives the faces written (PLY
// its triangles), in the model's own axes once the readers turn AC3D and
// Metasequoia back; the textured set keeps its texture and coordinates.
TEST_F(PgonsTextWriteTest, ReadBack)
{
    const d3D_PgonsA model = RoundTripModel(m_dir / L"tex.png");
    const std::wstring ply = m_dir / L"rt.ply", ac = m_dir / L"rt.ac", mqo = m_dir / L"rt.mqo";
    ASSERT_TRUE(PgonsA_ToPLY(model, ply, kFixedStamps));
    ASSERT_TRUE(PgonsA_ToAC3D(model, ac));
    ASSERT_TRUE(PgonsA_ToMQO(model, mqo, kFixedStamps));
    // Only PLY is compared with the triangulated model; the other two formats keep polygons whole.
    ExpectSameCorners(FaceCorners(model, true), FaceCorners(GonsA_FromPLY(ply.c_str())));
    ExpectSameCorners(FaceCorners(model, false), FaceCorners(GonsA_FromAC3D(ac.c_str())));
    // Metasequoia keeps six decimals.
    ExpectSameCorners(FaceCorners(model, false), FaceCorners(GonsA_FromMQO(mqo.c_str())));
    for (const std::wstring& path : {ply, ac, mqo}) {
        SCOPED_TRACE(WideToUtf8(path));
        const GonsA back = GetExtLower(path) == L"ply" ? GonsA_FromPLY(path.c_str())
                           : GetExtLower(path) == L"ac" ? GonsA_FromAC3D(path.c_str())
                                                        : GonsA_FromMQO(path.c_str());
        ASSERT_EQ(2u, back.size());
        // Only the file name is compared, so the folder a reader may put before it does not
        // matter.
        EXPECT_EQ(L"tex.png", GetFileName(back[0].GetTexture()));
        EXPECT_TRUE(back[1].GetTexture().empty());
    }
}

namespace {

// Counts the faces over all meshes, however assimp groups them. The flags are 0, so no
// triangulation or joining step changes the count. A failed import is recorded as a test failure
// and gives 0, which lets the test go on to the next file.
unsigned AssimpFaces(const std::string& path)
{
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    if (!scene) {
        ADD_FAILURE() << aiGetErrorString();
        return 0;
    }
    unsigned faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    // The meshes belong to the scene, so it is released only after the counting is done.
    aiReleaseImport(scene);
    return faces;
}

} // namespace

// assimp reads the PLY file and the AC3D file as written.
TEST_F(PgonsTextWriteTest, AssimpReads)
{
    const d3D_PgonsA model = RoundTripModel(L"");
    const std::wstring ply = m_dir / L"peer.ply", ac = m_dir / L"peer.ac";
    ASSERT_TRUE(PgonsA_ToPLY(model, ply, kFixedStamps));
    ASSERT_TRUE(PgonsA_ToAC3D(model, ac));
    // PLY holds triangles: 2 from the quad, 1 from the triangle and 2 from the face of corners 3
    // to 6. AC3D keeps the same three faces whole, hence 3 below.
    EXPECT_EQ(2u + 1u + 2u, AssimpFaces(ToSysPath(ply)));
    EXPECT_EQ(3u, AssimpFaces(ToSysPath(ac)));
}
