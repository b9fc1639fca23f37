/*
 * Writes files of chosen bytes into a TempEnv folder and checks what the sniffing, time and
 * text-loading functions report about them. Most tests walk a table: Write stores a row's bytes
 * under a numbered name, and the functions under test are called on the path it returns. Where a
 * function works in parts or in memory, its answer is compared with that of the function that
 * takes the file another way, so the two must keep agreeing. Missing and empty files are checked
 * beside ordinary ones, because the answer for them, such as 0, false or empty text, is part of
 * what callers rely on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/SysTime.h"
#include "system/FileContents.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "tests/system/TempEnv.h"

namespace {

// A failed write is reported by EXPECT and the path still returned; ASSERT would not compile here,
// as it needs a function returning void.
std::wstring Write(const TempEnv& env, const std::string& name, const std::string& bytes)
{
    const std::wstring path = env.Wide("/" + name);
    EXPECT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
    return path;
}

} // namespace

TEST(FileContents, MarksAndArchives)
{
    TempEnv env;
    const struct {
        // A bare literal becomes a string that ends at its first zero byte. Rows that need zeros
        // in the file give a length or append a run such as std::string(18, '\0').
        std::string bytes;
        // 8 stands for the UTF-8 mark, 16 for FF FE, 17 for FE FF and 0 for no mark. An incomplete
        // mark, EF BB or a lone FF, gives 0.
        int bom;
        int bomCS;
        // The four leading bytes decide: PK followed by 03 04, 05 06 or 07 08 counts, PK 01 02
        // does not, and three bytes are too few.
        bool zip;
    } cases[] = {
        {"", 0, 0, false},
        {"\xEF\xBB", 0, 0, false},
        {"\xEF\xBB\xBFx", 8, 8, false},
        {"\xFF\xFE<\0", 16, 16, false},
        {"\xFE\xFF\0<", 17, 17, false},
        {"\xFF", 0, 0, false},
        {std::string("PK\x03\x04", 4), 0, 0, true},
        {std::string("PK\x05\x06", 4) + std::string(18, '\0'), 0, 0, true},
        {std::string("PK\x07\x08", 4), 0, 0, true},
        {std::string("PK\x01\x02", 4), 0, 0, false},
        {"PK\x03", 0, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = Write(env, "f" + std::to_string(n++), c.bytes);
        // n was already advanced by the Write above, so a failure message showing 1 means the
        // first row, file f0.
        EXPECT_EQ(GetFileBom(path.c_str()), c.bom) << n;
        EXPECT_EQ(GetFileBomCS(path.c_str()), c.bomCS) << n;
        EXPECT_EQ(IsZipFile(path.c_str()), c.zip) << n;
    }
    const std::wstring missing = env.Wide("/missing");
    EXPECT_EQ(GetFileBom(missing.c_str()), 0);
    EXPECT_EQ(GetFileBomCS(missing.c_str()), 0);
    EXPECT_FALSE(IsZipFile(missing.c_str()));
    // No shell image extractor here: null even for a file that exists.
    EXPECT_EQ(GetShellThumbnail(env.Wide("/f2").c_str(), 96, 96), nullptr);
}

TEST(FileContents, XmlDeclarationsInAnyReading)
{
    TempEnv env;
    std::string utf16;
    // A zero after each ASCII character gives little-endian UTF-16 without a mark, so a search of
    // the plain bytes for "<?xml" finds nothing.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"))
        utf16 += std::string{c, '\0'};
    const struct {
        std::string bytes;
        // The declaration decides, not the markup: the marked file holding just an <r> element is
        // not XML here.
        bool xml;
    } cases[] = {
        {"<?xml version=\"1.0\"?><r/>", true},
        {utf16, true},
        {std::string(2000, ' ') + "<?xml?>", true}, // past the head: the whole text
        {"\xEF\xBB\xBF<r>no declaration</r>", false},
        {"", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = Write(env, "x" + std::to_string(n++), c.bytes);
        EXPECT_EQ(IsXmlFile(path.c_str()), c.xml) << n;
    }
    EXPECT_FALSE(IsXmlFile(env.Wide("/missing").c_str()));
}

TEST(FileContents, TimesAreSetOneAtATime)
{
    TempEnv env;
    const std::wstring a = Write(env, "a", "a");
    const std::wstring b = Write(env, "b", "b");
    // Both times lie far in the past, so a time set to "now" can be told from either of them.
    const int64_t t1 = 1000000000, t2 = 1200000000;

    ASSERT_TRUE(TouchFile(a, t1));
    F_Time ta(a);
    EXPECT_EQ(ta.GetATime(), t1);
    EXPECT_EQ(ta.GetMTime(), t1);
    // Changes the modification time on disk. The checks below build new F_Time objects, so they
    // see the file's state and not values kept in ta; the access time must still be t1.
    EXPECT_TRUE(ta.SetMTime(t2));
    EXPECT_EQ(F_Time(a).GetATime(), t1);
    EXPECT_EQ(F_Time(a).GetMTime(), t2);

    ASSERT_TRUE(TouchFile(b, t1));
    // The first argument is the target: b takes t2 from a and keeps its own access time t1.
    EXPECT_TRUE(CopyModTime(b.c_str(), a.c_str()));
    EXPECT_EQ(F_Time(b).GetMTime(), t2);
    EXPECT_EQ(F_Time(b).GetATime(), t1);

    const int64_t before = Time64Now();
    // A time of 0 means the current time, hence the comparison with the clock read just before.
    // The modification time stays t2.
    EXPECT_TRUE(TouchAccessTime(b.c_str(), 0));
    EXPECT_GE(F_Time(b).GetATime(), before);
    EXPECT_EQ(F_Time(b).GetMTime(), t2);
    EXPECT_TRUE(TouchFile(a));
    EXPECT_GE(F_Time(a).GetMTime(), before);

    // These two checks need b's modification time still at t2, so they must run before
    // CopyModTimeIfExist further down gives b the fresh time of a.
    EXPECT_EQ(FileModTimeOrZero(b.c_str()).GetTime(), t2);
    EXPECT_EQ(FileTimeStamp(b.c_str()), TimeToText(t2, L"%Y%m%d.%H%M%S").c_str());

    const std::wstring missing = env.Wide("/missing");
    F_Time none(missing);
    EXPECT_EQ(none.GetMTime(), 0);
    // Setting a time on a missing file fails and leaves the object in its error state; it does not
    // create the file.
    EXPECT_FALSE(none.SetATime(t1));
    EXPECT_TRUE(none.IsError());
    EXPECT_FALSE(TouchFile(missing, t1));
    EXPECT_FALSE(TouchAccessTime(missing.c_str(), t1));
    EXPECT_FALSE(CopyModTime(missing.c_str(), a.c_str()));
    EXPECT_FALSE(CopyModTimeIfExist(b.c_str(), missing.c_str()));
    EXPECT_TRUE(CopyModTimeIfExist(b.c_str(), a.c_str()));
    EXPECT_EQ(FileModTimeOrZero(missing.c_str()).GetTime(), 0);
    // For a missing file FileModTime answers with a time no earlier than the one read above, where
    // FileModTimeOrZero answers 0. Callers that must notice absence need the latter.
    EXPECT_GE(FileModTime(missing.c_str()).GetTime(), before);
}

TEST(FileContents, DeclaredEncodingsAndRootNames)
{
    TempEnv env;
    std::string utf16;
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><doc/>"))
        utf16 += std::string{c, '\0'};
    const std::wstring u16 = Write(env, "u16.xml", utf16);
    // The root name has to be found behind the declaration and the line break, and must end before
    // the attribute: "model", not "model a".
    const std::wstring u8 = Write(env, "u8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<model a=\"1\"><x/></model>");
    const std::wstring marked = Write(env, "m.xml", "\xFF\xFE<\0");
    const std::wstring plain = Write(env, "p.txt", "just text");
    const std::wstring empty = Write(env, "e.txt", "");

    // Only the UTF-16 reading finds the declaration of an unmarked UTF-16 file.
    EXPECT_EQ(GetXmlFileEncoding(u16.c_str()), 16);
    EXPECT_EQ(GetXmlFileEncoding(u8.c_str()), 8);
    EXPECT_EQ(GetXmlFileEncoding(marked.c_str()), 16);
    EXPECT_EQ(GetXmlFileEncoding(plain.c_str()), 0);
    EXPECT_EQ(GetXmlFileEncoding(empty.c_str()), 0);
    EXPECT_EQ(GetTextFileEncodingCS(u8.c_str()), 8);
    EXPECT_EQ(GetTextFileEncodingCS(plain.c_str()), 0);

    EXPECT_TRUE(IsUtf16FileCS(marked.c_str()));
    // The mark decides here: u16 holds UTF-16 text but has no mark, so the answer is false
    // although GetXmlFileEncoding gives 16.
    EXPECT_FALSE(IsUtf16FileCS(u16.c_str()));
    EXPECT_FALSE(IsUtf16FileCS(empty.c_str()));
    EXPECT_EQ(GetXmlRootName(u8.c_str()), L"model");
    EXPECT_EQ(GetXmlRootName(plain.c_str()), L"");
}

TEST(FileContents, TextOrBinary)
{
    TempEnv env;
    std::string sjis;
    for (int i = 0; i < 400; ++i)
        sjis += "\x82\xA0"; // one Shift-JIS character in two bytes
    sjis += std::string(200, 'a');
    // 1000 bytes whose text stops after 50 characters. By the rule in whole_file::IsText, 1000 / 4
    // = 250 exceeds 2 * 50 = 100, so the zero byte is looked for and makes the file binary. The
    // Shift-JIS row passes with 250 against 2 * 600.
    std::string binary = std::string(50, 'A') + '\0' + std::string(949, '\x01');
    const struct {
        std::string bytes;
        bool text;
    } cases[] = {
        {sjis, true},                                 // 1000 bytes, 600 characters
        {binary, false},                              // 50 characters, then a zero byte
        {std::string(1000, '\x01'), true},            // no zero byte
        {std::string("PK\x03\x04textual", 11), false}, // an archive
        {std::string(40, '\0') + "<?xml?>", false},   // nothing decoded before the zeros
        {"<?xml version=\"1.0\"?><a/>", true},
        {"", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = Write(env, "t" + std::to_string(n++), c.bytes);
        EXPECT_EQ(IsTextFile(path.c_str()), c.text) << n;
    }
    EXPECT_FALSE(IsTextFile(env.Wide("/missing").c_str()));
}

TEST(FileContents, TextOrBinaryOnEitherSideOfOnePart)
{
    // A file of one part (256 KiB) is tested in memory, a longer one read in
    // parts: the same kinds of bytes give the same answer at every length.
    TempEnv env;
    const struct {
        const char* kind;
        std::string head;
        char fill;
        // In the UTF-16 row the tail puts a zero byte in the file but no zero character. At an
        // even length the last pair is 00 62, one non-zero unit; at an odd length the zero
        // completes 61 00, the letter a, and the b is left over.
        std::string tail;
        bool text;
    } cases[] = {
        {"no zero byte", "", 'a', "", true},
        {"zero at the end", "", 'a', std::string(1, '\0'), true},
        {"zero near the start", std::string("ab\0", 3), 'a', "", false},
        {"archive", "PK\x03\x04", 'a', "", false},
        {"declaration before a zero", std::string("<?xml?>\0", 8), '\x01', "", true},
        {"UTF-16 text", "\xFF\xFE", 'a', std::string("\0b", 2), true},
    };
    // The lengths lie well below one part, exactly at it, one byte above it and across several
    // parts.
    for (const size_t length : {size_t(1000), size_t(256 * 1024), size_t(256 * 1024 + 1), size_t(600 * 1024)}) {
        for (const auto& c : cases) {
            // The fill is cut so that the file has exactly the wanted length: with an 8-byte head
            // and 1000 bytes in all, 992 fill bytes are added.
            std::string bytes = c.head + std::string(length - c.head.size() - c.tail.size(), c.fill) + c.tail;
            const std::wstring path = Write(env, "p", bytes);
            EXPECT_EQ(IsTextFile(path.c_str()), c.text) << c.kind << ", " << length << " bytes";
        }
    }
}

TEST(FileContents, WholeFilesAndUtf16Rewrite)
{
    TempEnv env;
    CByteArray bytes;
    // The cast keeps the low eight bits, so the values wrap: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 70000; ++i)
        bytes.Add(static_cast<BYTE>(i * 7));
    const std::wstring path = env.Wide("/bytes.bin");
    ASSERT_TRUE(WriteFileBytesCS(path.c_str(), bytes));
    CByteArray back;
    // A leftover byte shows that reading replaces the array's contents instead of appending to
    // them.
    back.Add(1);
    EXPECT_TRUE(ReadFileBytesCS(path.c_str(), &back));
    ASSERT_EQ(back.GetSize(), bytes.GetSize());
    EXPECT_EQ(0, std::memcmp(back.GetData(), bytes.GetData(), 70000));
    EXPECT_FALSE(ReadFileBytesCS(path.c_str(), nullptr));
    // A failed read also empties the array, so no bytes of the earlier successful read remain.
    EXPECT_FALSE(ReadFileBytesCS(env.Wide("/missing").c_str(), &back));
    EXPECT_EQ(back.GetSize(), 0);

    const std::wstring sjis = Write(env, "s.txt", "\x82\xA0z");
    EXPECT_TRUE(ConvertToUtf16FileCS(sjis.c_str()));
    const ByteVec converted = ReadFileBytes(sjis);
    // The pair 82 A0 is one character, U+3042, stored low byte first as 42 30 behind the mark FF
    // FE; z becomes 7A 00.
    EXPECT_EQ(std::string(converted.begin(), converted.end()), std::string("\xFF\xFE\x42\x30z\0", 6));
    // A second conversion reports success and leaves the bytes as they are, so converting twice
    // does no harm.
    EXPECT_TRUE(ConvertToUtf16FileCS(sjis.c_str()));
    EXPECT_EQ(ReadFileBytes(sjis), converted);
    EXPECT_FALSE(ConvertToUtf16FileCS(env.Wide("/missing").c_str()));
    EXPECT_FALSE(Exists(env.Wide("/missing")));
}

TEST(FileContents, PartWiseEncodingAndTextHead)
{
    TempEnv env;
    // The part-wise answer equals the whole-file detector's, also when the
    // deciding bytes lie past the first part.
    const std::string late = std::string(300 * 1024, 'a') + "\x82\xa0";
    const struct {
        std::string bytes;
    } cases[] = {{"plain"}, {"\xEF\xBB\xBFx"}, {"\xE3\x81\x82"}, {"\x82\xa0\x82\xa2"}, {std::string("\xFF\xFE<\0", 4)},
                 {late}, {std::string(300 * 1024, 'b') + "\xE3\x81\x82"}};
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = Write(env, "e" + std::to_string(n++), c.bytes);
        EXPECT_EQ(DetectFileEncodingParts(path.c_str()), DetectFileEncoding(path)) << n;
    }
    EXPECT_EQ(DetectFileEncodingParts(Write(env, "empty", "").c_str()), 0);
    EXPECT_EQ(DetectFileEncodingParts(env.Wide("/missing").c_str()), 0);

    const std::wstring big = Write(env, "big.txt", "\xEF\xBB\xBF" + std::string(3 * 1024 * 1024, 'x'));
    // The limit counts characters of text: the mark takes up none of the 1024 * 1024.
    EXPECT_EQ(LoadTextHead(big.c_str(), 1024 * 1024), std::wstring(1024 * 1024, L'x'));
    const std::wstring small = Write(env, "small.txt", "\xE3\x81\x82\r\n");
    EXPECT_EQ(LoadTextHead(small.c_str(), 1024), LoadText(small));
    EXPECT_EQ(LoadTextHead(env.Wide("/missing").c_str(), 10), L"");
}

TEST(FileContents, TextHeadOfBytesIsTheFilesHead)
{
    TempEnv env;
    // Each encoding, a NUL that ends the text, a cut inside the text and
    // bytes that decide the encoding only past the first part.
    const std::string late = std::string(300 * 1024, 'a') + "\x82\xa0";
    const struct {
        std::string bytes;
        // For the long row, 300 * 1024 + 5 exceeds its 307201 characters and lets the whole text
        // through, while 65536 cuts it long before the bytes that decide the encoding. Both ways
        // must agree in either case.
        size_t maxChars;
    } cases[] = {
        {"", 10},
        {"plain", 3},
        {"\xEF\xBB\xBF<amf unit=\"inch\">", 100},
        {std::string("\xFF\xFE<\0a\0m\0f\0", 10), 100},
        {std::string("\xFE\xFF\0<\0a", 6), 1},
        {"\x82\xa0\x82\xa2", 100},
        {std::string("ab\0cd", 5), 100},
        {"x\r\ny", 100},
        {late, 300 * 1024 + 5},
        {late, 65536},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring path = Write(env, "h" + std::to_string(n++), c.bytes);
        const BYTE* data = reinterpret_cast<const BYTE*>(c.bytes.data());
        EXPECT_EQ(TextHeadOfBytes(data, c.bytes.size(), c.maxChars), LoadTextHead(path.c_str(), c.maxChars)) << n;
    }
}
