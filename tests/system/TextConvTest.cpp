/*
 * Covers text conversion: escaping, safe file names, line breaks, widths, byte counts, and
 * replacing in lists of lines and in files. The conversions are tables of input and expected
 * output. The file tests each work in their own scratch folder and compare raw bytes, so encoding
 * and line ends are checked too. Failing calls are followed by a look at the files, which must be
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/File.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TextConv.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"

namespace {

struct TextRow {
    const wchar_t* in;
    const wchar_t* out;
};

// The backslash is the one character where the two escapes differ, and its
// escape is not read again.
TEST(TextConv, EscapeTextDoublesBackslashes)
{
    const TextRow rows[] = {
        {L"\t\n\r\"',", L"\\t\\n\\r\\x22\\x27\\x2c"},
        {L"a\\nb", L"a\\\\nb"},
        {L"\\\\", L"\\\\\\\\"},
        {L"\\", L"\\\\"},
        {L"x\\,y\\", L"x\\\\\\x2cy\\\\"},
        {L"", L""},
        {L"日本", L"日本"},
    };
    for (const TextRow& r : rows)
        EXPECT_EQ(EscapeText(r.in).Std(), r.out) << testing::PrintToString(std::wstring(r.in));
    // This form writes the backslash as the hex escape \x5c, where EscapeText doubles it.
    EXPECT_EQ(EscapeTextW(L"a\\nb"), L"a\\x5cnb");
}

TEST(TextConv, MakeFileNameSafe)
{
    // Each character is replaced by exactly one other, so the length stays the same. In the second
    // row the first seven become dots, the next five (space / : ? \) underscores, then * becomes x
    // and the angle brackets become round ones.
    const TextRow rows[] = {
        {L"C:\\dir\\f.txt", L"C__dir_f.txt"},
        {L"\t\n\r\",;| /:?\\*<>", L"......._____x()"},
        {L"名前 1.dat", L"名前_1.dat"},
        {L"", L""},
    };
    for (const TextRow& r : rows)
        EXPECT_EQ(MakeFileNameSafe(r.in).Std(), r.out) << testing::PrintToString(std::wstring(r.in));
}

TEST(TextConv, ReplaceLineBreaks)
{
    // CR takes the first character of the replacement and LF takes the rest. With "<>>" the text
    // LF CR therefore gives ">>" and then "<", and with the single "|" a lone LF simply
    // disappears.
    struct Row {
        const wchar_t* text;
        const wchar_t* replacement;
        const wchar_t* out;
    } const rows[] = {
        {L"a\r\nb", L"\t\t", L"a\t\tb"},
        {L"a\r\nb\nc", L"|", L"a|bc"},
        {L"a\r\nb\rc\n", L"", L"abc"},
        {L"\n\r", L"<>>", L">><"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReplaceLineBreaks(r.text, r.replacement).Std(), r.out) << testing::PrintToString(std::wstring(r.text));
}

TEST(TextConv, WidthsDigitsAndFullWidth)
{
    EXPECT_EQ(TextDisplayWidth(L"あいう"), 6);
    EXPECT_EQ(TextDisplayWidth(L"ｱｲｳ"), 3);
    EXPECT_EQ(TextDisplayWidth(L"a漢"), 3);
    // The half-width ka and its separate voicing mark join into one full-width character.
    EXPECT_EQ(ToFullWidth(L"Ab1 ｶﾞ").Std(), L"Ａｂ１　ガ");
    EXPECT_EQ(ToFullWidth(L"").Std(), L"");
    // Empty text passes and full-width digits count, but a sign, a space or a decimal point fails.
    const std::pair<const wchar_t*, bool> digits[] = {
        {L"", true}, {L"0123456789", true}, {L"１２", true}, {L"12a", false}, {L"-1", false}, {L" 1", false}, {L"1.5", false},
    };
    for (const auto& [text, all] : digits)
        EXPECT_EQ(IsAllDigits(text), all) << testing::PrintToString(std::wstring(text));
}

TEST(TextConv, ReplaceInLines)
{
    // One pass from the left, in exact case, without reading the replacement again: "aaa" with aa
    // to b gives "ba". The result is no count of hits: it is 1 even when nothing matches, and 0
    // for an empty search text.
    struct Row {
        const wchar_t* find;
        const wchar_t* replace;
        const wchar_t* line;
        const wchar_t* out;
        int result;
    } const rows[] = {
        {L"aa", L"b", L"aaa", L"ba", 1},
        {L"a", L"aa", L"aba", L"aabaa", 1},
        {L"ab", L"", L"xabyab", L"xy", 1},
        {L"A", L"b", L"aaa", L"aaa", 1},
        {L"q", L"q", L"qq", L"qq", 1},
        {L"", L"x", L"abc", L"abc", 0},
    };
    for (const Row& r : rows) {
        CStringArray lines;
        lines.Add(r.line);
        // Holds none of the search texts that could match, so it must come through every row
        // unchanged.
        lines.Add(L"none");
        EXPECT_EQ(ReplaceInLines(r.find, r.replace, lines), r.result);
        EXPECT_EQ(lines[0].Std(), r.out) << testing::PrintToString(std::wstring(r.line));
        EXPECT_EQ(lines[1].Std(), L"none");
    }
}

// The walks read the UTF-16LE bytes against the code page 932 lead bytes
// (0x81-0x9F, 0xE0-0xFC) and stop at the length in characters, not bytes.
TEST(TextConv, ByteWalksOverTheStorage)
{
    // In the row with U+0081 the walk reads 41, 00 and the pair 81 00, and ends at byte 4 because
    // the text has four characters: one double, four bytes. Its literal is split because B and C
    // are hex digits and would otherwise extend the \x81 escape.
    struct Row {
        std::wstring text;
        int doubles;
        int bytesOf1;
        int bytesOfAll;
        int charsInPrefix2;
    } const rows[] = {
        {L"AB", 0, 1, 2, 2},
        {L"あい", 0, 1, 2, 2},         // 42 30 44 30: no lead byte
        {L"め", 1, 2, 2, 0},           // 81 30
        {L"ムム", 1, 2, 2, 1},         // E0 30 E0 30: the walk ends at byte 2
        {L"A\x81" L"BC", 1, 1, 4, 2},  // 41 00 81 00 42 00 43 00
        {L"", 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.text));
        EXPECT_EQ(CountDoubleByteChars(r.text), r.doubles);
        EXPECT_EQ(BytesOfChars(r.text, 1), r.bytesOf1);
        // Asking for more characters than there are stops at the end of the walk.
        EXPECT_EQ(BytesOfChars(r.text, 100), r.bytesOfAll);
        EXPECT_EQ(BytesOfChars(r.text, 0), 0);
        EXPECT_EQ(CharsInBytePrefix(r.text, 2), r.charsInPrefix2);
    }
}


// Takes the bytes up to the terminating zero and leaves that out, so the literals passed in must
// not contain a zero byte.
ByteVec Bytes(const char* s) { return ByteVec(s, s + std::strlen(s)); }

// The target holds the replaced lines in the stored form of the framework's
// text files (Shift-JIS under code page 932), a CR LF after every line.
TEST(TextConv, ReplaceInTextFile)
{
    ScratchFolder dir;
    const std::wstring src = dir.WidePath() + L"\\src.txt", dst = dir.WidePath() + L"\\dst.txt";
    ASSERT_TRUE(SaveTextUTF8(src, L"日本語 aaa\r\nno\r\nlast a", true));
    EXPECT_TRUE(ReplaceInTextFile(L"a", L"本", src.c_str(), dst.c_str()));
    // In Shift-JIS the inserted character is 96 7B: it appears three times for aaa, and once
    // inside "last". The last line had no line end in the source and gains one here.
    EXPECT_EQ(ReadFileBytes(dst), Bytes("\x93\xfa\x96\x7b\x8c\xea \x96\x7b\x96\x7b\x96\x7b\r\nno\r\nl\x96\x7bst \x96\x7b\r\n"));
    // An empty target path rewrites the source.
    EXPECT_TRUE(ReplaceInTextFile(L"no", L"yes", src.c_str(), L""));
    // The letters a are still there, so the first call left the source alone.
    EXPECT_EQ(LoadText(src), L"日本語 aaa\r\nyes\r\nlast a\r\n");
}

TEST(TextConv, ReplaceInTextFileFailuresLeaveTheTarget)
{
    ScratchFolder dir;
    const std::wstring src = dir.WidePath() + L"\\src.txt", dst = dir.WidePath() + L"\\dst.txt";
    ASSERT_TRUE(WriteFileBytes(src, Bytes("abc\r\n")));
    // Known contents in the target show whether a failing call has opened and emptied it.
    ASSERT_TRUE(WriteFileBytes(dst, Bytes("keep")));
    // Three ways to fail: a source that does not exist, an empty search text, and no paths at all.
    EXPECT_FALSE(ReplaceInTextFile(L"a", L"b", (dir.WidePath() + L"\\missing.txt").c_str(), dst.c_str()));
    EXPECT_FALSE(ReplaceInTextFile(L"", L"b", src.c_str(), dst.c_str()));
    EXPECT_FALSE(ReplaceInTextFile(L"a", L"b", L"", L""));
    EXPECT_EQ(ReadFileBytes(dst), Bytes("keep"));
    EXPECT_EQ(ReadFileBytes(src), Bytes("abc\r\n"));
}

// The write test neither truncates a file nor leaves one it made.
TEST(TextConv, CanOpenForReadAndWrite)
{
    ScratchFolder dir;
    const std::wstring file = dir.WidePath() + L"\\f.txt", fresh = dir.WidePath() + L"\\new.txt";
    ASSERT_TRUE(WriteFileBytes(file, Bytes("data")));
    EXPECT_TRUE(CanOpenForRead(file.c_str(), CFile::modeRead));
    EXPECT_FALSE(CanOpenForRead(fresh.c_str(), CFile::modeRead));
    // modeCreate on its own would empty an existing file; the contents are read back below to show
    // that the test does not.
    EXPECT_TRUE(CanOpenForWrite(file.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(ReadFileBytes(file), Bytes("data"));
    EXPECT_TRUE(CanOpenForWrite(fresh.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(FileExistsW(fresh));
    // A missing parent folder makes the answer false, as the file could not be created there.
    EXPECT_FALSE(CanOpenForWrite((dir.WidePath() + L"\\no\\dir.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
}

} // namespace
