/*
 * Checks the PLY reader at each of its stages: header lines, vertex and face columns, the grouping
 * of faces into sets, and whole files loaded as GonsA and d3D_PgonsA. Two slow but simple models
 * written here, OracleFace for one face line and Oracle for the grouping, supply the expected
 * results for randomly made input. Other tests use fixtures or small files written by WritePly,
 * with expected values worked out by hand. The random tests use fixed seeds, so a failing round
 * comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/PointList.h"
#include "meshio/PLY.h"
#include "platform/CrtNumbers.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

// Stores the text byte for byte, so line ends stay as the test wrote them. The name is the same on
// each call: a second call with the same folder replaces the first file.
std::wstring WritePly(const TempFolder& dir, const std::string& text)
{
    const std::wstring path = dir / L"model.ply";
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

// Declares four faces but holds no face lines, so a test appends its own four. All three vertices
// have red 10 and no other channel, which makes their colour 0xFFFFFF0A.
const std::string kColoredHeader = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                   "property float z\nproperty uchar red\nelement face 4\n"
                                   "property list uchar int vertex_indices\nend_header\n"
                                   "0 0 0 10\n1 0 0 10\n0 1 0 10\n";

// The straightforward grouping with whole-list searches: the oracle of the
// hashed one.
struct OracleSet {
    Vector3List points, normals;
    Vector2List tex;
    GonsFaceList faces;
};

// Groups neighbouring faces only. A set ends when the first corner's colour or the texture number
// changes, and a key that returns later opens a new set: keys A, A, B, A give three sets, not two.
std::vector<OracleSet> Oracle(const std::vector<PLY_Vertex>& v, const std::vector<PLY_Face>& faces)
{
    std::vector<OracleSet> sets;
    OracleSet w;
    uint32_t color = 0;
    int texNumber = 0;
    for (const PLY_Face& f : faces) {
        // The unsigned cast lets one comparison refuse both kinds of bad index: -1 becomes
        // 4294967295, which is no smaller than the vertex count.
        const bool keyed = !f.indices.empty() && uint32_t(f.indices[0]) < v.size();
        const uint32_t c = keyed ? v[uint32_t(f.indices[0])].color : 0xFFFFFFFFu;
        // The emptiness test keeps the first face from closing a set that has nothing in it, as
        // the starting key of 0 and 0 may differ from that face's. The exchange also empties the
        // working set, so point, normal and texture indices start from 0 again in the next one.
        if (!w.faces.empty() && (c != color || f.texNumber != texNumber))
            sets.push_back(std::exchange(w, {}));
        color = c;
        texNumber = f.texNumber;
        GonsFace face;
        for (size_t i = 0; i < f.indices.size(); ++i) {
            // A corner naming no vertex is dropped, but i still counts it, so the later corners
            // keep their own texture coordinates.
            const uint32_t m = uint32_t(f.indices[i]);
            if (m >= v.size())
                continue;
            const PLY_Vertex& x = v[m];
            // A normal of three zeros counts as absent: the corner gets index -1 and nothing
            // enters the normal list.
            const bool noNormal = x.nx == 0 && x.ny == 0 && x.nz == 0;
            face.push_back({AddUniqueVector3(w.points, {x.x, x.y, x.z}),
                            noNormal ? -1 : AddUniqueVector3(w.normals, {x.nx, x.ny, x.nz}),
                            i < f.texCoords.size() ? AddUniqueVector2(w.tex, f.texCoords[i]) : -1});
        }
        // The face is kept even when all its corners were dropped, so face counts still match the
        // input.
        w.faces.push_back(face);
    }
    // The last run has no following face to close it, so it is added here.
    if (!w.faces.empty())
        sets.push_back(w);
    return sets;
}

std::vector<std::wstring> Words(const std::wstring& line)
{
    std::vector<std::wstring> words;
    std::wstring word;
    // The added blank ends the last word, which would otherwise be lost on a line without a
    // trailing blank.
    for (wchar_t c : line + L" ") {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            if (!word.empty())
                words.push_back(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    return words;
}

// The face line read the straightforward way: its words first, a list's
// count as WinWcstoul reads it (low 16 bits), cut to the words left; the
// columns: a list of indices, a list of texture coordinates (in pairs),
// a texture number.
PLY_Face OracleFace(const std::vector<bool>& isList, size_t indices, size_t tex, size_t texNumber, const std::wstring& line)
{
    const std::vector<std::wstring> t = Words(line);
    PLY_Face face;
    size_t pos = 0;
    for (size_t c = 0; c < isList.size() && pos < t.size(); ++c) {
        size_t count = 1;
        if (isList[c]) {
            count = WinWcstoul(t[pos].c_str(), nullptr, 10) & 0xFFFF;
            // The position moves past the count word before the subtraction. It was below the word
            // count, so the words left are at least 0 and the unsigned result cannot wrap.
            count = std::min(count, t.size() - ++pos);
        }
        // The column numbers start at 1, so a layout passes 0 for a column it does not have and no
        // c + 1 ever matches it.
        if (c + 1 == indices)
            for (size_t k = pos; k < pos + count; ++k)
                face.indices.push_back(WordToInt(std::wstring_view(t[k])));
        // Testing k + 1 drops a last value without a partner: a list of 5 gives two pairs.
        if (c + 1 == tex)
            for (size_t k = pos; k + 1 < pos + count; k += 2)
                face.texCoords.push_back({WordToDouble(std::wstring_view(t[k])), WordToDouble(std::wstring_view(t[k + 1]))});
        // An empty list may leave pos at the end of the words, where t[pos] would read past them.
        if (c + 1 == texNumber && count > 0)
            face.texNumber = WordToInt(std::wstring_view(t[pos]));
        pos += count;
    }
    return face;
}

} // namespace

// Face and vertex lines are read word by word in one pass, numbers where
// they stand: the same values as the straightforward reading (words first)
// for odd words (signs, leading zeros, ten digits and more, points,
// exponents, letters, a lone minus), blanks of every kind, lists longer
// and shorter than the words left, odd texture coordinates; as bytes and as
// wide text.
TEST(PLYTest, LinesReadWordByWordAsTheirWords)
{
    const std::vector<std::wstring> faceProps[] = {
        {L"property list uchar int vertex_indices", L"property list uchar float texcoord", L"property int texnumber"},
        {L"property int texnumber", L"property uchar flags", L"property list uchar int vertex_index"},
        {L"property list uchar int vertex_indices"}};
    // Entry by entry the same columns as faceProps, in the form OracleFace takes. A change to one
    // array needs the same change in the other.
    const struct {
        std::vector<bool> isList;
        size_t indices, tex, texNumber;
    } layouts[] = {{{true, true, false}, 1, 2, 3}, {{false, false, true}, 3, 0, 1}, {{true}, 1, 0, 0}};
    const std::wstring words[] = {L"0",   L"7",     L"-0",   L"+3",        L"-12",        L"0012",  L"999999999",
                                  L"1234567890", L"-2147483649", L"99999999999999999999", L"3.5", L"1e3",
                                  L"-",   L"--1",   L"3a",   L"x",         L"0x10",       L"4294967299"};
    const std::wstring blanks[] = {L" ", L"  ", L"\t", L" \t ", L"\r"};
    std::mt19937 rng(63);
    for (int round = 0; round < 3000; ++round) {
        const size_t l = size_t(round) % std::size(layouts);
        std::wstring line = rng() % 3 ? L"" : blanks[rng() % std::size(blanks)];
        const size_t n = rng() % 12;
        for (size_t k = 0; k < n; ++k) {
            // The first word, and about one in four of the others, may be a small number from 0 to
            // 6. Purely odd words would rarely make a believable list count, and the columns after
            // the first list would hardly be reached.
            const bool count = k == 0 || rng() % 4 == 0;
            line += count && rng() % 3 ? std::to_wstring(rng() % 7) : words[rng() % std::size(words)];
            line += blanks[rng() % std::size(blanks)];
        }
        // Every word was followed by a blank. Taking one character off half of the lines lets some
        // end directly on a word, with no blank to stop the reader.
        if (rng() % 2 && !line.empty())
            line.pop_back();
        const PLY_Face want = OracleFace(layouts[l].isList, layouts[l].indices, layouts[l].tex, layouts[l].texNumber, line);
        const PLY_FaceColumns columns(faceProps[l]);
        PLY_Face wide, bytes;
        columns.Read(std::wstring_view(line), wide);
        // Narrowing character by character loses nothing here, because all the words and blanks
        // above are ASCII.
        const std::string ascii(line.begin(), line.end());
        columns.Read(std::string_view(ascii), bytes);
        for (const PLY_Face* got : {&wide, &bytes}) {
            ASSERT_EQ(got->indices, want.indices) << ascii;
            ASSERT_EQ(got->texNumber, want.texNumber) << ascii;
            ASSERT_EQ(got->texCoords.size(), want.texCoords.size()) << ascii;
            for (size_t k = 0; k < want.texCoords.size(); ++k)
                EXPECT_TRUE(SameList2(Vector2List{got->texCoords[k]}, Vector2List{want.texCoords[k]})) << ascii;
        }
        // The same words as a vertex: x, a skipped column, z, nx, red.
        const PLY_VertexColumns vertex({L"property float x", L"property float w", L"property float z",
                                        L"property float nx", L"property uchar red"});
        const std::vector<std::wstring> t = Words(line);
        // A column beyond the words of a short line reads as 0, while a missing red below reads as
        // 0xFF.
        const auto real = [&t](size_t c) { return c < t.size() ? WordToDouble(std::wstring_view(t[c])) : 0.0; };
        const uint32_t red = t.size() > 4 ? WinWcstoul(t[4].c_str(), nullptr, 10) & 0xFF : 0xFF;
        for (const PLY_Vertex& v : {vertex.Read(std::wstring_view(line)), vertex.Read(std::string_view(ascii))}) {
            // The second column is w, which no vertex field takes, so y stays 0; ny and nz have no
            // column and stay 0 as well.
            EXPECT_TRUE(SameList3(Vector3List{{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}},
                                  Vector3List{{real(0), 0, real(2)}, {real(3), 0, 0}}))
                << ascii;
            EXPECT_EQ(v.color, 0xFFFFFF00u | red) << ascii;
        }
    }
}

TEST(PLYTest, TriangleFixtureInBothForms)
{
    const std::wstring path = Fixture("triangle.ply");
    const GonsA model = GonsA_FromPLY(path.c_str());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    EXPECT_EQ(model[0].GetCountPoint(), 3);
    EXPECT_EQ(Vertices(model[0].Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model[0].GetColor(), -1); // 0xFFFFFFFF
    EXPECT_GT(model[0].GetCountNormal(), 0);
    const d3D_PgonsA pgons = PgonsA_FromPLY(path.c_str());
    ASSERT_EQ(pgons.GetCount(), 1);
    EXPECT_EQ(pgons.GetName(), path);
    EXPECT_EQ(pgons.GetAt(0).GetCount(), 1);
    EXPECT_EQ(pgons.GetAt(0).GetColor(), -1);
    EXPECT_GT(pgons.GetAt(0).GetNormalCount(), 0);
}

TEST(PLYTest, FloatColoursAreFractionsIntegerOnesKeepTheirLowByte)
{
    const std::wstring path = Fixture("colors_float.ply");
    const GonsA model = GonsA_FromPLY(path.c_str());
    ASSERT_EQ(model.size(), 2u);
    // red 0.8, green 0.5, blue 1.0 as floats; alpha 300 as uchar.
    EXPECT_EQ(uint32_t(model[0].GetColor()), 0x2CFF7FCCu);
    EXPECT_EQ(uint32_t(model[1].GetColor()), 0xFF000000u);
    const d3D_PgonsA pgons = PgonsA_FromPLY(path.c_str());
    ASSERT_EQ(pgons.GetCount(), 2);
    EXPECT_EQ(uint32_t(pgons.GetAt(0).GetColor()), 0x2CFF7FCCu);

    // An integer type reads up to the decimal point and keeps the low byte, so 0.5 gives 0 and -1
    // gives 255. A real type is scaled by 255 and held within 0 to 255, with nan as 0. The empty
    // value leaves one word on the line, so red falls back to 255.
    struct Case {
        const wchar_t* type;
        const wchar_t* value;
        uint32_t red;
    } cases[] = {{L"uchar", L"300", 44},  {L"uchar", L"0.5", 0},  {L"int", L"-1", 255}, {L"float", L"0.5", 127},
                 {L"float", L"2", 255},   {L"double", L"-1", 0}, {L"float", L"nan", 0}, {L"float", L"", 255}};
    for (const Case& c : cases) {
        const std::vector<std::wstring> props{L"property float x", std::wstring(L"property ") + c.type + L" red"};
        const auto v = PLY_ReadVertices(props, {std::wstring(L"1 ") + c.value});
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].color, 0xFFFFFF00u | c.red) << c.type << " " << c.value;
        EXPECT_EQ(v[0].x, 1);
    }
}

TEST(PLYTest, FaceColumns)
{
    const std::vector<std::wstring> props{L"property list uchar int vertex_indices", L"property list uchar float texcoord",
                                          L"property int texnumber"};
    // In the first case 3 takes three indices, 6 takes three coordinate pairs, and 4 is the
    // texture number. In the third, the count of 5 uses up the line, so the texture number keeps
    // its default of -1. In the fourth, 65539 - 65536 = 3.
    struct Case {
        const wchar_t* line;
        std::vector<int> indices;
        size_t texCoords;
        int texNumber;
    } cases[] = {
        {L"3 0 1 2 6 0 0 1 0 1 1 4", {0, 1, 2}, 3, 4},
        {L"3 0 1 2 0 7", {0, 1, 2}, 0, 7},
        {L"5 0 1 2", {0, 1, 2}, 0, -1},            // count beyond the tokens
        {L"65539 0 1 2 2 0.5 0.5 1", {0, 1, 2}, 1, 1}, // low 16 bits of the count
        {L"", {}, 0, -1},
    };
    for (const Case& c : cases) {
        const auto f = PLY_ReadFaces(props, {c.line});
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].indices, c.indices) << c.line;
        EXPECT_EQ(f[0].texCoords.size(), c.texCoords) << c.line;
        EXPECT_EQ(f[0].texNumber, c.texNumber) << c.line;
    }
}

TEST(PLYTest, CornersAndKeysOfFacesNamingNoVertex)
{
    TempFolder dir;
    // Corners 9 and -1 name no vertex and are dropped from the first two faces, which are keyed by
    // vertex 0. The third face starts with 7 and the fourth has no index at all, so both get the
    // key without colour and share the second set.
    const std::wstring path = WritePly(dir, kColoredHeader + "4 0 1 2 9\n3 0 -1 2\n3 7 0 1\n0\n");
    const GonsA model = GonsA_FromPLY(path.c_str());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(uint32_t(model[0].GetColor()), 0xFFFFFF0Au);
    ASSERT_EQ(model[0].Faces().size(), 2u);
    EXPECT_EQ(Vertices(model[0].Faces()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Vertices(model[0].Faces()[1]), (std::vector<int>{0, 2}));
    // A first index naming no vertex keys the face as "no colour".
    EXPECT_EQ(model[1].GetColor(), -1);
    ASSERT_EQ(model[1].Faces().size(), 2u);
    EXPECT_EQ(Vertices(model[1].Faces()[0]), (std::vector<int>{0, 1}));
    EXPECT_TRUE(model[1].Faces()[1].empty());
    EXPECT_EQ(PgonsA_FromPLY(path.c_str()).GetCount(), 2);
}

TEST(PLYTest, DataFollowsTheHeaderOrder)
{
    // An element declared before the faces takes its own lines.
    const GonsA extra = GonsA_FromPLY(Fixture("extra_element.ply").c_str());
    ASSERT_EQ(extra.size(), 1u);
    ASSERT_EQ(extra[0].Faces().size(), 1u);
    ASSERT_EQ(extra[0].Faces()[0].size(), 3u);
    // Looks the point up through the corner's index, so both the vertex lines and the face lines
    // must have been taken from the right place.
    EXPECT_TRUE(Near(extra[0].Points()[size_t(extra[0].Faces()[0][0].x)], {0, 1, 0}));
    EXPECT_EQ(PgonsA_FromPLY(Fixture("extra_element.ply").c_str()).GetAt(0).GetFace(0).GetSize(), 3);

    // Without "end_header" the header's own lines are the data.
    const GonsA noEnd = GonsA_FromPLY(Fixture("no_end_header.ply").c_str());
    ASSERT_EQ(noEnd.size(), 1u);
    ASSERT_EQ(noEnd[0].Faces().size(), 1u);
    EXPECT_TRUE(noEnd[0].Faces()[0].empty()); // "property float x" as a face line
    EXPECT_TRUE(noEnd.GetFlag());

    TempFolder dir;
    const std::wstring after = WritePly(dir, "ply\nelement vertex 1\nproperty float x\nend_header\n\n5\ncomment TextureFile a.png\n");
    const GonsA none = GonsA_FromPLY(after.c_str());
    EXPECT_TRUE(none.empty()); // no face element: no set
    EXPECT_TRUE(none.GetFlag());
}

// A texture name runs from its first word to the line's last one, blanks
// inside kept, blanks around it and the line's end left out.
TEST(PLYTest, TextureNamesKeepTheirBlanks)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"comment TextureFile a.png", L"a.png"},
        {L"comment TextureFile tex dir/日本 b.png\r", L"tex dir/日本 b.png"},
        {L"comment \t TextureFile   a  b.png  ", L"a  b.png"},
        {L"comment TextureFile", L""},
    };
    for (const auto& [line, name] : cases) {
        // A fresh header for each case makes the expected size exactly 1. A comment without a name
        // still adds an entry, an empty one, so it takes up a position in the list.
        PLY_Header header;
        EXPECT_TRUE(PLY_HeaderLine(header, line));
        ASSERT_EQ(header.textures.size(), 1u) << WideToUtf8(line);
        EXPECT_EQ(header.textures[0], name) << WideToUtf8(line);
    }
}

TEST(PLYTest, TexturesAndBothFormsAgreeOnSets)
{
    const std::wstring path = Fixture("textured.ply");
    const GonsA model = GonsA_FromPLY(path.c_str());
    const d3D_PgonsA pgons = PgonsA_FromPLY(path.c_str());
    ASSERT_EQ(model.size(), 2u);
    ASSERT_EQ(pgons.GetCount(), 2);
    EXPECT_EQ(model[0].GetName(), L"stone.png");
    EXPECT_TRUE(model[0].GetTexture().ends_with(L"stone.png"));
    EXPECT_EQ(model[0].GetColor(), -1);
    EXPECT_EQ(model[0].GetCountPoint(), 4); // shared
    EXPECT_EQ(model[0].TexCoordList().size(), 4u);
    EXPECT_EQ(pgons.GetAt(0).GetVertexCount(), 6); // one per corner
    // Texture number 5 names nothing: the key's colour, no name.
    EXPECT_EQ(model[1].GetName(), L"");
    EXPECT_EQ(model[1].GetTexture(), L"");
    EXPECT_EQ(model[1].GetColor(), -1);
    // The two forms store corners differently, but must split the faces into the same sets, in the
    // same order and with the same names and colours.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pgons.GetAt(i).GetName(), model[size_t(i)].GetName());
        EXPECT_EQ(pgons.GetAt(i).GetColor(), model[size_t(i)].GetColor());
        EXPECT_EQ(pgons.GetAt(i).GetCount(), model[size_t(i)].GetCountPoly());
    }
}

// A texture comment names its file by the rest of the line: blanks inside
// stay, those around and the line break go.
TEST(PLYTest, TextureCommentTakesTheRestOfTheLine)
{
    const struct {
        const wchar_t* line;
        const wchar_t* texture;
    } cases[] = {
        {L"comment TextureFile stone.png", L"stone.png"},
        {L"comment TextureFile tex ture \u7dd1.png\r", L"tex ture \u7dd1.png"},
        {L"comment\tTextureFile  \ta  b.jpg \t\r\n", L"a  b.jpg"},
        {L"comment TextureFile", L""},
    };
    for (const auto& c : cases) {
        PLY_Header header;
        EXPECT_TRUE(PLY_HeaderLine(header, c.line));
        ASSERT_EQ(1u, header.textures.size()) << WideToUtf8(c.line);
        EXPECT_EQ(c.texture, header.textures[0]) << WideToUtf8(c.line);
    }
}

TEST(PLYTest, HashedSharingEqualsTheWholeListSearch)
{
    std::mt19937 rng(135);
    // Few values make repeats frequent. 0.0 and -0.0 are equal though their bits differ, and NaN
    // does not equal itself, so a hash over raw bits could part from the search by comparison
    // exactly here.
    const double values[] = {0.0, -0.0, 1.0, 2.5, std::numeric_limits<double>::quiet_NaN(), -3.0};
    const auto pick = [&] { return values[rng() % std::size(values)]; };
    for (int round = 0; round < 40; ++round) {
        std::vector<PLY_Vertex> v(40);
        for (PLY_Vertex& x : v) {
            // nz is 1.0, so a normal counts as absent only when the next step clears it, for about
            // one vertex in four. Two colours are enough to break the faces into many sets.
            x = {pick(), pick(), pick(), pick(), pick(), 1.0, rng() % 3 ? 0xFFFFFFFFu : 0xFF0000FFu};
            if (rng() % 4 == 0)
                x.nx = x.ny = x.nz = 0;
        }
        std::vector<PLY_Face> faces(60);
        for (PLY_Face& f : faces) {
            // The bound is drawn anew on every pass, but it is 3 or 4, so the first three corners
            // are certain and about half of the faces get a fourth.
            for (int k = 0; k < 3 + int(rng() % 2); ++k) {
                // The range is -2 to 41 for 40 vertices, so indices both below and beyond the list
                // occur.
                f.indices.push_back(int(rng() % 44) - 2);
                f.texCoords.push_back({pick(), pick()});
            }
            f.texNumber = int(rng() % 2);
        }
        const GonsA got = PLY_AssembleGons(v, faces, {}, L"");
        const std::vector<OracleSet> want = Oracle(v, faces);
        ASSERT_EQ(got.size(), want.size());
        for (size_t s = 0; s < got.size(); ++s) {
            EXPECT_TRUE(SameList3(got[s].Points(), want[s].points));
            EXPECT_TRUE(SameList2(got[s].TexCoordList(), want[s].tex));
            ASSERT_EQ(got[s].Faces().size(), want[s].faces.size());
            // Where the oracle found no normals, the normal list and the normal indices are left
            // out of the comparison. The loop below still checks each corner's point index and its
            // texture index, which is z.
            if (!want[s].normals.empty()) {
                EXPECT_TRUE(SameList3(got[s].NormalList(), want[s].normals));
                EXPECT_TRUE(SameFaces(got[s].Faces(), want[s].faces));
            }
            for (size_t f = 0; f < got[s].Faces().size(); ++f) {
                EXPECT_EQ(Vertices(got[s].Faces()[f]), Vertices(want[s].faces[f]));
                for (size_t k = 0; k < got[s].Faces()[f].size(); ++k)
                    EXPECT_EQ(got[s].Faces()[f][k].z, want[s].faces[f][k].z);
            }
        }
    }
}
