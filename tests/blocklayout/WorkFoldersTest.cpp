/*
 * Checks that the work folder's path is built without touching the disk, and that making the
 * folder answers that same path, whether or not the folder is there already.
 */
#include <gtest/gtest.h>

#include "blocklayout/WorkFolders.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "tests/system/TempEnv.h"

TEST(WorkFoldersTest, PathBelowKAVOTmpNamedAfterTheProgram)
{
    TempEnv env;
    const std::wstring path = MakeKAVOTmpPath(L"Hewmark");
    EXPECT_EQ(std::wstring(GetProductTempFolderCS().GetString()) + L"Hewmark\\" + GetBaseName(GetModulePathW()), path);
    EXPECT_FALSE(FolderExistsW(path)) << "the path alone makes nothing";
    EXPECT_EQ(path, MakeKAVOTmpFolder(L"Hewmark"));
    EXPECT_TRUE(FolderExistsW(path));
    EXPECT_EQ(path, MakeKAVOTmpFolder(L"Hewmark")) << "an existing folder is fine";
}
