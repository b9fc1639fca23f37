// The TVK writer against hand-written files: one small pattern in the 1997,
// 2005 and 2010 layouts, in Shift-JIS and in UTF-16LE, with the clock, the
// machine's names, the program and the build pinned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pattern/MaPat.h"
#include "pattern/TvkText.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/SysPath.h"
#include "platform/SysInfo.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"
#include "system/TextEncoding.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"

namespace {

template <typename T> void Append(MaPat& p, void (MaPat::*append)(std::unique_ptr<T>), std::initializer_list<const wchar_t*> lines)
{
    for (const wchar_t* line : lines)
        (p.*append)(std::make_unique<T>(line));
}

// Two components, a size line, a joint, faces with and without quotes,
// edges shown 'N', 'w', 'l' and 'a', a history and a comment.
void BuildSample(MaPat& p, const wchar_t* partName)
{
    p.SetShapeCode(L"ABCD_001");
    p.SetUnit(2);
    p.SetPartName(partName);
    p.SetCutFormula(L"1");
    p.SetVolumeFormula(L"A*B*H");
    p.SetRefVertexCount(8);
    p.SetVersion(20070000);
    p.SetPath(L"\\home\\u\\pat\\ABCD_001.tvk");
    p.SetHistory(L"2025/12/01 10:00:00\t20070000\t\\old\\ABCD_001.tvk\r\n");
    p.SetComment(L";メモ\r\n黒御影\r\n");
    p.SetBox({P3(0, 0, 0), P3(200, 150.5, 800)});
    Append<MaComp>(p, &MaPat::AppendComp, {L"1 '本体' 8421504 0 0 -1 '---'", L"2 '台' 255 0 0 -1 '---'"});
    Append<MaVarS>(p, &MaPat::AppendVarS,
                   {L"1 A 200 1 '200' \"幅\"", L"2 B 150.5 2 '150.5' \"\"", L"3 H 800 3 '800' \"\"", L"4 $0 0 1 '0' \"\""});
    Append<MaFace>(p, &MaPat::AppendFace, {L"1 0 0 \"1 2 3 4\",1", L"2 0 1 1 2 6 5"});
    Append<MaSizP>(p, &MaPat::AppendSizP, {L"1 $A 200 1 4 4 4 1 4 4"});
    Append<MaMeji>(p, &MaPat::AppendMeji, {L"1 $MA1 0 1 \"1 2\""});
    Append<MaVert>(p, &MaPat::AppendVert,
                   {L"1 4 4 4 1 0", L"2 1 4 4 1 0", L"3 1 2 4 1 0", L"4 4 2 4 1 0", L"5 4 4 3 2 0", L"6 1 4 3 2 0"});
    Append<MaEdge>(p, &MaPat::AppendEdge,
                   {L"1 1 2 0 1 2 1 0", L"2 2 3 2 1 0 1 0", L"3 3 4 108 1 0 1 0", L"4 5 6 97 2 0 2 0"});
}

// The lines joined and encoded as the pattern's text save does it.
std::string SavedBytes(MaPat& p)
{
    CStringArray lines;
    EXPECT_EQ(1, p.ExportText(lines));
    CString text;
    JoinArrayCS(lines, text, L"\r\n");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteTextCS(ar, text, false);
        ar.Close();
    }
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// The bytes the pattern's save writes for its own path.
std::string StoredBytes(MaPat& p)
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(p.StoreBytes(p.GetPath().GetString(), bytes));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(TvkWriter, ThreeLayoutsInBothEncodingsMatchTheHandWrittenFiles)
{
    PinnedSaveInfo pinned;
    const struct {
        const char* layout;
        int saveVersion, saveVer2015, saveVer2007;
    } layouts[] = {
        {"1997", 19970920, 0, 1},
        // No base version: 20052000; the pattern needs the 2007 format.
        {"2005", 0, 0, 0},
        {"2010", 0, 20100000, 1},
    };
    for (const auto& l : layouts) {
        PatSaveSettings settings(l.saveVersion, l.saveVer2015, l.saveVer2007);
        for (const auto& [encoding, name] : {std::pair{"sjis", L"竿石"}, std::pair{"utf16", L"竿石é"}}) {
            MaPat p;
            BuildSample(p, name);
            const std::string file = std::string("ABCD_001_") + l.layout + "_" + encoding + ".tvk";
            const std::string expected = Fixture(file.c_str());
            ASSERT_FALSE(expected.empty()) << file;
            EXPECT_EQ(expected, SavedBytes(p)) << file;
            MaPat saved;
            BuildSample(saved, name);
            EXPECT_EQ(expected, StoredBytes(saved)) << file;
        }
    }
}

// The save joins the lines itself: a history or comment with or without
// its last line end, or none, gives the bytes of the lines joined.
TEST(TvkWriter, SaveWritesTheJoinedLines)
{
    PinnedSaveInfo pinned;
    const wchar_t* const histories[] = {L"", L"2025/12/01 10:00:00\t20070000\tx.tvk",
                                        L"2025/12/01 10:00:00\t20070000\tx.tvk\r\n", L"\r\n"};
    const wchar_t* const comments[] = {L"", L";memo", L";memo\r\n", L"plain\r\nlast", L"\r\n"};
    for (const wchar_t* history : histories)
        for (const wchar_t* comment : comments) {
            MaPat joined, saved;
            for (MaPat* p : {&joined, &saved}) {
                BuildSample(*p, L"竿石");
                p->SetHistory(history);
                p->SetComment(comment);
            }
            EXPECT_EQ(SavedBytes(joined), StoredBytes(saved)) << CString(history).Std().size() << " "
                                                              << CString(comment).Std().size();
        }
}

TEST(TvkWriter, SaveVersionChoice)
{
    MaPat one;
    one.AppendComp(std::make_unique<MaComp>(L"1 'A' 1 0 0 -1 '---'"));
    MaPat two;
    two.AppendComp(std::make_unique<MaComp>(L"1 'A' 1 0 0 -1 '---'"));
    two.AppendComp(std::make_unique<MaComp>(L"2 'B' 1 0 0 -1 '---'"));
    MaPat formulas;
    formulas.AppendVarS(std::make_unique<MaVarS>(L"1 A 1 1 'max(B,C)'"));
    const struct {
        int saveVersion, saveVer2015, saveVer2007;
        const MaPat* pattern;
        int expected;
    } cases[] = {
        {0, 0, 0, &one, 20052000},
        {20100000, 0, 0, &one, 20100000},
        {20080000, 0, 0, &one, 20052000},
        {0, 0, 0, &two, 20070000},
        {20100000, 0, 1, &two, 20100000},
        // "SaveVer2015" is taken whatever it is, but a pattern that needs
        // the 2007 format still gets it.
        {0, 20150000, 0, &one, 20150000},
        {0, 20150000, 0, &two, 20070000},
        {20100000, 0, 0, &formulas, 20051601},
    };
    for (const auto& c : cases) {
        PatSaveSettings settings(c.saveVersion, c.saveVer2015, c.saveVer2007);
        EXPECT_EQ(c.expected, c.pattern->ChooseSaveVersion()) << c.saveVersion << " " << c.saveVer2015;
    }
}

TEST(TvkWriter, UnitNames)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    MaPat p;
    CStringArray lines;
    p.SetBox({P3(-1, 0, 0), P3(0.5, 2e51, 3)});
    ASSERT_EQ(1, p.ExportText(lines));
    CString all;
    JoinArrayCS(lines, all, L"\r\n");
    EXPECT_NE(-1, all.Find(L";単位(0:m 1:尺 2:mm 3:cm 4:寸 5:分)\r\n32767\r\n"));
    EXPECT_NE(-1, all.Find(L";部品の大きさ\r\n1.5 x 2.000000e+51 x 3 未\r\n"));
    EXPECT_NE(-1, all.Find(L";頂点数(基準頂点)\r\n0\r\n"));
    p.SetUnit(9);
    lines.RemoveAll();
    p.ExportText(lines);
    all.Empty();
    JoinArrayCS(lines, all, L"\r\n");
    EXPECT_NE(-1, all.Find(L" x 3 ？\r\n"));
}

// Vertex, face and edge lines that are not plain numbers (names past ASCII,
// a character 932 lacks, long runs, empty fields) are written as held.
TEST(TvkWriter, RecordLinesOfAnyTextWrittenAsHeld)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    MaPat p;
    BuildSample(p, L"部品");
    const std::wstring longRun(200, L'9');
    const std::wstring vert = L"7 台 é \u00ff 1 0", beyond = std::wstring(L"8 ") + wchar_t(0x1F600) + L" 0 0 1 0",
                       face = L"3 0 0 \"1 2 3\",1 黒", edge = L"5 1 " + longRun + L" 2,,";
    p.AppendVert(std::make_unique<MaVert>(CString(vert)));
    p.AppendVert(std::make_unique<MaVert>(CString(beyond)));
    p.AppendFace(std::make_unique<MaFace>(CString(face)));
    p.AppendEdge(std::make_unique<MaEdge>(CString(edge)));
    CStringArray lines;
    ASSERT_EQ(1, p.ExportText(lines));
    CString all;
    JoinArrayCS(lines, all, L"\r\n");
    for (const std::wstring& line : {vert, beyond, face, edge})
        EXPECT_NE(-1, all.Find(CString(L"\r\n" + line + L"\r\n"))) << line.size();
}

// The save read back without its bytes equals the saved bytes decoded, in
// each layout, for texts in 932, in UTF-16 (a character 932 lacks, one
// beyond U+FFFF) and with a NUL (where the reader stops); the pattern keeps
// the path and version the save gives it.
TEST(TvkWriter, ReadBackEqualsTheSavedBytesDecoded)
{
    PinnedSaveInfo pinned;
    const std::wstring names[] = {L"竿石", L"竿石é", L"竿石\U0001F600", std::wstring(L"竿\0石", 3), L"\uFF83\uFF61"};
    for (const int version : {19970920, 20052000, 20100000}) {
        PatSaveSettings settings(version, version == 20100000 ? version : 0, 1);
        for (const std::wstring& name : names) {
            MaPat saved, read;
            for (MaPat* p : {&saved, &read}) {
                BuildSample(*p, L"");
                p->SetPartName(CString(name));
            }
            const wchar_t* path = L"\\home\\u\\out.tvk";
            std::vector<BYTE> bytes;
            ASSERT_TRUE(saved.StoreBytes(path, bytes));
            std::string back = "head";
            ASSERT_TRUE(read.StoreReadBack(path, back));
            EXPECT_EQ("head" + WideToUtf16(DecodeText(bytes), ByteOrder::LittleEndian), back) << version;
            EXPECT_EQ(saved.GetVersion(), read.GetVersion());
            EXPECT_EQ(saved.GetPath(), read.GetPath());
        }
    }
}

// Chunks of a save's text read back as the reader reads the bytes they
// save as: 932 bytes that pass for UTF-8 are read as UTF-8 (also across
// chunks), a text 932 lacks stays as it is, a NUL ends the text.
TEST(TvkWriter, ReadBackOfChunksFollowsTheReadersGuess)
{
    const struct {
        std::vector<std::wstring> chunks;
        std::wstring read;
    } cases[] = {
        {{L";a\r\n"}, L";a\r\n"},
        {{L"\uFF83\uFF61"}, L"\u00E1"},
        {{L"\uFF83", L"\uFF61"}, L"\u00E1"},
        {{L"\uFF83\uFF61", L"\U0001F600"}, L"\uFF83\uFF61\U0001F600"},
        {{L"石\uFF83\uFF61"}, L"石\uFF83\uFF61"},
        {{L"ab", std::wstring(L"c\0d", 3), L"ef"}, L"abc"},
        {{L"", L"x"}, L"x"},
    };
    for (const auto& c : cases) {
        std::string utf16;
        TvkReadBack back(utf16);
        for (const std::wstring& chunk : c.chunks)
            back.Add(chunk);
        back.Finish();
        EXPECT_EQ(WideToUtf16(c.read, ByteOrder::LittleEndian), utf16) << c.chunks.size();
    }
}

// A drained read-back hands on the bytes a whole one gives (with what the
// target held before); once the guess is settled they leave as they are
// made, while bytes still guessed at wait for Finish (a later piece may
// make them read back otherwise).
TEST(TvkWriter, DrainedReadBackGivesTheWholeBytes)
{
    const std::wstring run(40000, L'a');
    const struct {
        std::vector<std::wstring> chunks;
        bool early;
    } cases[] = {
        {{L"石" + run, run, run}, true},
        {{L"\U0001F600" + run, run}, true},
        {{run, run, L"\uFF83\uFF61"}, false},
        {{L"石" + run, std::wstring(L"b\0c", 3), run}, true},
        {{L"x"}, false},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::string whole = "head";
        TvkReadBack plain(whole);
        std::string left = "head", taken;
        int early = 0;
        TvkReadBack drained(left, [&](std::string& bytes) {
            taken += bytes;
            bytes.clear();
        });
        for (const std::wstring& chunk : cases[c].chunks) {
            plain.Add(chunk);
            drained.Add(chunk);
            early += taken.empty() ? 0 : 1;
        }
        plain.Finish();
        drained.Finish();
        EXPECT_EQ(whole, taken + left) << c;
        EXPECT_TRUE(left.empty()) << c;
        EXPECT_EQ(cases[c].early, early > 0) << c;
    }
}

// A save writes the bytes the archive form stores, also for a text of many
// encoded pieces that turns to UTF-16 at its first piece, at its last, or
// never; the pattern keeps the same path and version.
TEST(TvkWriter, SaveWritesTheStoredBytesOfALargeText)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"large.tvk";
    const struct {
        const wchar_t* name;
        const wchar_t* comment;
    } cases[] = {{L"竿石", L";メモ\r\n"}, {L"竿石é", L";メモ\r\n"}, {L"竿石", L";メモ é\r\n"}, {L"竿石", L""}};
    for (const auto& c : cases) {
        MaPat saved, stored;
        for (MaPat* p : {&saved, &stored}) {
            BuildSample(*p, c.name);
            p->SetComment(c.comment);
            // Some 40,000 vertex lines: several of the writer's pieces.
            for (int i = 7; i < 40000; ++i)
                p->AppendVert(std::make_unique<MaVert>(CString(std::to_wstring(i) + L" 1 2 4 1 0")));
        }
        std::vector<BYTE> bytes;
        ASSERT_TRUE(stored.StoreBytes(path.c_str(), bytes));
        ASSERT_TRUE(saved.Save(path.c_str()));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadSysFile(ToSysPath(path))) << c.name << c.comment;
        EXPECT_GT(bytes.size(), size_t(1) << 18);
        EXPECT_EQ(stored.GetVersion(), saved.GetVersion());
        EXPECT_EQ(stored.GetPath(), saved.GetPath());
    }
}
