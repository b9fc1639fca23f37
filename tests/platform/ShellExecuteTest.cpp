/*
 * Checks how ShellExecuteW picks a way to start its target and what it returns, and how
 * IsShellLink tells link schemes from drive paths. The fixture registers fakes for xdg-open and
 * xdg-email, so the tests read back the arguments each one received instead of opening anything on
 * the desktop. Real files come from a scratch folder, passed to the call in program form and
 * compared in system form.
 */
#include <gtest/gtest.h>

#include "platform/ShellExecute.h"
#include "platform/SysPath.h"
#include "tests/common/FakePrograms.h"

namespace {

class ShellExecuteTest : public testing::Test {
protected:
    FakePrograms m_fakes;
    ScratchFolder m_dir;

    void SetUp() override
    {
        m_fakes.Add("xdg-open");
        m_fakes.Add("xdg-email");
    }
    std::wstring Make(const std::string& name, const std::string& bytes, bool exec = false) const
    {
        WriteSysFile(m_dir.Path() + "/" + name, bytes);
        if (exec)
            RunSh("chmod 755 \"$0\"", {m_dir.Path() + "/" + name});
        return m_dir.WidePath("/" + name);
    }
};

} // namespace

TEST_F(ShellExecuteTest, OpenersByKind)
{
    const std::wstring doc = Make("a b.txt", "x");
    // The parameter string must not reach the opener for a document: the recorded arguments hold
    // the path alone, its space intact.
    EXPECT_EQ(SE_STARTED, ShellExecuteW(nullptr, nullptr, doc.c_str(), L"ignored", nullptr, 1));
    EXPECT_EQ(m_dir.Path() + "/a b.txt\n", m_fakes.Args("xdg-open"));
    EXPECT_EQ(SE_STARTED, ShellExecuteW(nullptr, L"open", m_dir.WidePath().c_str(), nullptr, nullptr, 1));
    EXPECT_EQ(m_dir.Path() + "\n", m_fakes.Args("xdg-open"));
    EXPECT_EQ(SE_STARTED, ShellExecuteW(nullptr, nullptr, L"https://example.com/?a=1&b", nullptr, nullptr, 1));
    EXPECT_EQ("https://example.com/?a=1&b\n", m_fakes.Args("xdg-open"));
    // The mixed-case scheme still selects the mail program, and the text is passed on unchanged.
    EXPECT_EQ(SE_STARTED, ShellExecuteW(nullptr, nullptr, L"MailTo:x@example.com", nullptr, nullptr, 1));
    EXPECT_EQ("MailTo:x@example.com\n", m_fakes.Args("xdg-email"));
}

TEST_F(ShellExecuteTest, ResultCodes)
{
    const std::wstring doc = Make("d.txt", "x");
    EXPECT_EQ(SE_ERR_NOASSOC, ShellExecuteW(nullptr, L"print", doc.c_str(), nullptr, nullptr, 1));
    EXPECT_EQ(SE_ERR_FNF, ShellExecuteW(nullptr, nullptr, (m_dir.WidePath() + L"\\none.txt").c_str(), nullptr,
                                        nullptr, 1));
    // Here the folder itself is absent, which gives a different code from a missing file in an
    // existing folder.
    EXPECT_EQ(SE_ERR_PNF, ShellExecuteW(nullptr, nullptr, (m_dir.WidePath() + L"\\no\\x.txt").c_str(), nullptr,
                                        nullptr, 1));
    // The document exists, so this result can come only from the opener's exit code.
    m_fakes.SetExit("xdg-open", 2);
    EXPECT_EQ(SE_ERR_FNF, ShellExecuteW(nullptr, nullptr, doc.c_str(), nullptr, nullptr, 1));
    m_fakes.SetExit("xdg-open", 3);
    EXPECT_EQ(SE_ERR_NOASSOC, ShellExecuteW(nullptr, nullptr, doc.c_str(), nullptr, nullptr, 1));
    EXPECT_EQ(SE_ERR_NOASSOC, ShellExecuteW(nullptr, L"edit", doc.c_str(), nullptr, nullptr, 1));
}

TEST_F(ShellExecuteTest, ProgramsStartWithSplitArguments)
{
    // The script writes pwd before rec, so once rec has content the working folder is already
    // recorded.
    const std::wstring prog = Make("prog", "#!/bin/sh\npwd > \"$(dirname \"$0\")/pwd\"\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/rec\"\n", true);
    ASSERT_EQ(SE_STARTED, ShellExecuteW(nullptr, nullptr, prog.c_str(), L"\"a b\" c&d $(e)", L"\\tmp", 1));
    std::string rec;
    // The program runs on after the call returns, so poll for about five seconds at most.
    for (int i = 0; i < 100 && rec.empty(); ++i) {
        RunSh("sleep 0.05");
        rec = ReadSysFile(m_dir.Path() + "/rec");
    }
    // Quotes group words, while & and $( arrive literally, with no shell expanding them.
    EXPECT_EQ("a b\nc&d\n$(e)\n", rec);
    EXPECT_EQ("/tmp\n", ReadSysFile(m_dir.Path() + "/pwd"));
}

TEST(ShellLink, SchemesAndDrivePaths)
{
    EXPECT_TRUE(IsShellLink(L"http://x"));
    EXPECT_TRUE(IsShellLink(L"mailto:a@b"));
    // A single letter before the colon is a drive, not a scheme.
    EXPECT_FALSE(IsShellLink(L"c:\\x"));
    EXPECT_FALSE(IsShellLink(L"\\a:b"));
    EXPECT_FALSE(IsShellLink(L"plain"));
}
