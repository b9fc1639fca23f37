#include <gtest/gtest.h>

#include <string>

#include "web/VersionTexts.h"

TEST(VersionTextsTest, PiecesAndTheirBlanks)
{
    EXPECT_EQ(L"1.2.0.5", NormalizeVersionText(L"1, 2, 0, 5"));
    EXPECT_EQ(L"", NormalizeVersionText(L" "));
#if defined(__GNUC__) && !defined(__clang__)
    EXPECT_EQ(L" GCC " + std::to_wstring(__GNUC__) + L" ", CompilerVersionText());
#endif
    // The test program is no program of the version table: no version
    // piece, but its own file name differs from the program's name.
    const std::wstring text = VersionInfoText();
    EXPECT_EQ(L' ', text.front());
    EXPECT_TRUE(text.ends_with(CompilerVersionText())) << text;
    EXPECT_EQ(L"", DpiText()) << "no main window: the desktop's 96 DPI";
    EXPECT_EQ(VersionInfoText() + DpiText(), VersionInfoTextWithDpi());
    EXPECT_DOUBLE_EQ(1.0, GetDpiScale(nullptr));
}

TEST(VersionTextsTest, SystemVersionFromTheKernelRelease)
{
    const struct {
        const char* release;
        const wchar_t* number;
        const wchar_t* text;
    } cases[] = {
        {"6.1.0-18-amd64", L"6.1.0", L"Linux 6.1 (6.1.0)"},
        {"10.0.19041.1", L"10.0.19041.1", L"Linux 10 (10.0.19041.1)"},
        {"5.15.0", L"5.15.0", L"Linux 5.15 (5.15.0)"},
        {"6.8.0-rc1", L"6.8.0", L"Linux 6.8 (6.8.0)"},
        {"4.", L"4", L"Linux 4 (4)"},
        {"", L"", L"Linux 0 ()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.number, WindowsVersionNumberOf(c.release)) << c.release;
        EXPECT_EQ(c.text, WindowsVersionTextOf(c.number)) << c.release;
    }
    EXPECT_FALSE(WindowsVersionNumber().empty());
}

// The pieces in their order, closed by the blank that stood before the
// log-on name, which is not sent.
TEST(VersionTextsTest, AgentTextPiecesWithoutTheLogOnName)
{
    const std::wstring agent = AgentText();
    const std::wstring system = L" " + WindowsVersionText() + L" ";
    const size_t at = agent.find(system);
    ASSERT_NE(std::wstring::npos, at) << agent;
    EXPECT_GT(at, 0u) << "the program's name comes first";
    EXPECT_TRUE(agent.ends_with(CompilerVersionText() + DpiText() + L" ")) << agent;
    EXPECT_NE(std::wstring::npos, agent.find(L" OpenMP(")) << agent;
    EXPECT_EQ(agent, AgentText());
}
