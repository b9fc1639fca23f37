// The hand-over to the companion program through a fake companion of the
// test's own: a verified window record of a live process and the channel
// socket beside it, which the test reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CompanionWindow.h"
#include "platform/Messages.h"
#include "platform/PeerWindows.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "tests/common/FakeCompanion.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int64_t kCompanionHandle = kFakeCompanionHandle;

class CompanionWindowTest : public SettingsFixture {
protected:
    FakeCompanion m_companion;

    void StartCompanion(const std::wstring& title, int pid = 0) { ASSERT_TRUE(m_companion.Start(title, pid)); }
    std::vector<ChannelRequest> Received() { return m_companion.Received(); }
    static std::vector<ChannelRequest> Messages(const std::vector<ChannelRequest>& all)
    {
        return FakeCompanion::Messages(all);
    }
};

} // namespace

TEST_F(CompanionWindowTest, CodeWrittenAndCommandPosted)
{
    StartCompanion(L"墓石設計 - 形状入力");
    ASSERT_TRUE(HandOverToCompanion(L"-000"));
    const std::wstring file = GetHandOverFilePath();
    EXPECT_EQ(std::wstring(GetTempFolderCS().GetString()) + L"KAVO.tmp\\Hewmark\\HM_CODE.txt", file);
    EXPECT_EQ(std::string("\xFF\xFE-\0" "0\0" "0\0" "0\0", 10), ReadSysFile(ToSysPath(file)));
    const std::vector<ChannelRequest> all = Received();
    const std::vector<ChannelRequest> posted = Messages(all);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_COMMAND, posted[0].message);
    EXPECT_EQ(480u, posted[0].wParam);
    EXPECT_EQ(0, posted[0].lParam);
    EXPECT_GT(all.size(), posted.size()) << "the companion was also asked to come to the front";

    Env(L"KAVO").WriteInt(L"Hewmark", L"CHANGE_HM_CODE", 481);
    ASSERT_TRUE(NotifyCompanion());
    ASSERT_EQ(1u, Messages(Received()).size());
}

// The stored handle is taken when a verified record stands for it; a stale
// one is ignored and the window found by its texts.
TEST_F(CompanionWindowTest, StoredHandleOnlyForALiveRecord)
{
    StartCompanion(L"形状入力 only");
    Env kavo(L"KAVO");
    kavo.WriteInt64(L"Hewmark", L"HWND_Hewmark", kCompanionHandle);
    const HWND found = FindCompanionWindow();
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found, PeerWindowOfRecordHandle(kCompanionHandle));
    kavo.WriteInt64(L"Hewmark", L"HWND_Hewmark", 0x777);
    EXPECT_EQ(found, FindCompanionWindow()) << "found again by its title";
}

// A title alone never makes a companion: a record of an ended process or a
// window of other texts is not posted to, yet the file is written.
TEST_F(CompanionWindowTest, NoVerifiedCompanionNoPost)
{
    StartCompanion(L"墓石設計", 999999);
    Env(L"KAVO").WriteInt64(L"Hewmark", L"HWND_Hewmark", kCompanionHandle);
    EXPECT_EQ(nullptr, FindCompanionWindow());
    EXPECT_FALSE(HandOverToCompanion(L"-001"));
    EXPECT_EQ(std::string("\xFF\xFE-\0" "0\0" "0\0" "1\0", 10), ReadSysFile(ToSysPath(GetHandOverFilePath())));
    EXPECT_TRUE(Received().empty());
    StartCompanion(L"Another program");
    EXPECT_NE(nullptr, FindCompanionWindow()) << "the stored handle names its live record";
    Env(L"KAVO").WriteInt64(L"Hewmark", L"HWND_Hewmark", 0);
    EXPECT_EQ(nullptr, FindCompanionWindow()) << "its texts are not the companion's";
}
