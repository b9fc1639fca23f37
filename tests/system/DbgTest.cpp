/*
 * Tests the debug trace, partly by calling DbgLineBytes and MaskSecretValues directly and partly
 * through the dump file of a second process. RunChild starts this executable again with a filter
 * for DbgChild.Trace, and the parent then inspects the file and the registry. The DbgDump value
 * switches the file on, so a test must set it before the child starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/CObject.h"
#include "platform/CodePage.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Dbg.h"
#include "tests/system/SettingsFixture.h"

namespace {

// RunChild spells the same name out in the child's environment. If only one of them changes, the
// child returns early and still ends with 0, having traced nothing.
constexpr const char* kChildVar = "QUELT_DBG_CHILD";

class MaPat : public CObject {
public:
    const char* GetClassName() const override { return "MaPat"; }
};

class DbgTest : public SettingsFixture {
protected:
    // Runs the child test once; true when it ended with 0.
    bool RunChild()
    {
        ChildProcess child;
        int code = -1;
        // The && keeps the order: wait only after a successful start, and look at code only after
        // a successful wait.
        return child.Start(GetModuleFileNameW(), {L"--gtest_filter=DbgChild.Trace"}, {L"QUELT_DBG_CHILD=1"})
            && child.Wait(60000, &code) && code == 0;
    }
    std::wstring DumpPath() const { return m_env.Wide("/docs/Temp/Temp/DbgDump/test_system.txt"); }
    std::wstring DebugKey() const { return AppKey(L"Debug"); }
};

} // namespace

// The traced run: without the variable it does nothing.
TEST(DbgChild, Trace)
{
    if (!std::getenv(kChildVar))
        return;
    SetAppContext(QueltAppContext());
    EXPECT_EQ(1, DbgOut(42));
    EXPECT_EQ(1, DbgOut(3.14159265358979312));
    MaPat pattern;
    Dbg scope(&pattern);
    scope.m_label = L"ImportText";
    EXPECT_EQ(1, scope.Out(L"start"));
    {
        Dbg inner;
        // Three scopes are open when this one writes, and its line is expected with four spaces of
        // indent. The lines of the outer scope have none, also after this block has ended.
        Dbg deeper;
        deeper.m_label = L"Deep";
        deeper.Out(L"four");
    }
    scope.Out(L"snow \u2603 kana \u30a2");
    scope.Out(L"login user=bob password=hunter2, Token = 'abc def'; authKey=\"q w\" passes=x2");
    scope.Out(std::wstring(2000, L'x'));
}

TEST(DbgLine, CutAtTheBufferWithoutSplittingCharacters)
{
    // The line end is added after the cut, so the longest line takes 1,023 + 2 = 1,025 bytes.
    EXPECT_EQ(std::string(1023, 'x') + "\r\n", DbgLineBytes(std::wstring(2000, L'x')));
    // Two bytes each: 511 whole characters fit into 1,023 bytes.
    const std::string kanji = DbgLineBytes(std::wstring(600, L'\u6f22'));
    // 511 * 2 = 1,022: the one byte left over cannot hold half a character and stays unused.
    EXPECT_EQ(1022u + 2u, kanji.size());
    EXPECT_EQ(WideToCodePage(CP_SJIS, std::wstring(511, L'\u6f22')) + "\r\n", kanji);
    // A character missing from the code page becomes an underscore, and a lone LF is written as CR
    // LF.
    EXPECT_EQ(std::string("a_b\r\nc\r\n"), DbgLineBytes(L"a\u2603b\nc"));
    EXPECT_EQ(std::string("\r\n"), DbgLineBytes(L""));
}

TEST(DbgLine, SecretValuesAreMasked)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    };
    // An unquoted value ends at a space or &, a quoted one at its closing quote, and the mask
    // replaces the quotes too. The mask has a fixed length, so it does not reveal the length of
    // the value. In the last row the name before the equals sign is x, so pass masks nothing.
    const Case cases[] = {
        {L"password=hunter2", L"password=********"},
        {L"PWD = x y", L"PWD = ******** y"},
        {L"url?a=1&access_token=zz&b=2", L"url?a=1&access_token=********&b=2"},
        {L"auth=\"a b\" next", L"auth=******** next"},
        {L"user=bob host=h", L"user=bob host=h"},
        {L"secret", L"secret"},
        {L"=x", L"=x"},
        {L"a==b", L"a==b"},
        {L"[pass]\tx=1", L"[pass]\tx=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, MaskSecretValues(c.text)) << c.text;
}

TEST_F(DbgTest, SwitchOffWritesNoFile)
{
    ASSERT_TRUE(RunChild());
    EXPECT_FALSE(Exists(DumpPath()));
    // Getting the default back shows that the child did not record a file name either.
    EXPECT_EQ(L"none", m_reg.GetString(HKEY_CURRENT_USER, DebugKey().c_str(), L"DbgFile", L"none"));
}

TEST_F(DbgTest, ScopesWriteIndentedNamedLines)
{
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, DebugKey().c_str(), L"DbgDump", 1));
    ASSERT_TRUE(RunChild());
    ASSERT_TRUE(RunChild()); // the second run rewrites the file
    EXPECT_EQ(DumpPath(), m_reg.GetString(HKEY_CURRENT_USER, DebugKey().c_str(), L"DbgFile", L""));

    const std::string bytes = ReadBytes(DumpPath());
    const std::string created = "Created by " + WideToCodePage(CP_SJIS, GetModuleFileNameW()) + "\t";
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    ASSERT_EQ(0u, bytes.rfind(created, 0));
    const size_t firstEnd = bytes.find("\r\n");
    ASSERT_NE(std::string::npos, firstEnd);
    // The creation time as "yy/mm/dd  HH:MM:SS".
    const std::string stamp = bytes.substr(created.size(), firstEnd - created.size());
    // A 9 stands for any digit; the other characters must match exactly.
    const std::string shape = "99/99/99  99:99:99";
    ASSERT_EQ(shape.size(), stamp.size()) << stamp;
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == '9' ? (stamp[i] >= '0' && stamp[i] <= '9') : stamp[i] == shape[i]) << stamp;
    const std::string prefix = "<MaPat>::[ImportText]\t";
    // The two DbgOut lines carry no prefix because no scope is open yet; the number keeps 15
    // significant digits.
    const std::string lines = "42\r\n"
                              "3.14159265358979\r\n"
                              + prefix + "start\r\n"
                              "    [Deep]\tfour\r\n"
                              + prefix + "snow _ kana \x83\x41\r\n"
                              + prefix + "login user=bob password=********, Token = ********; authKey=******** "
                                         "passes=********\r\n"
                              + prefix + std::string(1023 - prefix.size(), 'x') + "\r\n";
    EXPECT_EQ(lines, bytes.substr(firstEnd + 2));

    // The command ends with 0 only for mode 600, which lets nobody but the owner read or write the
    // dump.
    EXPECT_EQ(0, RunSh("test \"$(stat -c %a \"$0\")\" = 600", {ToSysPath(DumpPath())}));
}

TEST_F(DbgTest, LinkInThePlaceOfTheDumpIsNotFollowed)
{
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, DebugKey().c_str(), L"DbgDump", 1));
    ASSERT_EQ(0, RunSh("mkdir -p \"$0/docs/Temp/Temp/DbgDump\" && echo keep >\"$0/precious\" && "
                       "ln -s \"$0/precious\" \"$0/docs/Temp/Temp/DbgDump/test_system.txt\"",
                       {m_env.Sys()}));
    ASSERT_TRUE(RunChild());
    // The text echo wrote must still be there: output sent through the link would have replaced or
    // extended it.
    EXPECT_EQ("keep\n", ReadBytes(m_env.Wide("/precious")));
}
