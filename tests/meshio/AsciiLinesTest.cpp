// The byte road of the ASCII mesh readers against the decoded road: the
// lines of ScanTextLines, and the PLY and STL models read from them, on
// random files with every awkward line and number.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "meshio/AsciiLines.h"
#include "meshio/PLY.h"
#include "meshio/STL.h"
#include "productdata/iDocText.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

std::wstring WriteText(const TempFolder& dir, const wchar_t* name, const std::string& text)
{
    const std::wstring path = dir / name;
    EXPECT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
    return path;
}

std::vector<std::wstring> DecodedLines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    ScanTextLines(path, false, [&](std::wstring& line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

// The byte road's lines widened; false when it declined the file.
bool ByteLines(const std::wstring& path, std::vector<std::wstring>& lines)
{
    lines.clear();
    return ScanAsciiLines(path, [&](std::string_view line) {
        lines.emplace_back(line.begin(), line.end());
        return true;
    });
}

// Text of random pieces: words, numbers of every odd form, blanks, breaks
// of all three kinds, quotes that open and close lines.
class RandomText {
public:
    explicit RandomText(unsigned seed) : m_rng(seed) {}

    const char* Pick(const std::vector<const char*>& from) { return from[m_rng() % from.size()]; }
    size_t Below(size_t n) { return m_rng() % n; }

    std::string Break() { return Pick({"\n", "\n", "\r\n", "\r\n", "\r", "\n\n", "\r\n\r\n"}); }

    std::string Number()
    {
        return Pick({"0",     "1",      "-1",     "2.5",     "-0",    "-0.0",   "+.5",       "1e400", "-1e-400",
                     "nan",   "NaN",    "inf",    "-inf",    "0x1p3", "1.5abc", "1e",        "-",     "abc",
                     "00012", "3",      "7",      "99999999999", "4294967297", "65539", "0.1", "1e-5",  "\"2\"",
                     "'3'",   "1.0000000000000002", "123456789012345678901234567890", "2.2250738585072014e-308"});
    }

    std::string Blank() { return Pick({" ", " ", "\t", "  ", " \t "}); }

private:
    std::mt19937 m_rng;
};

struct Road {
    const char* name;
    TextRoad road;
};

void ExpectSamePgons(const d3D_PgonsA& a, const d3D_PgonsA& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i) {
        const d3D_Pgons1 x = a.GetAt(i), y = b.GetAt(i);
        EXPECT_TRUE(SameList3(Vector3ListFromP3A(x.Vertices()), Vector3ListFromP3A(y.Vertices())));
        EXPECT_TRUE(SameList3(Vector3ListFromP3A(x.Normals()), Vector3ListFromP3A(y.Normals())));
        ASSERT_EQ(x.GetCount(), y.GetCount());
        for (int f = 0; f < x.GetCount(); ++f) {
            const Pi3A fx = x.GetFace(f), fy = y.GetFace(f);
            ASSERT_EQ(fx.GetSize(), fy.GetSize());
            for (int k = 0; k < fx.GetSize(); ++k)
                EXPECT_EQ(fx.GetAt(k), fy.GetAt(k));
        }
        EXPECT_EQ(x.GetTexCoordCount(), y.GetTexCoordCount());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetColor(), y.GetColor());
        EXPECT_EQ(x.GetTexture(), y.GetTexture());
    }
}

void ExpectSameGons(const GonsA& a, const GonsA& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ExpectSameSet(a[i], b[i]);
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetFlag(), b.GetFlag());
}

std::string RandomPly(RandomText& r)
{
    std::string text;
    const auto line = [&](const std::string& s) { text += s + r.Break(); };
    if (r.Below(4))
        line("ply");
    line("format ascii 1.0");
    if (r.Below(2))
        line("comment TextureFile " + std::string(r.Pick({"stone.png", "a\\b.png", "x y.png", "\xC3\xA9.png"})));
    const int vertices = int(r.Below(12)), faces = int(r.Below(12));
    if (r.Below(3) == 0)
        line("element extra 2\nproperty float q");
    line("element vertex " + std::to_string(vertices));
    for (const char* p : {"x", "y", "z", "nx", "ny", "nz", "red", "green", "blue", "alpha"})
        if (r.Below(3))
            line(std::string("property ") + r.Pick({"float", "uchar", "double", "int"}) + " " + p);
    line("element face " + std::to_string(faces));
    if (r.Below(3))
        line("property uchar texnumber");
    line("property list uchar int vertex_indices");
    if (r.Below(2))
        line("property list uchar float texcoord");
    if (r.Below(8))
        line("end_header");
    for (int i = 0; i < vertices + faces + 3; ++i) {
        if (r.Below(8) == 0)
            text += r.Break(); // blank line
        if (r.Below(20) == 0)
            text += "comment in the data";
        std::string l;
        const size_t words = r.Below(20) == 0 ? 3000 : r.Below(14);
        for (size_t w = 0; w < words; ++w)
            l += (w ? r.Blank() : std::string()) +
                 (r.Below(3) ? std::to_string(int(r.Below(14)) - 2) : r.Number());
        line(l);
    }
    return text;
}

std::string RandomStl(RandomText& r)
{
    std::string text;
    const auto line = [&](const std::string& s) { text += r.Blank().substr(0, r.Below(2)) + s + r.Break(); };
    if (r.Below(6))
        line("solid " + std::string(r.Pick({"grid", "\"a b\"", "x\xC3\xA9", ""})));
    for (int f = 0, n = int(r.Below(30)); f < n; ++f) {
        if (r.Below(10) == 0)
            text += r.Break();
        line("facet normal " + r.Number() + r.Blank() + r.Number() + " " + r.Number());
        if (r.Below(10))
            line("outer loop");
        for (int v = 0, k = 2 + int(r.Below(3)); v < k; ++v)
            line(std::string(r.Pick({"vertex ", "vertex ", "vertex\t", "\"vertex\" "})) + r.Number() + r.Blank() +
                 r.Number() + " " + r.Number() + (r.Below(10) ? "" : " 9"));
        if (r.Below(10))
            line("endloop");
        line(r.Below(10) ? "endfacet" : "endsolid x");
        if (r.Below(15) == 0)
            line("solid again");
    }
    if (r.Below(2))
        line("endsolid grid");
    return text;
}

// Checks 400 random files of the generator, up to the first failure.
template <typename Generate, typename Check>
void ForRandomFiles(unsigned seed, const wchar_t* name, Generate generate, Check check)
{
    TempFolder dir;
    RandomText r(seed);
    for (int round = 0; round < 400 && !::testing::Test::HasFailure(); ++round) {
        const std::string text = generate(r);
        SCOPED_TRACE(text.substr(0, 2000));
        check(WriteText(dir, name, text));
    }
}

} // namespace

// The byte road gives ScanTextLines' lines: CR LF, LF and CR breaks mixed
// (a text of fewer than two CR LF lines splits at every break), quoted
// lines that hold breaks, blank and long lines; files with any other byte,
// empty and missing ones are declined.
TEST(AsciiLinesTest, LinesEqualTheDecodedLines)
{
    TempFolder dir;
    const struct {
        const char* name;
        std::string text;
        bool taken;
    } fixed[] = {
        {"lf", "a\nb\n", true},
        {"crlf", "a\r\nb\r\nc", true},
        {"one crlf", "a\r\nb\nc\rd", true},
        {"crlf and lf", "a\r\nb\nc\r\nd\r", true},
        {"quoted", "\"a\r\nb\"c\r\nd\r\n'e\nf\r\n", true},
        {"unclosed quote", "x\r\n'open\r\nrest\r\n", true},
        {"lone cr at end", "a\r\nb\r\nc\r", true},
        {"blank lines", "\r\n\r\n\r\nx\r\n", true},
        {"only breaks", "\n\n\r", true},
        {"high byte", "a\n\xC3\xA9\n", false},
        {"nul", std::string("a\n\0b\n", 5), false},
        {"empty", "", false},
    };
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.name);
        const std::wstring path = WriteText(dir, L"fixed.txt", c.text);
        std::vector<std::wstring> lines;
        ASSERT_EQ(ByteLines(path, lines), c.taken);
        if (c.taken)
            EXPECT_EQ(lines, DecodedLines(path));
        else
            EXPECT_TRUE(lines.empty());
    }
    std::vector<std::wstring> none;
    EXPECT_FALSE(ByteLines(dir / L"missing.txt", none));

    RandomText r(41);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (size_t i = 0, n = r.Below(40); i < n; ++i)
            text += r.Pick({"a", "bc", " ", "\t", "\"", "'", "1.5", "vertex"}) + (r.Below(3) ? "" : r.Break());
        SCOPED_TRACE(text);
        const std::wstring path = WriteText(dir, L"random.txt", text);
        std::vector<std::wstring> lines;
        if (ByteLines(path, lines))
            EXPECT_EQ(lines, DecodedLines(path));
        else
            EXPECT_TRUE(text.empty());
    }
}

// Lines and breaks that straddle the file's read parts, a quoted run over
// a part boundary and a line longer than a part.
TEST(AsciiLinesTest, LinesAcrossReadParts)
{
    TempFolder dir;
    for (const std::string& tail : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
        std::string text;
        while (text.size() < (1u << 20) - 3)
            text += "vertex 1 2 3" + tail;
        text += "\"quoted\r\nover the boundary\"" + tail + std::string(3u << 20, 'x') + tail + "last";
        const std::wstring path = WriteText(dir, L"big.txt", text);
        std::vector<std::wstring> lines;
        ASSERT_TRUE(ByteLines(path, lines));
        EXPECT_TRUE(lines == DecodedLines(path));
    }
}

// A sink that answers false gets no further line on either road.
TEST(AsciiLinesTest, SinkStopsTheScan)
{
    TempFolder dir;
    const std::wstring path = WriteText(dir, L"stop.txt", "a\nb\nc\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(ScanAsciiLines(path, [&](std::string_view line) {
        seen.emplace_back(line);
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// Words and numbers of byte lines are those of the wide readers: the same
// tokens, the same doubles bit for bit and the same ints, for plain,
// malformed, out-of-range, signed, hex, inf and NaN texts and random
// strings of number characters.
TEST(AsciiLinesTest, WordsAndNumbersEqualTheWideReaders)
{
    std::vector<std::string> words{"0",    "-0",     "+0",   "-0.0",   "1.5",    "+.5",     ".5",      "5.",
                                   "1e400", "-1e400", "1e-400", "-1e-400", "1e",     "-",       "+",       "--1",
                                   "+-1",  "0x1p3",  "0X10", "inf",    "-inf",   "INF",     "nan",     "-nan",
                                   "NaN",  "1.5abc", "abc",  "00012",  "1e+5",   "1E5",     "2147483647",
                                   "2147483648", "-2147483649", "99999999999999999999", "123456789012345678",
                                   "1234567890123456789", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
                                   "0.1000000000000000055511151231257827", std::string(70, '1'), "1.0.0", "e5", "1e5.5"};
    std::mt19937 rng(7);
    const char chars[] = "0123456789+-.eE";
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        for (size_t k = 0, n = 1 + rng() % 12; k < n; ++k)
            w += chars[rng() % (sizeof chars - 1)];
        words.push_back(w);
    }
    for (const std::string& w : words) {
        SCOPED_TRACE(w);
        const std::wstring wide(w.begin(), w.end());
        EXPECT_TRUE(SameBits(WordToDouble(std::string_view(w)), RangeTokenToDouble(std::wstring_view(wide))));
        EXPECT_EQ(WordToInt(std::string_view(w)), RangeTokenToInt(std::wstring_view(wide)));
    }
    std::string line;
    for (size_t i = 0; i < 400; ++i)
        line += words[rng() % words.size()] + std::string(1 + rng() % 3, " \t\r\n"[rng() % 4]);
    std::vector<std::string_view> got;
    ASSERT_TRUE(AsciiWords(line, got, true));
    std::vector<std::string_view> want;
    ForEachRangeToken(std::string_view(line), " \t\r\n", [&](std::string_view t) { want.push_back(t); });
    EXPECT_EQ(got, want);
    EXPECT_FALSE(AsciiWords("vertex \"1\" 2 3", got, true));
    EXPECT_TRUE(AsciiWords("vertex \"1\" 2 3", got, false));
    EXPECT_EQ(got.size(), 4u);
}

// PLY models read from the bytes equal those read from the decoded text,
// bit for bit in both result types, on random files: CR, CR LF, blank,
// comment and long lines, odd and malformed numbers, -0, NaN and inf texts,
// out-of-range and negative indices, non-ASCII texture names (which send
// the file down the decoded road) and files without "end_header".
TEST(AsciiLinesTest, PlyModelsEqualOnBothRoads)
{
    ForRandomFiles(140, L"random.ply", RandomPly, [](const std::wstring& path) {
        ExpectSameGons(PLY_ReadGonsA(path.c_str(), TextRoad::Auto), PLY_ReadGonsA(path.c_str(), TextRoad::Decoded));
        ExpectSamePgons(PLY_ReadPgonsA(path.c_str(), TextRoad::Auto), PLY_ReadPgonsA(path.c_str(), TextRoad::Decoded));
    });
}

// A file of more vertices than one chunk of the reader's vertex store (and
// faces naming vertices in every chunk) reads as the lists read line by line
// and assembled from one vector.
TEST(AsciiLinesTest, PlyOfManyVerticesEqualsItsAssembledLists)
{
    std::mt19937 rng(33);
    const std::vector<std::wstring> properties{L"property float x", L"property float y", L"property float z",
                                               L"property uchar red"};
    std::vector<std::wstring> vertexLines, faceLines;
    for (int i = 0; i < 40000; ++i)
        vertexLines.push_back(std::to_wstring(rng() % 50) + L" " + std::to_wstring(i % 7) + L" -0 " +
                              std::to_wstring(i < 20000 ? 5 : 6));
    for (int f = 0; f < 30000; ++f)
        faceLines.push_back(L"3 " + std::to_wstring(rng() % 40000) + L" " + std::to_wstring(rng() % 40000) + L" " +
                            std::to_wstring(rng() % 41000));
    std::string text = "ply\nformat ascii 1.0\nelement vertex 40000\n";
    for (const std::wstring& p : properties)
        text += std::string(p.begin(), p.end()) + "\n";
    text += "element face 30000\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto* lines : {&vertexLines, &faceLines})
        for (const std::wstring& l : *lines)
            text += std::string(l.begin(), l.end()) + "\n";
    TempFolder dir;
    const std::wstring path = WriteText(dir, L"many.ply", text);
    const GonsA model = GonsA_FromPLY(path.c_str());
    const GonsA assembled = PLY_AssembleGons(PLY_ReadVertices(properties, vertexLines),
                                             PLY_ReadFaces({L"property list uchar int vertex_indices"}, faceLines), {}, path);
    ASSERT_EQ(model.size(), assembled.size());
    EXPECT_GT(model.size(), 1u);
    for (size_t i = 0; i < model.size(); ++i)
        ExpectSameSet(model[i], assembled[i]);
}

// The same for ASCII STL: facets field by field and the merged parts.
TEST(AsciiLinesTest, StlModelsEqualOnBothRoads)
{
    ForRandomFiles(106, L"random.stl", RandomStl, [](const std::wstring& path) {
        const STL_solid bytes = STL_ReadAscii(path.c_str(), TextRoad::Auto),
                        decoded = STL_ReadAscii(path.c_str(), TextRoad::Decoded);
        ASSERT_EQ(bytes.size(), decoded.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            const STL_face& a = bytes[i];
            const STL_face& b = decoded[i];
            EXPECT_TRUE(SameList3(Vector3List{a.GetNormal(), a.GetVertex0(), a.GetVertex1(), a.GetVertex2()},
                                  Vector3List{b.GetNormal(), b.GetVertex0(), b.GetVertex1(), b.GetVertex2()}));
            EXPECT_EQ(a.GetAttribute(), b.GetAttribute());
        }
        ExpectSameGons(STL_ReadGonsA(path.c_str(), TextRoad::Auto), STL_ReadGonsA(path.c_str(), TextRoad::Decoded));
    });
}
