// Shortcut resolution of dropped names.
#include <gtest/gtest.h>

#include "app/DropFiles.h"
#include "platform/SysInfo.h"
#include "tests/system/SettingsFixture.h"

namespace {

class DropFilesTest : public SettingsFixture {};

TEST_F(DropFilesTest, OnlyShortcutsAreResolved)
{
    EXPECT_EQ(ResolveDroppedPath(L"\\data\\cube.obj"), L"\\data\\cube.obj");
    // A shortcut that does not exist resolves to nothing, in any letter case.
    EXPECT_EQ(ResolveDroppedPath(m_env.Wide("/missing.LNK")), L"");
    EXPECT_EQ(ResolveIfShortcut(m_env.Wide("/missing.lnk"), nullptr), L"");
}

// A file the user may not read is said to be unreadable, not to hold no
// faces or to be empty. The write-only kernel setting stands for it when the
// tests run as the super-user, who reads every ordinary file.
TEST_F(DropFilesTest, AnUnreadableFileIsSaidToBeUnreadable)
{
    std::vector<std::wstring> paths;
    const std::wstring closed = m_env.Wide("/closed.obj");
    WriteBytes(closed, "v 0 0 0\n");
    ASSERT_EQ(0, RunSh("chmod 000 \"$0\"", {ToSysPath(closed)}));
    if (GetEffectiveUserId() != 0)
        paths.push_back(closed);
    else
        std::printf("skipped as the super-user: %ls\n", closed.c_str());
    if (RunSh("test -e /proc/sys/vm/drop_caches") == 0)
        paths.push_back(FromSysPath("/proc/sys/vm/drop_caches"));
    ASSERT_FALSE(paths.empty());
    for (const std::wstring& path : paths)
        EXPECT_EQ(0u, DropFailureText(path).find(L"ファイルを読み込むことができません\n")) << DropFailureText(path);
    RunSh("chmod 600 \"$0\"", {ToSysPath(closed)});
}

} // namespace
