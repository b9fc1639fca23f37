// The layout's own operations on its placed parts: the pattern unit check
// takes the management information's part unit, the display-data build
// marks the display data ready, the pattern files follow the archive's
// file, and the pattern codes come from the layout's parts.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/LayoutPatterns.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "tests/pattern/PatternFolders.h"
#include "tests/system/TempEnv.h"

namespace {

std::unique_ptr<DaverErf> Part(const wchar_t* shape)
{
    auto part = std::make_unique<DaverErf>();
    part->SetColor(3);
    part->SetShape(shape);
    return part;
}

} // namespace

TEST(BlockLayParts, UnitCheckAndDisplayDataOfTheLayout)
{
    BlockLay layout;
    FenceBL fence = layout.GetFenceBL();
    fence.SetPartUnit(3);
    layout.SetFenceBL(fence);
    layout.AddPart(Part(L"0123"));
    layout.AddPart(nullptr);
    EXPECT_EQ(1, layout.CheckPatUnit());
    EXPECT_EQ(3, layout.GetPart(0)->GetPartUnit());

    EXPECT_EQ(1, layout.IsDisplayDataStale());
    EXPECT_EQ(1, layout.MakeDisplayDataParallel(0));
    EXPECT_EQ(1, layout.IsDisplayDataStale()) << "the parallel build leaves the flag";
    EXPECT_EQ(1, layout.MakeDisplayData());
    EXPECT_EQ(0, layout.IsDisplayDataStale());
}

TEST(BlockLayParts, PatternCodesAndFilesOfTheLayout)
{
    TempEnv env;
    PatternFolders folders;
    BlockLay layout;
    layout.AddPart(Part(L"3600"));
    layout.AddPart(Part(L"0012STEP"));
    layout.AddPart(Part(L"0123"));
    CStringArray c1, c3, c4;
    EXPECT_EQ(1, layout.ClassifyPatternCodes(&c1, nullptr, &c3, &c4));
    ASSERT_EQ(1, c1.GetSize());
    EXPECT_EQ(CString(L"0123"), c1[0]);
    CStringArray used;
    EXPECT_EQ(1, layout.GetPatternCodes34(used));
    ASSERT_EQ(2, used.GetSize());
    used.Add(L"3600");
    EXPECT_EQ(1, layout.UniqueStrings(used));
    EXPECT_EQ(2, used.GetSize());

    folders.Make("/user/0012STEP.tvk", "step");
    folders.Make("/layout/x", "");
    CMemFile file;
    file.SetFilePath(folders.Scratch().WidePath("/layout/a.tvr").c_str());
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(1, layout.CopyPatternsOnce(ar));
    EXPECT_EQ("step", ReadSysFile(folders.Scratch().Path() + "/layout/0012STEP.tvk")) << "beside the archive's file";
}
