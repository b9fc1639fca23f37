#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/CodePage.h"
#include "platform/UtfBytes.h"

namespace {

using namespace std::string_literals;

constexpr wchar_t kBad = 0xFFFD;

struct DecodeRow {
    std::string bytes;
    std::wstring text;
};

TEST(CodePage, Cp932DecodeTable)
{
    const DecodeRow rows[] = {
        {"\x82\xa0\x8a\xbf", L"\u3042\u6f22"},            // hiragana a, kanji
        {"\xb1\xdf\xa1", L"\uff71\uff9f\uff61"},          // half-width katakana are single bytes
        {"\x5c\x7e", L"\\~"},                             // CP932 keeps ASCII here, SHIFT_JIS gives yen and overline
        {"\x81\x60\x81\x5f\x81\x8f", L"\uff5e\uff3c\uffe5"}, // full-width tilde (not the wave dash), backslash, yen
        {"\x87\x40\xfa\x40", L"\u2460\u2170"},            // NEC and IBM extensions
        {"a\0b"s, L"a\0b"s},
        {"\x80\xa0\xfd", L"\u0080\uf8f0\uf8f1"},             // lone bytes iconv leaves out, as Windows reads them
        {"\x85\x40" "A", {kBad, L'A'}},                   // unmapped pair: one replacement for both bytes
        {"A\x82", {L'A', kBad}},                          // lead byte cut off at the end
        {"\x82 A", {kBad, L' ', L'A'}},                   // lead byte without a trail byte: the next byte counts anew
        {"\x82\x7f", {kBad, 0x7F}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, CodePageToWide(CP_SJIS, row.bytes)) << row.bytes;
}

// Pieces that decode the same wherever they stand, between ASCII runs of
// every length up to past a word of bytes and next to each other: the
// decoder's fast ASCII runs must start and stop exactly at the other bytes.
TEST(CodePage, Cp932DecodeMixedAtEveryBoundary)
{
    const DecodeRow pieces[] = {
        {"\x82\xa0", L"\u3042"}, {"\xb1", L"\uff71"}, {"\x80", L"\u0080"},     {"\xa0", L"\uf8f0"},
        {"\xfd", L"\uf8f1"},     {"\x85\x40", {kBad}}, {"\x82 ", {kBad, L' '}}, {"\x82\x7f", {kBad, 0x7F}},
        {"\0"s, L"\0"s},
    };
    const std::string ascii = "a\x7f\\~ \r\n0123456789ABCDEFGHIJ";
    const auto run = [&](size_t n) { return ascii.substr(0, n); };
    const auto wide = [](const std::string& a) { return std::wstring(a.begin(), a.end()); };
    for (size_t before = 0; before <= ascii.size(); ++before) {
        for (size_t after = 0; after <= 17; after += 1 + after / 4) {
            for (const auto& a : pieces) {
                for (const auto& b : pieces) {
                    const std::string bytes = run(before) + a.bytes + b.bytes + run(after) + a.bytes;
                    const std::wstring text = wide(run(before)) + a.text + b.text + wide(run(after)) + a.text;
                    ASSERT_EQ(text, CodePageToWide(CP_SJIS, bytes)) << before << ' ' << after << ' ' << a.bytes;
                }
            }
            // A lead byte cut off by the end.
            ASSERT_EQ(wide(run(before)) + std::wstring{kBad}, CodePageToWide(CP_SJIS, run(before) + "\x82"));
        }
    }
}

struct EncodeRow {
    std::wstring text;
    std::string bytes;
    bool usedDefault;
};

TEST(CodePage, Cp932EncodeTable)
{
    const EncodeRow rows[] = {
        {L"\u3042\u6f22\uff71\uff9f", "\x82\xa0\x8a\xbf\xb1\xdf", false},
        {L"\\~\uff5e\uff3c", "\x5c\x7e\x81\x60\x81\x5f", false},
        {L"\u00a5", "\x5c", false},                         // mapped one way, as Windows' best fit does
        {L"\u0080\uf8f0\uf8f1", "\x80\xa0\xfd", false},
        {L"a\U0001F600b\u0e01", "a_b_", true},             // no Shift-JIS form: one default byte each
        {{L'x', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(-1)}, "x__", true},
        {L"", "", false},
    };
    for (const auto& row : rows) {
        bool used = !row.usedDefault;
        EXPECT_EQ(row.bytes, WideToCodePage(CP_SJIS, row.text, '_', &used));
        EXPECT_EQ(row.usedDefault, used);
    }
    EXPECT_EQ("?", WideToCodePage(CP_SJIS, L"\U0001F600"));
}

// Every pair that decodes encodes to bytes that decode to the same character
// (duplicates such as the NEC-selected IBM rows may come back in the other row).
TEST(CodePage, Cp932EveryMappedByteAndPairRoundTrips)
{
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::wstring text = CodePageToWide(CP_SJIS, pair);
            if (text.size() != 1 || text[0] == kBad)
                continue;
            ++mapped;
            bool used = true;
            const std::string back = WideToCodePage(CP_SJIS, text, '_', &used);
            ASSERT_FALSE(used) << std::hex << lead << ' ' << trail;
            ASSERT_EQ(text, CodePageToWide(CP_SJIS, back)) << std::hex << lead << ' ' << trail;
        }
    }
    EXPECT_GT(mapped, 7000);

    // Every single byte that decodes encodes back to itself.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::wstring text = CodePageToWide(CP_SJIS, byte);
        if (IsDBCSLeadByteEx(CP_SJIS, static_cast<BYTE>(b)) || text == std::wstring{kBad})
            continue;
        bool used = true;
        EXPECT_EQ(byte, WideToCodePage(CP_SJIS, text, '_', &used)) << std::hex << b;
        EXPECT_FALSE(used) << std::hex << b;
    }
}

TEST(CodePage, Utf8AndLeadBytes)
{
    EXPECT_EQ("\xe3\x81\x82", WideToCodePage(CP_UTF8, L"\u3042"));
    EXPECT_EQ(L"\u3042", CodePageToWide(CP_UTF8, "\xe3\x81\x82"));
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_SJIS, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_SJIS, 0xFC));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_SJIS, 0xA1));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_SJIS, 0x80));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_SJIS, 0xFD));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0x81));
}

struct UtfRow {
    std::wstring text;
    ByteOrder order;
    std::string bytes;
};

TEST(UtfBytes, Utf16BothWays)
{
    const UtfRow rows[] = {
        {L"A\U0001F600", ByteOrder::LittleEndian, "A\0\x3d\xd8\x00\xde"s},
        {L"A\U0001F600", ByteOrder::BigEndian, "\0A\xd8\x3d\xde\x00"s},
        {L"\u3042\U0010FFFF", ByteOrder::LittleEndian, "\x42\x30\xff\xdb\xff\xdf"s},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.bytes, WideToUtf16(row.text, row.order));
        EXPECT_EQ(row.text, Utf16ToWide(row.bytes, row.order));
    }
    // A value that is no scalar is written as U+FFFD.
    EXPECT_EQ("\xfd\xff\xfd\xff", WideToUtf16(std::wstring{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0x110000)},
                                             ByteOrder::LittleEndian));
}

TEST(UtfBytes, Utf16BadInputTable)
{
    const DecodeRow rows[] = {
        {"\x3d\xd8" "A\0"s, {kBad, L'A'}},        // high surrogate without its low half
        {"\x00\xde" "A\0"s, {kBad, L'A'}},        // low surrogate alone
        {"A\0\x3d\xd8"s, {L'A', kBad}},           // pair cut off at the end
        {"A\0B"s, {L'A', kBad}},                  // odd last byte
        {"\x3d\xd8\x3d\xd8\x00\xde"s, {kBad, static_cast<wchar_t>(0x1F600)}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.text, Utf16ToWide(row.bytes, ByteOrder::LittleEndian));
        // The same units big-endian (an odd last byte stays last).
        std::string swapped = row.bytes;
        for (size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        EXPECT_EQ(row.text, Utf16ToWide(swapped, ByteOrder::BigEndian));
    }
}

TEST(UtfBytes, Utf32BothWaysAndBadInput)
{
    const UtfRow rows[] = {
        {L"A\U0001F600", ByteOrder::LittleEndian, "A\0\0\0\x00\xf6\x01\x00"s},
        {L"A\U0001F600", ByteOrder::BigEndian, "\0\0\0A\x00\x01\xf6\x00"s},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.bytes, WideToUtf32(row.text, row.order));
        EXPECT_EQ(row.text, Utf32ToWide(row.bytes, row.order));
    }
    EXPECT_EQ((std::wstring{kBad, kBad, L'A', kBad}),
              Utf32ToWide("\0\0\x11\0\0\xd8\0\0A\0\0\0\x01\x02"s, ByteOrder::LittleEndian));
}

} // namespace

// The run-wise encoder against the plain one, character by character: every
// piece of a text that mixes runs of ASCII (longer and shorter than the
// encoder's blocks) with double-byte, half-width, best-fit, unmapped and
// out-of-range characters, so that each kind meets a block boundary at
// every offset.
TEST(CodePage, Cp932RunsEncodeAsThePlainEncoder)
{
    const std::wstring text = L"abcdefghijklmnop\u3042q\uff71rs\u6f22\u00a5tuvwxyz0123456789\u20ac"
                              L"\U0001F600AB\u0080\uf8f0C\0D"s + wchar_t(-1) + L"EFGHIJKL\u301c";
    for (size_t start = 0; start < text.size(); ++start) {
        for (size_t length = 0; start + length <= text.size(); ++length) {
            const std::wstring piece = text.substr(start, length);
            bool plainDefault = true, runsDefault = true;
            const std::string plain = WideToCp932ByChar(piece, '?', &plainDefault);
            ASSERT_EQ(plain, WideToCodePage(CP_SJIS, piece, '?', &runsDefault)) << start << "+" << length;
            ASSERT_EQ(plainDefault, runsDefault) << start << "+" << length;
            std::string bytes;
            const bool lossless = !plainDefault && CodePageToWide(CP_SJIS, plain) == piece;
            ASSERT_EQ(lossless, WideToCp932Lossless(piece, bytes)) << start << "+" << length;
            if (lossless) {
                ASSERT_EQ(WideToCp932ByChar(piece, '_'), bytes);
            }
        }
    }
}

// The lossless test of every character of the basic plane, between ASCII
// neighbours, against encoding and decoding back.
TEST(CodePage, Cp932LosslessForEveryCharacter)
{
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const std::wstring text = {L'x', static_cast<wchar_t>(c), L'y'};
        bool usedDefault = false;
        const std::string plain = WideToCp932ByChar(text, '_', &usedDefault);
        const bool lossless = !usedDefault && CodePageToWide(CP_SJIS, plain) == text;
        std::string bytes;
        ASSERT_EQ(lossless, WideToCp932Lossless(text, bytes)) << std::hex << unsigned(c);
        if (lossless) {
            ASSERT_EQ(plain, bytes) << std::hex << unsigned(c);
        }
    }
}
