// The content sniffers read in parts; each part-wise piece is compared with
// the whole-file way it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/UtfBytes.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_EncodingScan.h"
#include "system/Xml_Read.h"
#include "tests/system/FileSniffReference.h"
#include "tests/system/TempEnv.h"

namespace {

bool High(BYTE b) { return b >= 0x80; }
bool In(BYTE b, BYTE lo, BYTE hi) { return b >= lo && b <= hi; }

// The guess as two whole passes over the bytes.
int WholeGuess(const ByteVec& b)
{
    // A single byte is called ASCII whatever its value, because the pass below needs a pair.
    if (b.size() <= 1)
        return ENC_ASCII;
    bool high = false;
    // i stands on the second byte of a pair and b[i - 1] on the first. A high byte at the very end
    // is therefore not tried as a lead: 41 82 stays ASCII.
    for (size_t i = 1; i < b.size();) {
        const BYTE lead = b[i - 1], trail = b[i];
        if (!High(lead)) {
            ++i;
            continue;
        }
        high = true;
        // One fitting pair settles it, with no look at the rest. 82 A0 fits. E3 81, the start of a
        // three-byte UTF-8 character, does not, since after a lead from E0 up the trail must lie
        // in 40-7E or C0-FC.
        if ((In(lead, 0x81, 0x9F) && (In(trail, 0x40, 0x7E) || In(trail, 0x80, 0xFC))) ||
            (In(lead, 0xE0, 0xFC) && (In(trail, 0x40, 0x7E) || In(trail, 0xC0, 0xFC))))
            return ENC_SJIS;
        // A pair that does not fit is passed over together with the rest of its high run, so bytes
        // inside the run are not tried as leads. For E3 81 82 41, next stops at 3 and i becomes 4,
        // making 41 the next lead.
        size_t next = i + 1;
        if (High(trail))
            while (next < b.size() && High(b[next]))
                ++next;
        i = next + 1;
    }
    if (!high)
        return ENC_ASCII;
    // The second pass is reached when some lead was high but no pair looked like Shift-JIS. It
    // needs at least one complete UTF-8 sequence.
    bool valid = false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (!High(b[i]))
            continue;
        const int need = In(b[i], 0xC0, 0xDF) ? 1 : In(b[i], 0xE0, 0xEF) ? 2 : In(b[i], 0xF0, 0xF7) ? 3
                       : In(b[i], 0xF8, 0xFB) ? 4 : In(b[i], 0xFC, 0xFD) ? 5 : -1;
        // A continuation byte outside a sequence, or FE or FF, rules UTF-8 out at once, even after
        // valid sequences.
        if (need < 0)
            return ENC_UNKNOWN;
        int got = 0;
        while (got < need && i + 1 + got < b.size() && In(b[i + 1 + got], 0x80, 0xBF))
            ++got;
        // A sequence cut short is not an error by itself: i stays on its lead and the scan resumes
        // at the next byte. C3 41 C3 A9 is still UTF-8, but E3 81 41 is not, because 81 is then
        // met on its own.
        if (got == need) {
            valid = true;
            i += need;
        }
    }
    return valid ? ENC_UTF8 : ENC_UNKNOWN;
}

// The declared encoding of one whole text by plain finds.
int WholeDeclared(const std::wstring& t)
{
    // Finds the key, then the attribute after it, then the first equals sign after that, and
    // judges the 20 characters that follow. With no equals sign the first 20 characters of the
    // text are judged instead, as in the row "utf-16 xml encoding".
    const auto pass = [&](const wchar_t* key, const wchar_t* attr) {
        const size_t k = t.find(key);
        const size_t a = k == std::wstring::npos ? k : t.find(attr, k + std::wcslen(key));
        if (a == std::wstring::npos)
            return 0;
        const size_t eq = t.find(L'=', a);
        return Xml_EncodingCode(t.substr(eq == std::wstring::npos ? 0 : eq + 1, 20));
    };
    if (const int c = pass(L"xml", L"encoding"))
        return c;
    // The html pass also runs when the xml pass found its attribute but got 0 for the value, so
    // the order of the two passes matters.
    if (const int c = pass(L"html", L"charset"))
        return c;
    // Here "utf8" may stand anywhere, even before the key, as in "utf8 then X3D".
    if (t.find(L"VRML") != std::wstring::npos || t.find(L"X3D") != std::wstring::npos)
        return t.find(L"utf8") != std::wstring::npos ? 8 : 0;
    return 0;
}

bool WholeIsText(const std::wstring& path) { return whole_file::IsText(path, WholeDeclared); }
bool WholeIsXml(const std::wstring& path) { return whole_file::IsXml(path); }

ByteVec Bytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// Short byte strings over the bytes where the rules change.
std::vector<ByteVec> Samples(size_t count)
{
    // The values sit at the edges of the ranges tested in WholeGuess, such as 7F and 80 or 9F and
    // A0, and include the bytes of the byte order marks.
    static const BYTE alphabet[] = {0x00, 0x3C, 0x41, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC2, 0xD8,
                                    0xDC, 0xE0, 0xE3, 0xEF, 0xF0, 0xF8, 0xFC, 0xFD, 0xFE, 0xFF, 0x40};
    // A fixed seed gives the same samples in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<ByteVec> out;
    for (size_t n = 0; n < count; ++n) {
        ByteVec b(random() % 14);
        for (BYTE& x : b)
            x = alphabet[random() % std::size(alphabet)];
        out.push_back(b);
    }
    return out;
}

} // namespace

TEST(FileSniff, GuessAndDecodeInPartsMatchTheWholeWay)
{
    for (const ByteVec& b : Samples(20000)) {
        const int whole = WholeGuess(b);
        EXPECT_EQ(GuessEncoding(b), whole);
        ByteVec copy = b;
        const int code = DetectEncoding(copy);
        size_t mark = 0;
        ByteOrderMark(b.data(), b.size(), mark);
        // The decoder is told the encoding and gets the bytes behind the mark, while the guess is
        // fed all of b, as WholeGuess is.
        const ByteVec data(b.begin() + static_cast<std::ptrdiff_t>(mark), b.end());
        // Parts of one to five bytes split characters between calls, so both objects must carry an
        // unfinished character from one call to the next.
        for (size_t part = 1; part <= 5; ++part) {
            EncodingGuess guess;
            TextDecoder decoder(code);
            std::wstring text;
            for (size_t at = 0; at < b.size(); at += part)
                guess.Feed(b.data() + at, std::min(part, b.size() - at));
            for (size_t at = 0; at < data.size(); at += part)
                text += decoder.Decode(data.data() + at, std::min(part, data.size() - at));
            // Finish must come after the last Decode: it hands over what the decoder still holds
            // when the input ends inside a character.
            text += decoder.Finish();
            EXPECT_EQ(guess.Result(), whole);
            // Going through c_str() cuts the joined text at its first NUL, the form in which it is
            // compared with DecodeText.
            EXPECT_EQ(std::wstring(text.c_str()), DecodeText(b)) << part;
        }
    }
}

TEST(FileSniff, GuessOverLongAsciiStretchesMatchesTheWholeWay)
{
    // Mostly ASCII, a few high bytes anywhere within or across eight-byte
    // words: fed whole and in uneven parts, the guess is the whole way's.
    static const BYTE high[] = {0x80, 0x82, 0xA0, 0xC3, 0xA9, 0xE3, 0xEF, 0xFF};
    std::mt19937 random(65);
    for (int n = 0; n < 4000; ++n) {
        ByteVec b(random() % 70);
        // Gives 0x20 to 0x7E, printable ASCII. Up to three high bytes are then put in at random
        // places, which may coincide.
        for (BYTE& x : b)
            x = BYTE(0x20 + random() % 0x5F);
        for (int k = int(random() % 4); k > 0 && !b.empty(); --k)
            b[random() % b.size()] = high[random() % std::size(high)];
        const int whole = WholeGuess(b);
        EXPECT_EQ(GuessEncoding(b), whole);
        // None of the part lengths is a multiple of eight, so the word boundaries within the
        // sample fall differently in each call to Feed.
        for (size_t part : {size_t(3), size_t(9), size_t(17)}) {
            EncodingGuess guess;
            for (size_t at = 0; at < b.size(); at += part)
                guess.Feed(b.data() + at, std::min(part, b.size() - at));
            EXPECT_EQ(guess.Result(), whole);
        }
        // Stops after the first bad sample instead of reporting thousands of them.
        if (HasFailure())
            break;
    }
}

TEST(FileSniff, DeclaredEncodingInPiecesMatchesTheWholeText)
{
    const std::wstring texts[] = {
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
        L"<?xml version='1.0' encoding='Shift_JIS'?>",
        L"xml then encoding without equals utf-16",
        L"utf-16 xml encoding",
        L"encoding before xml =\"utf-8\"",
        L"<html><meta charset=\"utf-8\">",
        L"xml encoding=\"latin\" html charset = utf-16",
        L"#VRML V2.0 utf8",
        L"utf8 then X3D",
        L"#VRML V2.0 ascii",
        L"xmlxmlencodingencoding==utf-8",
        L"plain text",
        L"",
    };
    for (const std::wstring& t : texts) {
        EXPECT_EQ(Xml_DeclaredEncoding(t), WholeDeclared(t)) << t;
        // "encoding" has eight letters, so even pieces of seven split it and the scan has to
        // recognise it across calls to Feed.
        for (size_t piece = 1; piece <= 7; ++piece) {
            Xml_EncodingScan scan;
            for (size_t at = 0; at < t.size(); at += piece)
                scan.Feed(std::wstring_view(t).substr(at, piece));
            EXPECT_EQ(scan.Result(), WholeDeclared(t)) << piece << " " << t;
        }
    }
    // Lines: the first line with the attribute after the key decides.
    EXPECT_EQ(Xml_DeclaredEncodingOfLines({L"xml", L"encoding=\"utf-8\"", L"<?xml encoding=\"utf-16\"?>"}), 16);
}

TEST(FileSniff, TextAndXmlTestsMatchTheWholeFileWay)
{
    TempEnv env;
    const std::string u16le("\xFF\xFE<\0?\0x\0m\0l\0 \0?\0>\0", 18);
    // The lengths given with these literals keep their zero bytes. Without a mark, "<?xml" shows
    // up here in the UTF-16 reading alone.
    const std::string u16noMark("<\0?\0x\0m\0l\0", 10);
    const std::string cases[] = {
        "",
        "plain ascii text\r\n",
        "\xEF\xBB\xBFUTF-8 with mark \xE3\x81\x82",
        "UTF-8 without mark \xE3\x81\x82\xE3\x81\x84",
        "\x82\xA0\x82\xA2 Shift-JIS",
        u16le,
        std::string("\xFE\xFF\0A\0B", 6),
        std::string("A\0B\0C\0", 6),
        u16noMark,
        std::string("\xFF\xFE\0\0A\0\0\0", 8),
        std::string("\0\0\xFE", 3),
        std::string("\0\0\xFE\xFF\0\0\0A", 8),
        std::string("abc\0", 4),
        std::string("abcdefghijklmnop\0", 17),
        std::string("ab\0cdefghijklmnopqrstuvwxyz0123456", 35),
        std::string("\x01\x02\x03\x1B control \x7F", 14),
        std::string("x\0<?xml version=\"1.0\"?>", 24),
        std::string(2000, 'a') + std::string("<?xml", 5) + std::string(1, '\0') + std::string(9000, '\x01'),
        std::string(1500, '\x01') + "<?xml?>",
        std::string(8, '\0') + "xml encoding=utf-8" + std::string(300, '\0'),
        std::string("q") + std::string(400, '\0'),
        std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
        std::string("PK\x03\x04text", 8),
        std::string("\xFF\xFE", 2),
        "<root/>",
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        const std::wstring path = env.Wide("/c" + std::to_string(n++));
        ASSERT_TRUE(WriteFileBytes(path, Bytes(bytes)));
        EXPECT_EQ(IsTextFile(path.c_str()), WholeIsText(path)) << n;
        EXPECT_EQ(IsXmlFile(path.c_str()), WholeIsXml(path)) << n;
    }
    // A large binary with a late declaration and a large UTF-16 text cross
    // many parts.
    std::string big(700000, '\x01');
    // The zero byte lies behind the declaration written at 650000. Both are in the third part of
    // 256 KiB, so a result taken from the first part would miss them.
    big[690000] = '\0';
    big.replace(650000, 5, "<?xml");
    std::string wide = "\xFF\xFE";
    // Adds 300000 UTF-16 units, the one at index 299990 being a real NUL character; the zero high
    // bytes of the letters are not NULs.
    for (int i = 0; i < 300000; ++i)
        wide += std::string(i == 299990 ? "\0\0" : "a\0", 2);
    for (const std::string& bytes : {big, wide}) {
        // n goes on from the table above, so the large files get names of their own.
        const std::wstring path = env.Wide("/c" + std::to_string(n++));
        ASSERT_TRUE(WriteFileBytes(path, Bytes(bytes)));
        EXPECT_EQ(IsTextFile(path.c_str()), WholeIsText(path)) << n;
        EXPECT_EQ(IsXmlFile(path.c_str()), WholeIsXml(path)) << n;
    }
    const std::wstring missing = env.Wide("/missing");
    EXPECT_FALSE(IsTextFile(missing.c_str()));
    EXPECT_FALSE(IsXmlFile(missing.c_str()));
}
