/*
 * Saves small layouts to files and opens them again, checking the version written in the header,
 * the records that come back and what the log tells. The version depends on the clock's year, two
 * profile settings and the layout's content, so the fixture puts a fixed clock in place and clears
 * the run's settings before and after each test. Further tests make a save or an open fail and
 * check that the old file, or the layout in memory, is left as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrVersion.h"
#include "pattern/BInf.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"

using layouttest::Part;

namespace {

// Global because the clock source is handed over as a plain function, which can carry no state of
// its own.
int64_t g_clock = 0;
int64_t FixedClock() { return g_clock; }

// Seconds of 14 June, noon UTC, of the year.
int64_t JuneNoon(int year)
{
    // tm counts years from 1900 and months from 0, so 2024 is stored as 124 and June as 5. Noon in
    // mid-year falls in the same year in every time zone.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = 5;
    t.tm_mday = 14;
    t.tm_hour = 12;
    return int64_t(timegm(&t));
}

class TvrFileTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetTvrRunSettings();
        SetClockYear(2024);
        SetWallClockSource(FixedClock);
    }
    void TearDown() override
    {
        // The setting is put back before the base class ends its own set-up, and the reset comes
        // after the write, as in the version test.
        Env(KAVO_ProfileName()).WriteInt(L"DaverErf\\Export", L"CODE_AddQuotM", 0);
        ResetCsvRowSettings();
        SetWallClockSource(nullptr);
        ResetTvrRunSettings();
        SettingsFixture::TearDown();
    }
    static void SetClockYear(int year) { g_clock = JuneNoon(year); }
    std::wstring Path(const char* name) const { return m_env.Wide(std::string("/") + name); }
    void Write(const char* name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }
    std::string Read(const char* name) const { return ReadBytes(Path(name)); }

    // A small layout: a part placed on another, a join point, a line
    // dimension and a common dimension.
    static void Fill(BlockLay& layout, bool siteDimension)
    {
        layout.AddPart(Part({{0, 0, 0}, {100, 0, 0}}));
        layout.AddPart(Part({{100, 0, 0}, {200, 0, 0}}, 0, 1));
        auto v = std::make_unique<VertS1>();
        v->SetName(L"J1");
        v->SetEnd11(0, 1);
        layout.GetVertBL().Add(std::move(v));
        // The kind matters for the version: for 2017 with both settings 0, a layout with kind 3 is
        // saved as 1.4 and one with kind 1 as 1.3.
        std::unique_ptr<Size3D> d(NewSize3DOfKind(siteDimension ? 3 : 1));
        d->SetColour(2);
        d->SetRef1(0, 0);
        d->SetRef2(1, 1);
        layout.GetSize3BL().Add(std::move(d));
        auto p = std::make_unique<Param1>();
        p->SetName(L"A");
        p->SetFormula(L"10");
        layout.GetParamBL().Add(std::move(p));
    }

    // The layout's sections without the comment, for comparing records.
    static std::vector<std::wstring> Sections(BlockLay& layout)
    {
        CStringArray lines;
        layout.MakeTextLines(lines);
        std::vector<std::wstring> out;
        // A section's opening line has its name at column 8; "Comment" at another column does not
        // end the loop.
        for (INT_PTR i = 0; i < lines.GetSize() && lines[i].Find(L"Comment") != 8; ++i)
            out.push_back(lines[i].GetString());
        return out;
    }

    // The header's version text of a written file.
    static std::wstring VersionOf(const std::string& bytes)
    {
        // 258 is the two mark bytes and 256 bytes behind them. The version sits 48 bytes after the
        // mark and takes 16 bytes, eight UTF-16 units, padded at the end. A text of padding alone
        // comes out empty, as npos + 1 is 0.
        if (bytes.size() < 258)
            return L"";
        std::wstring text = Utf16ToWide(bytes.substr(2 + 48, 16), ByteOrder::LittleEndian);
        return text.substr(0, text.find_last_not_of(L" \r\n") + 1);
    }
};

} // namespace

TEST_F(TvrFileTest, EveryVersionTheChoicePicksReadsBack)
{
    struct Case {
        int year;
        int quot, newest;
        bool site;
        const wchar_t* version;
    };
    // SaveTypeNewest lifts the version a step: 2018 gives 2.4 without it and 2.5 with it, 2017
    // with a site dimension 1.4 and 2.4. The quotation setting outweighs the year, so 2017 then
    // gives 2.5 or 3.0.
    const Case cases[] = {
        {2024, 0, 1, true, L"3.0"}, {2019, 0, 0, true, L"2.5"}, {2018, 0, 1, true, L"2.5"},
        {2018, 0, 0, true, L"2.4"}, {2017, 0, 1, true, L"2.4"}, {2017, 0, 0, true, L"1.4"},
        {2017, 0, 0, false, L"1.3"}, {2017, 1, 1, false, L"3.0"}, {2017, 1, 0, false, L"2.5"},
    };
    Env env(KAVO_ProfileName());
    for (const auto& c : cases) {
        // The rows share one process and one profile, so each row clears the run's settings and
        // writes both values anew, zeros included.
        ResetTvrRunSettings();
        SetClockYear(c.year);
        env.WriteInt(L"DaverErf\\Export", L"CODE_AddQuotM", c.quot);
        ResetCsvRowSettings();
        env.WriteInt(L"BlockLay\\2006_08_16", L"SaveTypeNewest", c.newest);
        BlockLay saved;
        Fill(saved, c.site);
        ASSERT_EQ(1, saved.Save(Path("a.tvr").c_str())) << c.version;
        const std::string bytes = Read("a.tvr");
        ASSERT_GE(bytes.size(), 258u);
        EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
        EXPECT_EQ(std::wstring(c.version), VersionOf(bytes)) << c.year << c.quot << c.newest << c.site;
        BlockLay loaded;
        ASSERT_EQ(1, loaded.Open(Path("a.tvr").c_str()));
        EXPECT_EQ(Sections(saved), Sections(loaded)) << c.version;
        EXPECT_EQ(2, loaded.GetPartCount()) << c.version;
        EXPECT_EQ(1, loaded.CheckFileInf()) << c.version;
        EXPECT_EQ(0, loaded.GetMessagesShown());
    }
    EXPECT_EQ(std::wstring::npos, ReadLog().find(L"バージョン")) << "no version message for what we write";
}

TEST_F(TvrFileTest, MemberFormBodyBehindANewHeaderLoads)
{
    // The older writers put member-form bodies behind headers of 1.0 on.
    BlockLay saved;
    Fill(saved, true);
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        FileInf inf = TvrVersionRow(L"2.5");
        inf.SetPadded(1);
        // The calls below set the order of the sections in the file; Open has to meet them in this
        // order.
        inf.Serialize(ar);
        saved.GetFenceBL().Serialize(ar);
        EyeBL().Serialize(ar);
        saved.GetParamBL().Serialize(ar);
        saved.GetVertBL().Serialize(ar);
        saved.GetSize3BL().Serialize(ar);
        saved.GetBLInf().Serialize(ar);
        ar.Close();
    }
    // Read only after the archive is closed, so that its buffered bytes have reached the memory
    // file.
    const auto& b = memory.Bytes();
    Write("m.tvr", std::string(b.begin(), b.end()));
    BlockLay loaded;
    ASSERT_EQ(1, loaded.Open(Path("m.tvr").c_str()));
    EXPECT_EQ(2, loaded.GetPartCount());
    EXPECT_EQ(1, loaded.CountSize3());
    EXPECT_EQ(1, loaded.GetVertBL().GetCount());
}

TEST_F(TvrFileTest, UnwritableTargetIsReported)
{
    // A folder that is a plain file refuses every user, root included.
    Write("blocker", "plain file");
    BlockLay layout;
    EXPECT_EQ(0, layout.Save(Path("blocker/a.tvr").c_str()));
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"ファイルに保存できません"));
}

// While it lives, no write of this process takes a file past `bytes`:
// the write fails (EFBIG) instead of raising SIGXFSZ. The limit holds for
// root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignored before the limit is set, since the signal's default action would end the
        // process.
        m_oldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered; with the hard limit untouched, even a user without
        // rights can raise it again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first and the handler second, so the default action is never back while
        // the low limit still holds.
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

TEST_F(TvrFileTest, FailedSaveKeepsTheOldFile)
{
    BlockLay layout;
    Fill(layout, true);
    Write("keep.tvr", "old bytes");
    {
        // The new file's bytes stop arriving half way, as on a full disk.
        FileSizeLimit limit(64);
        EXPECT_EQ(0, layout.Save(Path("keep.tvr").c_str()));
    }
    EXPECT_EQ("old bytes", Read("keep.tvr"));
    EXPECT_EQ(1, layout.Save(Path("keep.tvr").c_str())) << "without the limit the same save goes through";
    EXPECT_NE("old bytes", Read("keep.tvr"));

    if (geteuid() == 0)
        return; // the folder's permission bits do not stop root
    Write("keep.tvr", "old bytes");
    RunSh("chmod a-w \"$0\"", {m_env.Sys()});
    BlockLay empty;
    // The old file itself stays writable, so the 0 shows that the save needs to create a new file
    // in the folder. EXPECT rather than ASSERT lets the test go on to give the write permission
    // back.
    EXPECT_EQ(0, empty.Save(Path("keep.tvr").c_str())) << "a folder that takes no new file";
    RunSh("chmod u+w \"$0\"", {m_env.Sys()});
    EXPECT_EQ("old bytes", Read("keep.tvr"));
}

TEST_F(TvrFileTest, MissingFileIsLoggedOnly)
{
    BlockLay layout;
    // One part in the layout makes it visible if the failed Open cleared it.
    layout.AddPart(Part({{0, 0, 0}}));
    EXPECT_EQ(0, layout.Open(Path("none.tvr").c_str()));
    EXPECT_EQ(1, layout.GetPartCount()) << "unchanged";
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"ファイルが存在しません"));
}
