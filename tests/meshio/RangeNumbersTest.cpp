// Number tokens read where they stand give the run time readers' results,
// for bytes and for wide characters alike.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "meshio/RangeNumbers.h"
#include "meshio/RangeNumbersTeam.h"
#include "platform/CrtNumbers.h"
#include "tests/common/ThreadCount.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Short integers (up to nine digits, a minus), the lengths around them,
// signs, leading zeros, bounds of int, reals and words; then random tokens
// over the number characters.
TEST(RangeNumbers, TokensReadAsTheRunTimeReaders)
{
    std::vector<std::string> tokens{"0", "-0", "7", "-", "--1", "+5", "+", "5-", "1-2", "007", "-007", "123456789",
                                    "-123456789", "999999999", "-999999999", "1234567890", "-1234567890", "9999999999",
                                    "-9999999999", "2147483647", "-2147483648", "2147483648", "-2147483649",
                                    "99999999999999999999", "1.5", "-1.5e3", "1e5", ".5", "-.5", "+.5", "0x1F", "12abc",
                                    "abc", "1/2", "nan", "-inf", std::string(70, '9')};
    std::mt19937 rng(34);
    const char chars[] = "0123456789-+.e";
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        for (size_t k = 0, n = 1 + rng() % 11; k < n; ++k)
            t += chars[rng() % (i % 2 ? 10 : sizeof chars - 1)];
        if (i % 3 == 0)
            t.insert(0, "-");
        tokens.push_back(t);
    }
    for (const std::string& t : tokens) {
        SCOPED_TRACE(t);
        const std::wstring wide(t.begin(), t.end());
        const int expectedInt = WinWcstol(wide.c_str(), nullptr, 10);
        const double expectedReal = WinWcstod(wide.c_str());
        EXPECT_EQ(RangeTokenToInt(std::string_view(t)), expectedInt);
        EXPECT_EQ(RangeTokenToInt(std::wstring_view(wide)), expectedInt);
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::string_view(t)), expectedReal));
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::wstring_view(wide)), expectedReal));
        if (HasFailure())
            break;
    }
}

namespace {

template <typename Pt> bool SameGroups(const std::vector<Pt>& a, const std::vector<Pt>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Pt)) == 0);
}

// The lists read in pieces equal the serial readers', bit for bit, for
// bytes and wide characters, for 1 to 12 pieces.
template <typename Ch> void ExpectPiecesAsSerial(std::basic_string_view<Ch> text)
{
    const char* const spaces = " \t\r\n";
    const std::vector<int> ints = TextToIntArray(text, spaces);
    const auto twos = TextToDouble2Array(text, spaces);
    const auto threes = TextToDouble3Array(text, spaces);
    for (size_t pieces = 1; pieces <= 12; ++pieces) {
        SCOPED_TRACE(pieces);
        EXPECT_EQ(TextToIntArrayInPieces(text, spaces, pieces), ints);
        EXPECT_TRUE(SameGroups(TextToDouble2ArrayInPieces(text, spaces, pieces), twos));
        EXPECT_TRUE(SameGroups(TextToDouble3ArrayInPieces(text, spaces, pieces), threes));
    }
}

void ExpectPiecesAsSerial(const std::string& text)
{
    ExpectPiecesAsSerial(std::string_view(text));
    const std::wstring wide(text.begin(), text.end());
    ExpectPiecesAsSerial(std::wstring_view(wide));
}

// The pieces do not depend on the threads
// that read them: the many small texts are read on one thread, which keeps
// them quick on a loaded machine; one large text is read by a team.
} // namespace

// Piece boundaries inside runs of blanks, at the text's ends and inside
// long tokens; bad and out-of-range tokens in later pieces; token counts
// that leave an incomplete group (dropped) or fewer tokens than pieces; a
// quote in a later piece (the serial road reads the whole text).
TEST(RangeNumbers, PiecesReadAsTheSerialReaders)
{
    const std::string cases[] = {
        "",
        "   \t\r\n   ",
        "7",
        "  -7  ",
        "1 2 3 4 5 6",
        "1 2 3 4 5 6 7",
        "1 2 3 4 5 6 7 8",
        "1          2          3          4          5          6",
        "\n\n\n1.5 -2.25e3 3\t\t\t4 5 6\r\n",
        "1 2 3 4 5 6 7 8 9 10 11 abc 13 14 15",
        "1 2 3 4 5 6 7 8 9 10 11 1e400 13 99999999999 15 -2147483649 17 0x1F",
        "1 2 3 4 5 6 7 8 9 10 11 12 \"13 14\" 15 16 17 18",
        "123456789012345678901234567890 1 2.0000000000000000000000000000000000000000000001 3",
    };
    const ScopedThreadCount one(1);
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        ExpectPiecesAsSerial(text);
    }
}

TEST(RangeNumbers, PiecesOfRandomTextsReadAsTheSerialReaders)
{
    std::mt19937 rng(66);
    const char blanks[] = " \t\r\n";
    const ScopedThreadCount one(1);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (size_t k = 0, n = rng() % 200; k < n; ++k) {
            text.append(rng() % 5, blanks[rng() % 4]);
            text += std::to_string(int(rng() % 20001) - 10000);
            if (rng() % 3 == 0)
                text += "." + std::to_string(rng() % 1000);
            if (rng() % 50 == 0)
                text += "x";
            text += blanks[rng() % 4];
        }
        SCOPED_TRACE(text);
        ExpectPiecesAsSerial(text);
        if (HasFailure())
            break;
    }
}

TEST(RangeNumbers, ALargeTextReadByATeamAsSerially)
{
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < (300u << 10))
        text += std::to_string(rng() % 100000) + (rng() % 7 ? " " : " \r\n\t ") + std::to_string(rng() % 1000) + ".25 ";
    const std::string_view view(text);
    const std::vector<int> ints = TextToIntArray(view, " \t\r\n");
    const auto threes = TextToDouble3Array(view, " \t\r\n");
    const ScopedThreadCount team(4);
    for (const size_t pieces : {2, 4, 7}) {
        SCOPED_TRACE(pieces);
        EXPECT_EQ(TextToIntArrayInPieces(view, " \t\r\n", pieces), ints);
        EXPECT_TRUE(SameGroups(TextToDouble3ArrayInPieces(view, " \t\r\n", pieces), threes));
    }
    // One piece per thread from the threads' size on.
    const uint64_t before = ThreadsFromBytes();
    SetThreadsFromBytes(1000);
    EXPECT_EQ(TeamTextPieces(1000), 4u);
    EXPECT_EQ(TeamTextPieces(999), 1u);
    SetThreadsFromBytes(before);
}

namespace {

// The lists a text gives as each token is read alone, against the readers
// that read a token while they pass over it.
template <typename Ch> void ExpectListsAsTokenByToken(std::basic_string_view<Ch> text, const char* delimiters)
{
    std::vector<int> ints;
    std::vector<double> reals;
    ForEachRangeToken(text, delimiters, [&](std::basic_string_view<Ch> t) {
        ints.push_back(RangeTokenToInt(t));
        reals.push_back(RangeTokenToDouble(t));
    });
    EXPECT_EQ(RangeToInts(text, delimiters), ints);
    EXPECT_EQ(TextToIntArray(text, delimiters), ints);
    EXPECT_TRUE(SameGroups(RangeToDoubles(text, delimiters), reals));
    std::vector<Vector3<double>> threes;
    for (size_t i = 0; i + 3 <= reals.size(); i += 3)
        threes.push_back({reals[i], reals[i + 1], reals[i + 2]});
    EXPECT_TRUE(SameGroups(TextToDouble3Array(text, delimiters), threes));
    std::vector<Vector2<double>> twos;
    for (size_t i = 0; i + 2 <= reals.size(); i += 2)
        twos.push_back({reals[i], reals[i + 1]});
    EXPECT_TRUE(SameGroups(TextToDouble2Array(text, delimiters), twos));
}

} // namespace

// Tokens of ShortInt's and ShortDecimal's forms and just beyond them (ten
// digits, sixteen digits, two points, a lone minus or point, signs, words),
// joined by runs of blanks and at both ends, as bytes (signed and not) and
// wide characters; delimiter sets holding digits, a minus or a point (read
// token by token) among them.
TEST(RangeNumbers, ListsReadAsTokenByToken)
{
    std::vector<std::string> tokens{"0", "-0", "7", "-", "--1", "+5", "1.", "-1.", ".", "-.", ".5", "-.5", "1.5.5",
                                    "123456789", "-123456789", "1234567890", "-1234567890", "2147483648", "0000000000",
                                    "123456789012345", "1234567890123456", "-12345678901234.5", "1234567890123.45",
                                    "0.000000000000001", "0.0000000000000001", "1e5", "-1.5e3", "0x1F", "12abc", "abc",
                                    "1-2", "nan", "-inf", std::string(70, '9'), "1\xC3\xA9", "9-", "5.-"};
    std::mt19937 rng(35);
    const char chars[] = "0123456789-.";
    for (int i = 0; i < 400; ++i) {
        std::string t;
        for (size_t k = 0, n = 1 + rng() % 17; k < n; ++k)
            t += chars[rng() % (i % 3 ? 10 : sizeof chars - 1)];
        tokens.push_back(rng() % 3 ? t : "-" + t);
    }
    const char* const blanks[] = {" ", "\t", "\r\n", "   ", "\n\n"};
    for (int round = 0; round < 30; ++round) {
        std::string text = round % 2 ? blanks[rng() % 5] : "";
        for (size_t k = 0, n = rng() % 60; k < n; ++k)
            text += tokens[rng() % tokens.size()] + blanks[rng() % 5];
        const std::wstring wide(text.begin(), text.end());
        for (const char* delimiters : {" \t\r\n", " \t\r\n-", "5 \t\r\n", " \t\r\n."}) {
            SCOPED_TRACE(testing::Message() << "[" << delimiters << "] " << text);
            ExpectListsAsTokenByToken(std::string_view(text), delimiters);
            const std::basic_string<unsigned char> bytes(text.begin(), text.end());
            ExpectListsAsTokenByToken(std::basic_string_view<unsigned char>(bytes), delimiters);
            ExpectListsAsTokenByToken(std::wstring_view(wide), delimiters);
        }
        if (HasFailure())
            break;
    }
    // A quote: the whole text through the quoting reader.
    const std::string quoted = "1 2 \"3 4\" 5";
    EXPECT_EQ(TextToIntArray(std::string_view(quoted), " "), ToIntArray(L"1 2 \"3 4\" 5", L" "));
}

namespace {

// A text longer than one growth piece: n tokens drawn by token(k), joined by
// one to blank(k) blanks.
template <typename Token, typename Blank> std::string LongText(size_t n, Token token, Blank blank)
{
    std::string text;
    for (size_t k = 0; k < n; ++k)
        text += token(k) + std::string(blank(k), " \t\r\n"[k % 4]);
    return text;
}

template <typename Pt> void ExpectRoomBounded(const std::vector<Pt>& list, size_t units, size_t perEntry)
{
    EXPECT_LE(list.capacity(), range_numbers::MostTokens(units) / perEntry + 1);
}

} // namespace

// Texts longer than a growth piece are read in one pass, their lists grown
// piece by piece: equal to each token read alone (bytes signed and not, wide
// characters), with dense and sparse stretches (the growth guessed wrong
// both ways), a blank run and one token longer than a piece, tokens of every
// form across piece ends; a quote in the first or the last piece sends the
// whole text through the quoting readers. A steady text's list ends within
// a few percent of its size.
TEST(RangeNumbers, LongTextsReadInOnePassAsTokenByToken)
{
    std::mt19937 rng(90);
    const char* const forms[] = {"7", "-12", "123456789", "1234567890", "1.5", "-0.25", "1e3", "abc", "2147483648",
                                 "12345678901234567", "."};
    const size_t piece = range_numbers::kGrowPiece;
    std::vector<std::string> texts{
        LongText(60000, [&](size_t k) { return std::to_string(k % 9973); }, [](size_t) { return 1; }),
        LongText(50000, [&](size_t) { return std::string(forms[rng() % 11]); }, [&](size_t) { return 1 + rng() % 3; }),
        // Sparse, then dense, then sparse again.
        LongText(30000, [&](size_t k) { return std::to_string(k); },
                 [&](size_t k) { return k < 2000 || k > 25000 ? 40 : 1; }),
        // Dense first: the guess from the first pieces is too large.
        LongText(40000, [&](size_t k) { return std::to_string(k % 10); }, [&](size_t k) { return k < 30000 ? 1 : 9; }),
        std::string(piece + 17, ' ') + "1 2 3 " + std::string(piece * 2, '9') + " 4 5",
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(texts[i].size(), piece);
        const std::wstring wide(texts[i].begin(), texts[i].end());
        ExpectListsAsTokenByToken(std::string_view(texts[i]), " \t\r\n");
        const std::basic_string<unsigned char> bytes(texts[i].begin(), texts[i].end());
        ExpectListsAsTokenByToken(std::basic_string_view<unsigned char>(bytes), " \t\r\n");
        ExpectListsAsTokenByToken(std::wstring_view(wide), " \t\r\n");
        const std::string_view view(texts[i]);
        ExpectRoomBounded(TextToIntArray(view, " \t\r\n"), view.size(), 1);
        ExpectRoomBounded(TextToDouble2Array(view, " \t\r\n"), view.size(), 2);
        ExpectRoomBounded(TextToDouble3Array(view, " \t\r\n"), view.size(), 3);
    }
    const std::vector<int> steady = TextToIntArray(std::string_view(texts[0]), " \t\r\n");
    EXPECT_LE(steady.capacity(), steady.size() + steady.size() / 32 + piece / 2);
    // A quote near either end.
    for (const size_t at : {size_t(5), texts[0].size() - 3}) {
        std::string quoted = texts[0];
        quoted.insert(at, "\"");
        SCOPED_TRACE(at);
        const std::wstring wide(quoted.begin(), quoted.end());
        EXPECT_EQ(TextToIntArray(std::string_view(quoted), " \t\r\n"), ToIntArray(wide, L" \t\r\n"));
        EXPECT_TRUE(SameGroups(TextToDouble3Array(std::wstring_view(wide), " \t\r\n"), ToDouble3Array(wide, L" \t\r\n")));
        EXPECT_TRUE(SameGroups(TextToDouble2Array(std::string_view(quoted), " \t\r\n"), ToDouble2Array(wide, L" \t\r\n")));
    }
}

// Every cut lies at the text's end or on a delimiter, in order.
TEST(RangeNumbers, PieceCutsFallOnDelimiters)
{
    const std::string text = "12345 6    789 1011121314151617 18";
    const range_numbers::DelimiterSet isDelimiter(" ");
    for (size_t pieces = 1; pieces <= 40; ++pieces) {
        const std::vector<size_t> cuts = range_numbers::PieceCuts(std::string_view(text), isDelimiter, pieces);
        ASSERT_EQ(cuts.size(), pieces + 1);
        EXPECT_EQ(cuts.front(), 0u);
        EXPECT_EQ(cuts.back(), text.size());
        for (size_t k = 1; k < pieces; ++k) {
            EXPECT_LE(cuts[k - 1], cuts[k]);
            EXPECT_TRUE(cuts[k] == text.size() || text[cuts[k]] == ' ') << pieces << " " << cuts[k];
        }
    }
}

// Decimals of 14 to 17 digits (around the most read by division), with a
// point anywhere or none, leading and trailing zeros, signed zeros and the
// largest digit strings, against the run time reader bit for bit.
TEST(RangeNumbers, DecimalsReadAsTheRunTimeReader)
{
    std::vector<std::string> tokens{"999999999999999",  "-999999999999999", "9999999999999999", "0.00000000000001",
                                    ".000000000000001", "-.0000000000000001", "123456789012345.", "1234567890123456.",
                                    "0.1",  "0.3", "-0.0", "-.0", "-0.", "0.", "5.", "00000000000000000.5",
                                    "9007199254740993", "900719925474099.3", "1.5.2", "-", ".", "-.", "1..5"};
    std::mt19937 rng(71);
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const size_t n = 1 + rng() % 17;
        for (size_t k = 0; k < n; ++k)
            t += char('0' + (k < rng() % 4 ? 0 : rng() % 10));
        if (rng() % 5 != 0)
            t.insert(rng() % (t.size() + 1), ".");
        if (rng() % 2 == 0)
            t.insert(0, "-");
        tokens.push_back(t);
    }
    for (const std::string& t : tokens) {
        SCOPED_TRACE(t);
        const std::wstring wide(t.begin(), t.end());
        const double expected = WinWcstod(wide.c_str());
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::string_view(t)), expected));
        EXPECT_TRUE(SameBits(RangeTokenToDouble(std::wstring_view(wide)), expected));
        if (HasFailure())
            break;
    }
}

// Tokens read in runs of plain numbers and, near the text's end, one by
// one: every token after plain ones and at every distance from the end or
// well before it, ended by a blank or by a character next to the
// digits in ASCII (slash, colon), a point, an exponent, a letter or a
// non-ASCII byte, against each token read alone.
TEST(RangeNumbers, TokensNearTheEndReadAsTokenByToken)
{
    const std::vector<std::string> tokens{
        "0", "7", "-7", "1234567", "-1234567", "12345678", "-12345678", "123456789", "-123456789", "1234567890",
        "1.5", "-0.0479425", "0.1234567", "0.12345678", "1234567.1234567", "-1234567.7654321", "12345678.5",
        "1.", "-.", ".", "-", ".5", "5.5.5", "1..2", "1e-05", "-2.5E+3", "12/3", "12:3", "1.2/3", "1.2:", "7x",
        "1\xC3\xA9", "0.5\x80", "00000007", "-0000000.0000001", "123456789012345", "1234567890123456",
        "-12345678.1234567", "12345678.12345678", "0.000000000000001", "9007199254740993"};
    const std::string plain = "1 -2 3.5 44 -5.25 6 7 8 9 10 11 12 ";
    for (const std::string& token : tokens)
        for (size_t after = 0; after <= 20; ++after) {
            const std::string text = plain + token + std::string(after % 11, ' ') + (after % 3 ? "" : token) +
                                     (after > 10 ? " " + plain + plain : "");
            SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
            ExpectListsAsTokenByToken(std::string_view(text), " \t\r\n");
            const std::basic_string<unsigned char> bytes(text.begin(), text.end());
            ExpectListsAsTokenByToken(std::basic_string_view<unsigned char>(bytes), " \t\r\n");
            const std::wstring wide(text.begin(), text.end());
            ExpectListsAsTokenByToken(std::wstring_view(wide), " \t\r\n");
        }
    // Random decimals and integers of 0 to 9 digits each side of a point, one
    // blank apart (a text of several pieces), also against the run time's
    // readers bit for bit.
    std::mt19937 rng(14);
    std::string text;
    std::vector<std::string> drawn;
    for (int k = 0; k < 30000; ++k) {
        std::string t = rng() % 3 ? "" : "-";
        for (size_t d = 0, n = rng() % 10; d < n; ++d)
            t += char('0' + rng() % 10);
        if (rng() % 4)
            t += ".";
        for (size_t d = 0, n = !t.empty() && t.back() == '.' ? rng() % 10 : 0; d < n; ++d)
            t += char('0' + rng() % 10);
        if (t.empty())
            continue;
        drawn.push_back(t);
        text += t + " ";
    }
    ExpectListsAsTokenByToken(std::string_view(text), " ");
    const std::vector<double> reals = RangeToDoubles(std::string_view(text), " ");
    const std::vector<int> ints = TextToIntArray(std::string_view(text), " ");
    ASSERT_EQ(reals.size(), drawn.size());
    ASSERT_EQ(ints.size(), drawn.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
        const std::wstring wide(drawn[k].begin(), drawn[k].end());
        ASSERT_TRUE(SameBits(reals[k], WinWcstod(wide.c_str()))) << drawn[k];
        ASSERT_EQ(ints[k], WinWcstol(wide.c_str(), nullptr, 10)) << drawn[k];
    }
}
