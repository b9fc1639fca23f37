/*
 * Checks sweeping a marked line into faces about a coordinate axis, and joining or reading text
 * blocks whose first line begins with a line count. The sweep tests revolve a one-line part and
 * compare faces as corner lists, so corner order counts as well as position. The text tests work
 * on string arrays and on an archive filled from bytes, where two reads in a row show where the
 * first stopped.
 */
#include <gtest/gtest.h>

#include <string>

#include "parts/Parts.h"
#include "tests/parts/PartsFileModels.h"

namespace {

// A part with one line from a to b, marked.
Parts MarkedLine(const P3& a, const P3& b)
{
    Parts p;
    p.AddLine(a, b);
    p.MarkLine(0);
    return p;
}

std::vector<P3> Corners(const Parts& p, int face)
{
    const P3A polygon = p.GetFacePolygon(face);
    return std::vector<P3>(polygon.begin(), polygon.end());
}

TEST(PartsRevolveTest, QuarterStepsAboutZMakeASquareTube)
{
    Parts p = MarkedLine(P3(1, 0, 0), P3(1, 0, 1));
    EXPECT_EQ(p.GetMarkedLineCount(), 1);
    ASSERT_TRUE(p.RevolveMarkedLines(0, 0, 4));
    ASSERT_EQ(p.GetFaceCount(), 4);
    // A step of 90 degrees takes (1, 0, 0) to (0, 1, 0). The corners run start, turned start,
    // turned end, end.
    EXPECT_EQ(Corners(p, 0), (std::vector<P3>{P3(1, 0, 0), P3(0, 1, 0), P3(0, 1, 1), P3(1, 0, 1)}));
    EXPECT_EQ(Corners(p, 1), (std::vector<P3>{P3(0, 1, 0), P3(-1, 0, 0), P3(-1, 0, 1), P3(0, 1, 1)}));
    EXPECT_EQ(Corners(p, 3), (std::vector<P3>{P3(0, -1, 0), P3(1, 0, 0), P3(1, 0, 1), P3(0, -1, 1)}));
    // Eight corners shared by the four sides; the marked line stays.
    EXPECT_EQ(p.GetVertexCount(), 8);
    EXPECT_EQ(p.GetMarkedLineCount(), 1);
    EXPECT_EQ(p.GetLineCount(), 1);
}

TEST(PartsRevolveTest, TheFirstPositiveCountChoosesTheAxis)
{
    struct Case {
        int nx, ny, nz;
        P3 a, b;
        bool result;
        int faces;
    };
    // X is tried first, then Y, then Z: 3, 5, 0 gives 3 faces about X, and 0, 6, 2 gives 6 about
    // Y. Zero and negative counts are passed over.
    const Case cases[] = {
        {0, 0, 0, P3(1, 0, 0), P3(1, 0, 1), false, 0},
        {-2, 0, -1, P3(1, 0, 0), P3(1, 0, 1), false, 0},
        {3, 5, 0, P3(0, 1, 0), P3(1, 1, 0), true, 3},
        {0, 6, 2, P3(1, 0, 0), P3(1, 1, 0), true, 6},
        // On the axis every quadrilateral is degenerate.
        {0, 0, 8, P3(0, 0, 0), P3(0, 0, 2), true, 0},
        // One step only closes the ring on itself.
        {0, 0, 1, P3(1, 0, 0), P3(1, 0, 1), true, 0},
    };
    for (const Case& c : cases) {
        Parts p = MarkedLine(c.a, c.b);
        EXPECT_EQ(p.RevolveMarkedLines(c.nx, c.ny, c.nz), c.result) << c.nx << c.ny << c.nz;
        EXPECT_EQ(p.GetFaceCount(), c.faces) << c.nx << c.ny << c.nz;
    }
    // About X the x coordinates stay.
    Parts x = MarkedLine(P3(0, 1, 0), P3(1, 1, 0));
    // Five steps about Y would instead take x = 1 to about 0.31 on the first step.
    x.RevolveMarkedLines(3, 5, 0);
    for (int f = 0; f < x.GetFaceCount(); ++f)
        for (const P3& q : Corners(x, f))
            EXPECT_TRUE(q.x == 0 || q.x == 1);
}

CStringArray Array(std::initializer_list<const wchar_t*> lines)
{
    CStringArray out;
    for (const wchar_t* line : lines)
        out.Add(line);
    return out;
}

TEST(PartsRevolveTest, CountedLinesJoinWithCrLf)
{
    const CStringArray lines = Array({L"x", L"2 1 ;", L"a", L"b", L"c"});
    // The line at index 1 starts with 2, so it and the next two lines are taken and c is left out.
    EXPECT_EQ(JoinCountedLines(lines, 1), L"2 1 ;\r\na\r\nb\r\n");
    // A count of 9 with one line left ends at the last line.
    EXPECT_EQ(JoinCountedLines(Array({L"9", L"a"}), 0), L"9\r\na\r\n");
    EXPECT_EQ(JoinCountedLines(Array({L"-4", L"a"}), 0), L"-4\r\n");
    EXPECT_EQ(JoinCountedLines(lines, 5), L"");
    EXPECT_EQ(JoinCountedLines(lines, -1), L"");
    EXPECT_EQ(JoinLinesFrom(lines, 3), L"b\r\nc\r\n");
    EXPECT_EQ(JoinLinesFrom(lines, 5), L"");
    // An empty line keeps its place.
    EXPECT_EQ(JoinLinesFrom(Array({L"a", L"", L"b"}), 0), L"a\r\n\r\nb\r\n");
}

TEST(PartsRevolveTest, ReadLineBlockStopsAtTheEndOfTheData)
{
    const auto utf16 = [](const std::wstring& text) {
        std::string s;
        for (wchar_t c : text)
            s += {char(c & 0xFF), char(c >> 8)};
        return s;
    };
    struct Case {
        const wchar_t* data;
        const wchar_t* first;
        const wchar_t* second;
    };
    // A count beyond the data takes what is there, and a last line without a line end still gets
    // one in the result.
    const Case cases[] = {
        {L"5\r\na\r\nb\r\n", L"5\r\na\r\nb\r\n", L""},
        {L"1 x\r\na\r\nb\r\n", L"1 x\r\na\r\n", L"b\r\n"},
        {L"\r\n0\r\n", L"", L"0\r\n"},
        {L"", L"", L""},
        {L"abc", L"abc\r\n", L""},
    };
    for (const Case& c : cases) {
        CString first, second;
        LoadBytes(utf16(c.data), [&](CArchive& ar) {
            first = ReadLineBlock(ar);
            second = ReadLineBlock(ar);
        });
        EXPECT_EQ(first, c.first) << c.data;
        EXPECT_EQ(second, c.second) << c.data;
    }
}

} // namespace
