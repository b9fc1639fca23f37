// The text document: its line split, loading, saving and prepending, and
// ReadTextLines over every encoding.
#include <cstdint>
#include <omp.h>
#include <random>
#include <string>
#include <vector>

#include "platform/UtfBytes.h"
#include "productdata/iDocText.h"
#include "system/TextEncoding.h"
#include "tests/productdata/DocFixture.h"

namespace {

class iDocTextTest : public DocFixture {};

using Lines = std::vector<std::wstring>;

std::vector<std::wstring> SplitOf(const std::wstring& text)
{
    iDocText doc;
    doc.SetText(text);
    return doc.GetLines();
}

} // namespace

TEST(iDocText, LineSplitTable)
{
    const struct {
        const wchar_t* text;
        Lines lines;
    } cases[] = {
        {L"a\r\nb\r\n", {L"a", L"b"}},
        {L"a\nb\n", {L"a", L"b"}},
        {L"a\rb", {L"a", L"b"}},
        {L"a\r\n\r\nb", {L"a", L"", L"b"}},
        {L"a", {L"a"}},
        // One line and its break: the second split at single CR and LF.
        {L"a\r\n", {L"a", L""}},
        {L"", {}},
        {L"\r\n", {L"", L""}},
        // CR LF lines keep a lone LF inside a line.
        {L"a\nb\r\nc\r\n", {L"a\nb", L"c"}},
        {L"a\r\rb\r\nc", {L"a\r\rb", L"c"}},
        // A quoted run at a line's start keeps its breaks; one later does not.
        {L"\"q\r\nr\"\r\nx", {L"\"q\r\nr\"", L"x"}},
        {L"x \"q\r\nr\"", {L"x \"q", L"r\""}},
        {L"'open\r\nrest\r\n", {L"'open\r\nrest\r\n"}},
        {L"a\r\n'b\r\nc'd\r\ne", {L"a", L"'b\r\nc'd", L"e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(c.lines, SplitOf(c.text));
    }
}

TEST(iDocText, TextAndLinesReplaceEachOther)
{
    iDocText doc;
    doc.SetLines({L"a", L"b"});
    EXPECT_EQ(L"a\r\nb\r\n", doc.GetText());
    doc.SetText(L"x");
    EXPECT_EQ(L"x", doc.GetText());
    // The split lines are kept, and the text is then made from them.
    EXPECT_EQ((Lines{L"x"}), doc.GetLines());
    EXPECT_EQ(L"x\r\n", doc.GetText());
    doc.SetLines({L"only"});
    EXPECT_EQ((Lines{L"only"}), doc.GetLines());
}

TEST_F(iDocTextTest, LoadAndSave)
{
    iDocText doc;
    EXPECT_FALSE(doc.Load(P("missing.txt")));
    EXPECT_EQ(P("missing.txt"), doc.GetPath());
    Put("empty.txt", "");
    EXPECT_TRUE(doc.Load(P("empty.txt")));
    EXPECT_TRUE(doc.GetLines().empty());
    // A file whose text ends before its first character.
    Put("nul.txt", std::string("\0abc", 4));
    EXPECT_FALSE(doc.Load(P("nul.txt")));

    doc.SetLines({L"\u3042"});
    ASSERT_TRUE(doc.SaveUTF16(P("u16.txt")));
    EXPECT_EQ(std::string("\xFF\xFE\x42\x30\r\0\n\0", 8), Get("u16.txt"));
    ASSERT_TRUE(doc.SaveUTF8(P("u8.txt"), false));
    EXPECT_EQ("\xE3\x81\x82\r\n", Get("u8.txt"));
    ASSERT_TRUE(doc.SaveUTF8(P("u8m.txt"), true));
    EXPECT_EQ("\xEF\xBB\xBF\xE3\x81\x82\r\n", Get("u8m.txt"));
    EXPECT_EQ(P("u8m.txt"), doc.GetPath());
    ASSERT_TRUE(doc.Open(P("u16.txt")));
    EXPECT_EQ(L"\u3042\r\n", doc.GetText());
}

TEST_F(iDocTextTest, PrependLinesPutsNewLinesFirst)
{
    const std::wstring log = CopyFixture("prepend_old.txt", "log.txt");
    ASSERT_TRUE(PrependLinesUTF8(log, {L"new"}));
    EXPECT_EQ(Fixture("prepend_new.txt"), Get("log.txt"));
    ASSERT_TRUE(PrependLinesUTF8(P("fresh.txt"), {L"a", L"b"}));
    EXPECT_EQ("\xEF\xBB\xBF" "a\r\nb\r\n", Get("fresh.txt"));
}

// ReadTextLines streams the file and gives what a loaded document gives,
// in every encoding the reader detects.
TEST_F(iDocTextTest, ReadTextLinesMatchesTheDocument)
{
    const std::wstring texts[] = {L"a\r\n\u5893\r\n\r\nb", L"x\ny\n", L"one\r\n", L"\"q\r\nr\"\r\ns", L"solo",
                                  // Breaks other than CR LF count only when CR LF gives fewer than two lines.
                                  L"a\nb\r\n", L"a\nb\r\nc", L"\"q\nr\" s\nt", L"\r\n", L"x\r", L"a\rb\n\r\n"};
    for (const auto& text : texts) {
        const Lines expected = SplitOf(text);
        const std::string encodings[] = {
            WideToUtf8(text), "\xEF\xBB\xBF" + WideToUtf8(text),
            "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian),
            "\xFE\xFF" + WideToUtf16(text, ByteOrder::BigEndian), WideToCp932(text.c_str())};
        for (const auto& bytes : encodings) {
            SCOPED_TRACE(testing::Message() << "bytes " << testing::PrintToString(bytes));
            Put("t.txt", bytes);
            EXPECT_EQ(expected, ReadTextLines(P("t.txt")));
        }
    }
    EXPECT_TRUE(ReadTextLines(P("missing.txt")).empty());
    Put("e.txt", "");
    EXPECT_TRUE(ReadTextLines(P("e.txt")).empty());
}

// The line source hands out the same lines one at a time and stops when
// asked; with anyBreak every CR and every LF ends a piece.
TEST_F(iDocTextTest, ScanTextLinesHandsOutLinesOneByOne)
{
    struct Case {
        std::string bytes;
        Lines crLf, anyBreak;
    } cases[] = {
        {"a\r\nb\r\n", {L"a", L"b"}, {L"a", L"", L"b", L""}},
        {"a\rb\rc", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}},
        {"x\ny", {L"x", L"y"}, {L"x", L"y"}},
        {"one\r\n", {L"one", L""}, {L"one", L""}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        Put("s.txt", c.bytes);
        for (bool anyBreak : {false, true}) {
            Lines got;
            ScanTextLines(P("s.txt"), anyBreak, [&got](std::wstring& line) {
                got.push_back(line);
                return true;
            });
            EXPECT_EQ(got, anyBreak ? c.anyBreak : c.crLf);
        }
    }
    Put("s.txt", "1\r\n2\r\n3\r\n4\r\n");
    Lines first;
    ScanTextLines(P("s.txt"), false, [&first](std::wstring& line) {
        first.push_back(line);
        return first.size() < 2;
    });
    EXPECT_EQ(first, (Lines{L"1", L"2"}));
}

// A text larger than the reader's parts, its lines crossing part borders.
TEST_F(iDocTextTest, ReadTextLinesAcrossParts)
{
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 40000; ++i) {
        std::wstring line = std::to_wstring(i) + L" \u5893\u77F3 " + std::wstring(i % 17, L'x');
        expected.push_back(line);
        bytes += WideToCp932(line.c_str()) + "\r\n";
    }
    Put("big.txt", bytes);
    EXPECT_EQ(expected, ReadTextLines(P("big.txt")));
    // The same lines ended by LF alone: the CR LF split gives one line, so
    // every break ends a line.
    std::string lf;
    for (const std::wstring& line : expected)
        lf += WideToCp932(line.c_str()) + "\n";
    Put("lf.txt", lf);
    EXPECT_EQ(expected, ReadTextLines(P("lf.txt")));
}

namespace {

// The lines scan hands its sink, as texts, ASCII bytes widened; at most
// limit lines (the sink stops there).
template <typename Scan> Lines CollectViews(const Scan& scan, size_t limit)
{
    Lines got;
    scan([&](TextLineView& line) {
        EXPECT_TRUE(!line.text || line.bytes.empty());
        for (char c : line.bytes)
            EXPECT_LT(static_cast<unsigned char>(c), 0x80);
        got.push_back(line.text ? *line.text : std::wstring(line.bytes.begin(), line.bytes.end()));
        return got.size() < limit;
    });
    return got;
}

// The lines of ScanTextLineViews.
Lines ViewLines(const std::wstring& path, bool anyBreak, size_t limit = SIZE_MAX)
{
    return CollectViews([&](const auto& sink) { ScanTextLineViews(path, anyBreak, sink); }, limit);
}

// The lines of one more scan of views.
Lines ViewLines(TextLineViews& views, bool anyBreak, size_t limit = SIZE_MAX)
{
    return CollectViews([&](const auto& sink) { views.Scan(anyBreak, sink); }, limit);
}

Lines ScannedLines(const std::wstring& path, bool anyBreak, size_t limit = SIZE_MAX)
{
    Lines got;
    ScanTextLines(path, anyBreak, [&](std::wstring& line) {
        got.push_back(line);
        return got.size() < limit;
    });
    return got;
}

} // namespace

// The in-place split hands out ScanTextLines's lines: quotes that shield
// breaks, lone CR and LF inside CR LF lines, a CR at the end, the text cut
// at a NUL, marks, code page 932 and UTF-8 lines (also malformed ones next
// to breaks), UTF-16; with and without anyBreak, and stopped early.
TEST_F(iDocTextTest, LineViewsEqualScannedLines)
{
    const std::vector<std::string> fixed{
        "", "\r", "\n", "\r\n", "a\rb\r\nc\nd\r\n", "\"a\r\nb\"c\r\nd\r\n", "'x\ny' z\r\n'unmatched\r\nrest",
        "a\r\n\"\r\n", "a\r\nb\r", "a\0b\r\nc\r\n", "x\r\n\0\r\n\r\n", "\xEF\xBB\xBF" "a\r\n\xE3\x81\x82\r\n",
        "\xEF\xBB\xBF\xE3\x81\r\n\xE3\r\nq", "\x82\xA0\r\n\x82\r\n\x81\"\r\n", "\xFF\xFE" "a\0\r\0\n\0b\0",
        "only\xE9", std::string("\0\r\n", 3)};
    // Random texts over the characters that matter to the split and to
    // the decoders.
    const std::vector<std::string> alphabet{"a", "b", " ", "\"", "'", "\r", "\n", "\r\n", "#", "\xE3\x81\x82", "\x82\xA0",
                                            "\x81", "\xFF", "\xC3\xA9", "\xE3"};
    std::mt19937 rng(40);
    std::vector<std::string> texts = fixed;
    for (int i = 0; i < 150; ++i) {
        std::string text = i % 5 == 0 ? "\xEF\xBB\xBF" : "";
        const int n = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int k = 0; k < n; ++k)
            text += alphabet[std::uniform_int_distribution<size_t>(0, i % 3 == 0 ? 8 : alphabet.size() - 1)(rng)];
        if (i % 37 == 0)
            text += std::string(1, '\0') + "after\r\n";
        texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(texts[i]));
        Put("v.txt", texts[i]);
        for (bool anyBreak : {false, true}) {
            EXPECT_EQ(ViewLines(P("v.txt"), anyBreak), ScannedLines(P("v.txt"), anyBreak)) << anyBreak;
            EXPECT_EQ(ViewLines(P("v.txt"), anyBreak, 2), ScannedLines(P("v.txt"), anyBreak, 2)) << anyBreak;
        }
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(ViewLines(P("missing.txt"), false).empty());
}

// One file's views scanned again and again, with either break rule in any
// order and stopped early, give a new scan's lines each time: CR LF lines
// with lone breaks, too few CR LF lines, a mark and code page 932 lines,
// UTF-16. A file missing at the first scan is found by the next.
TEST_F(iDocTextTest, LineViewsScannedAgainEqualNewScans)
{
    const std::vector<std::string> texts{"a\r\nb\nc\r\nd\re\r\n", "a\rb\r\nc", "\xEF\xBB\xBF" "a\r\n\xE3\x81\x82\r\nb\rc\r\n",
                                         "\x82\xA0\r\n\x82\r\nx\ny\r\n", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0", 12)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        Put("v.txt", text);
        TextLineViews views(P("v.txt"));
        for (bool anyBreak : {false, true, true, false})
            EXPECT_EQ(ViewLines(views, anyBreak), ViewLines(P("v.txt"), anyBreak)) << anyBreak;
        EXPECT_EQ(ViewLines(views, false, 1), ViewLines(P("v.txt"), false, 1));
        EXPECT_EQ(ViewLines(views, true), ViewLines(P("v.txt"), true));
    }
    TextLineViews late(P("late.txt"));
    EXPECT_TRUE(ViewLines(late, false).empty());
    Put("late.txt", "x\r\ny\r\n");
    EXPECT_EQ(ViewLines(late, false), ViewLines(P("late.txt"), false));
    EXPECT_FALSE(ViewLines(late, false).empty());
}

// The end of a byte text searched in ranges on one and on eight threads, at
// several range sizes, against the search of the whole text: no zero, a zero
// and a CR at the ends of the text and of ranges, a CR only after the zero,
// zeros in several ranges, and random texts of zeros, CRs and letters.
TEST(iDocText, ByteTextEndFoundInRangesAsInTheWhole)
{
    const auto whole = [](std::string_view text) {
        const std::string_view kept = text.substr(0, text.find('\0'));
        return ByteTextEnd{kept.size(), kept.find('\r') != std::string_view::npos};
    };
    std::vector<std::string> texts{"", std::string(1, '\0'), "\r", std::string(64, 'a'), "a\rb" + std::string(60, 'c')};
    for (size_t at : {0, 7, 8, 9, 15, 16, 17, 63}) {
        for (const char* pair : {"0", "r", "r0", "0r"}) {
            std::string text(64, 'x');
            for (size_t k = 0; pair[k] && at + k < text.size(); ++k)
                text[at + k] = pair[k] == '0' ? '\0' : '\r';
            texts.push_back(text);
        }
    }
    std::mt19937 rng(4040);
    for (int i = 0; i < 300; ++i) {
        std::string text(std::uniform_int_distribution<size_t>(0, 200)(rng), 'v');
        const int marks = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int k = 0; k < marks && !text.empty(); ++k)
            text[std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng)] = k % 2 ? '\r' : '\0';
        texts.push_back(text);
    }
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::PrintToString(text));
            const ByteTextEnd expected = whole(text);
            for (size_t from : {size_t(0), size_t(1), size_t(20), kTextEndParallelFrom}) {
                const ByteTextEnd got = FindByteTextEnd(text, from);
                EXPECT_EQ(got.size, expected.size) << threads << " " << from;
                EXPECT_EQ(got.cr, expected.cr) << threads << " " << from;
            }
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}
