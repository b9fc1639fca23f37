// Debug copies of a pattern: their names, the parts of their picture, the
// merge's stage copies (none while the debug dump is off, every stage in
// order with the pattern as it stood while it is on) and their deletion at
// exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_CTVK.h"
#include "conversion/PartsA_To.h"
#include "conversion/PatternExport.h"
#include "draw2d/TitleCache.h"
#include "platform/EmfRecords.h"
#include "platform/MetaBytes.h"
#include "system/Files.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/WorkedCube.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr const char* kChildVar = "QUELT_STAGE_DUMP_CHILD";

std::wstring DumpFolder()
{
    return AddLastSepCS(GetTempFolderCS()).Std() + L"KAVO.tmp\\PACnv3\\Debug";
}

// The file names of the pattern dumps written so far, in name order.
std::vector<std::wstring> DumpNames()
{
    std::vector<std::wstring> names;
    for (const std::wstring& path : ListFilesMatch(DumpFolder(), L"*.tvk"))
        names.push_back(path.substr(path.rfind(L'\\') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes the pattern's save writes at path.
std::string SavedBytes(const MaPat& pattern, const std::wstring& path)
{
    MaPat copy(pattern);
    std::vector<BYTE> bytes;
    EXPECT_TRUE(copy.StoreBytes(path.c_str(), bytes));
    return std::string(bytes.begin(), bytes.end());
}

MaPatE Loaded(const std::wstring& path)
{
    MaPatE p;
    EXPECT_TRUE(p.Load(path.c_str()));
    return p;
}

double VarValue(const MaPat& p, const wchar_t* name)
{
    const int i = p.FindVarIndex(name);
    return i < 0 ? -1 : p.GetVarS(i)->GetValue();
}

} // namespace

TEST(StageDump, NamesCarryTheCounterAroundTheTagPaddedToFive)
{
    const struct {
        const wchar_t* tag;
        int counter;
        const wchar_t* name;
    } cases[] = {
        {L"Stage", 1, L"001Stage001.tvk"}, {L"Stage", 2, L"002Stage002.tvk"}, {L"ab", 1, L"001ab___001.tvk"},
        {L"", 1, L"001Debug001.tvk"},      {nullptr, 7, L"007Debug007.tvk"},  {L"Longer", 12, L"012Longe012.tvk"},
        {L"OrgMP", 999, L"999OrgMP999.tvk"}, {L"x", 1000, L"1000x____1000.tvk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, MaPat_DebugDumpName(c.tag, c.counter)) << c.counter;
}

// Each edge kind in its own coloured part; 'N', 'h' and 'e' only among the
// drawn edges ('N', 'w', 'l').
TEST(StageDump, PicturePartsSortEdgesByDisplayCharacter)
{
    MaPatE p = Converted(models::OneCube(P3(0, 0, 0)));
    ASSERT_EQ(12, p.GetEdgeCount());
    const char kinds[12] = {'w', 'l', 'a', 'h', 'e', 'V', 'w', 'N', 'N', 'N', 'N', 'N'};
    for (int i = 0; i < 12; ++i)
        SetEdgeDisplay(p, i, kinds[i]);
    const PartsA_To parts = MaPat_DebugDumpParts(p);
    const struct {
        COLORREF pen;
        int lines;
    } want[] = {{0x7F7F7F, -1}, {0xC0C0C0, 8}, {0x80C080, 2}, {0xC0C080, 1}, {0xC080C0, 1}, {0x80C0C0, 1},
                {0x008080, 0},  {0x008000, 0}};
    ASSERT_EQ(int(std::size(want)), parts.GetSize());
    for (int i = 0; i < parts.GetSize(); ++i) {
        EXPECT_EQ(want[i].pen, parts.GetAt(i).GetPenColor()) << i;
        if (want[i].lines >= 0) {
            EXPECT_EQ(want[i].lines, parts.GetAt(i).GetLineCount()) << i;
        }
    }
    EXPECT_EQ(14, parts.GetAt(6).GetPointCount());
    EXPECT_EQ(3, parts.GetAt(7).GetText0Count());
    // The display part is the pattern's own display geometry.
    EXPECT_EQ(p.GetDisplayParts().GetVertexCount(), parts.GetAt(0).GetVertexCount());
}

TEST(StageDump, ADumpIsTheSavedPatternWithItsPictureAndLeavesThePatternAlone)
{
    PinnedSaveInfo pinned;
    MaPatE p = Converted(models::OneCube(P3(0, 0, 0)));
    ASSERT_EQ(P3(), p.GetBox().max);
    const std::vector<std::wstring> old = DumpNames();
    EXPECT_EQ(1, MaPat_DebugDump(p, L"Test"));
    const std::vector<std::wstring> now = DumpNames();
    ASSERT_EQ(old.size() + 1, now.size());
    std::wstring name;
    for (const std::wstring& n : now)
        if (std::find(old.begin(), old.end(), n) == old.end())
            name = n;
    ASSERT_EQ(L"Test_", name.substr(3, 5));
    EXPECT_EQ(name.substr(0, 3), name.substr(8, 3));
    const std::wstring file = DumpFolder() + L"\\" + name;
    EXPECT_EQ(SavedBytes(p, file), ReadSysFile(ToSysPath(file)));
    const std::string picture = ReadSysFile(ToSysPath(TitleMFCacheName(file.c_str()).Std()));
    ENHMETAHEADER h;
    ASSERT_TRUE(ReadEmfHeader(ByteView(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()), h));
    EXPECT_LE(h.rclBounds.right, 200);
    EXPECT_LE(h.rclBounds.bottom, 200);
    EXPECT_GT(h.rclBounds.right - h.rclBounds.left, 100);
    // Neither the path of the dump nor its measured box reaches the pattern.
    EXPECT_EQ(CString(), p.GetPath());
    EXPECT_EQ(P3(), p.GetBox().max);
}

TEST(StageDump, MergeWritesNoStageCopyWhileTheDebugDumpIsOff)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = SaveWorkedCube(folder);
    const std::vector<std::wstring> before = DumpNames();
    ASSERT_FALSE(StageDumpsOn());
    MaPat_MergePrevious(Converted(models::OneCube(P3(10, 10, 10))), path.c_str());
    // The folder is shared: a test run beside this one may write and delete
    // its own "Test_" dump meanwhile, but no stage copy may appear.
    for (const std::wstring& name : DumpNames()) {
        const bool seen = std::find(before.begin(), before.end(), name) != before.end();
        EXPECT_TRUE(seen || name.substr(3, 5) == L"Test_") << name;
    }
}

// Run in a child process with the debug dump switched on: the stage copies
// are checked here, before the exit deletes them.
TEST(StageDumpChild, MergeWithTheDebugDumpOn)
{
    if (!std::getenv(kChildVar))
        return;
    SetAppContext(QueltAppContext());
    ASSERT_TRUE(StageDumpsOn());
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    TempFolder folder;
    const std::wstring previous = SaveWorkedCube(folder);
    const MaPatE N = Converted(models::OneCube(P3(10, 10, 10)));

    // Without a previous file there is nothing to dump.
    MaPat_MergePrevious(N, (folder / L"missing.tvk").c_str());
    EXPECT_TRUE(DumpNames().empty());

    const MaPatE R = MaPat_MergePrevious(N, previous.c_str());
    const std::vector<std::wstring> names = DumpNames();
    // "SkipVarS_Delete" is 1 by default: no "VarD_" copy.
    const std::vector<std::wstring> want = {
        L"001OrgMP001.tvk", L"002Yet__002.tvk", L"003VDel_003.tvk", L"004Size_004.tvk", L"005SVrt_005.tvk",
        L"006VarS_006.tvk", L"007Vert_007.tvk", L"008SizP_008.tvk", L"009EdgC_009.tvk", L"010Edge_010.tvk",
        L"011Rclc_011.tvk", L"012SzPV_012.tvk", L"013Var1_013.tvk", L"014VDlS_014.tvk", L"015VSrt_015.tvk"};
    ASSERT_EQ(want, names);
    const auto at = [&](size_t i) { return DumpFolder() + L"\\" + names[i]; };
    const auto bytes = [&](size_t i) { return ReadSysFile(ToSysPath(at(i))); };

    // The previous pattern as loaded, the new one as received, the result.
    EXPECT_EQ(SavedBytes(Loaded(previous), at(0)), bytes(0));
    EXPECT_EQ(SavedBytes(N, at(1)), bytes(1));
    EXPECT_EQ(SavedBytes(R, at(14)), bytes(14));
    // Each stage after its step: the input size, the appended variables,
    // the carried bindings, the user size line, the hidden edge.
    const MaPatE size = Loaded(at(3)), vars = Loaded(at(5)), vert = Loaded(at(6)),
                 sizp = Loaded(at(7)), edge = Loaded(at(9));
    EXPECT_EQ(1, VarValue(Loaded(at(2)), L"A"));
    EXPECT_EQ(1200, VarValue(size, L"A"));
    EXPECT_EQ(size.GetVarCount() + Loaded(previous).GetVarCount(), vars.GetVarCount());
    EXPECT_EQ(Loaded(at(4)).GetVertText(1), vars.GetVertText(1));
    EXPECT_NE(vars.GetVertText(1), vert.GetVertText(1));
    EXPECT_LT(vert.FindSizP(L"W"), 0);
    EXPECT_GE(sizp.FindSizP(L"W"), 0);
    std::string sizpAgain = bytes(8);
    for (size_t at8 = sizpAgain.find("009EdgC_009"); at8 != std::string::npos; at8 = sizpAgain.find("009EdgC_009"))
        sizpAgain.replace(at8, 11, "008SizP_008");
    EXPECT_EQ(bytes(7), sizpAgain);
    const int front = EdgeBetween(N, {0, 0, 0}, {1, 0, 0});
    ASSERT_GE(front, 0);
    EXPECT_EQ('N', Loaded(at(8)).GetEdge(front)->GetDispChar());
    EXPECT_EQ('h', edge.GetEdge(front)->GetDispChar());
    // Every copy has its picture.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string picture = ReadSysFile(ToSysPath(TitleMFCacheName(at(i).c_str()).Std()));
        ENHMETAHEADER h;
        EXPECT_TRUE(ReadEmfHeader(ByteView(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()), h))
            << i;
    }
}

// Run in a child process with the debug dump switched on: the export's last
// parts dump, written after the save, holds the converted parts.
TEST(StageDumpChild, ExportDumpsTheConvertedPartsAfterTheSave)
{
    if (!std::getenv(kChildVar))
        return;
    SetAppContext(QueltAppContext());
    ASSERT_TRUE(StageDumpsOn());
    PinnedSaveInfo pinned;
    TempFolder folder;
    PartsA_C3M model;
    model.SetName(L"Dumped");
    Parts1 cube = meshes::SubdividedCube(2);
    cube.SetName(L"cube");
    model.Add(cube);
    ASSERT_TRUE(model.Export((folder / L"dumped.tvk").c_str()));
    PartsA_CTVK converted;
    MergeSolidPartsInto(model, false, converted);
    PartsA_JoinFaces(converted);
    PartsA_MakeEdges(converted, 'w');
    converted.Convert();
    ASSERT_EQ(1, PartsA_DebugDump(converted, L"Check"));
    // The one dump of each tag in the dated folder.
    const auto dumpOf = [](const std::string& stem) {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(ToSysPath(GetDatedWorkFolder())))
            if (const std::string name = entry.path().filename().string();
                name.rfind(stem, 0) == 0 && name.size() == stem.size() + 6 && name.ends_with(".efw")) {
                EXPECT_EQ("", found) << name;
                found = ReadSysFile(entry.path().string());
            }
        return found;
    };
    const std::string dumped = dumpOf("MaPat");
    EXPECT_GT(dumped.size(), 0u);
    EXPECT_EQ(dumpOf("Check"), dumped);
}

class StageDumpTest : public SettingsFixture {};

TEST_F(StageDumpTest, ExportDumpsTheConvertedPartsWhileTheDebugDumpIsOn)
{
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"DbgDump", 1));
    ASSERT_TRUE(RunChildTest(L"StageDumpChild.ExportDumpsTheConvertedPartsAfterTheSave", L"QUELT_STAGE_DUMP_CHILD=1"));
}

TEST_F(StageDumpTest, MergeWritesEveryStageWhileTheDebugDumpIsOnAndExitDeletesThem)
{
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"DbgDump", 1));
    ASSERT_TRUE(RunChildTest(L"StageDumpChild.MergeWithTheDebugDumpOn", L"QUELT_STAGE_DUMP_CHILD=1"));
    // The child's temporary folder is this scratch's: nothing is left.
    const std::string left =
        RunShOutput("find \"$0\" -type f \\( -name '*.tvk' -o -name '*.emf' \\)", {m_env.Sys() + "/tmp"});
    EXPECT_EQ("", left);
}
