// The variable record's line reader and writer against their straightforward
// form (split into token strings, printf-style line) on random lines: the
// clean-up steps read and write every variable line through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pattern/MaRecords.h"
#include "platform/CrtNumbers.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/ValueText.h"

namespace {

// The defaults are what a line with too few pieces must give: an empty line leaves the number and
// direction at -1 and the value at 0.
struct PlainVar {
    int no = -1;
    CString name;
    double value = 0;
    int direction = -1;
    CString formula, description;
    int fields = 0;
    // The pieces of the trimmed line with CR LF appended, as the version
    // test of a line counts them.
    int versionPieces = 0;
};

// Numbers in a line count from one and in the record from zero, so "3 A 12.5 1" gives number 2,
// name A, value 12.5 and direction 1, with formula and description left empty.
PlainVar ReadPlain(const CString& line)
{
    CString trimmed(line);
    trimmed.TrimRight();
    // Quotes do not hold a piece together here: a space or comma inside a quoted formula still
    // splits it, and the rest shifts into the fields after it. Only the right end was trimmed, so
    // a tab inside the line stays part of its piece.
    const std::vector<std::wstring> t = SplitAny(trimmed.Std(), L" \r\n,");
    PlainVar v;
    v.fields = int(t.size());
    v.versionPieces = int(SplitAny(trimmed.Std() + L"\r\n", L" \r\n,").size());
    if (t.size() >= 1) {
        const int n = WinWtoi(t[0].c_str());
        // INT_MIN is kept as it is because taking one from it would overflow a signed int.
        v.no = n == INT_MIN ? n : n - 1;
    }
    if (t.size() >= 2)
        v.name = t[1];
    if (t.size() >= 3)
        v.value = WinWcstod(t[2].c_str());
    if (t.size() >= 4) {
        v.direction = WinWtoi(t[3].c_str());
        // A direction that reads as zero takes the code of its first character instead: "X" gives
        // 88, and a plain "0" gives 48, not 0.
        if (v.direction == 0 && !t[3].empty())
            v.direction = int(t[3][0]);
    }
    if (t.size() >= 5)
        v.formula = Unquote(t[4]);
    if (t.size() >= 6)
        v.description = Unquote(t[5]);
    return v;
}

CString WritePlain(const MaVarS& v, int base)
{
    // Spaces go before the test for emptiness, so a formula of spaces alone is also written as 0.
    CString formula = RemoveSpacesCS(v.GetFormula());
    if (formula.IsEmpty())
        formula = L"0";
    CString s;
    s.Format(L"%d %s %s %d ", v.GetNo() + 1, v.GetName().GetString(), DoubleToCStr(v.GetValue(), 15).GetString(),
             v.GetDirection());
    // This version ends at the formula, unquoted and with no description after it.
    if (base == 19970920)
        return s + formula;
    // The formula's quoting depends on the version: 20051020 leaves A*2 bare, while 19970720 and
    // 19970620 fall to the last branch and write 'A*2'. The description is put in double quotes in
    // each of these.
    if (base == 20052000)
        formula = QuoteIfSpaced(formula.Std());
    else if (base != 20051020)
        formula = QuoteText(formula.Std(), L'\'');
    return s + formula + L" " + CString(QuoteText(v.GetDescription().Std(), L'"'));
}

// Pieces lines are made of: separators, quotes, white space the trim sees
// and the tokenizer does not, numbers of every form, a NUL, long digit runs.
const std::vector<std::wstring>& Pieces()
{
    // The NUL piece is built by count, since a plain literal would end at the NUL and give an
    // empty string.
    static const std::vector<std::wstring> pieces = {
        L" ", L",", L"\r", L"\n", L"\t", L"\u3000", L"\u00A0", L"'", L"\"", std::wstring(1, L'\0'), L"0", L"1",
        L"-7", L"+3", L"2147483648", L"-2147483649", L"12.5", L".5e-3", L"1e308", L"1e999", L"-0", L"0x1p4",
        L"inf", L"-nan", L"nan(12)", L"A", L"$", L"$@W", L"@", L"_x", L"X", L"Y", L"Z", L"A*2", L"\U0001F600",
        L"\u6587", L"'A * 2,1'", L"\"old\"", L"''", std::wstring(70, L'9'), L"0." + std::wstring(80, L'0') + L"1",
    };
    return pieces;
}

// Joins 0 to 15 pieces with nothing added between them, so empty lines and run-together tokens
// such as "12.5A" turn up as well as well-formed ones.
CString RandomVarLine(std::mt19937& rng)
{
    const auto& pieces = Pieces();
    std::wstring line;
    const int count = int(rng() % 16);
    for (int i = 0; i < count; ++i)
        line += pieces[rng() % pieces.size()];
    return CString(line);
}

double RandomValue(std::mt19937& rng)
{
    static const double special[] = {0.0, -0.0, NAN, -NAN, INFINITY, -INFINITY, 1e-300, -1e-300, 5e-324, 0.5, -0.25,
                                     0.9999999999999999, 1.0, -1.0, 1e15, 123456789012345678.0, 1e300, 1e-5, 0.1};
    if (rng() % 2)
        return special[rng() % std::size(special)];
    // Half of the values are raw 64-bit patterns, which reach subnormals, huge exponents and NaNs
    // with odd payloads.
    uint64_t bits = (uint64_t(rng()) << 32) | rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Compares bits, because == would call a NaN different from itself and -0.0 equal to 0.0.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(MaVarSLines, ReaderAndRereadMatchTokenSplitOnRandomLines)
{
    std::mt19937 rng(33);
    // One record read again from each line in turn keeps nothing of the
    // line before, nor of fields set since, nor its note.
    MaVarS reused(L"9 Old 5 2 'F+1' \"text\"");
    for (int round = 0; round < 20000; ++round) {
        const CString line = RandomVarLine(rng);
        const PlainVar plain = ReadPlain(line);
        const MaVarS v(line);
        reused.SetNote(L"note");
        reused.SetValue(RandomValue(rng));
        reused.SetText(line);
        reused.RereadText();
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The record must give back the untrimmed line, trailing white space included.
        ASSERT_EQ(line, v.GetText());
        ASSERT_EQ(plain.no, v.GetNo());
        ASSERT_EQ(plain.name, v.GetName());
        ASSERT_TRUE(SameDouble(plain.value, v.GetValue())) << plain.value << " " << v.GetValue();
        ASSERT_EQ(plain.direction, v.GetDirection());
        ASSERT_EQ(plain.formula, v.GetFormula());
        ASSERT_EQ(plain.description, v.GetDescription());
        // The fresh record has already matched the plain reading, so a difference here comes from
        // state left in the reused one.
        ASSERT_EQ(v.GetNo(), reused.GetNo());
        ASSERT_EQ(v.GetName(), reused.GetName());
        ASSERT_TRUE(SameDouble(v.GetValue(), reused.GetValue()));
        ASSERT_EQ(v.GetDirection(), reused.GetDirection());
        ASSERT_EQ(v.GetFormula(), reused.GetFormula());
        ASSERT_EQ(v.GetDescription(), reused.GetDescription());
        ASSERT_EQ(CString(), reused.GetNote());
        // Seven or more pieces give 20051020, six give 19970720, five give 19970620, and fewer
        // give 0.
        const int n = plain.versionPieces - 1;
        ASSERT_EQ(n >= 6 ? 20051020 : n == 5 ? 19970720 : n == 4 ? 19970620 : 0, v.LineVersion());
    }
}

TEST(MaVarSLines, WriterMatchesFormattedLineInEveryVersion)
{
    std::mt19937 rng(34);
    for (int round = 0; round < 20000; ++round) {
        MaVarS v(RandomVarLine(rng));
        v.SetValue(RandomValue(rng));
        // The range stays within a thousand million either side of zero, so adding one when the
        // line is written cannot overflow.
        if (rng() % 4 == 0)
            v.SetNo(int(rng() % 2000000000) - 1000000000);
        if (rng() % 4 == 0)
            v.SetDirection(int(rng()));
        if (rng() % 3 == 0)
            v.SetFormula(RandomVarLine(rng));
        // One record is written in each version in turn, so text left by the previous version must
        // not show in the next.
        for (int base : {19970920, 20052000, 20051020, 19970720, 19970620}) {
            const CString expected = WritePlain(v, base);
            v.MakeTextFor(base);
            ASSERT_EQ(expected, v.GetText()) << "round " << round << " base " << base;
        }
    }
}

TEST(MaVarSLines, VertexAndSizeLineWritersMatchFormattedLines)
{
    std::mt19937 rng(35);
    // One draw in eight lies from -2 to 2, around the point where the shift by one changes sign;
    // the others stay far enough from the int limits for that shift.
    auto anyInt = [&] { return rng() % 8 == 0 ? int(rng() % 5) - 2 : int(rng() % 2000000000) - 1000000000; };
    for (int round = 0; round < 20000; ++round) {
        MaVert v;
        v.SetNo(anyInt());
        v.SetIndices({anyInt(), anyInt(), anyInt()});
        v.SetComp(anyInt());
        v.SetSharp(anyInt());
        CString expected;
        // Only the three indices are shifted to count from one; the vertex's own number is written
        // as stored, unlike the size line's number below.
        expected.Format(L"%d %d %d %d %d %d", v.GetNo(), v.GetIndices().x + 1, v.GetIndices().y + 1,
                        v.GetIndices().z + 1, v.GetComp(), v.GetSharp());
        v.MakeText();
        ASSERT_EQ(expected, v.GetText());

        MaSizP s(RandomVarLine(rng));
        s.SetValue(RandomValue(rng));
        // The writer puts the $ before the name itself, and the six start and end coordinates are
        // texts copied as they stand, not formatted numbers.
        expected.Format(L"%d $%s %s %d %s %s %s %s %s %s", s.GetNo() + 1, s.GetName().GetString(),
                        DoubleToCStr(s.GetValue(), 15).GetString(), s.GetDirection(), s.GetStartX().GetString(),
                        s.GetStartY().GetString(), s.GetStartZ().GetString(), s.GetEndX().GetString(),
                        s.GetEndY().GetString(), s.GetEndZ().GetString());
        s.MakeText();
        ASSERT_EQ(expected, s.GetText()) << "round " << round;
    }
}
