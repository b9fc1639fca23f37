/*
 * Gives GetFileListOf four patterns under a scratch folder and compares the sorted names of the
 * returned paths with a table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/SysPath.h"
#include "productdata/FileListOf.h"
#include "system/Paths.h"
#include "tests/common/Scratch.h"

TEST(FileListOf, TheNamePartIsTheWildcardOfItsFolder)
{
    ScratchFolder dir;
    // sub/e.bmp is in no expected list, so a search that went down into subfolders would fail.
    RunSh("cd \"$0\" && touch a.bmp B.BMP c.png d.txt && mkdir sub sub.bmp && touch sub/e.bmp", {dir.Path()});
    const std::wstring folder = dir.WidePath();
    struct Case {
        std::wstring path;
        std::vector<std::wstring> names;
    } cases[] = {
        {folder + L"\\*.bmp", {L"B.BMP", L"a.bmp", L"sub.bmp"}},
        {folder + L"\\*", {L"B.BMP", L"a.bmp", L"c.png", L"d.txt", L"sub", L"sub.bmp"}},
        {folder + L"\\c.png", {L"c.png"}},
        {folder + L"\\missing\\*", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> names;
        for (const std::wstring& path : GetFileListOf(c.path)) {
            // A folder entry may end in a separator; it is stripped first so that both calls see
            // the entry's own name.
            EXPECT_EQ(GetFolder(DelLastSep(path)), folder) << ToSysPath(path);
            names.push_back(GetFileName(DelLastSep(path)));
        }
        // The order returned is not checked; capitals sort first, so B.BMP leads.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << ToSysPath(c.path);
    }
}
