#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "system/TextEncoding.h"
#include "system/TextDecodeInPlace.h"
#include "platform/CodePage.h"
#include "platform/MemFile.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

namespace {

ByteVec Bytes(std::initializer_list<int> values)
{
    ByteVec out;
    for (int v : values)
        out.push_back(static_cast<BYTE>(v));
    return out;
}

ByteVec Bytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

std::string Text(const ByteVec& b) { return std::string(b.begin(), b.end()); }

struct DetectRow {
    ByteVec bytes;
    int code;
    size_t sizeAfterDetect; // mark removed, terminator appended
    std::wstring text;
};

} // namespace

TEST(TextEncoding, DetectsAndDecodesByMarkOrGuess)
{
    const DetectRow rows[] = {
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), ENC_UTF16LE, 4, L"A"},
        {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}), ENC_UTF32LE, 8, L"A"},
        {Bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}), ENC_UTF32BE, 8, L"A"},
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), ENC_UTF16BE, 4, L"A"},
        {Bytes({0xEF, 0xBB, 0xBF, 0x41}), ENC_UTF8, 2, L"A"},
        {Bytes({0x82, 0xA0}), ENC_SJIS, 3, L"あ"},
        {Bytes({0xE3, 0x81, 0x82}), ENC_UTF8, 4, L"あ"},
        {Bytes({0x41, 0x42, 0x43}), ENC_ASCII, 4, L"ABC"},
        {Bytes({0x82}), ENC_ASCII, 2, L"\uFFFD"},
        // Undecided bytes are still read as Shift-JIS.
        {Bytes({0x80, 0x41, 0x42}), ENC_UNKNOWN, 4, L"\u0080AB"},
        // After an undecided pair the guess goes on behind the run of high
        // bytes, and finds a pair only Shift-JIS has.
        {Bytes({0x41, 0xE3, 0x81, 0x41, 0x88, 0x9F}), ENC_SJIS, 7, L"A\u7e3aA\u4e9c"},
        {Bytes({0xE3, 0x81, 0x82, 0x88, 0x9F}), ENC_UNKNOWN, 6, L"\u7e3a\uff48\ufffd"},
        // Mark only; odd UTF-16 count; embedded NUL; bad UTF-8.
        {Bytes({0xFF, 0xFE}), ENC_UTF16LE, 2, L""},
        {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), ENC_UTF16LE, 5, L"AB"},
        {Bytes({0x41, 0x00, 0x42}), ENC_ASCII, 4, L"A"},
        {Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xFF, 0x42}), ENC_UTF8, 4, L"A\uFFFDB"},
        // UTF-32 beyond U+FFFF keeps the whole character.
        {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}), ENC_UTF32LE, 8, L"\U0001F600"},
        {Bytes({0x00, 0x00, 0xFE}), ENC_UTF32BE, 4, L""},
    };
    for (const DetectRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        ByteVec b = r.bytes;
        EXPECT_EQ(r.code, DetectEncoding(b));
        EXPECT_EQ(r.sizeAfterDetect, b.size());
        EXPECT_EQ(r.text, DecodeText(r.bytes));
        EXPECT_EQ(r.text, BytesToWStr(r.bytes));
        std::string taken(r.bytes.begin(), r.bytes.end());
        EXPECT_EQ(r.text, DecodeTextTaken(taken));
    }
    EXPECT_EQ(L"", DecodeText({}));
    std::string none;
    EXPECT_EQ(L"", DecodeTextTaken(none));
}

// DecodeText through the guess and the decoder of its answer (ASCII,
// Shift-JIS or UTF-8), as it was before plain ASCII took its short road.
std::wstring DecodedByGuess(const ByteVec& bytes)
{
    ByteVec b = bytes;
    const int code = DetectEncoding(b);
    const std::wstring text = code == ENC_UTF8 ? Utf8ToWide(Text(b)) : CodePageToWide(CP_SJIS, Text(b));
    return text.substr(0, text.find(L'\0'));
}

TEST(TextEncoding, PlainAsciiDecodesAsTheGuessedEncodingDoes)
{
    std::string every;
    for (int c = 1; c < 0x80; ++c)
        every += char(c);
    const ByteVec rows[] = {
        Bytes(every),
        Bytes("solid cube\r\n  facet normal 0 0 1\n"),
        // High bytes after the NUL turn the guess; the text ends before them.
        Bytes({0x41, 0x00, 0x82, 0xA0}),
        Bytes({0x41, 0x42, 0x00, 0xE3, 0x81, 0x82}),
        Bytes({0x00}),
        Bytes({0x00, 0x41}),
        // A high byte before the NUL, and a mark, leave the short road (the
        // marks of UTF-16 and UTF-32 are in the table above).
        Bytes({0x41, 0x82, 0xA0, 0x00}),
        Bytes({0xEF, 0xBB, 0xBF, 0x41}),
    };
    for (const ByteVec& bytes : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&bytes - rows));
        EXPECT_EQ(DecodedByGuess(bytes), DecodeText(bytes));
    }
    EXPECT_EQ(std::wstring(every.begin(), every.end()), DecodeText(Bytes(every)));
}

TEST(TextEncoding, GuessNeedsTwoBytesAndValidUtf8)
{
    EXPECT_EQ(ENC_ASCII, GuessEncoding({}));
    EXPECT_EQ(ENC_ASCII, GuessEncoding(Bytes({0x41, 0x82})));       // the last byte never leads
    EXPECT_EQ(ENC_UTF8, GuessEncoding(Bytes({0x41, 0xC3, 0xA9})));   // é
    EXPECT_EQ(ENC_UNKNOWN, GuessEncoding(Bytes({0xC3, 0xA9, 0xFF, 0x41})));
    EXPECT_EQ(ENC_UNKNOWN, GuessEncoding(Bytes({0x41, 0xE3, 0x81}))); // incomplete: neither
}

TEST(TextEncoding, CodePageConversions)
{
    // A character outside Shift-JIS becomes "_"; the text ends at its NUL.
    EXPECT_EQ("a_\x82\xa0", WideToCp932(L"aé\u3042\0b"));
    EXPECT_EQ(ToCp932(L"x\u3042"), WideToCp932(L"x\u3042"));
    EXPECT_EQ(L"\u3042x", Cp932ToWide("\x82\xa0x"));
    EXPECT_EQ(L"\u3042x", ToWStrA("\x82\xa0x"));
    EXPECT_EQ(L"\u3042", Cp932ToCS("\x82\xa0").Std());

    EXPECT_EQ(std::string("a\0b", 3), WideToUtf8Str(L"a\0b", 3));
    EXPECT_EQ("a", WideToUtf8Str(L"a\0b", -1));
    EXPECT_EQ("\xF0\x9F\x98\x80", ToUtf8(L"\U0001F600"));
    EXPECT_EQ(std::wstring(L"ab\0", 3), Utf8ToWide("ab", -1));
    EXPECT_EQ(L"a\uFFFD", Utf8ToWide("a\xC3", 2));
    EXPECT_EQ(L"ab", Utf8ToWStr("ab\0cd"));
    EXPECT_EQ(L"a", Utf8ToCS("a\0b", 3).Std());

    CByteArray arr;
    EXPECT_EQ(4, ToUtf8Bytes(arr, L"\U0001F600"));
    ASSERT_EQ(4, arr.GetSize());
    EXPECT_EQ(0xF0, arr[0]);
    EXPECT_EQ(0x80, arr[3]);
    EXPECT_EQ(2, WideToUtf8Array(arr, L"\u00e9", -1));
    CWordArray words;
    EXPECT_EQ(3, ToWordArray(words, L"a\U0001F600"));
    ASSERT_EQ(4, words.GetSize());
    EXPECT_EQ(0xD83D, words[1]);
    EXPECT_EQ(0, words[3]);
}

// Shift-JIS only when every character survives the round trip: best-fit
// mappings (yen sign to 0x5C, wave dash to 0x8160, em dash to 0x815C) do not.
TEST(TextEncoding, FitsCp932RefusesBestFit)
{
    const std::pair<const wchar_t*, bool> rows[] = {
        {L"abc", true},           {L"日本語テキスト、ｶﾅ", true}, {L"\u00a5100", false}, {L"\u301c", false},
        {L"\u2014", false},       {L"caf\u00e9", false},        {L"\U0001F600", false},  {L"", true},
    };
    for (const auto& [text, fits] : rows) {
        SCOPED_TRACE(testing::Message() << "text " << WideToUtf8Str(text, -1));
        EXPECT_EQ(fits, FitsCp932(text));
        std::string bytes;
        EXPECT_EQ(fits, EncodeCp932Lossless(text, bytes));
        if (fits) {
            EXPECT_EQ(WideToCp932(text), bytes);
        }
    }
}

TEST(TextEncoding, ByteTransformsKeepLeftovers)
{
    EXPECT_EQ(Bytes({2, 1, 4, 3, 5}), SwapBytes16(Bytes({1, 2, 3, 4, 5})));
    EXPECT_EQ(Bytes({4, 3, 2, 1, 5, 6, 7}), SwapBytes32(Bytes({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(Bytes({0x41, 0, 0, 0x42, 9}), DropZeroWChars(Bytes({0x41, 0, 0, 0, 0, 0x42, 0, 0, 9})));
}

TEST(TextEncoding, Base64)
{
    const std::pair<std::string, std::string> rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& [plain, coded] : rows) {
        SCOPED_TRACE(coded);
        const ByteVec p = Bytes(plain);
        EXPECT_EQ(coded, Text(Base64Encode(p.data(), p.size())));
        EXPECT_EQ(plain, Text(Base64Decode(Bytes(coded))));
    }
    // An incomplete last group counts its missing characters as zero values;
    // characters outside the alphabet count as zero too.
    EXPECT_EQ(std::string("f\0\0", 3), Text(Base64Decode(Bytes("Zg"))));
    EXPECT_EQ(std::string("\0\0\0", 3), Text(Base64Decode(Bytes("!!!!"))));
    EXPECT_TRUE(Base64Encode(nullptr, 5).empty());
}

namespace {

std::vector<std::wstring> WholeSplit(const std::string& bytes)
{
    const std::wstring text = DecodeText(Bytes(bytes));
    std::vector<std::wstring_view> views;
    SplitByTextViews(text, views, L"\r\n");
    return std::vector<std::wstring>(views.begin(), views.end());
}

std::vector<std::wstring> LinesInParts(const std::string& bytes)
{
    std::vector<std::wstring> lines;
    const size_t count = ForEachDecodedLine(bytes, [&](size_t i, std::wstring_view line) {
        EXPECT_EQ(lines.size(), i);
        lines.emplace_back(line);
    });
    EXPECT_EQ(lines.size(), count);
    return lines;
}

} // namespace

// Lines decoded in parts are the pieces of the whole decoded text split at
// CR LF: lines across the parts, CR and LF in different parts, characters
// of two bytes across them, a NUL that ends the text, in each encoding.
TEST(TextEncoding, LinesDecodedInPartsAreThoseOfTheWholeText)
{
    const wchar_t alphabet[] = {L'a', L'\u3042', L'\r', L'\n', L' ', L'\u4e9c', L'\r'};
    const struct {
        const char* name;
        std::string (*encode)(const std::wstring&);
    } encodings[] = {
        {"utf-16le", [](const std::wstring& t) { return "\xFF\xFE" + WideToUtf16(t, ByteOrder::LittleEndian); }},
        {"utf-16be", [](const std::wstring& t) { return "\xFE\xFF" + WideToUtf16(t, ByteOrder::BigEndian); }},
        {"utf-8", [](const std::wstring& t) { return "\xEF\xBB\xBF" + WideToUtf8(t); }},
        {"shift-jis", [](const std::wstring& t) { return WideToCodePage(932, t); }},
        {"utf-8 unmarked", [](const std::wstring& t) { return WideToUtf8(t); }},
    };
    std::mt19937 rng(37);
    for (const auto& e : encodings)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(testing::Message() << e.name << " case " << c);
            std::wstring text;
            const size_t length = c == 0 ? 3 : 20000 + rng() % 30000;
            while (text.size() < length)
                text += c == 1 ? std::wstring(L"ab\r\n") : std::wstring(1, alphabet[rng() % std::size(alphabet)]);
            if (c == 2)
                text[text.size() / 2] = L'\0';
            std::string bytes = e.encode(text);
            if (c == 3)
                bytes.append(2, '\0');
            if (c == 4)
                bytes.pop_back();
            EXPECT_EQ(WholeSplit(bytes), LinesInParts(bytes));
        }
    EXPECT_TRUE(LinesInParts("").empty());
}

namespace {

// What ReadTextLinesCS hands over from an archive of the bytes.
struct ArchiveLines {
    bool split = false;
    std::wstring text;
    std::vector<std::wstring> lines;
    int begun = 0;
    bool inOrder = true;
};

ArchiveLines ReadLinesOf(const std::string& bytes)
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CArchive ar(&file, CArchive::load);
    ArchiveLines out;
    CString text;
    size_t last = 0;
    out.split = ReadTextLinesCS(
        ar, text,
        [&](size_t total) {
            ++out.begun;
            out.inOrder = out.inOrder && total == bytes.size() && out.lines.empty();
        },
        [&](size_t read, std::wstring_view line) {
            out.inOrder = out.inOrder && out.begun == 1 && read >= last && read <= bytes.size();
            last = read;
            out.lines.emplace_back(line);
        });
    out.text = text.Std();
    return out;
}

std::wstring WholeText(const std::string& bytes)
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CArchive ar(&file, CArchive::load);
    CString text;
    ReadTextCS(ar, text, false);
    return text.Std();
}

} // namespace

// The lines read from an archive in one pass, the bytes behind a mark in
// parts, are the pieces of ReadTextCS's text at CR LF, begun once; a text of
// one piece or none comes whole instead. Texts of each encoding, with and
// without a mark, longer than a part, with a NUL, with an odd byte count,
// and short ones about the mark's four bytes.
TEST(TextEncoding, LinesReadFromAnArchiveAreThoseOfTheWholeText)
{
    const auto utf16 = [](const std::wstring& t) { return "\xFF\xFE" + WideToUtf16(t, ByteOrder::LittleEndian); };
    const auto utf16be = [](const std::wstring& t) { return "\xFE\xFF" + WideToUtf16(t, ByteOrder::BigEndian); };
    const auto utf8 = [](const std::wstring& t) { return "\xEF\xBB\xBF" + WideToUtf8(t); };
    const auto sjis = [](const std::wstring& t) { return WideToCodePage(932, t); };
    std::mt19937 rng(41);
    const wchar_t alphabet[] = {L'a', L'\u3042', L'\r', L'\n', L' ', L'\r', L'\n', L'7'};
    std::wstring longText;
    while (longText.size() < 150000)
        longText += alphabet[rng() % std::size(alphabet)];
    std::wstring cut = longText;
    cut[cut.size() / 3] = L'\0';
    std::vector<std::string> cases;
    for (const std::wstring& t : {longText, cut, std::wstring(L"\u3042bc"), std::wstring(L"abc\r\n"),
                                  std::wstring(L"\r\n"), std::wstring(L"a\r\nb"), std::wstring(L"a\0\r\nb\r\nc", 8),
                                  std::wstring(L";Save Info\r\n\u3042\r\n")})
        for (const auto& encode : {+utf16, +utf16be, +utf8, +sjis})
            cases.push_back(encode(t));
    cases.push_back(utf16(L"ab\r\ncd") + "e");
    cases.push_back(utf16(longText) + "e");
    using namespace std::string_literals;
    for (const std::string& bytes : {""s, "\xFF\xFE"s, "\xFF\xFE" "a"s, "\xFF\xFE\0"s, "\xFF\xFE\0\0"s, "a\r\nb"s,
                                     "\xFF\xFE\0\0a\0\0\0\r\0\0\0\n\0\0\0b\0\0\0"s})
        cases.push_back(bytes);
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        const std::wstring whole = WholeText(cases[c]);
        std::vector<std::wstring_view> views;
        SplitByTextViews(whole, views, L"\r\n");
        const ArchiveLines read = ReadLinesOf(cases[c]);
        EXPECT_EQ(views.size() > 1, read.split);
        if (read.split) {
            EXPECT_EQ(std::vector<std::wstring>(views.begin(), views.end()), read.lines);
            EXPECT_EQ(1, read.begun);
            EXPECT_TRUE(read.inOrder);
        } else {
            EXPECT_EQ(whole, read.text);
            EXPECT_EQ(0, read.begun);
            EXPECT_TRUE(read.lines.empty());
        }
    }
}
