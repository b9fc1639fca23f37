#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "draw2d/Color16.h"
#include "meshio/GonsOps.h"
#include "meshio/OBJ.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "productdata/iDocText.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshOracles.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;
using namespace oracle;

namespace {

// (x, y, z) read in Y-up, as the turned model holds it.
Vector3<double> Up(double x, double y, double z) { return {x, -z, y}; }

bool WriteText(const std::wstring& path, const std::string& text) { return WriteFileBytes(path, ByteVec(text.begin(), text.end())); }

} // namespace

TEST(OBJTest, InlineMaterialsPartsAndLines)
{
    const std::wstring path = Fixture("inline.obj");
    const std::vector<Material> library = OBJ_ReadMaterials(path);
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[0].GetColor(), 0x0000FF);
    // A negative Kd component gives 0, not white.
    EXPECT_EQ(library[1].GetColor(), 0x800080);
    EXPECT_EQ(library[1].GetTexture(), L"tex.png");

    const GonsA model = GonsA_FromOBJ(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].GetName(), L"red");
    EXPECT_EQ(model[0].GetColor(), 0x0000FF);
    EXPECT_TRUE(NearList(model[0].Points(), Vector3List{Up(0, 0, 0), Up(1, 0, 0), Up(1, 1, 0)}));
    EXPECT_EQ(model[0].NormalList().size(), 1u);
    EXPECT_TRUE(Near(model[0].NormalList()[0], Up(0, 0, 1)));
    EXPECT_EQ(model[0].TexCoordList().size(), 3u);
    EXPECT_EQ(model[0].Faces()[0][2].z, 2);

    // Face points first, then the line's; the pair-wise "l" gives 0, 1, 2.
    EXPECT_EQ(model[1].GetName(), L"half");
    EXPECT_EQ(model[1].GetColor(), 0x800080);
    EXPECT_TRUE(NearList(model[1].Points(), Vector3List{Up(0, 0, 0), Up(1, 1, 0), Up(0, 1, 0), Up(1, 0, 0)}));
    ASSERT_EQ(model[1].Lines().size(), 1u);
    EXPECT_EQ(model[1].Lines()[0], (std::vector<int>{0, 3, 1}));
    EXPECT_TRUE(model[1].TexCoordList().empty());
    EXPECT_EQ(model[1].Faces()[0][0].z, -1);
    EXPECT_EQ(model[1].GetTexture(), GetFolder(path) + L"\\tex.png");
}

TEST(OBJTest, LibraryNamedWithABlankAndUnknownMaterials)
{
    const std::wstring path = Fixture("blankname.obj");
    EXPECT_EQ(OBJ_MaterialPath(path), Fixture("my mat.mtl"));
    const GonsA model = GonsA_FromOBJ(path.c_str());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetName(), L"green");
    EXPECT_EQ(model[0].GetColor(), 0x00FF00);
    // "usemtl" without a name selects "newmtl" without a name: " ".
    EXPECT_EQ(model[1].GetName(), L" ");
    EXPECT_EQ(model[1].GetColor(), 0x333333);
    // Relative indices -1, -2, -3 after four points: vertices 3, 2, 1.
    EXPECT_TRUE(NearList(model[1].Points(), Vector3List{Up(0, 0, 1), Up(0, 1, 0), Up(1, 0, 0)}));
    // Computed one per corner, then packed: the flat triangle keeps one.
    ASSERT_EQ(model[1].NormalList().size(), 1u);
    const double k = 1 / std::sqrt(3.0);
    EXPECT_TRUE(Near(model[1].NormalList()[0], Up(-k, -k, -k)));
    // An unknown name keeps name and texture; the colour comes from the line number.
    EXPECT_EQ(model[2].GetName(), L" ");
    EXPECT_EQ(model[2].GetColor(), IndexToLightColor(10));
}

// The library an OBJ names is read only from below the OBJ's folder (an
// unpacked package): a name that climbs out or is absolute is looked for by
// its file name beside the OBJ, never where it points.
TEST(OBJTest, LibraryStaysBelowTheModelsFolder)
{
    ScratchFolder scratch;
    const std::string kd = "newmtl m\nKd 1 0 0\n";
    RunSh("mkdir -p \"$0/pkg/sub\"", {scratch.Path()});
    for (const char* planted : {"/outside.mtl", "/pkg/sub/inner.mtl", "/pkg/same.mtl", "/same.mtl"})
        ASSERT_TRUE(WriteText(scratch.WidePath(planted), kd));
    const std::wstring obj = scratch.WidePath("/pkg/model.obj");
    const struct {
        std::string mtllib;
        std::wstring read; // empty: no library
    } cases[] = {
        {"../outside.mtl", L""},
        {scratch.Path() + "/outside.mtl", L""},
        {"sub/../../outside.mtl", L""},
        {"sub/inner.mtl", scratch.WidePath("/pkg/sub/inner.mtl")},
        // By its file name beside the OBJ, not the file it points at.
        {scratch.Path() + "/same.mtl", scratch.WidePath("/pkg/same.mtl")},
        {"../same.mtl", scratch.WidePath("/pkg/same.mtl")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteText(obj, "mtllib " + c.mtllib + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\n"));
        EXPECT_EQ(OBJ_MaterialPath(obj), c.read.empty() ? obj : c.read) << c.mtllib;
        EXPECT_EQ(OBJ_ReadMaterials(obj).size(), c.read.empty() ? 0u : 1u) << c.mtllib;
    }
    // Nor relative to the current folder.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
    ASSERT_TRUE(WriteText(obj, "mtllib outside.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_EQ(OBJ_MaterialPath(obj), obj);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(OBJTest, LineEndsAndEncodings)
{
    // CR-only lines; a repeated "g" splits nothing in the vector reader.
    const GonsA cr = GonsA_FromOBJ(Fixture("cr.obj").c_str());
    ASSERT_EQ(cr.size(), 1u);
    EXPECT_EQ(cr[0].Faces().size(), 2u);
    EXPECT_EQ(cr[0].GetColor(), 0xFFFFFF);
    EXPECT_EQ(cr[0].GetName(), L"");
    // The drawing side numbers every CR piece and closes at every "g".
    const d3D_PgonsA crSets = PgonsA_FromOBJ(Fixture("cr.obj").c_str());
    ASSERT_EQ(crSets.GetCount(), 2);
    EXPECT_EQ(crSets.GetAt(0).GetName(), L"a");
    EXPECT_EQ(crSets.GetAt(0).GetColor(), int(Color16ToRGB(0)));
    EXPECT_EQ(crSets.GetAt(1).GetColor(), int(Color16ToRGB(7)));

    for (const char* file : {"cp932.obj", "utf8bom.obj"}) {
        const GonsA model = GonsA_FromOBJ(Fixture(file).c_str());
        ASSERT_EQ(model.size(), 1u) << file;
        EXPECT_EQ(model[0].GetName(), L"墓石") << file;
        EXPECT_EQ(model[0].GetColor(), IndexToLightColor(4)) << file;
        const d3D_PgonsA sets = PgonsA_FromOBJ(Fixture(file).c_str());
        ASSERT_EQ(sets.GetCount(), 1) << file;
        EXPECT_EQ(sets.GetAt(0).GetName(), L"墓石") << file;
    }
}

TEST(OBJTest, SignatureInTheFirst16384Bytes)
{
    TempFolder dir;
    const std::string signature = "1.00.2012.";
    struct Case {
        size_t lastByte;
        bool vectorTurns;
    } cases[] = {{16383, false}, {16384, true}};
    for (const Case& c : cases) {
        std::string text = "v 0 1 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\n#";
        text += std::string(c.lastByte + 1 - signature.size() - text.size(), 'x');
        text += signature + "\n";
        ASSERT_EQ(text.find(signature) + signature.size() - 1, c.lastByte);
        const std::wstring path = dir / L"sig.obj";
        ASSERT_TRUE(WriteText(path, text));
        const GonsA model = GonsA_FromOBJ(path.c_str());
        ASSERT_EQ(model.size(), 1u);
        EXPECT_TRUE(Near(model[0].Points()[0], c.vectorTurns ? Up(0, 1, 0) : Vector3<double>{0, 1, 0})) << c.lastByte;
        // The drawing side searches the whole file.
        const d3D_PgonsA sets = PgonsA_FromOBJ(path.c_str());
        EXPECT_EQ(sets.GetAt(0).Vertices().GetAt(0), P3(0, 1, 0)) << c.lastByte;
    }
}

TEST(OBJTest, FaceAndLineWords)
{
    const auto face = OBJ_ParseFace({L"1//3", L"1/2", L"-1", L"4/5/6/7"});
    ASSERT_EQ(face.size(), 4u);
    EXPECT_EQ(face[0].x, 1);
    EXPECT_EQ(face[0].y, 3);
    EXPECT_EQ(face[0].z, 0);
    EXPECT_EQ(face[1].z, 2);
    EXPECT_EQ(face[2].x, -1);
    EXPECT_EQ(face[3].y, 6);
    const auto pairs = OBJ_ParseLine({L"1", L"2", L"3"});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].y, 2);
    EXPECT_EQ(OBJ_ParseLine({L"1/", L"2/", L"3", L"4"}).size(), 2u);
}

TEST(OBJTest, DrawingSideWords)
{
    CStringArray words;
    EXPECT_FALSE(SplitWordsCS(CString(L""), &words));
    EXPECT_FALSE(SplitWordsCS(CString(L"a"), nullptr));
    ASSERT_TRUE(SplitWordsCS(CString(L"usemtl \"two words\"\t 1.5\r\n"), &words));
    ASSERT_EQ(words.GetSize(), 3);
    EXPECT_EQ(words.GetAt(1).Std(), L"\"two words\"");
    EXPECT_EQ(TokensToP3CS(words), P3(0, 0, 1.5)); // words that are no number read as 0
    words.RemoveAll();
    for (const wchar_t* w : {L"1", L"", L"2.5", L"x"})
        words.Add(CString(w));
    ASSERT_TRUE(DropEmptyCS(&words));
    EXPECT_EQ(words.GetSize(), 3);
    EXPECT_EQ(TokensToP3CS(words), P3(1, 2.5, 0));
    EXPECT_TRUE(TokensToP2CS(words).IsEqual(P2(1, 2.5)));
    EXPECT_FALSE(DropEmptyCS(nullptr));
}

TEST(OBJTest, Colours)
{
    struct Case {
        double r, g, b;
        int color;
    } cases[] = {{1.0, 1.0, 1.0, 0xFFFFFF}, {1.1, 2, 1e300, 0xFFFFFF}, {-0.5, 0, -1e300, 0},
                 {0.5, 0.25, 0.999, 0x80 | 0x40 << 8 | 0xFF << 16}, {std::nan(""), 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RGBFromFractions(c.r, c.g, c.b), c.color) << c.r;
    EXPECT_EQ(IndexToLightColor(3), 0x808080);
    EXPECT_EQ(IndexToLightColor(8), 0x808080);
    EXPECT_EQ(IndexToLightColor(9), 0x8080FF);
    EXPECT_EQ(IndexToLightColor(15 + 16), 0xFFFFFF);
}


TEST(OBJTest, MakeGons1FromUsedItemsEqualsTheWholeListForm)
{
    // Indices beyond the lists and negative ones, with and without normals,
    // a part that uses none of the points, and lines.
    const double nan = std::nan("");
    const Vector3List points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0, 0, 0}, {nan, 1, 1}, {0, 0, 1}};
    const Vector3List normals{{0, 0, 1}, {0, 0, 1}};
    const Vector2List tex{{0, 0}, {-0.0, 0}};
    const GonsFaceList faceSets[] = {
        {{{0, 0, 0}, {1, 1, 1}, {2, 5, 9}}, {{3, -1, -1}, {4, 0, 1}, {99, -4, 0}}},
        {{{50, 3, 3}, {60, -1, 7}, {-2, 1, 0}}},
        {{{5, 0, -1}, {2, 1, -1}, {1, 0, -1}, {0, 1, 1}}},
    };
    for (const GonsFaceList& faces : faceSets)
        for (const Vector3List& n : {normals, Vector3List{}}) {
            const GonsLineList lines{{0, -3, 77}, {4}};
            Gons1 whole = Set(points, faces, n, tex, lines);
            whole.SetName(L"grp");
            if (n.empty())
                CalcNormal(whole, 30);
            Gons1_Pack(whole);
            ExpectSameSet(OBJ_MakeGons1(points, n, tex, faces, lines, L"obj", L"grp"), whole);
        }
}

// Parts of enough corners to be taken in ranges on all threads, against the
// whole-list form on one and on eight threads: corners that use the points
// in order (at once, with revisits, coming back over a range's start, a
// last range back at the first points, so the greatest index is an earlier
// range's), that leap out of order early, late or right at a range's start,
// that hold negative and beyond indices, that scatter over the points with
// repeats whose first use lies in another range (numbered on all threads),
// and normals out of order while the points keep it; lines after the faces
// use points the faces use or not.
TEST(OBJTest, ManyCornersUsingTheListsInOrderOrNot)
{
    const size_t n = 36000;
    const size_t eighth = n / 8 + 1;
    using Order = std::function<int(size_t)>;
    const std::vector<std::pair<const char*, Order>> orders{
        {"identity", [](size_t k) { return int(k); }},
        {"revisits", [](size_t k) { return int(k / 2); }},
        {"back over a range", [&](size_t k) { return k == eighth ? 5 : k == 3 * eighth + 1 ? int(eighth) : int(k); }},
        {"last range back at the start", [&](size_t k) { return k < 7 * eighth ? int(k) : int(k % 100); }},
        {"leap at once", [](size_t k) { return int(k + 1); }},
        {"leap late", [&](size_t k) { return k == n - 10 ? int(n + 5) : int(k); }},
        {"leap at a range start", [&](size_t k) { return k < 2 * eighth ? int(k) : int(k + 1); }},
        {"outside", [](size_t k) { return k % 997 == 3 ? -5 : k % 1009 == 1 ? 90000 : k % 13 == 0 ? -1 : int(k); }},
        {"scattered", [&](size_t k) { return int((k * 7919 + k / 5000) % (n / 3)); }},
        {"scattered and outside", [&](size_t k) { return k % 11 == 0 ? -1 : k % 17 == 0 ? int(n + 200) : int((n - k) * 31 % n); }},
        {"backwards", [&](size_t k) { return int(n - 1 - k); }},
        {"later ranges reach first uses sooner", [&](size_t k) { return k < eighth ? int(eighth - 1 - k) : int(k % eighth); }},
    };
    const GonsLineList lines{{0, int(n) + 99, -3, int(n) + 500}, {int(n / 3) + 2}, {7, 7}};
    std::vector<Vector3<double>> grid;
    for (size_t i = 0; i < n + 100; ++i)
        grid.push_back({double(i % 191), double(i / 191 % 7), i % 50 == 0 ? -0.0 : double(i % 3)});
    const Vector3List points(grid.begin(), grid.end());
    const Vector3List normals{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (const auto& [name, order] : orders)
        for (bool withNormals : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << " " << withNormals);
            GonsFaceList faces;
            for (size_t k = 0; k < n; k += 3) {
                GonsFace face;
                for (size_t c = k; c < k + 3; ++c)
                    face.push_back({order(c), withNormals ? int((c / 3 + c % 3 * 2) % 3) : -1, -1});
                faces.push_back(face);
            }
            const Vector3List& n3 = withNormals ? normals : Vector3List{};
            Gons1 whole = Set(points, faces, n3, {}, lines);
            whole.SetName(L"grp");
            if (!withNormals)
                CalcNormal(whole, 30);
            Gons1_Pack(whole);
            for (int threads : {1, 8}) {
                omp_set_num_threads(threads);
                ExpectSameSet(OBJ_MakeGons1(points, n3, {}, faces, lines, L"obj", L"grp"), whole);
            }
            omp_set_num_threads(omp_get_num_procs());
            if (HasFailure())
                return;
        }
}

TEST(OBJTest, PartsFromUsedItemsMatchTheWholeListForm)
{
    // 10,000 groups of two faces over 2,000 points, with repeated values,
    // -0.0, NaN, relative and out-of-range indices; once without and once
    // with normals.
    for (bool withNormals : {false, true}) {
        std::mt19937 rng(withNormals ? 11 : 12);
        std::uniform_int_distribution<int> coord(0, 9), index(1, 2000);
        std::ostringstream text;
        Vector3List points, normals;
        for (int i = 0; i < 2000; ++i) {
            const double z = i % 97 == 0 ? -0.0 : i % 89 == 0 ? std::nan("") : double(coord(rng));
            points.push_back({double(coord(rng)), double(coord(rng)), z});
            text << "v " << points.back().x << ' ' << points.back().y << ' ' << (i % 97 == 0 ? "-0" : i % 89 == 0 ? "nan" : std::to_string(int(z))) << '\n';
            if (withNormals && i < 5) {
                normals.push_back({0, double(i), 1});
                text << "vn 0 " << i << " 1\n";
            }
        }
        GonsA expected;
        for (int g = 0; g < 10000; ++g) {
            text << "g G" << g << '\n';
            GonsFaceList faces;
            for (int f = 0; f < 2; ++f) {
                const int a = index(rng), b = g % 50 == 0 ? 2500 : index(rng), c = g % 7 == 0 ? -3 : index(rng);
                const int n = withNormals ? 1 + g % 7 : 0;
                text << "f " << a << "//" << n << ' ' << b << "//" << n << ' ' << c << "//" << n << '\n';
                const int nn = withNormals ? n - 1 : -1;
                faces.push_back({{a - 1, nn, -1}, {b - 1, nn, -1}, {c < 0 ? 2000 + c : c - 1, nn, -1}});
            }
            if (g > 0) {
                const size_t k = expected.size();
                expected.back().SetColor(IndexToLightColor(int(k - 1)));
            }
            expected.push_back(PlainPart(points, normals, faces, L"G" + std::to_wstring(g), 0));
        }
        expected.back().SetName(L"");
        expected.back().SetColor(0xFFFFFF);
        TempFolder dir;
        const std::wstring path = dir / L"groups.obj";
        ASSERT_TRUE(WriteText(path, text.str()));
        const GonsA model = GonsA_FromOBJ(path.c_str());
        const GonsA turned = GonsA_Rotate(expected, {M_PI / 2, 0, 0});
        ASSERT_EQ(model.size(), turned.size());
        for (size_t i = 0; i < model.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameSet(model[i], turned[i]);
            if (HasFailure())
                break;
        }
    }
}

namespace {

// Point, texture-coordinate and face lines read the word-list way, through
// the public parsers, into the part OBJ_MakeGons1 makes of them.
Gons1 WordListPart(const std::vector<std::string>& lines)
{
    Vector3List points, normals;
    Vector2List tex;
    GonsFaceList faces;
    const std::wstring blanks = L" \t\r\n";
    const auto zeroBased = [](long long v, size_t count) {
        if (v < 0)
            v += (long long)count + 1;
        return int(std::clamp<long long>(v - 1, INT_MIN, INT_MAX));
    };
    for (const std::string& narrow : lines) {
        const std::wstring line(narrow.begin(), narrow.end());
        std::vector<std::wstring> w = SplitTokens(line, blanks);
        if (w.empty())
            continue;
        if (w[0] == L"v")
            points.push_back(ToDouble3(line.substr(2), blanks));
        else if (w[0] == L"vn")
            normals.push_back(ToDouble3(line.substr(3), blanks));
        else if (w[0] == L"vt")
            tex.push_back(ToDouble2(line.substr(3), blanks));
        else if (w[0] == L"f") {
            w.erase(w.begin());
            GonsFace face;
            for (const Vector3<int>& c : OBJ_ParseFace(w))
                face.push_back({zeroBased(c.x, points.size()), zeroBased(c.y, normals.size()), zeroBased(c.z, tex.size())});
            faces.push_back(face);
        }
    }
    return OBJ_MakeGons1(points, normals, tex, faces, {}, L"", L"");
}

// The lines written as a file read by the reader as one part equal to the
// word-list way's.
void ExpectReadAsWordLists(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    TempFolder dir;
    const std::wstring path = dir / L"words.obj";
    ASSERT_TRUE(WriteText(path, text));
    const GonsA model = GonsA_FromOBJ(path.c_str());
    ASSERT_EQ(model.size(), 1u);
    const Gons1 expected = WordListPart(lines);
    EXPECT_TRUE(SameList3(model[0].Points(), expected.Points()));
    EXPECT_TRUE(SameList3(model[0].NormalList(), expected.NormalList()));
    EXPECT_TRUE(SameList2(model[0].TexCoordList(), expected.TexCoordList()));
    EXPECT_TRUE(SameFaces(model[0].Faces(), expected.Faces()));
}

} // namespace

// Lines without quotes are read where their words stand: the same points,
// texture coordinates and corners as the word lists give, for every form
// of number and index field (signs, hex, exponents, overflow, junk, empty
// and surplus fields, tabs), with and without normals in the file.
TEST(OBJTest, WordsReadInPlaceEqualTheWordLists)
{
    const std::vector<std::string> numbers{"1.5", "-.5", "+.5", "1e400", "-1e-400", "0x1p3", "inf", "-nan", "1e", "abc",
                                           "1,5", "7.", "+", "-", "00012", "1e+2x", "123456789012345678901234567890",
                                           "-0", "-0.0", "0.", ".0", "-.0", "000.000", "123456789012345", "1234567890123456",
                                           "0.123456789012345", "0.1234567890123456", "9007199254740993", "0.30000000000000004",
                                           "-7.", "1..2", "1.2.3", "--1", "-+1", "1-2", "1.5e", ".", "-."};
    const std::vector<std::string> fields{"1", "2/1", "3/2/1", "1//2", "-1", "-2/-1/-1", "+2", "0x2", "2e0", "1/", "/",
                                          "2abc", "99999999999999999999", "-99999999999999999999", "1/2/3/4", "//",
                                          "4/x/2", "-0", "12345678901234567890/1", "999999999", "1000000000",
                                          "-999999999/-1000000000", "2147483648", "007/-007", "-", "1-2", "--1", "2/-"};
    for (bool withNormals : {false, true}) {
        std::vector<std::string> lines{"# 1.00.2012."};
        for (size_t i = 0; i < numbers.size(); ++i) {
            const std::string& a = numbers[i];
            const std::string& b = numbers[(i + 5) % numbers.size()];
            lines.push_back("v " + a + " " + b + "\t" + std::to_string(i));
            lines.push_back("vt\t" + b + "  " + a);
            if (withNormals)
                lines.push_back("vn 0 " + a + " 1");
        }
        lines.push_back("v 1 2");
        lines.push_back("vt 3");
        for (size_t i = 0; i < fields.size(); ++i)
            lines.push_back("f " + fields[i] + " " + fields[(i + 3) % fields.size()] + "\t" + fields[(i + 7) % fields.size()] +
                            " 5 6/6/6");
        lines.push_back("f");
        SCOPED_TRACE(withNormals);
        ExpectReadAsWordLists(lines);
    }
}

// Number words of the plain forms and their near misses read bit for bit as
// the word readers read them: random decimals of 1 to 20 digits, the point
// anywhere or nowhere, signs, leading zeros, some exponents; every point
// and texture coordinate used by a face, so none is dropped.
TEST(OBJTest, NumberWordsReadAsTheWordReaders)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> length(1, 20), digit(0, 9);
    const auto word = [&]() {
        const int n = length(rng), point = std::uniform_int_distribution<int>(-1, n)(rng);
        std::string w = digit(rng) < 3 ? "-" : digit(rng) == 0 ? "+" : "";
        for (int i = 0; i < n; ++i) {
            if (i == point)
                w += '.';
            w += char('0' + (i == 0 && digit(rng) < 3 ? 0 : digit(rng)));
        }
        if (point == n)
            w += '.';
        if (digit(rng) == 0)
            w += "e" + std::to_string(digit(rng) - 5);
        return w;
    };
    const int count = 3000;
    std::vector<std::string> lines{"# 1.00.2012."};
    for (int i = 0; i < count; ++i) {
        lines.push_back("v " + word() + " " + word() + " " + word());
        lines.push_back("vt " + word() + " " + word());
    }
    for (int i = 1; i + 2 <= count; i += 3)
        lines.push_back("f " + std::to_string(i) + "/" + std::to_string(i) + " " + std::to_string(i + 1) + "/" +
                        std::to_string(i + 1) + " " + std::to_string(i + 2) + "/" + std::to_string(i + 2));
    ExpectReadAsWordLists(lines);
}

namespace {

// A random OBJ text over the lines that matter to the reader: awkward
// numbers and index fields, comments, blank, blank-led and overlong lines,
// quotes, inline materials, parts opened by "o", "g" and "usemtl", names
// that are not ASCII; CR, LF, CR LF or a mix of them.
std::wstring RandomObjText(std::mt19937& rng, bool ascii)
{
    const std::vector<std::wstring> numbers{L"1.5", L"-0", L"0", L"nan", L"-nan", L"inf", L"-inf", L"1e400", L"-1e-400",
                                            L"0x1p3", L"1,5", L"abc", L"+.5", L"7.", L"1e", L"-", L"00012",
                                            L"123456789012345678901234567890.5", L"2.2250738585072014e-308"};
    const std::vector<std::wstring> fields{L"1", L"2/1", L"3/2/1", L"1//2", L"-1", L"-2/-1/-1", L"0", L"9999", L"+2",
                                           L"1/", L"//", L"2abc", L"99999999999999999999", L"-3//-1", L"4/x/2"};
    const std::vector<std::wstring> names{L"a", L"b c", L"\"q r\"", ascii ? L"x" : L"gr\u00FC\u00DFe", ascii ? L"y" : L"\u540D\u524D", L""};
    const std::vector<std::wstring> breaks{L"\n", L"\r\n", L"\r"};
    const std::vector<std::wstring> gaps{L" ", L"\t", L"  \t ", L"\t       \t"};
    const auto pick = [&rng](const auto& list) { return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)]; };
    const int fileBreak = std::uniform_int_distribution<int>(0, 3)(rng);
    std::wstring text;
    const int lines = std::uniform_int_distribution<int>(1, 120)(rng);
    for (int i = 0; i < lines; ++i) {
        std::wstring line;
        switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
        case 0: case 1: case 2: case 3:
            line = L"v " + pick(numbers) + L" " + pick(numbers) + L"\t" + pick(numbers);
            break;
        case 4:
            line = L"vn " + pick(numbers) + L" " + pick(numbers) + L" " + pick(numbers);
            break;
        case 5:
            line = L"vt " + pick(numbers) + L"  " + pick(numbers);
            break;
        case 6: case 7: case 8:
            line = L"f " + pick(fields) + L" " + pick(fields) + L" " + pick(fields) + (i % 3 ? L"" : L" " + pick(fields));
            break;
        case 9:
            // Words apart by runs of blanks and tabs, over eight bytes and across them.
            line = L"f" + pick(gaps) + pick(fields) + pick(gaps) + pick(fields) + pick(gaps) + pick(fields) + pick(gaps) +
                   (i % 2 ? L"12345678/12345678" + pick(gaps) : L"");
            break;
        case 10:
            line = L"l " + pick(fields) + L" " + pick(fields) + L" " + pick(fields);
            break;
        case 11:
            line = std::wstring(i % 2 ? L"o " : L"g ") + pick(names);
            break;
        case 12:
            line = L"usemtl " + pick(names);
            break;
        case 13:
            line = L"newmtl " + pick(names) + L"\nKd " + pick(numbers) + L" 0.5 0.25";
            break;
        case 14:
            line = i % 2 ? L"# " + pick(names) : L"";
            break;
        case 15:
            line = L"  \tv 1 2 3";
            break;
        case 16:
            line = L"v " + std::wstring(3000, L'1') + L" 2 3";
            break;
        case 17:
            line = L"f 1 2 3\rv 4 5 6";
            break;
        default:
            line = L"v " + std::to_wstring(i) + L" " + pick(numbers) + L" 0";
        }
        text += line + (fileBreak < 3 ? breaks[size_t(fileBreak)] : pick(breaks));
    }
    return text;
}

} // namespace

namespace {

template <typename A, typename Same> bool SameArray(const A& a, const A& b, Same same)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (!same(a.GetAt(i), b.GetAt(i)))
            return false;
    return true;
}

void ExpectSameSets(const d3D_PgonsA& got, const d3D_PgonsA& expected)
{
    ASSERT_EQ(got.GetCount(), expected.GetCount());
    const auto same3 = [](const P3& p, const P3& q) { return SameBits(p.x, q.x) && SameBits(p.y, q.y) && SameBits(p.z, q.z); };
    const auto same2 = [](const P2& p, const P2& q) { return SameBits(p.x, q.x) && SameBits(p.y, q.y); };
    const auto sameFace = [](const Pi3A& p, const Pi3A& q) { return SameArray(p, q, [](const Pi3& u, const Pi3& v) { return u == v; }); };
    for (int k = 0; k < got.GetCount(); ++k) {
        const d3D_Pgons1& a = got.GetAt(k);
        const d3D_Pgons1& b = expected.GetAt(k);
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetColor(), b.GetColor());
        EXPECT_EQ(a.GetTexture(), b.GetTexture());
        EXPECT_TRUE(SameArray(a.Vertices(), b.Vertices(), same3));
        EXPECT_TRUE(SameArray(a.Normals(), b.Normals(), same3));
        EXPECT_TRUE(SameArray(a.TexCoords(), b.TexCoords(), same2));
        EXPECT_TRUE(SameArray(a.Faces(), b.Faces(), sameFace));
    }
}

} // namespace

// ASCII lines are parsed from their bytes, lines that are not ASCII from
// their text: the same model and the same drawing-side sets as the wide
// road, which the same text saved as UTF-16 takes, on random files (ASCII
// without a mark, and UTF-8 with names that are not ASCII, with a mark).
TEST(OBJTest, ByteLinesReadAsTheTextRoad)
{
    std::mt19937 rng(4040);
    TempFolder dir;
    const std::wstring bytePath = dir / L"bytes.obj", widePath = dir / L"wide.obj";
    for (int i = 0; i < 150; ++i) {
        const bool ascii = i % 2 == 0;
        const std::wstring text = RandomObjText(rng, ascii);
        SCOPED_TRACE(testing::PrintToString(WideToUtf8(text)));
        ASSERT_TRUE(WriteText(bytePath, (ascii ? "" : "\xEF\xBB\xBF") + WideToUtf8(text)));
        ASSERT_TRUE(WriteText(widePath, "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian)));
        const GonsA got = GonsA_FromOBJ(bytePath.c_str()), expected = GonsA_FromOBJ(widePath.c_str());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            ExpectSameSet(got[k], expected[k]);
        if (i % 3 == 0)
            ExpectSameSets(PgonsA_FromOBJ(bytePath.c_str()), PgonsA_FromOBJ(widePath.c_str()));
        if (HasFailure())
            break;
    }
}

namespace {

// A random OBJ file as bytes, for the reader's two roads: runs of plain
// point, normal, texture-coordinate and face lines (relative, zero and
// out-of-range indices among them) between the lines the reader reads
// itself where they stand: "o", "g", "usemtl", inline materials, "l" with
// relative indices, blank-led, quoted and non-ASCII lines (UTF-8 or code
// page 932 bytes), some of them points or faces; ignored keywords, comments
// and empty lines; LF, CR LF, CR or a mix; now and then a UTF-8 mark, a zero
// byte or a line that begins with a quote. piecesOnly: without the lines
// that give a file back to the line road (points and faces that begin with
// a blank, hold a quote or are not ASCII; a line that begins with a quote),
// one line break throughout, so that no non-ASCII name joins a point line.
std::string RandomObjBytes(std::mt19937& rng, bool piecesOnly = false)
{
    const auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const std::vector<std::string> numbers{"1.5", "-0", "0", "nan", "inf", "1e400", "0x1p3", "abc", "+.5", "2", "-7.25"};
    const std::vector<std::string> fields{"1", "2/1", "3/2/1", "1//2", "-1", "-2/-1/-1", "-3//-1", "0", "9999", "-9999",
                                          "-99999999999", "4/x/2", "1/", "-4/-2"};
    const std::vector<std::string> names{"a", "b c", "\"q r\"", "gr\xC3\xBC\xC3\x9F" "e", "\x96\xBC\x91\x4F", ""};
    const std::vector<std::string> breaks{"\n", "\r\n", "\r"};
    const auto pick = [&below](const auto& list) { return list[size_t(below(int(list.size())))]; };
    const int fileBreak = below(piecesOnly ? 3 : 4);
    std::string text = below(6) == 0 ? "\xEF\xBB\xBF" : "";
    const int lines = 20 + below(400);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        int kind = below(24);
        if (piecesOnly && (kind == 17 || kind == 18 || kind == 19))
            kind = 0;
        switch (kind) {
        case 0: case 1: case 2: case 3: case 4:
            line = "v " + pick(numbers) + " " + pick(numbers) + "\t" + std::to_string(i);
            break;
        case 5:
            line = "vn " + pick(numbers) + " 0 " + pick(numbers);
            break;
        case 6:
            line = "vt " + pick(numbers) + "  " + pick(numbers);
            break;
        case 7: case 8: case 9: case 10: case 11:
            line = "f " + pick(fields) + " " + pick(fields) + " " + pick(fields) + (i % 3 ? "" : " " + pick(fields));
            break;
        case 12:
            line = "l " + pick(fields) + " " + pick(fields) + " -1";
            break;
        case 13:
            line = std::string(i % 2 ? "o " : "g ") + pick(names);
            break;
        case 14:
            line = "usemtl " + pick(names);
            break;
        case 15:
            line = "newmtl " + pick(names) + "\nKd 0.5 " + pick(numbers) + " 0.25";
            break;
        case 16:
            line = i % 2 ? "# " + pick(names) : "";
            break;
        case 17:
            line = i % 2 ? " \tv 1 2 3" : "\tf -1 -2 -3";
            break;
        case 18:
            line = i % 2 ? "v 1 \"2\" 3" : "f -1 \"-2\" -3";
            break;
        case 19:
            line = i % 2 ? "v 4 5 6 # \xC3\xA9" : "f -1 -2 1 # \x83\x65";
            break;
        case 20:
            line = pick(std::vector<std::string>{"s 1", "mtllib none.mtl", "vp 1 2", "usemtlx a", "fo 1 2 3", "g"});
            break;
        case 21:
            line = below(40) == 0 && !piecesOnly ? "\"v 1 2 3\n\"" : below(40) == 0 ? std::string(1, '\0') : "v 9 9 9";
            break;
        case 22:
            line = "f 1 2 3\rv 4 5 6\nf -1 -2 -3";
            break;
        default:
            line = "f " + std::to_string(1 + below(i + 1)) + "/" + std::to_string(-1 - below(3)) + " -1 -2";
        }
        if (piecesOnly) {
            std::string same;
            for (const char c : line)
                same += c == '\r' || c == '\n' ? breaks[size_t(fileBreak)] : std::string(1, c);
            line = same;
        }
        text += line + (fileBreak < 3 ? breaks[size_t(fileBreak)] : pick(breaks));
    }
    if (below(3) == 0)
        text += "f -1 -2 -3";
    return text;
}

void ExpectSameModel(const GonsA& got, const GonsA& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.GetName(), expected.GetName());
    for (size_t k = 0; k < got.size(); ++k)
        ExpectSameSet(got[k], expected[k]);
}

// The model read in pieces of about pieceBytes on 1 and on 8 threads, each
// against the model read line by line; on the road expected when one is.
void ExpectPiecesReadAsLines(const std::wstring& path, size_t pieceBytes, std::optional<ObjRoad> road = {})
{
    const GonsA lines = OBJ_ReadGonsA(path.c_str(), ObjRoad::Lines);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        ObjRoad taken = ObjRoad::Lines;
        ExpectSameModel(OBJ_ReadGonsA(path.c_str(), ObjRoad::Pieces, pieceBytes, &taken), lines);
        if (road) {
            EXPECT_EQ(taken, *road);
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

} // namespace

// Read in pieces cut anywhere from a few lines to the whole file, on one
// thread and on eight: the same model as line by line, part for part, on
// random files.
TEST(OBJTest, PiecesReadAsTheLineRoad)
{
    std::mt19937 rng(4041);
    TempFolder dir;
    const std::wstring path = dir / L"pieces.obj";
    for (int i = 0; i < 300; ++i) {
        const std::string text = RandomObjBytes(rng);
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_TRUE(WriteText(path, text));
        ExpectPiecesReadAsLines(path, 1 + size_t(i % 7) * size_t(i % 11) * 20);
        if (HasFailure())
            break;
    }
}

// The same on random files that stay in pieces throughout: their events
// (parts opened, materials, "l", blank-led and non-ASCII lines without
// values) are replayed over lists filled ahead of them.
TEST(OBJTest, PiecesReadAsTheLineRoadWithoutGivingBack)
{
    std::mt19937 rng(4042);
    TempFolder dir;
    const std::wstring path = dir / L"pieces.obj";
    for (int i = 0; i < 300; ++i) {
        const std::string text = RandomObjBytes(rng, true);
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_TRUE(WriteText(path, text));
        ExpectPiecesReadAsLines(path, 1 + size_t(i % 7) * size_t(i % 11) * 20, ObjRoad::Pieces);
        if (HasFailure())
            break;
    }
}

// Tables of small files whose lines each road must read alike wherever the
// file is cut: relative indices that reach back over a cut and over lines
// the reader reads itself, a "l" after points of both kinds, parts opened
// on either side of a cut, the break forms, faces and lines of a part that
// name values given only after the part is closed, normals that first come
// after a part, and files the pieces give back to the line road (a line
// that begins with a quote or a blank, a quote or a non-ASCII character in
// a point or face line, UTF-16).
TEST(OBJTest, PiecesAcrossCutsAndEvents)
{
    using namespace std::string_literals;
    const ObjRoad pieces = ObjRoad::Pieces, lines = ObjRoad::Lines;
    const std::vector<std::pair<std::string, std::optional<ObjRoad>>> cases{
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 0 0 1\nf -1 -2 -3\n", pieces},
        {"v 0 0 0\n v 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 0 0 1 #\xC3\xA9\nf -1 -2 -3\nl -1 -2 -4\n", lines},
        {"v 0 0 0\n g a\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\ng \xC3\xA9\nv 0 0 1\nf -1 -2 -3\nl -1 -2 -4\n", pieces},
        {"v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng a\r\nf -3/-1/-1 -2 -1\r\nvt 1 1\r\nvn 0 0 1\r\nf 1/-1/-1 2/1/1 -1\r\n", pieces},
        {"v 0 0 0\rv 1 0 0\rv 0 1 0\rusemtl m\rf 1 2 3\ro x\rf -1 -2 -3\r", pieces},
        {"v 0 0 0\r\nv 1 0 0\nv 0 1 0\r\nf 1 2 3\r\nf -1 -2 -3\r", pieces},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n'x\ny'\nf -1 -2 -3\n", lines},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n\"g a\nf 1 2 3\n", lines},
        {"newmtl red\nKd 1 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\ng b\nusemtl none\nf 3 2 1\n", pieces},
        {"\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\ng \xC3\xA9\nf 1 2 3\n", pieces},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\ng \x83\x65\x83\x58\x83\x67\nf 1 2 3\n", pieces},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n\0g a\nf 1 2 3\n"s, {}},
        {"\xFF\xFEv\0 \0001\0 \0002\0 \0003\0\n\0"s, lines},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nf 1 2 4\nl 1 4 -1\ng b\nv 0 0 1\nf 1 2 4\nf -1 -2 -3\n", pieces},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng b\nvn 0 0 1\nvt 1 1\nf 1/1/1 2/1/1 3/-1/-1\nf 1//2 2//2 3//2\n"
         "o c\nvn 1 0 0\nf 3//2 2//2 1//2\n",
         pieces},
        {"v 0 0 0\nv 1 0 0\n\tf 1 2 1\n", lines},
        {"v 0 0 0\nv 1 '0' 0\nf 1 2 1\n", lines},
        {"v 0 0 0\nv 1 0 0\nf 1 \"2\" 1\n", lines},
        {"v 0 0 0\nv 1 0 0\nf 1 2 1 # \x83\x65\n", lines},
        {"v 0 0 0\n \t \n# \xC3\xA9 v\nv 1 0 0\nusemtl \"a b\"\nf 1 2 1\n", pieces},
        {"v 0 0 0\n\x81\x40v 1 0 0\nf 1 2 1\n", {}},
    };
    TempFolder dir;
    const std::wstring path = dir / L"cuts.obj";
    for (const auto& [text, road] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_TRUE(WriteText(path, text));
        for (size_t pieceBytes : {1, 5, 9, 16, 40, 1000})
            ExpectPiecesReadAsLines(path, pieceBytes, road);
    }
}

// A file of a few megabytes with its default cut: 3,000 groups of faces with
// relative indices over points spread through the file.
TEST(OBJTest, LargeFileInDefaultPieces)
{
    std::ostringstream text;
    for (int g = 0; g < 3000; ++g) {
        text << "g G" << g % 1000 << "\n";
        for (int k = 0; k < 40; ++k)
            text << "v " << g << '.' << k << " " << k * 0.125 << " " << -g << "\n";
        for (int k = 0; k < 30; ++k)
            text << "f " << -1 - k % 5 << " " << 2 + g * 40 - k << " -" << 40 - k << "\n";
    }
    TempFolder dir;
    const std::wstring path = dir / L"large.obj";
    ASSERT_TRUE(WriteText(path, text.str()));
    ASSERT_GT(text.str().size(), size_t(2) << 20);
    ExpectPiecesReadAsLines(path, 0, ObjRoad::Pieces);
}

// A file beyond the size whose end is searched on all threads, with a zero
// byte in its last piece or in its middle: on one and on eight threads, in
// pieces and line by line, the model of the text before the zero.
TEST(OBJTest, ZeroByteInALargeFile)
{
    std::ostringstream text;
    for (int k = 0; k < 170000; ++k)
        text << "v " << k % 307 << ' ' << k / 307 << " 0.25\nf -1 -1 -1\n";
    const std::string full = text.str();
    ASSERT_GT(full.size(), kTextEndParallelFrom);
    TempFolder dir;
    for (size_t at : {full.size() - 3, full.size() / 2 + 1}) {
        SCOPED_TRACE(at);
        std::string withZero = full;
        withZero[at] = '\0';
        const std::wstring path = dir / L"zero.obj", kept = dir / L"kept.obj";
        ASSERT_TRUE(WriteText(path, withZero));
        ASSERT_TRUE(WriteText(kept, full.substr(0, at)));
        ExpectPiecesReadAsLines(path, 0, ObjRoad::Pieces);
        const GonsA expected = OBJ_ReadGonsA(kept.c_str(), ObjRoad::Lines);
        for (int threads : {1, 8}) {
            omp_set_num_threads(threads);
            const GonsA got = OBJ_ReadGonsA(path.c_str(), ObjRoad::Pieces);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t k = 0; k < got.size(); ++k)
                ExpectSameSet(got[k], expected[k]);
        }
        omp_set_num_threads(omp_get_num_procs());
    }
}

namespace {

// A file of 2 * half bytes whose first break at or after byte half lies d
// bytes after it, at the end of a long comment or face line: point and
// face lines before and after, "o" lines (whose colours count lines) and
// a comment that fills the file to its size. Lines end with br, the long
// one with longBreak.
std::string LongLineAt(size_t half, size_t d, const std::string& br, const std::string& longBreak, bool face)
{
    std::string text;
    for (int k = 0; text.size() + 200 < half; ++k)
        text += "v " + std::to_string(k) + " 1 0" + br + (k % 3 == 2 ? "f -1 -2 -3" + br : "") + (k % 500 == 9 ? "o a" + br : "");
    const size_t breakAt = half + d;
    if (face) {
        text += "f";
        while (text.size() + 2 <= breakAt)
            text += " 1";
        text.append(breakAt - text.size(), ' ');
    } else {
        text += "#";
        text.append(breakAt - text.size(), 'x');
    }
    text += longBreak + "o b" + br + "f 1 2 3" + br;
    for (int k = 0; text.size() + 40 < 2 * half; ++k)
        text += "v 0 " + std::to_string(k) + " 2" + br + (k % 2 ? "f -1 -2 1" + br : "");
    text += "#";
    text.append(2 * half - text.size(), 'y');
    return text;
}

} // namespace

// Two pieces whose border is looked for from the middle of the file, where
// a long line runs on: its break right there, in the last byte of the
// first window (a CR LF across two windows), just beyond it, beyond the
// second window, and megabytes on; in files whose lines end with LF, CR
// LF or CR, and in one of LF lines whose long line ends with the file's
// only CR LF (whose lines then end at CR LF alone): read as line by line.
TEST(OBJTest, PieceBordersInsideLongLines)
{
    struct Breaks {
        std::string line, longLine;
    };
    const std::vector<Breaks> breaks{{"\n", "\n"}, {"\r\n", "\r\n"}, {"\r", "\r"}, {"\n", "\r\n"}};
    constexpr size_t kFirstWindow = 4096;
    TempFolder dir;
    const std::wstring path = dir / L"long.obj";
    for (const size_t d : {size_t(0), size_t(1), kFirstWindow - 2, kFirstWindow - 1, kFirstWindow, 3 * kFirstWindow - 2,
                           3 * kFirstWindow - 1, 3 * kFirstWindow, (size_t(3) << 20) + 7}) {
        for (const Breaks& b : breaks) {
            for (const bool face : {false, true}) {
                // A face of a million corners of one point costs the normals too much.
                if (face && d > kFirstWindow * 4)
                    continue;
                const size_t half = std::max<size_t>(200000, d + 100000);
                const std::string text = LongLineAt(half, d, b.line, b.longLine, face);
                SCOPED_TRACE(testing::Message() << d << ' ' << testing::PrintToString(b.line + b.longLine) << face);
                ASSERT_EQ(text.size(), 2 * half);
                ASSERT_TRUE(WriteText(path, text));
                ExpectPiecesReadAsLines(path, half + 1, ObjRoad::Pieces);
                if (HasFailure())
                    return;
            }
        }
    }
}

// Files shorter than a piece and than the head looked at first: empty, a
// mark alone or cut short, one line with or without a break, a UTF-16
// mark; where the lines end: a CR LF with nothing after it, a CR LF
// first met right at the head's end or after it in a file of LF lines, a
// CR LF only after the zero byte that ends the text; the encoding of a
// line that needs decoding guessed from bytes a megabyte on, or after the
// zero byte. Read in default and in small pieces as line by line.
TEST(OBJTest, ShortFilesHeadsAndLateBytes)
{
    using namespace std::string_literals;
    std::string lfLines;
    for (int k = 0; lfLines.size() < 65534 - 20; ++k)
        lfLines += "v " + std::to_string(k) + " 0 0\nf -1 -1 -1\n";
    lfLines.append(65534 - lfLines.size() - 1, '#');
    lfLines += "\n";
    std::string megabyte;
    for (int k = 0; megabyte.size() < (size_t(3) << 19); ++k)
        megabyte += "v 0 0 " + std::to_string(k) + "\nf -1 -1 -1\n";
    const std::vector<std::string> cases{
        "",
        "v",
        "\xEF\xBB"s,
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBFv 1 2 3\nv 1 1 1\nv 0 0 1\nf 1 2 3",
        "f 1 1 1",
        "\n",
        "\r\n",
        "v 1 2 3\r\nf 1 1 1\r\n",
        "v 1 2 3\r\n",
        "v 1 2 3\nv 0 0 1\r\nf 1 2 3\no x\nf 1 2 3\n",
        "\xFF\xFE"s,
        "\0v 1 2 3\n"s,
        "v 1 2 3\nf 1 1 1\n\0v 1 1 1\r\nf 1 1 1\r\no x\r\nf 1 1 1"s,
        lfLines + "\r\nv 1 1 1\no x\nf -1 -1 -1\n",
        lfLines + "v 1 1 1\r\no x\r\nf -1 -1 -1\n",
        "g \xC3\xA9\n" + megabyte + "# \x83\x65\x83\x58\n",
        "g \xC3\xA9\n" + megabyte + "\0# \x83\x65\x83\x58\n"s,
    };
    TempFolder dir;
    const std::wstring path = dir / L"short.obj";
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)) + " " + std::to_string(text.size()));
        ASSERT_TRUE(WriteText(path, text));
        for (size_t pieceBytes : {0, 7, 1000, 100000})
            ExpectPiecesReadAsLines(path, pieceBytes);
        if (HasFailure())
            return;
    }
}

// A file cut short by another program while it is read, at any moment of
// the reading, on one thread and on eight: the model of the whole file or
// that of what is left, never a mixture (the pieces give a file that
// shrank back to the line road).
TEST(OBJTest, FileShrunkWhileRead)
{
    std::string text;
    for (int k = 0; text.size() < (size_t(6) << 20); ++k)
        text += "v " + std::to_string(k % 1000) + " " + std::to_string(k / 1000) + " 0.5\nvn 0 0 1\nf -1//-1 -2//-1 -3//-1\n" +
                (k % 20000 == 0 ? "g part" + std::to_string(k) + "\n" : "");
    const size_t left = text.size() / 3;
    TempFolder dir;
    const std::wstring path = dir / L"shrinks.obj", kept = dir / L"kept.obj";
    ASSERT_TRUE(WriteText(path, text));
    ASSERT_TRUE(WriteText(kept, text.substr(0, left)));
    const GonsA whole = OBJ_ReadGonsA(path.c_str(), ObjRoad::Lines);
    GonsA shrunk = OBJ_ReadGonsA(kept.c_str(), ObjRoad::Lines);
    shrunk.SetName(path.c_str());
    ASSERT_NE(whole.size(), shrunk.size());
    std::mt19937 rng(4043);
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        const auto start = std::chrono::steady_clock::now();
        OBJ_ReadGonsA(path.c_str(), ObjRoad::Pieces);
        const auto lasts = std::chrono::steady_clock::now() - start;
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << threads << " threads, round " << round);
            ASSERT_TRUE(WriteText(path, text));
            const auto wait = lasts * std::uniform_real_distribution<double>(0, 1.2)(rng);
            std::thread cutter([&] {
                std::this_thread::sleep_for(wait);
                ASSERT_EQ(truncate(ToSysPath(path).c_str(), off_t(left)), 0);
            });
            const GonsA got = OBJ_ReadGonsA(path.c_str(), ObjRoad::Pieces);
            cutter.join();
            const GonsA& expected = got.size() == whole.size() ? whole : shrunk;
            ExpectSameModel(got, expected);
            if (HasFailure())
                break;
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

// The last part takes the lists over when its faces use every value in the
// lists' own order, and copies what it uses otherwise: the same part as from
// the whole lists when the order holds throughout, holds with revisits,
// covers only a start of a list, breaks at once or late (and comes back to
// values used before the break), or meets an index beyond the list; with
// and without normals.
TEST(OBJTest, LastPartUsingTheListsInOrder)
{
    const std::vector<std::vector<std::vector<int>>> cases{
        {{1, 2, 3}, {4, 5, 6}},
        {{1, 2, 3}, {3, 2, 4}, {5, 6, 1}},
        {{1, 2, 3}},
        {{1, 2, 3}, {5, 4, 6}},
        {{2, 1, 3}, {4, 5, 6}},
        {{1, 2, 99}, {3, 4, 5, 6}},
        {{1, 2, 3}, {4, 5, 6}, {6, 9, 1}, {-1, -6, -2}},
        {{1, 2, 3}, {5, 4, 6}, {1, 2, 5}},
    };
    const Vector3List points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 1, 0.015625}, {2, 1, -0.0}};
    TempFolder dir;
    for (bool withNormals : {false, true}) {
        std::ostringstream head;
        for (const Vector3<double>& p : points)
            head << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        const Vector3List normals = withNormals ? Vector3List{{0, 0, 1}, {0, 1, 0}} : Vector3List{};
        for (const Vector3<double>& n : normals)
            head << "vn " << n.x << ' ' << n.y << ' ' << n.z << '\n';
        for (const auto& faceCase : cases) {
            std::ostringstream text;
            text << head.str();
            GonsFaceList faces;
            for (const std::vector<int>& face : faceCase) {
                text << 'f';
                GonsFace corners;
                for (size_t k = 0; k < face.size(); ++k) {
                    const int n = withNormals ? int(k % 2) + 1 : 0;
                    text << ' ' << face[k] << "//" << n;
                    corners.push_back({face[k] < 0 ? int(points.size()) + face[k] : face[k] - 1, n - 1, -1});
                }
                text << '\n';
                faces.push_back(corners);
            }
            SCOPED_TRACE(text.str());
            const std::wstring path = dir / L"order.obj";
            ASSERT_TRUE(WriteText(path, text.str()));
            const GonsA model = GonsA_FromOBJ(path.c_str());
            ASSERT_EQ(model.size(), 1u);
            GonsA whole;
            whole.push_back(PlainPart(points, normals, faces, L"", 0xFFFFFF));
            ExpectSameSet(model[0], GonsA_Rotate(whole, {M_PI / 2, 0, 0})[0]);
        }
    }
}
