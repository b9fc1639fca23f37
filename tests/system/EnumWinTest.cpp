#include <gtest/gtest.h>

#include <string>

#include "platform/PeerWindows.h"
#include "platform/SysPath.h"
#include "platform/Wnd.h"
#include "system/EnumWin.h"
#include "tests/system/TempEnv.h"

TEST(PeerRecordTest, ParsesOnlyWholeRecords)
{
    const PeerWindow w{4242, L"Afx:墓石", L"墓石設計 - 形状入力"};
    const std::string good = FormatPeerRecord(w);
    PeerWindow out;
    ASSERT_TRUE(ParsePeerRecord(good.data(), good.size(), out));
    EXPECT_EQ(4242, out.pid);
    EXPECT_EQ(w.className, out.className);
    EXPECT_EQ(w.title, out.title);
    const std::string bad[] = {
        "",
        good.substr(0, good.size() - 1),                 // last line unended
        good + "x\n",                                     // more than a record
        "QueltWindow 2\n1\nc\nt\n",                       // other version
        "QueltWindow 1\n-5\nc\nt\n",                      // no process id
        "QueltWindow 1\n0\nc\nt\n",
        "QueltWindow 1\n12a\nc\nt\n",
        "QueltWindow 1\n1234567890\nc\nt\n",              // too long
        "QueltWindow 1\n\nc\nt\n",
        "QueltWindow 1\n12\nc\n" + std::string(kMaxPeerRecord, 't') + "\n",
        "QueltWindow 1\n12\nc\xff\nt\n",                  // malformed UTF-8
        "QueltWindow 1\n12\nc\nt\xc3\n",                  // cut sequence
        "QueltWindow 1\n12\nc\n\xc0\xaf\n",               // overlong
        "QueltWindow 1\n12\nc\n\xed\xa0\x80\n",           // surrogate
        // One byte each, three bytes each once written back: past the bound.
        "QueltWindow 1\n12\nc\n" + std::string(kMaxPeerRecord / 2, '\x80') + "\n",
    };
    for (const std::string& b : bad)
        EXPECT_FALSE(ParsePeerRecord(b.data(), b.size(), out)) << b.substr(0, 40);
    EXPECT_FALSE(ParsePeerRecord(nullptr, 0, out));

    // A title of two lines still makes one whole record.
    const std::string twoLines = FormatPeerRecord(PeerWindow{77, L"c\nd", L"墓石\n設計"});
    ASSERT_TRUE(ParsePeerRecord(twoLines.data(), twoLines.size(), out));
    EXPECT_EQ(L"c d", out.className);
    EXPECT_EQ(L"墓石 設計", out.title);
}

namespace {

class EnumWinTest : public testing::Test {
protected:
    TempEnv m_env;
    std::string m_folder;

    void SetUp() override
    {
        m_folder = ToSysPath(PeerWindowFolder());
        ASSERT_FALSE(m_folder.empty());
    }
    void Put(const std::string& name, const PeerWindow& w, const std::string& mode = "600")
    {
        WriteSysFile(m_folder + name, FormatPeerRecord(w));
        RunSh("chmod \"$1\" \"$0\"", {m_folder + name, mode});
    }
};

// The live process of a child started by the shell, its id written to a file.
int StartSleeper(const std::string& folder)
{
    RunSh("sleep 60 >/dev/null 2>&1 & echo $! > \"$0/pid\"", {folder});
    return std::stoi(ReadSysFile(folder + "/pid"));
}

} // namespace

// Only records of the user's own plain files whose process lives are taken;
// a title alone never makes a window.
TEST_F(EnumWinTest, TakesOnlyVerifiedPeers)
{
    const int live = StartSleeper(m_env.Sys());
    Put("a.win", PeerWindow{live, L"HewmarkFrame", L"墓石設計 - 形状入力"});
    Put("b.win", PeerWindow{999999, L"HewmarkFrame", L"墓石設計 dead"});
    RunSh("ln -s \"$0/a.win\" \"$0/c.win\"", {m_folder});
    WriteSysFile(m_folder + "d.win", "QueltWindow 1\nnot a record");
    const bool foreign = RunSh("cp \"$0/a.win\" \"$0/e.win\" && chown 65534 \"$0/e.win\"", {m_folder}) == 0;

    EnumWin list;
    ASSERT_EQ(1, list.GetCount()) << "foreign file made: " << foreign;
    EXPECT_EQ(L"HewmarkFrame", list.GetClassName(0).Std());
    EXPECT_EQ(L"墓石設計 - 形状入力", list.GetTitle(0).Std());
    int index = -1;
    EXPECT_TRUE(list.Find(L"墓石設計", &index, 0));
    EXPECT_EQ(0, index);
    EXPECT_TRUE(list.Find(L"Hewmark", nullptr, 0));
    EXPECT_FALSE(list.Find(L"hewmark", &index, 0)); // case-sensitive
    EXPECT_EQ(1, index);
    EXPECT_FALSE(list.Find(L"墓石", &index, 5));
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, list.CountMatches(L"形状"));
    EXPECT_EQ(nullptr, list.GetWindow(1));
    EXPECT_EQ(L"", list.GetTitle(-1).Std());

    const HWND peer = list.GetWindow(0);
    EXPECT_TRUE(IsWindow(peer));
    RunSh("kill \"$0\"; i=0; while [ $i -lt 100 ] && grep -qv ') Z' /proc/$0/stat 2>/dev/null; do sleep 0.05; i=$((i+1)); done",
          {std::to_string(live)});
    EXPECT_FALSE(IsWindow(peer));
    // The snapshot stays; a new one has no window left.
    EXPECT_EQ(1, list.GetCount());
    list.Enumerate();
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(EnumWinTest, FolderIsPrivate)
{
    RunSh("chmod 755 \"$0\"", {m_folder});
    ASSERT_FALSE(PeerWindowFolder().empty());
    EXPECT_EQ("700\n", [&] {
        RunSh("stat -c %a \"$0\" > \"$1\"", {m_folder, m_env.Sys() + "/mode"});
        return ReadSysFile(m_env.Sys() + "/mode");
    }());
    EXPECT_FALSE(RegisterPeerWindow(nullptr));
    EnumWin list;
    list.SetVisibleOnly(0);
    EXPECT_EQ(0, list.IsVisibleOnly());
    EXPECT_EQ(0, list.GetCount());
}
