// Shortcut resolution of dropped names.
#include <gtest/gtest.h>

#include "app/DropFiles.h"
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

} // namespace
