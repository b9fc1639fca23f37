// The pattern export road's steps: the carried comment, the merge of the
// solid parts, the previous pattern's path and the single write of a TVK
// file with its comment block.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conversion/PartsA_C3D.h"
#include "conversion/PatternExport.h"
#include "parts/Parts1.h"
#include "pattern/MaPat.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/PinnedSaveInfo.h"

namespace {

const std::wstring M = L";PartsA_C3M::ExportTVK\r\n";

PartsA NamedModel()
{
    PartsA model;
    model.SetName(L"Stone");
    Parts1 a;
    a.SetName(L"base");
    a.AddLine({0, 0, 0}, {1, 0, 0});
    Parts1 b;
    b.SetName(L"top");
    b.SetPenStyle(2);
    b.AddLine({1, 0, 0}, {1, 1, 0});
    Parts1 c;
    c.SetName(L"side");
    c.AddLine({1, 0, 0}, {1, 0, 1});
    model.Add(a);
    model.Add(b);
    model.Add(c);
    return model;
}

MaPat FixturePattern(const TempFolder& folder)
{
    const std::wstring source = folder / L"source.tvk";
    WriteSysFile(ToSysPath(source), Fixture("ABCD_001_2010_sjis.tvk"));
    MaPat pattern;
    EXPECT_TRUE(pattern.Load(source.c_str()));
    // As the converter makes it: an extent and no comment of its own.
    pattern.SetBox({P3(0, 0, 0), P3(100, 100, 100)});
    pattern.SetComment(L"");
    return pattern;
}

} // namespace

TEST(PatternExport, CarriedCommentDropsTheExportBlocksOwnLines)
{
    struct Case {
        std::wstring comment;
        std::wstring carried;
    };
    const Case cases[] = {
        {L"", L""},
        {M + L"base\r\nside\r\nStone\r\n", L"base\r\nside\r\n"},
        {L";note\r\nkept\r\n" + M + L"base\r\nStone\r\n", L";note\r\nkept\r\nbase\r\n"},
        {M + L"Stone\r\n", L""},
        {M, L""},
        {M + L"a\r\nStone\r\n" + M + L"b\r\nOther\r\n", L"a\r\nb\r\n"},
        {L"plain\r\n", L"plain\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.carried, DropExportBlocks(CString(c.comment)).Std()) << c.comment;
}

TEST(PatternExport, CommentFromPartNamesOrTheFileItReplaces)
{
    TempFolder folder;
    const PartsA model = NamedModel();
    const std::wstring path = folder / L"out.tvk";
    EXPECT_EQ(L"base\r\ntop\r\nside\r\nStone\r\n", MakeTvkComment(path.c_str(), model).Std());
    PartsA unnamed;
    unnamed.Add(Parts1());
    EXPECT_EQ(L"\r\n\r\n", MakeTvkComment(path.c_str(), unnamed).Std());

    // A file written with this block gives the same block again.
    const PinnedSaveInfo pinned;
    MaPat pattern = FixturePattern(folder);
    const CString comment = MakeTvkComment(path.c_str(), model);
    ASSERT_TRUE(SaveTvkWithComment(pattern, path.c_str(), comment));
    EXPECT_EQ(comment, MakeTvkComment(path.c_str(), model));
}

TEST(PatternExport, OneWriteEqualsTheSaveFollowedByTheAppend)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    MaPat pattern = FixturePattern(folder);
    // Both ways to the same path: the pattern's history names it.
    const std::wstring path = folder / L"out.tvk";
    const CString comment = L"base\r\nStone\r\n";
    ASSERT_TRUE(SaveTvkWithComment(pattern, path.c_str(), comment));
    const std::string bytes = ReadSysFile(ToSysPath(path));
    RunSh("rm -f \"$0\"", {ToSysPath(path)});
    // A fresh copy: a save keeps the version it wrote.
    MaPat same = FixturePattern(folder);
    ASSERT_TRUE(same.Save(path.c_str()));
    ASSERT_TRUE(AppendTextUTF16(path, (M + comment.Std()).c_str()));
    EXPECT_EQ(ReadSysFile(ToSysPath(path)), bytes);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
    EXPECT_EQ(WideToUtf16(M + comment.Std(), ByteOrder::LittleEndian),
              bytes.substr(bytes.size() - 2 * (M.size() + size_t(comment.GetLength()))));
}

// The one write against the save and the append, for texts saved in 932,
// in UTF-16 (a character beyond U+FFFF, in the pattern or the comment) and
// with a NUL in the pattern (where the append's read stops).
TEST(PatternExport, OneWriteEqualsTheSaveAndTheAppendForEveryText)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    const struct {
        std::wstring partName;
        std::wstring comment;
    } cases[] = {
        {L"竿石", L"base\r\nStone\r\n"},
        {L"竿石\U0001F600", L"base\r\n"},
        {L"竿石", L"\U0001F600\r\n"},
        {std::wstring(L"竿\0石", 3), L"base\r\n"},
        {L"\uFF83\uFF61", L"base\r\n"},
    };
    const std::wstring path = folder / L"out.tvk";
    for (const auto& c : cases) {
        MaPat pattern = FixturePattern(folder);
        pattern.SetPartName(CString(c.partName));
        ASSERT_TRUE(SaveTvkWithComment(pattern, path.c_str(), CString(c.comment)));
        const std::string bytes = ReadSysFile(ToSysPath(path));
        RunSh("rm -f \"$0\"", {ToSysPath(path)});
        MaPat same = FixturePattern(folder);
        same.SetPartName(CString(c.partName));
        ASSERT_TRUE(same.Save(path.c_str()));
        ASSERT_TRUE(AppendTextUTF16(path, (M + c.comment).c_str()));
        EXPECT_EQ(ReadSysFile(ToSysPath(path)), bytes) << c.partName.size();
        EXPECT_EQ(same.GetVersion(), pattern.GetVersion());
        RunSh("rm -f \"$0\"", {ToSysPath(path)});
    }
}

// The writer hands the message to its caller and shows none itself: the
// caller shows it once.
TEST(PatternExport, AFailedWriteGivesFalseAndItsMessageAndLeavesNoFile)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    MaPat pattern = FixturePattern(folder);
    const std::wstring path = folder / L"missing\\out.tvk";
    EXPECT_FALSE(SaveTvkWithComment(pattern, path.c_str(), L"x\r\n"));
    EXPECT_FALSE(SysFileExists(ToSysPath(path)));
    MessageBoxRecorder boxes;
    std::wstring failure;
    EXPECT_FALSE(SaveTvkWithComment(pattern, path.c_str(), L"x\r\n", &failure));
    EXPECT_EQ(L"ファイルに保存できません\n" + path, failure);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(PatternExport, SolidPartsMergeIntoOne)
{
    const PartsA model = NamedModel();
    const PartsA merged = MergeSolidParts(model, false);
    ASSERT_EQ(1, merged.GetSize());
    const Parts1 one = merged.GetAt(0);
    EXPECT_EQ(2, one.GetLineCount());
    // The shared vertex (1, 0, 0) is held once.
    EXPECT_EQ(3, one.GetVertexCount());
    EXPECT_EQ(COLORREF(0x00FFC080), one.GetPenColor());
    EXPECT_EQ(0, one.GetPenStyle());
    EXPECT_EQ(CString(), one.GetName());

    const PartsA kept = MergeSolidParts(model, true);
    ASSERT_EQ(2, kept.GetSize());
    EXPECT_EQ(CString(L"top"), kept.GetAt(1).GetName());

    // Only non-solid parts: an empty merged part first.
    PartsA dashed;
    Parts1 d;
    d.SetPenStyle(1);
    d.AddLine({0, 0, 0}, {1, 1, 1});
    dashed.Add(d);
    const PartsA empty = MergeSolidParts(dashed, false);
    ASSERT_EQ(1, empty.GetSize());
    EXPECT_EQ(0, empty.GetAt(0).GetVertexCount());
}

// The merge into a list equals the list assigned the merge, whatever the
// list held (its name emptied), with and without the other parts.
TEST(PatternExport, SolidPartsMergedIntoAListEqualTheMergeAssigned)
{
    const PartsA model = NamedModel();
    PartsA cube;
    cube.SetName(L"Cube");
    cube.Add(meshes::SubdividedCube(2));
    cube.Append(model);
    // An empty solid part first: the next one still meets an empty merge.
    PartsA emptyFirst;
    emptyFirst.Add(Parts1());
    emptyFirst.Append(cube);
    for (const PartsA* from : {&model, static_cast<const PartsA*>(&cube), static_cast<const PartsA*>(&emptyFirst)})
        for (const bool keep : {false, true}) {
            PartsA assigned = cube;
            assigned = MergeSolidParts(*from, keep);
            PartsA into = cube;
            MergeSolidPartsInto(*from, keep, into);
            EXPECT_EQ(assigned.ToText(), into.ToText()) << keep;
            EXPECT_EQ(assigned.GetName(), into.GetName());
            // From a model given up, its first solid part moved in.
            PartsA given = *from, taken = cube;
            MergeSolidPartsInto(std::move(given), keep, taken);
            EXPECT_EQ(assigned.ToText(), taken.ToText()) << keep;
            EXPECT_EQ(assigned.GetName(), taken.GetName());
        }
}

TEST(PatternExport, MergeCandidateAndDumpsOff)
{
    TempFolder folder;
    const std::wstring path = folder / L"ZQX_test_candidate.tvk";
    EXPECT_EQ(CString(path), TvkMergeCandidate(path.c_str()));
    const std::wstring cache = AddLastSepCS(GetTempFolderCS()).Std() + L"KAVO.tmp\\PACnv3";
    RunSh("mkdir -p \"$0\"", {ToSysPath(cache)});
    const std::wstring candidate = cache + L"\\ZQX_test_candidate.tvk";
    WriteSysFile(ToSysPath(candidate), "x");
    EXPECT_EQ(CString(candidate), TvkMergeCandidate(path.c_str()));
    RunSh("rm -f \"$0\"", {ToSysPath(candidate)});

    // The stage dumps follow the debug dump, which tests leave off.
    EXPECT_FALSE(StageDumpsOn());
    EXPECT_EQ(0, PartsA_DebugDump(NamedModel(), L"ExTVK"));
}

namespace {

PartsA_C3M CubeModel()
{
    PartsA_C3M model;
    model.SetName(L"Bench");
    model.SetUnit(2);
    Parts1 cube = meshes::CubeTriangles();
    cube.SetName(L"cube");
    model.Add(cube);
    return model;
}

std::wstring FileText(const std::wstring& path)
{
    const std::string bytes = ReadSysFile(ToSysPath(path));
    return bytes.size() >= 2 ? Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian) : std::wstring();
}

size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(PatternExport, CubeExportsTwiceWithOneUnchangedBlock)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"cube.TVK";
    const std::wstring block = M + L"cube\r\nBench\r\n";
    ASSERT_TRUE(CubeModel().Export(path.c_str()));
    EXPECT_EQ("\xFF\xFE", ReadSysFile(ToSysPath(path)).substr(0, 2));
    const std::wstring first = FileText(path);
    ASSERT_GE(first.size(), block.size());
    EXPECT_EQ(block, first.substr(first.size() - block.size()));
    MaPat read;
    ASSERT_TRUE(read.Load(path.c_str()));
    EXPECT_EQ(2, read.GetUnit());

    // Again to the same name: merged with the previous file, the same block once.
    ASSERT_TRUE(CubeModel().Export(path.c_str()));
    const std::wstring again = FileText(path);
    EXPECT_EQ(block, again.substr(again.size() - block.size()));
    EXPECT_EQ(1u, Count(again, M));
    EXPECT_EQ(1u, Count(again, L"Bench\r\n"));
}

// A sphere of some 2,000 triangles and a line part of another pen: its
// file is written in many pieces.
PartsA_C3M SphereModel()
{
    PartsA_C3M model;
    model.SetName(L"Ball");
    model.SetUnit(2);
    Parts1 sphere = meshes::RoundedSphere(2000);
    sphere.SetName(L"球");
    model.Add(sphere);
    Parts1 line;
    line.SetName(L"line");
    line.SetPenStyle(2);
    line.AddLine({0, 0, 0}, {50, 0, 0});
    model.Add(line);
    return model;
}

// Letting the parts go writes what Export writes, the first time and again
// to the same name (merged with the file there); the model is emptied on
// the pattern road only.
TEST(PatternExport, LettingThePartsGoWritesWhatExportWrites)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"sphere.tvk";
    std::string previous;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(SphereModel().Export(path.c_str()));
        const std::string exported = ReadSysFile(ToSysPath(path));
        // The same file to replace (none the first time).
        RunSh("rm -f \"$0\"", {ToSysPath(path)});
        if (round > 0)
            WriteSysFile(ToSysPath(path), previous);
        PartsA_C3M model = SphereModel();
        std::wstring failure;
        ASSERT_TRUE(ExportLettingPartsGo(model, path.c_str(), &failure));
        const std::string written = ReadSysFile(ToSysPath(path));
        EXPECT_EQ(exported, written) << round;
        EXPECT_GT(written.size(), size_t(1) << 18);
        EXPECT_TRUE(failure.empty());
        EXPECT_EQ(0, model.GetSize());
        previous = written;
    }
    PartsA_C3M cube = CubeModel();
    ASSERT_TRUE(ExportLettingPartsGo(cube, (folder / L"cube.tej").c_str()));
    EXPECT_EQ(1, cube.GetSize());
    std::wstring failure;
    EXPECT_FALSE(ExportLettingPartsGo(cube, (folder / L"missing\\cube.tvk").c_str(), &failure));
    EXPECT_EQ(L"ファイルに保存できません\n" + (folder / L"missing\\cube.tvk"), failure);
}

// A pattern written in many pieces is the save followed by the append, in
// 932 and in UTF-16 (from the first piece on, or only at its last).
TEST(PatternExport, OneWriteOfALargeTextEqualsTheSaveAndTheAppend)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"out.tvk";
    const struct {
        std::wstring partName;
        std::wstring comment;
    } cases[] = {{L"竿石", L"base\r\n"}, {L"竿石\U0001F600", L"base\r\n"}, {L"竿石", L"\U0001F600\r\n"}};
    for (const auto& c : cases) {
        MaPat pattern = FixturePattern(folder), same = FixturePattern(folder);
        for (MaPat* p : {&pattern, &same}) {
            p->SetPartName(CString(c.partName));
            for (int i = 7; i < 40000; ++i)
                p->AppendVert(std::make_unique<MaVert>(CString(std::to_wstring(i) + L" 1 2 4 1 0")));
        }
        ASSERT_TRUE(SaveTvkWithComment(pattern, path.c_str(), CString(c.comment)));
        const std::string bytes = ReadSysFile(ToSysPath(path));
        RunSh("rm -f \"$0\"", {ToSysPath(path)});
        ASSERT_TRUE(same.Save(path.c_str()));
        ASSERT_TRUE(AppendTextUTF16(path, (M + c.comment).c_str()));
        EXPECT_EQ(ReadSysFile(ToSysPath(path)), bytes) << c.partName.size() << c.comment.size();
        EXPECT_GT(bytes.size(), size_t(1) << 19);
        RunSh("rm -f \"$0\"", {ToSysPath(path)});
    }
}

TEST(PatternExport, ExportByExtension)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    // An unwritable place: false and no file holding only the block.
    const std::wstring missing = folder / L"missing\\cube.tvk";
    EXPECT_FALSE(CubeModel().Export(missing.c_str()));
    EXPECT_FALSE(SysFileExists(ToSysPath(missing)));
    // Only "tvk" takes the pattern road.
    EXPECT_FALSE(CubeModel().ExportTVK((folder / L"cube.tvkx").c_str(), nullptr));
    for (const wchar_t* name : {L"plan.tvr", L"a.upt", L"a.tvkx"}) {
        EXPECT_FALSE(CubeModel().Export((folder / name).c_str())) << name;
        EXPECT_FALSE(SysFileExists(ToSysPath(folder / name))) << name;
    }
}

// A product exchange file of the parts: VRML under the t8q name, the
// geometry in millimetres without the item file beside it; in the model's
// unit, recorded in the item file, with it.
TEST(PatternExport, ExchangeFileOfTheParts)
{
    TempFolder folder;
    PartsA_C3M cm = CubeModel();
    cm.SetUnit(3);
    const std::wstring bare = folder / L"bare.t8q";
    ASSERT_TRUE(cm.Export(bare.c_str()));
    EXPECT_EQ("#VRML V2.0 utf8", ReadSysFile(ToSysPath(bare)).substr(0, 15));
    const std::wstring kept = folder / L"kept.t8q";
    WriteSysFile(ToSysPath(folder / L"kept.tpg"), "IN_G3toM_P_unit\t2 mm\r\n");
    ASSERT_TRUE(cm.Export(kept.c_str()));
    EXPECT_EQ(3, GetT8qUnit(kept.c_str(), 2));
    // The cube's unit side: 10 mm (0.01 m) without the item, 1 cm with it.
    EXPECT_NE(std::string::npos, ReadSysFile(ToSysPath(bare)).find("0.01"));
    EXPECT_EQ(std::string::npos, ReadSysFile(ToSysPath(kept)).find("0.01"));
}

// Only the pattern road has a message to hand back; a format without a
// writer leaves the text as it was.
TEST(PatternExport, ExportHandsBackTheMessageOfAPatternItCouldNotWrite)
{
    const PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring missing = folder / L"missing\\cube.tvk";
    std::wstring failure;
    EXPECT_FALSE(CubeModel().Export(missing.c_str(), &failure));
    EXPECT_EQ(L"ファイルに保存できません\n" + missing, failure);
    failure = L"before";
    EXPECT_FALSE(CubeModel().Export((folder / L"plan.tvr").c_str(), &failure));
    EXPECT_EQ(L"before", failure);
}
