// The byte road of the ASCII mesh readers against the decoded road: the
// lines of ScanTextLines, and the PLY and STL models read from them, on
// random files with every awkward line and number.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <optional>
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
#include "tests/common/ThreadCount.h"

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

// The non-empty lines of the pieces of text[from..), checked against the
// pieces' counts; false when the text was declined.
bool PieceLines(const std::string& text, size_t from, size_t pieceBytes, std::vector<std::wstring>& lines)
{
    lines.clear();
    std::vector<LinePiece> pieces;
    if (!CutAsciiLines(text, from, pieceBytes, pieces))
        return false;
    size_t next = from;
    for (const LinePiece& p : pieces) {
        EXPECT_EQ(p.begin, next);
        EXPECT_GT(p.end, p.begin);
        EXPECT_TRUE(p.end == text.size() || text[p.end - 1] == '\n');
        EXPECT_EQ(p.firstLine, lines.size());
        ForEachPieceLine(std::string_view(text), p, [&](std::string_view line) { lines.emplace_back(line.begin(), line.end()); });
        EXPECT_EQ(p.firstLine + p.lines, lines.size());
        next = p.end;
    }
    EXPECT_EQ(next, std::max(from, text.size()));
    return true;
}

std::vector<std::wstring> NonEmpty(std::vector<std::wstring> lines)
{
    std::erase_if(lines, [](const std::wstring& l) { return l.empty(); });
    return lines;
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

// The pieces give the decoded road's models of path, on one thread and on
// eight (the GonsA form always, the d3D_PgonsA form when pgons is given).
void ExpectPiecesOnAnyThreads(const std::wstring& path, const GonsA& gons, const d3D_PgonsA* pgons = nullptr)
{
    const ScopedThreadCount restoreThreads;
    for (int t : {1, 8}) {
        SCOPED_TRACE(std::to_string(t) + " threads");
        omp_set_num_threads(t);
        const std::optional<GonsA> a = PLY_ReadGonsAInPieces(path.c_str());
        ASSERT_TRUE(a);
        ExpectSameGons(*a, gons);
        if (pgons) {
            const std::optional<d3D_PgonsA> b = PLY_ReadPgonsAInPieces(path.c_str());
            ASSERT_TRUE(b);
            ExpectSamePgons(*b, *pgons);
        }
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

// The pieces' non-empty lines are ScanTextLines' for texts of LF or CR LF
// breaks without quotes, blank and blank-looking lines, lines longer than
// a piece, at every piece size and from the second line on; every other
// text is declined: a lone CR or LF beside CR LF, a CR at the end, a
// quote, a byte not ASCII.
TEST(AsciiLinesTest, PiecesHoldTheLinesOfPlainTexts)
{
    TempFolder dir;
    const struct {
        const char* name;
        std::string text;
        bool taken;
    } fixed[] = {
        {"lf", "a\nb\n", true},
        {"crlf", "a\r\nb\r\nc", true},
        {"blank lines", "\r\n\r\nx\r\n\r\n y\r\n", true},
        {"blank lf lines", "\n\nx\n\n\n", true},
        {"blanks only", "  \n\t\n \t\n", true},
        {"long line", "1 2 3\n" + std::string(3000, '7') + "\n4 5 6", true},
        {"one line", "no break at all", true},
        {"crlf and lf", "a\r\nb\nc\r\n", false},
        {"one crlf", "a\r\nb\nc\n", false},
        {"lone cr", "a\rb\n", false},
        {"cr at end", "a\r\nb\r", false},
        {"double quote", "a \"b\"\nc\n", false},
        {"quote opens a line", "a\n'b\nc'\n", false},
        {"high byte", "a\n\xC3\xA9\n", false},
        {"nul", std::string("a\n\0b\n", 5), false},
    };
    for (const auto& c : fixed)
        for (size_t pieceBytes : {size_t(1), size_t(2), size_t(5), size_t(64), size_t(1) << 20}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(pieceBytes));
            std::vector<std::wstring> lines, rest;
            ASSERT_EQ(PieceLines(c.text, 0, pieceBytes, lines), c.taken);
            const size_t second = c.text.find('\n') + 1;
            ASSERT_EQ(PieceLines(c.text, second, pieceBytes, rest), c.taken); // the whole text decides
            if (!c.taken)
                continue;
            const std::vector<std::wstring> want = NonEmpty(DecodedLines(WriteText(dir, L"fixed.txt", c.text)));
            EXPECT_EQ(lines, want);
            const bool firstEmpty = c.text[0] == '\n' || c.text[0] == '\r';
            if (second > 0) {
                EXPECT_EQ(rest, std::vector<std::wstring>(want.begin() + (firstEmpty || want.empty() ? 0 : 1), want.end()));
            }
        }

    RandomText r(77);
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        const bool crlf = r.Below(2);
        const bool spoil = r.Below(4) == 0;
        std::string text;
        for (size_t i = 0, n = r.Below(60); i < n; ++i)
            text += r.Pick({"a", "bc", " ", "\t", "1.5", "vertex", "-0"}) + std::string(r.Below(3) ? "" : crlf ? "\r\n" : "\n");
        if (spoil)
            text.insert(r.Below(text.size() + 1), r.Pick({"\r", "\"", "'", "\x80", crlf ? "\n" : "\r\n"}));
        SCOPED_TRACE(text);
        std::vector<std::wstring> lines;
        const bool taken = PieceLines(text, 0, 1 + r.Below(12), lines);
        if (!spoil) {
            EXPECT_TRUE(taken);
        }
        if (taken && !text.empty()) {
            EXPECT_EQ(lines, NonEmpty(DecodedLines(WriteText(dir, L"random.txt", text))));
        }
    }

    // Texts of thousands of bytes, counted in blocks: runs of breaks longer
    // than a block, a CR LF or a spoiling byte anywhere.
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        const bool crlf = r.Below(2);
        const std::string br = crlf ? "\r\n" : "\n";
        std::string text;
        for (const size_t size = 2000 + r.Below(3000); text.size() < size;) {
            text += r.Pick({"a", "bc", " ", "\t", "1.5", "vertex", "-0"});
            if (r.Below(3) == 0)
                text += br;
            if (r.Below(100) == 0)
                for (size_t k = 0, n = 200 + r.Below(400); k < n; ++k)
                    text += br;
        }
        // A DEL is plain ASCII; every other insert declines the text. None
        // parts a CR LF.
        const std::string spoiler = r.Below(3) ? "" : r.Pick({"\r", "\"", "'", "\x80", "\x7F", crlf ? "\n" : "\r\n"});
        size_t at = r.Below(text.size() + 1);
        at += at > 0 && text[at - 1] == '\r';
        text.insert(at, spoiler);
        SCOPED_TRACE(text);
        const size_t pieceBytes = std::vector<size_t>{239, 240, 241, 1000, size_t(1) << 20}[r.Below(5)];
        std::vector<std::wstring> lines;
        const bool taken = PieceLines(text, 0, pieceBytes, lines);
        EXPECT_EQ(taken, spoiler.empty() || spoiler == "\x7F");
        if (taken) {
            EXPECT_EQ(lines, NonEmpty(DecodedLines(WriteText(dir, L"random.txt", text))));
        }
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

// A file of one read part is split from the bytes its first pass kept, a
// longer one part by part: sizes at a part and a byte either side, with a
// CR LF across the end of the first part, in a text of CR LF lines and in
// one of lone breaks (which splits at every break).
TEST(AsciiLinesTest, LinesOfOneReadPartAndJustMore)
{
    TempFolder dir;
    constexpr size_t kPart = size_t(1) << 20;
    for (const std::string body : {"v 1 2 3\r\n", "v 1\n2\r"}) {
        for (size_t size : {kPart - 1, kPart, kPart + 1}) {
            std::string text;
            while (text.size() < size)
                text += body;
            text.resize(size);
            text.replace(size > kPart ? kPart - 1 : size - 2, 2, "\r\n");
            SCOPED_TRACE(testing::Message() << body.size() << " " << size);
            const std::wstring path = WriteText(dir, L"part.txt", text);
            std::vector<std::wstring> lines;
            ASSERT_TRUE(ByteLines(path, lines));
            EXPECT_TRUE(lines == DecodedLines(path));
        }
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

namespace {

// A PLY file of tens of thousands of lines (many pieces of the parallel
// road) in one kind of break: long runs of one colour and texture number
// (large sets) broken by odd lines; values repeated, -0, NaN, inf and
// out-of-range texts, float and integer colours, faces that name no
// vertex, list counts beyond their tokens, blank and blank-looking lines,
// counts that miss the lines present, an element between the faces and a
// second vertex element after them.
std::string LargePly(RandomText& r, size_t vertices, size_t faces)
{
    const char* const br = r.Below(2) ? "\r\n" : "\n";
    std::string text;
    const auto line = [&](const std::string& s) { text += s + br; };
    line("ply");
    line("format ascii 1.0");
    line("comment TextureFile stone.png");
    const bool normals = r.Below(2), texNumber = r.Below(2), texCoords = r.Below(2);
    line("element vertex " + std::to_string(vertices - r.Below(3) + r.Below(3)));
    for (const char* p : {"property float x", "property float y", "property double z"})
        line(p);
    if (normals)
        for (const char* p : {"property float nx", "property float ny", "property float nz"})
            line(p);
    line(std::string("property ") + r.Pick({"uchar", "float", "int"}) + " red");
    line("element face " + std::to_string(faces - r.Below(3) + r.Below(3)));
    line("property list uchar int vertex_indices");
    if (texNumber)
        line("property uchar texnumber");
    if (texCoords)
        line("property list uchar float texcoord");
    if (r.Below(2))
        for (const char* p : {"element extra 3", "property float q"})
            line(p);
    if (r.Below(2))
        for (const char* p : {"element vertex 50", "property float x", "property uchar red"})
            line(p);
    line("end_header");
    const auto value = [&] {
        return r.Below(4) ? std::to_string(int(r.Below(9)) - 3) + (r.Below(2) ? ".5" : "")
                          : std::string(r.Pick({"-0", "-0.0", "nan", "inf", "1e400", "0.1", "255", "300", "abc"}));
    };
    const auto odd = [&] {
        if (r.Below(200) == 0)
            text += br; // blank line
        if (r.Below(300) == 0)
            line(r.Pick({" ", "\t", " \t "}));
        return r.Below(100) == 0;
    };
    std::string l;
    const auto word = [&l](const std::string& w) {
        if (!l.empty())
            l += ' ';
        l += w;
    };
    for (size_t v = 0; v < vertices; ++v) {
        l.clear();
        if (odd()) {
            for (int k = 0, n = int(r.Below(12)); k < n; ++k)
                word(value());
        } else {
            for (int k = 0; k < (normals ? 6 : 3); ++k)
                word(value());
            word(std::to_string(v / 3000)); // the colour in runs
        }
        line(l);
    }
    for (size_t f = 0; f < faces; ++f) {
        const size_t n = 3 + r.Below(2), near = f * vertices / faces;
        l.clear();
        word(std::to_string(odd() ? 9 : n));
        for (size_t k = 0; k < n; ++k)
            word(std::to_string(r.Below(50) ? int(near + r.Below(30)) : int(r.Below(vertices + 60)) - 1));
        if (texNumber)
            word(std::to_string(f / 5000));
        if (texCoords) {
            word(std::to_string(2 * n));
            for (size_t k = 0; k < 2 * n; ++k)
                word(value());
        }
        line(l);
    }
    for (int k = 0; k < 60; ++k) {
        l.clear();
        word(value());
        word(value());
        line(l);
    }
    return text;
}

} // namespace

// The parallel road takes every large file of LF or CR LF lines and gives
// the models of the decoded text, bit for bit in both result types, on one
// thread and on eight; the last file has enough vertices that equal values
// are grouped on several threads.
TEST(AsciiLinesTest, PlyInPiecesEqualsTheDecodedRoadOnAnyThreadCount)
{
    TempFolder dir;
    RandomText r(2026);
    const struct {
        size_t vertices, faces;
    } sizes[] = {{8000, 12000}, {8000, 12000}, {8000, 12000}, {40000, 50000}};
    for (int round = 0; round < int(std::size(sizes)) && !HasFailure(); ++round) {
        const auto [vertices, faces] = sizes[round];
        const std::wstring path = WriteText(dir, L"large.ply", LargePly(r, vertices + r.Below(8000), faces + r.Below(8000)));
        const GonsA gons = PLY_ReadGonsA(path.c_str(), TextRoad::Decoded);
        const d3D_PgonsA pgons = PLY_ReadPgonsA(path.c_str(), TextRoad::Decoded);
        EXPECT_GT(gons.size(), 3u);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectPiecesOnAnyThreads(path, gons, &pgons);
    }
}

namespace {

// A PLY file of a few sets of tens of thousands of corners (two colours
// in long runs, broken by faces whose first index names no vertex) over
// vertices of few distinct values: repeated points and normals, -0, NaN,
// zero normals; corners naming no vertex; texture coordinates if asked.
// With unkeyed, the middle half of the faces is one set of faces whose
// first index names no vertex, of one to six corners, some naming none.
std::string LargeSetsPly(RandomText& r, size_t vertices, size_t faces, bool normals, bool texCoords, bool unkeyed)
{
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(vertices) +
                       "\nproperty float x\nproperty float y\nproperty float z\n";
    if (normals)
        text += "property float nx\nproperty float ny\nproperty float nz\n";
    text += "property uchar red\nelement face " + std::to_string(faces) + "\nproperty list uchar int vertex_indices\n";
    if (texCoords)
        text += "property list uchar float texcoord\n";
    text += "end_header\n";
    const auto value = [&] {
        return r.Below(40) ? std::to_string(r.Below(30)) : std::string(r.Pick({"-0", "0", "-0.0", "nan", "2.5", "inf"}));
    };
    for (size_t v = 0; v < vertices; ++v) {
        text += value() + " " + value() + " " + value();
        if (normals)
            text += r.Below(4) ? " " + value() + " " + value() + " " + value() : std::string(" 0 -0 0");
        text += v < vertices / 2 ? " 1\n" : " 2\n";
    }
    for (size_t f = 0; f < faces; ++f) {
        const bool noKey = unkeyed && f >= faces / 4 && f < faces / 4 * 3;
        const size_t n = noKey ? 1 + r.Below(6) : 3 + r.Below(2), near = f * vertices / faces;
        text += std::to_string(n);
        for (size_t k = 0; k < n; ++k) {
            long m = long(std::min(near + r.Below(30), vertices - 1));
            if (noKey && (k == 0 || r.Below(3) == 0))
                m = r.Below(2) ? long(vertices + r.Below(5)) : -1;
            else if (k == 0 && f % 15000 == 7)
                m = long(vertices + 3); // no key colour: a set of its own
            else if (k > 0 && r.Below(40) == 0)
                m = long(r.Below(vertices + 20)) - 1;
            text += " " + std::to_string(m);
        }
        if (texCoords) {
            text += " " + std::to_string(2 * n);
            for (size_t k = 0; k < 2 * n; ++k)
                text += " " + value();
        }
        text += "\n";
    }
    return text;
}

} // namespace

// Sets of tens of thousands of corners, over vertices whose equal values
// are grouped on several threads, give the decoded road's model, on one
// thread and on eight; so does a large set of faces without a key colour,
// some of them without a corner that names a vertex.
TEST(AsciiLinesTest, PlyOfLargeSetsInPiecesEqualsTheDecodedRoad)
{
    TempFolder dir;
    RandomText r(41);
    const struct {
        bool normals, texCoords, unkeyed;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.normals ? "normals" : "no normals") + (c.texCoords ? ", texture coordinates" : "") +
                     (c.unkeyed ? ", faces without key" : ""));
        const std::wstring path =
            WriteText(dir, L"sets.ply", LargeSetsPly(r, 40000, 60000, c.normals, c.texCoords, c.unkeyed));
        const GonsA gons = PLY_ReadGonsA(path.c_str(), TextRoad::Decoded);
        ASSERT_GE(gons.size(), 4u);
        size_t largest = 0;
        for (const Gons1& set : gons)
            largest = std::max(largest, set.Faces().CornerCount());
        EXPECT_GT(largest, 50000u);
        ExpectPiecesOnAnyThreads(path, gons);
    }
}

// Faces of one size in long runs, broken by faces of another size at the
// file's first face, inside a piece, at its last face, by empty faces, by
// a quad every few thousand faces, or not at all: read in pieces (whose
// face lists hold no face ends while every face has the first one's size)
// as on the decoded road.
TEST(AsciiLinesTest, PlyFaceSizesChangingAnywhereEqualTheDecodedRoad)
{
    TempFolder dir;
    constexpr size_t kVertices = 12000, kFaces = 24000;
    const struct {
        const char* name;
        size_t every, at, size; // the odd faces: at, at + every, ...
    } cases[] = {{"one size", 0, kFaces, 3},   {"first face", 0, 0, 4},       {"inside", 0, 9001, 4},
                 {"last face", 0, kFaces - 1, 5}, {"empty faces", 13997, 3, 0}, {"a quad every 2999", 2999, 1, 4}};
    std::mt19937 rng(90);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(kVertices) +
                           "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                           std::to_string(kFaces) + "\nproperty list uchar int vertex_indices\nend_header\n";
        for (size_t v = 0; v < kVertices; ++v)
            text += std::to_string(rng() % 90) + " " + std::to_string(rng() % 90) + " " + std::to_string(v % 3) + "\n";
        for (size_t f = 0; f < kFaces; ++f) {
            const bool odd = f == c.at || (c.every && f > c.at && (f - c.at) % c.every == 0);
            const size_t n = odd ? c.size : 3;
            text += std::to_string(n);
            for (size_t k = 0; k < n; ++k)
                text += " " + std::to_string((f * kVertices / kFaces + rng() % 20) % (kVertices + 2));
            text += "\n";
        }
        const std::wstring path = WriteText(dir, L"sizes.ply", text);
        const GonsA gons = PLY_ReadGonsA(path.c_str(), TextRoad::Decoded);
        const d3D_PgonsA pgons = PLY_ReadPgonsA(path.c_str(), TextRoad::Decoded);
        ASSERT_EQ(gons.size(), 1u);
        ASSERT_EQ(gons[0].Faces().size(), kFaces);
        ExpectPiecesOnAnyThreads(path, gons, &pgons);
    }
}

// Files the parallel road declines (a quote, a lone CR, CR LF beside LF, a
// byte not ASCII, no "end_header") read line by line with the same result.
TEST(AsciiLinesTest, PlyDeclinedByThePiecesReadsLineByLine)
{
    TempFolder dir;
    const std::string body = "element vertex 3\nproperty float x\nproperty float y\nelement face 1\n"
                             "property list uchar int vertex_indices\n";
    const struct {
        const char* name;
        std::string text;
        bool taken;
    } cases[] = {
        {"plain", "ply\n" + body + "end_header\n0 0\n1 0\n0 1\n3 0 1 2\n", true},
        {"quote", "ply\n" + body + "end_header\n0 0\n\"1 0\n0\" 1\n3 0 1 2\n", false},
        {"lone cr", "ply\n" + body + "end_header\n0 0\r1 0\n0 1\n3 0 1 2\n", false},
        {"crlf beside lf", "ply\r\n" + body + "end_header\r\n0 0\r\n1 0\n0 1\r\n3 0 1 2\r\n", false},
        {"not ascii", "ply\ncomment \xC3\xA9\n" + body + "end_header\n0 0\n1 0\n0 1\n3 0 1 2\n", false},
        {"no end", "ply\n" + body + "0 0\n1 0\n0 1\n3 0 1 2\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = WriteText(dir, L"declined.ply", c.text);
        const std::optional<GonsA> pieces = PLY_ReadGonsAInPieces(path.c_str());
        EXPECT_EQ(pieces.has_value(), c.taken);
        EXPECT_EQ(PLY_ReadPgonsAInPieces(path.c_str()).has_value(), c.taken);
        const GonsA decoded = PLY_ReadGonsA(path.c_str(), TextRoad::Decoded);
        ExpectSameGons(GonsA_FromPLY(path.c_str()), decoded);
        if (pieces)
            ExpectSameGons(*pieces, decoded);
        ExpectSamePgons(PgonsA_FromPLY(path.c_str()), PLY_ReadPgonsA(path.c_str(), TextRoad::Decoded));
    }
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

// The last set's points are the vertices' own list with each value moved
// to its first use: vertices met in any order (cycles, chains through
// unused vertices), equal values whose first use is not their first vertex
// (-0 met before 0), a NaN point met twice (each use a point of its own,
// copied out), a set before the last one: the decoded road's model, bit for
// bit.
TEST(AsciiLinesTest, PlyPointsMovedToTheirFirstUseEqualTheDecodedRoad)
{
    TempFolder dir;
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\n"
                               "property float z\nproperty uchar red\nelement face 2\n"
                               "property list uchar int vertex_indices\nend_header\n";
    const std::string plain = "0 0 0 1\n1 0 0 1\n2 0 0 1\n3 0 0 1\n4 0 0 1\n5 0 0 1\n";
    const struct {
        const char* name;
        std::string vertices, faces;
        size_t points;
    } cases[] = {
        {"reversed: cycles", plain, "3 5 4 3\n3 2 1 0\n", 6},
        {"rotated: one cycle", plain, "3 1 2 3\n3 4 5 0\n", 6},
        {"unused vertices: chains", plain, "3 4 5 1\n3 1 5 4\n", 3},
        {"a chain of places", plain, "3 1 2 5\n3 5 2 1\n", 3},
        {"a chain, a cycle and a place kept", plain, "3 1 0 5\n3 3 1 0\n", 4},
        {"-0 met first", "0 0 0 1\n-0 0 0 1\n2 0 0 1\n3 0 -0 1\n4 0 0 1\n3 0 0 1\n", "3 1 0 2\n3 5 3 4\n", 4},
        {"NaN met twice", "0 0 0 1\nnan 0 0 1\n2 0 0 1\n3 0 0 1\n4 0 0 1\n5 0 0 1\n", "3 1 0 2\n3 3 1 5\n", 6},
        {"two sets", "0 0 0 1\n1 0 0 1\n2 0 0 1\n3 0 0 2\n4 0 0 2\n5 0 0 2\n", "3 2 1 0\n3 5 4 3\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = WriteText(dir, L"order.ply", header + c.vertices + c.faces);
        const GonsA decoded = PLY_ReadGonsA(path.c_str(), TextRoad::Decoded);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded.back().Points().size(), c.points);
        ExpectPiecesOnAnyThreads(path, decoded);
    }
}
