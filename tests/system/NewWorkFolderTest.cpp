#include <gtest/gtest.h>

#include "platform/SysPath.h"
#include "system/NewWorkFolder.h"
#include "system/TempFolders.h"
#include "tests/system/TempEnv.h"

// A format without time fields stands for one minute: every call meets the
// folders the calls before it made.
TEST(NewWorkFolder, EachCallMakesAFolderOfItsOwn)
{
    TempEnv env;
    const std::wstring base = GetWorkFolder() + L"Export.AMF\\day\\min";
    EXPECT_EQ(NewWorkTimeFolder(L"Export.AMF", L"day\\min"), base);
    EXPECT_EQ(NewWorkTimeFolder(L"Export.AMF", L"day/min"), base + L".000");
    // A file in the way is passed over as a folder is.
    WriteSysFile(ToSysPath(base + L".001"), "x");
    EXPECT_EQ(NewWorkTimeFolder(L"Export.AMF", L"day\\min"), base + L".002");
    for (const std::wstring& folder : {base, base + L".000", base + L".002"})
        EXPECT_EQ(GetEntryInfo(folder).kind, EntryKind::Folder) << ToSysPath(folder);
}

TEST(NewWorkFolder, NoFolderWhereNoneCanBeMade)
{
    TempEnv env;
    // The place of the date folder taken by a file.
    const std::wstring work = GetWorkFolder();
    RunSh("mkdir -p \"$0\" && touch \"$0/day\"", {ToSysPath(work + L"Export.png")});
    EXPECT_EQ(NewWorkTimeFolder(L"Export.png", L"day\\min"), L"");
    EXPECT_EQ(NewWorkTimeFolder(L"Export.png", L""), L"");
}
