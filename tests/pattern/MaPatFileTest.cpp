// Pattern files in the text form: hand-written files as the Windows program
// writes them, the read log, the history line of a file without history,
// round trips in every layout and encoding, the version kept after a save,
// and the safe save.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/MaPat.h"
#include "pattern/MaPatLoadParts.h"
#include "pattern/PatFile.h"
#include "platform/MessageBox.h"
#include "platform/SysPath.h"
#include "system/Rescue.h"
#include "system/TimeText.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"

namespace {

// A fixture copied into a scratch folder, its path in program form.
class FixtureFile {
public:
    explicit FixtureFile(const char* name, const wchar_t* as = nullptr)
        : m_path(m_folder / (as ? std::wstring(as) : Utf8ToWide(name)))
    {
        WriteSysFile(ToSysPath(m_path), Fixture(name));
    }
    const wchar_t* Path() const { return m_path.c_str(); }
    std::wstring In(const wchar_t* name) const { return m_folder / name; }

private:
    TempFolder m_folder;
    std::wstring m_path;
};

// Every record's line and the header values, for comparing two patterns
// (without faces and edges: those of a load that keeps neither).
std::wstring Contents(const MaPat& p, bool facesAndEdges = true)
{
    std::wstring s = std::to_wstring(p.GetVersion()) + L"|" + p.GetShapeCode().Std() + L"|" +
                     std::to_wstring(p.GetUnit()) + L"|" + p.GetPartName().Std() + L"|" + p.GetCutFormula().Std() +
                     L"|" + p.GetVolumeFormula().Std() + L"|" + std::to_wstring(p.GetRefVertexCount()) + L"\n";
    const auto add = [&s](int n, CString (MaPat::*text)(int) const, const MaPat& pat) {
        for (int i = 0; i < n; ++i)
            s += (pat.*text)(i).Std() + L"\n";
        s += L"--\n";
    };
    add(p.GetCompCount(), &MaPat::GetCompText, p);
    add(p.GetVarCount(), &MaPat::GetVarText, p);
    add(facesAndEdges ? p.GetFaceCount() : 0, &MaPat::GetFaceText, p);
    add(p.GetSizPCount(), &MaPat::GetSizPText, p);
    add(p.GetMejiCount(), &MaPat::GetMejiText, p);
    add(p.GetVertCount(), &MaPat::GetVertText, p);
    add(facesAndEdges ? p.GetEdgeCount() : 0, &MaPat::GetEdgeText, p);
    return s;
}

bool LoadWithBox(MaPat& p, const std::wstring& path)
{
    const bool ok = p.Load(path.c_str());
    // The extent comes from the display builders; the tests give it.
    p.SetBox({P3(0, 0, 0), P3(100, 100, 100)});
    return ok;
}

} // namespace

TEST(MaPatFile, ShiftJisFileAsTheWindowsProgramWritesIt)
{
    FixtureFile f("read_2005_sjis.tvk");
    MaPat p;
    ASSERT_TRUE(p.Load(f.Path()));
    EXPECT_EQ(CString(f.Path()), p.GetPath());
    EXPECT_EQ(20052000, p.GetVersion());
    EXPECT_EQ(CString(L"ST_0001"), p.GetShapeCode());
    EXPECT_EQ(2, p.GetUnit());
    EXPECT_EQ(CString(L"竿石"), p.GetPartName());
    EXPECT_EQ(CString(L"A*B*H/27000"), p.GetCutFormula());
    EXPECT_EQ(2, p.GetRefVertexCount());
    EXPECT_EQ(1, p.GetCompCount());
    EXPECT_EQ(5, p.GetVarCount());
    EXPECT_EQ(1, p.GetFaceCount());
    EXPECT_EQ(1, p.GetSizPCount());
    EXPECT_EQ(0, p.GetMejiCount());
    EXPECT_EQ(3, p.GetVertCount());
    EXPECT_EQ(3, p.GetEdgeCount());
    EXPECT_EQ(CString(L"幅"), p.GetVarS(0)->GetDescription());
    EXPECT_EQ(CString(L"2024/05/10 09:15:30\t20052000\tC:\\kavomast\\pat\\ST_0001.tvk\r\n"), p.GetHistory());
    // The save information and the size pair are written anew at each save.
    EXPECT_EQ(CString(L";メモ\r\n黒御影 特注\r\n"), p.GetComment());
    p.Recalc();
    EXPECT_EQ(P3(100, 150, 0), p.GetVert(2)->GetPoint());
    EXPECT_EQ(P3(200, 0, 0), p.GetVert(1)->GetPoint());
}

TEST(MaPatFile, Utf16FileOfThe2010Layout)
{
    FixtureFile f("read_2010_utf16.tvk");
    MaPat p;
    ASSERT_TRUE(p.Load(f.Path()));
    EXPECT_EQ(20100000, p.GetVersion());
    EXPECT_EQ(CString(L"竿石ü"), p.GetPartName());
    EXPECT_EQ(2, p.GetCompCount());
    EXPECT_EQ(1, p.GetComp(1)->GetType());
    EXPECT_EQ(CString(L"max(A,$@W)/2"), p.GetVarS(2)->GetFormula());
    EXPECT_EQ(2, p.GetFace(0)->GetComponent());
    EXPECT_EQ(1, p.GetMejiCount());
    EXPECT_TRUE(p.GetEdge(1)->IsDisplayL());
    EXPECT_EQ(CString(L";Memo\r\n"), p.GetComment());
    EXPECT_EQ(20051601, p.MinFormulaVersion());
}

TEST(MaPatFile, LineFeedFileGetsTheReadLog)
{
    PinnedSaveInfo pinned;
    FixtureFile f("read_lf.tvk");
    MaPat p;
    ASSERT_TRUE(p.Load(f.Path()));
    EXPECT_EQ(CString(L";Read Info\r\nRead Time: 2026/01/02  03:04:05\r\nRead     : LF\r\n"), p.GetComment());
    EXPECT_EQ(20051020, p.GetVersion());
    EXPECT_EQ(CString(L"LF_01"), p.GetShapeCode());
    EXPECT_EQ(1, p.GetVarCount());
    EXPECT_EQ(1, p.GetVertCount());
}

TEST(MaPatFile, OldFileWithSizeLines)
{
    PinnedSaveInfo pinned;
    FixtureFile f("read_19970620.tvk");
    ASSERT_TRUE(TouchFile(f.Path(), 1700000000)); // 2023/11/14 22:13:20 UTC
    MaPat p;
    ASSERT_TRUE(p.Load(f.Path()));
    // The size-line header raises the version.
    EXPECT_EQ(19970920, p.GetVersion());
    // No history: the file's time, the version and the program.
    EXPECT_EQ(CString(L"2023/11/14 22:13:20\t19970920\t\\opt\\quelt\\bin\\quelt\r\n"), p.GetHistory());
    // The first variable of the size line's name gets its value as formula,
    // the next one of that name is renamed.
    EXPECT_EQ(CString(L"30"), p.GetVarS(0)->GetFormula());
    EXPECT_EQ(CString(L"A"), p.GetVarS(0)->GetDescription());
    EXPECT_EQ(CString(L"$_A"), p.GetVarS(2)->GetName());
    EXPECT_EQ(3, p.GetFace(0)->GetVertexCount());
    EXPECT_EQ(0, p.GetCompCount());
    p.Recalc();
    EXPECT_EQ(P3(30, 20, 20), p.GetVert(0)->GetPoint());
    EXPECT_EQ(P3(30, 20, 20), p.GetSizP(0)->GetStartPoint());
}

TEST(MaPatFile, RoundTripsInEveryLayoutAndEncoding)
{
    PinnedSaveInfo pinned;
    const struct {
        const char* fixture;
        int saveVersion, saveVer2015, saveVer2007;
    } cases[] = {
        {"read_2005_sjis.tvk", 19970920, 0, 0},  {"read_2005_sjis.tvk", 0, 0, 0},
        {"read_2005_sjis.tvk", 20100000, 0, 0},  {"read_2010_utf16.tvk", 19970920, 0, 1},
        {"read_2010_utf16.tvk", 0, 0, 0},        {"read_2010_utf16.tvk", 20100000, 0, 0},
        {"read_19970620.tvk", 19970920, 0, 0},
    };
    for (const auto& c : cases) {
        PatSaveSettings settings(c.saveVersion, c.saveVer2015, c.saveVer2007);
        FixtureFile f(c.fixture);
        MaPat first;
        ASSERT_TRUE(LoadWithBox(first, f.Path()));
        const std::wstring a = f.In(L"a.tvk"), b = f.In(L"b.tvk");
        ASSERT_TRUE(first.Save(a.c_str()));
        ASSERT_TRUE(first.Save(b.c_str()));
        const int written = first.GetVersion();
        MaPat second;
        ASSERT_TRUE(LoadWithBox(second, a));
        EXPECT_EQ(written, second.GetVersion()) << c.fixture << " " << c.saveVersion;
        first.SetPath(a.c_str());
        EXPECT_EQ(Contents(first), Contents(second)) << c.fixture << " " << c.saveVersion;
        // Nothing accumulates: the comment comes back as it was.
        EXPECT_EQ(first.GetComment(), second.GetComment()) << c.fixture;
        // A second save of what was read gives the same bytes (but for the
        // one new history line and the path).
        const std::wstring a2 = f.In(L"a2.tvk");
        second.SetHistory(first.GetHistory());
        ASSERT_TRUE(second.Save(a2.c_str()));
        ASSERT_TRUE(first.Save(a2.c_str()));
        const std::string once = ReadSysFile(ToSysPath(a2));
        ASSERT_TRUE(second.Save(a2.c_str()));
        EXPECT_EQ(once, ReadSysFile(ToSysPath(a2))) << c.fixture;
        EXPECT_EQ(ReadSysFile(ToSysPath(a)).size(), ReadSysFile(ToSysPath(b)).size());
    }
}

TEST(MaPatFile, VersionKeptAfterASaveIsTheOneWritten)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"v.tvk";
    const struct {
        int version;
        int comps;
        int saveVersion;
        int expected;
    } cases[] = {
        {20051020, 1, 0, 20052000},
        {20051020, 2, 0, 20070000},
        {19970920, 1, 0, 20052000},
        {19970920, 1, 19970920, 19970920},
        // The setting's layout would drop the components: 20070000 is written.
        {19970920, 2, 19970920, 20070000},
    };
    for (const auto& c : cases) {
        PatSaveSettings settings(c.saveVersion);
        MaPat p;
        p.SetVersion(c.version);
        p.SetBox({P3(0, 0, 0), P3(1, 1, 1)});
        for (int i = 0; i < c.comps; ++i) {
            MaComp comp(CString(std::to_wstring(i + 1) + L" 'C' 1 0 0 -1 '---'"));
            p.AddComp(comp);
            p.AddFace(MaFace(CString(L"1 0 0 \"1 2 3\"," + std::to_wstring(i + 1))));
        }
        ASSERT_TRUE(p.Save(path.c_str()));
        EXPECT_EQ(c.expected, p.GetVersion()) << c.version << " " << c.comps << " " << c.saveVersion;
        MaPat back;
        ASSERT_TRUE(back.Load(path.c_str()));
        EXPECT_EQ(c.comps, back.GetCompCount());
        // The 1997 layout has no component field.
        const int comp = c.expected < 20051020 ? -1 : c.comps;
        EXPECT_EQ(comp, back.GetFace(c.comps - 1)->GetComponent()) << c.version << " " << c.saveVersion;
    }
}

TEST(MaPatFile, CommentsStayComments)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = folder / L"c.tvk";
    MaPat p;
    p.SetBox({P3(0, 0, 0), P3(1, 1, 1)});
    p.AddEdge(MaEdge(L"1 1 2 0 1 0 1 0"));
    p.SetComment(L"1 2 3 0 0 0 0 0\r\n;note\r\nfree text\r\n");
    ASSERT_TRUE(p.Save(path.c_str()));
    MaPat back;
    ASSERT_TRUE(LoadWithBox(back, path));
    EXPECT_EQ(1, back.GetEdgeCount());
    EXPECT_EQ(CString(L";Comment\r\n1 2 3 0 0 0 0 0\r\n;note\r\nfree text\r\n"), back.GetComment());
    // Saved and read again the comment stays as it is.
    ASSERT_TRUE(back.Save(path.c_str()));
    MaPat again;
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(back.GetComment(), again.GetComment());
    EXPECT_EQ(1, again.GetEdgeCount());
}

TEST(MaPatFile, SaveReplacesWholeOrNotAtAll)
{
    PinnedSaveInfo pinned;
    MessageBoxRecorder boxes;
    TempFolder folder;
    const std::wstring path = folder / L"s.tvk";
    const std::string sys = ToSysPath(path);
    WriteSysFile(sys, "old pattern");
    MaPat p;
    p.SetBox({P3(0, 0, 0), P3(1, 1, 1)});
    // Read-only: refused with the message, the file untouched.
    RunSh("chmod 444 \"$0\"", {sys});
    EXPECT_FALSE(p.Save(path.c_str()));
    EXPECT_EQ("old pattern", ReadSysFile(sys));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(L"ファイルに保存できません\n" + path, boxes.Texts().back());
    // Through a link: the target is replaced, the link stays, bits kept.
    RunSh("chmod 640 \"$0\" && ln -s \"$0\" \"$1\"", {sys, sys + ".lnk"});
    ASSERT_TRUE(p.Save((path + L".lnk").c_str()));
    EXPECT_EQ("link", RunShOutput("test -L \"$0\" && echo -n link", {sys + ".lnk"}));
    EXPECT_EQ("640", RunShOutput("stat -c %a \"$0\" | tr -d '\\n'", {sys}));
    EXPECT_NE(std::string::npos, ReadSysFile(sys).find(";Save Info"));
}

TEST(MaPatFile, MissingAndUnreadableFiles)
{
    TempFolder folder;
    MaPat p;
    p.SetPartName(L"kept");
    EXPECT_FALSE(p.Load((folder / L"none.tvk").c_str()));
    EXPECT_EQ(CString(L"kept"), p.GetPartName());
    // An empty file is read as no lines: nothing but the history line.
    const std::wstring empty = folder / L"empty.tvk";
    WriteSysFile(ToSysPath(empty), "");
    EXPECT_TRUE(p.Load(empty.c_str()));
    EXPECT_EQ(CString(), p.GetPartName());
    EXPECT_EQ(0, p.GetVarCount());
}

TEST(MaPatFile, PrependTextToFile)
{
    TempFolder folder;
    const std::wstring path = folder / L"h.txt";
    ASSERT_TRUE(PrependTextToFile(path.c_str(), L"b\r\n"));
    ASSERT_TRUE(PrependTextToFile(path.c_str(), L"a\r\n"));
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14), ReadSysFile(ToSysPath(path)));
}

TEST(MaPatFile, RecalcPatternFileWritesTheEvaluatedCopy)
{
    PatSaveSettings settings(0);
    FixtureFile f("read_2005_sjis.tvk");
    const std::wstring target = f.In(L"copy.tvh");
    ASSERT_TRUE(RecalcPatternFile(f.Path(), target.c_str()));
    MaPat copy;
    ASSERT_TRUE(copy.Load(target.c_str()));
    ASSERT_EQ(5, copy.GetVarCount());
    EXPECT_EQ(100, copy.GetVarS(3)->GetValue());
    EXPECT_EQ(CString(L"4 $0 100 1 A*0.5 \"\""), copy.GetVarText(3));
    EXPECT_EQ(P3(100, 150, 0), copy.GetVert(2)->GetPoint());
    EXPECT_FALSE(RecalcPatternFile(f.In(L"missing.tvk").c_str(), target.c_str()));
}

// A load without faces and with the edges handed over reads everything
// else as the whole load does, and hands over the edges the table would
// hold, in order; the archive form is read whole.
TEST(MaPatFile, LoadingPartsKeepsWhatTheWholeLoadReads)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    MaPat source;
    ASSERT_TRUE(source.Load(FixtureFile("ABCD_001_2010_sjis.tvk").Path()));
    const std::wstring archive = folder / L"saved.tvh";
    ASSERT_TRUE(source.Save(archive.c_str()));
    const struct {
        const char* fixture;
        bool text;
    } rows[] = {
        {"ABCD_001_1997_sjis.tvk", true}, {"ABCD_001_2005_utf16.tvk", true}, {"ABCD_001_2010_sjis.tvk", true},
        {"ABCD_001_2010_utf16.tvk", true}, {"read_19970620.tvk", true},     {"read_lf.tvk", true},
        {"read_2005_sjis.tvk", true},
        {nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture ? row.fixture : "archive");
        std::unique_ptr<FixtureFile> file;
        if (row.fixture)
            file = std::make_unique<FixtureFile>(row.fixture);
        const wchar_t* path = file ? file->Path() : archive.c_str();
        MaPat whole;
        ASSERT_TRUE(whole.Load(path));
        MaPat part;
        std::vector<std::wstring> edges;
        MaPatLoadParts keep;
        keep.faces = false;
        keep.edgeLine = [&edges](std::wstring_view line) { edges.emplace_back(line); };
        ASSERT_TRUE(MaPat_LoadParts(part, path, keep));
        EXPECT_EQ(Contents(whole, false), Contents(part, false));
        EXPECT_EQ(whole.GetHistory(), part.GetHistory());
        EXPECT_EQ(whole.GetComment(), part.GetComment());
        std::vector<std::wstring> table;
        for (int i = 0; i < whole.GetEdgeCount(); ++i)
            table.push_back(whole.GetEdgeText(i).Std());
        if (row.text) {
            EXPECT_EQ(0, part.GetFaceCount());
            EXPECT_EQ(0, part.GetEdgeCount());
            EXPECT_EQ(table, edges);
        } else {
            EXPECT_EQ(Contents(whole), Contents(part));
            EXPECT_TRUE(edges.empty());
        }
        // The vertex lines handed over as read: the records built from them
        // put back, the pattern is the one read with its vertex table.
        MaPat withoutVerts;
        std::vector<std::wstring> vertLines;
        keep.vertLine = [&vertLines](std::wstring_view line) { vertLines.emplace_back(line); };
        ASSERT_TRUE(MaPat_LoadParts(withoutVerts, path, keep));
        EXPECT_EQ(row.text ? 0 : whole.GetVertCount(), withoutVerts.GetVertCount());
        EXPECT_EQ(row.text ? size_t(whole.GetVertCount()) : 0u, vertLines.size());
        for (const std::wstring& line : vertLines)
            withoutVerts.AppendVert(std::make_unique<MaVert>(CString(line)));
        EXPECT_EQ(Contents(part, false), Contents(withoutVerts, false));
    }
    // A file the whole load refuses (an archive cut short) is refused and
    // leaves the pattern empty.
    const std::wstring cut = folder / L"cut.tvh";
    const std::string saved = ReadSysFile(ToSysPath(archive));
    WriteSysFile(ToSysPath(cut), saved.substr(0, saved.size() / 2));
    MaPat wholeRefused;
    EXPECT_FALSE(wholeRefused.Load(cut.c_str()));
    MaPat refused;
    ASSERT_TRUE(refused.Load(FixtureFile("read_lf.tvk").Path()));
    EXPECT_FALSE(MaPat_LoadParts(refused, cut.c_str(), MaPatLoadParts()));
    EXPECT_EQ(0, refused.GetVarCount() + refused.GetVertCount());
}

// A load of the head alone reads what a whole load reads but the records,
// with the same result, for files of every layout and encoding and for a
// missing one.
TEST(MaPatFile, HeadOnlyLoadReadsAllButTheRecords)
{
    const char* const files[] = {"ABCD_001_1997_sjis.tvk", "ABCD_001_2005_utf16.tvk", "ABCD_001_2010_sjis.tvk",
                                 "read_19970620.tvk",      "read_lf.tvk",             "user_history_block.tvk"};
    for (const char* name : files) {
        const FixtureFile file(name);
        MaPat whole, head;
        ASSERT_TRUE(whole.Load(file.Path())) << name;
        ASSERT_TRUE(head.LoadHeadOnly(file.Path())) << name;
        const std::wstring all = Contents(whole);
        EXPECT_EQ(all.substr(0, all.find(L'\n') + 1) + L"--\n--\n--\n--\n--\n--\n--\n", Contents(head)) << name;
        EXPECT_EQ(whole.GetComment(), head.GetComment()) << name;
        EXPECT_EQ(whole.GetHistory(), head.GetHistory()) << name;
        EXPECT_EQ(whole.GetPath(), head.GetPath()) << name;
        // The next whole load reads the records again.
        ASSERT_TRUE(head.Load(file.Path()));
        EXPECT_EQ(all, Contents(head)) << name;
    }
    const FixtureFile file("read_lf.tvk");
    MaPat missing;
    EXPECT_FALSE(missing.LoadHeadOnly(file.In(L"none.tvk").c_str()));
}
