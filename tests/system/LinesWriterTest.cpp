#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Utf8.h"
#include "system/DoubleChars.h"
#include "system/NumberText.h"
#include "system/TextFiles.h"
#include "tests/system/FileFixture.h"

namespace {

using LinesWriterTest = FileFixture;

std::string Streamed(const std::wstring& path, const std::vector<std::wstring>& lines, bool mark)
{
    Utf8LinesWriter out;
    EXPECT_TRUE(out.Open(path, mark));
    for (const std::wstring& line : lines)
        out.Line(line);
    EXPECT_TRUE(out.Commit());
    return FileFixture::Get(path);
}

} // namespace

// The streaming writer gives the line list's bytes: mark before the first
// line only, UTF-8 beyond ASCII, lines holding CR LF of their own, and more
// than one buffer's worth.
TEST_F(LinesWriterTest, SameBytesAsTheLineList)
{
    const std::vector<std::vector<std::wstring>> lists = {
        {},
        {L""},
        {L"a", L"\u00e9\u3042", L"#\r\nblock\r\n#", L"", L"\U0001F600 tail\t"},
        std::vector<std::wstring>(5000, L"v   1.5    -0    2\u00e9"),
    };
    for (bool mark : {true, false})
        for (size_t i = 0; i < lists.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(SaveLinesUTF8(P(L"list.txt"), lists[i], mark));
            EXPECT_EQ(Get(P(L"list.txt")), Streamed(P(L"stream.txt"), lists[i], mark));
        }
}

// A stream that cannot open fails at Commit too and leaves nothing; an
// existing file stays whole until the stream commits.
TEST_F(LinesWriterTest, FailuresAndReplacement)
{
    Utf8LinesWriter missing;
    EXPECT_FALSE(missing.Open(P(L"no\\such\\folder\\x.txt"), true));
    missing.Line(L"a");
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ("<missing>", Get(P(L"no\\such\\folder\\x.txt")));

    Put(P(L"old.txt"), "old");
    {
        Utf8LinesWriter out;
        ASSERT_TRUE(out.Open(P(L"old.txt"), true));
        out.Line(L"new");
        EXPECT_EQ("old", Get(P(L"old.txt")));
    }
    EXPECT_EQ("old", Get(P(L"old.txt"))) << "abandoned without Commit";
}

// The appended number text is DoubleToWStr's stream text, trimmed.
TEST(AppendDoubleWStrTest, MatchesTheStreamForm)
{
    const double values[] = {0.0, -0.0, 1.5, 2.0, -1e-20, 1e-20, 0.1, 0.752941176470588, 1.0 / 3, -123456.789,
                             1e50, -1e50, 1.0000001e50, -2e51, 1e300, 5e-324, 0.5e-6, 0.4999999e-6, 99.9999995,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (int precision : {0, 6, 7, 15})
        for (double v : values) {
            std::wstring fast;
            AppendDoubleWStr(fast, v, precision);
            EXPECT_EQ(TrimZeros(DoubleToWStrFixed(v, 0, precision), L'\0'), fast) << v << " " << precision;
            EXPECT_EQ(fast, DoubleToWStr(v, 0, precision));
        }
}
