/*
 * Checks one layout's fence record end to end: defaults from the settings, sizes held in two
 * units, and its three written forms, which are text lines, the archive member and the single-byte
 * section. The constants at the top spell out the expected header and title row, and the fixture
 * pins the time zone so that time cells compare as fixed text. Sample supplies a record with known
 * times, and ExpectSame judges what comes back after a write and a read. The text tests go through
 * ExportCSV and ImportCSV, the archive tests through Serialize over a memory file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/EnvFence.h"
#include "blocklayout/FenceBL.h"
#include "blocklayout/RecordSection.h"
#include "draw2d/List.h"
#include "platform/MemFile.h"
#include "system/TextArchive.h"
#include "tests/blocklayout/CellList.h"
#include "tests/system/SettingsFixture.h"

namespace {

// The padding fills the line to 64 UTF-16 units: 40 for the five columns of 8, 4 for the label, 18
// blanks, CR and LF. That makes 128 bytes, the offset at which MemberFormBytes expects the body to
// start.
const std::wstring kFenceHeaderLine = L"CInf_U2 FenceBL 1.1     0       2       管理情報" + std::wstring(18, L' ') + L"\r\n";
// Names 22 columns; the last title is an ideographic space, and the rows hold a plain blank under
// it.
const std::wstring kTitleRow = L"名称,間口,奥行,高さ,単位,Ｗ,Ｄ,Ｈ,部材単位,目地,変換,切数,体積,作成,更新,原価,概算,"
                               L"視点情報数,共通寸法数,３次元寸法数,配置部材数,\u3000";
// The leading number is seconds since 1970 in UTC. 1577836800 is midnight UTC on 1 January 2020,
// so the date part reads 09:00 in Tokyo.
const std::wstring kTime = L"1577836800_2020/01/01 09:00:00";

// The member overrides TZ while the fixture is constructed, so the variable is in place before
// SetUp runs. The byte comparisons need this, because the written date text depends on the local
// zone.
class FenceBLTest : public SettingsFixture {
protected:
    EnvOverride m_tokyo{"TZ", "Asia/Tokyo"};

    void SetUp() override
    {
        // The settings come first, then tzset makes the C runtime take up the overridden TZ;
        // without it a zone cached earlier could shift the date text.
        SettingsFixture::SetUp();
        tzset();
    }
    void TearDown() override
    {
        SettingsFixture::TearDown();
        tzset();
    }

    // Sizes, units, joint and conversion stay as the constructor took them from the settings. Both
    // times are fixed so that a row can be compared as text.
    static FenceBL Sample()
    {
        FenceBL f;
        f.SetName(L"配置A");
        f.SetCreated(1577836800);
        f.SetUpdated(1577836800);
        return f;
    }

    // The CSV rows compare all columns in one go, in their written form. Name and times are
    // compared again through their getters, free of that formatting.
    static void ExpectSame(const FenceBL& a, const FenceBL& b)
    {
        EXPECT_EQ(a.MakeCsvRow(), b.MakeCsvRow());
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetCreated(), b.GetCreated());
        EXPECT_EQ(a.GetUpdated(), b.GetUpdated());
    }

    // Adds the texts as they are, without line ends, so the import has to accept lines both with
    // CR LF, as in the header constant, and without.
    static CStringArray Lines(std::initializer_list<std::wstring> texts)
    {
        CStringArray lines;
        for (const std::wstring& t : texts)
            lines.Add(t.c_str());
        return lines;
    }
};

// The settings are read when a record is constructed, which is why the first record lives in its
// own block and a second one is made after the changes.
TEST_F(FenceBLTest, NewRecordTakesTheFenceSettings)
{
    {
        const FenceBL f;
        EXPECT_EQ(P3(100, 100, 0), f.GetSizeWDH());
        EXPECT_EQ(P3(100, 100, 0), f.GetSiteSize()) << "unset units keep the numbers";
        // 0x7fff stands for an unset unit and appears as 32767 in the CSV row. While both units
        // are unset, site and part sizes are the same numbers.
        EXPECT_EQ(0x7fff, f.GetSiteUnit());
        EXPECT_EQ(0x7fff, f.GetPartUnit());
        EXPECT_EQ(1, f.GetJoint());
        EXPECT_EQ(0, f.GetConversion());
        EXPECT_EQ(-1, f.GetId());
    }
    EnvFence env;
    env.SetPartWidth(3000);
    env.SetPartDepth(2000);
    env.SetPartHeight(500);
    // Part unit 2 is mm and site unit 0 is metres, so the part size 3000 x 2000 shows as a site
    // size of 3 x 2. The height setting of 500 must not come through.
    env.SetPartUnit(2);
    env.SetSiteUnit(0);
    env.SetFenceCutJoint(0);
    env.SetFenceCut3000(1);
    const FenceBL f;
    EXPECT_EQ(P3(3000, 2000, 0), f.GetSizeWDH()) << "the height of a new record is 0";
    EXPECT_EQ(P3(3, 2, 0), f.GetSiteSize());
    EXPECT_EQ(0, f.GetJoint());
    EXPECT_EQ(1, f.GetConversion());
}

// One physical size is seen through two units. Changing a unit converts the numbers on that side
// and leaves the other side alone; setting either size moves both.
TEST_F(FenceBLTest, SizesFollowTheirUnits)
{
    FenceBL f;
    f.SetSiteUnit(0);
    f.SetPartUnit(2);
    struct Step {
        const char* what;
        void (*apply)(FenceBL&);
        P3 site;
        P3 part;
    };
    // The steps build on each other, so their order matters. 3000 mm becomes 300 in cm (unit 3)
    // while the site still says 3 m; then the site goes to mm and says 3000. Setting the site to
    // 10 mm gives a part of 1 cm. Unit 9 has no factor, so the part takes over the site's numbers.
    const Step steps[] = {
        {"SetSizeWDH(3000, 2000, 0)", [](FenceBL& r) { r.SetSizeWDH(3000, 2000, 0); }, {3, 2, 0}, {3000, 2000, 0}},
        {"SetPartUnit(3)", [](FenceBL& r) { r.SetPartUnit(3); }, {3, 2, 0}, {300, 200, 0}},
        {"SetSiteUnit(2)", [](FenceBL& r) { r.SetSiteUnit(2); }, {3000, 2000, 0}, {300, 200, 0}},
        {"SetSiteSize(10, 20, 30) from mm to cm", [](FenceBL& r) { r.SetSiteSize(10, 20, 30); }, {10, 20, 30}, {1, 2, 3}},
        {"SetPartUnit(9) keeps the numbers", [](FenceBL& r) { r.SetPartUnit(9); }, {10, 20, 30}, {10, 20, 30}},
    };
    for (const Step& s : steps) {
        s.apply(f);
        const P3 site = f.GetSiteSize();
        const P3 part = f.GetSizeWDH();
        // Compared with a tolerance, since unit conversion by multiplying or dividing doubles may
        // leave rounding in the last digits.
        for (auto [want, got] : {std::pair{s.site, site}, std::pair{s.part, part}}) {
            EXPECT_NEAR(want.x, got.x, 1e-9) << s.what;
            EXPECT_NEAR(want.y, got.y, 1e-9) << s.what;
            EXPECT_NEAR(want.z, got.z, 1e-9) << s.what;
        }
    }
}

// Two cases by the record's present size. With a size, the new box's maximum becomes the size and
// its negative minimum is dropped, so the part box runs from 0. With a zero size, the size is left
// alone and the part box is the stored one.
TEST_F(FenceBLTest, PartBoxAndSiteBox)
{
    FenceBL f;
    const Box3 box{P3(-1, -2, 0), P3(40, 50, 60)};
    f.SetSiteBox(box);
    EXPECT_EQ(P3(40, 50, 60), f.GetSizeWDH()) << "a sized record takes the box's maximum";
    EXPECT_EQ(P3(0, 0, 0), f.GetPartBox().min);
    EXPECT_EQ(P3(40, 50, 60), f.GetPartBox().max);

    // The size has to be cleared before the box is set again, because SetSiteBox decides by the
    // size it finds.
    f.SetSizeWDH(0, 0, 0);
    f.SetSiteBox(box);
    EXPECT_EQ(P3(0, 0, 0), f.GetSizeWDH()) << "a zero size stays";
    EXPECT_EQ(P3(-1, -2, 0), f.GetPartBox().min) << "the stored box";
}

TEST_F(FenceBLTest, SectionIsByteExact)
{
    CStringArray lines;
    EXPECT_TRUE(Sample().ExportCSV(lines));
    // An assertion, not an expectation, because the lines are indexed right after it: header,
    // title row and value row.
    ASSERT_EQ(3, lines.GetSize());
    EXPECT_EQ(kFenceHeaderLine, lines[0].Std());
    EXPECT_EQ(kTitleRow + L"\r\n", lines[1].Std());
    EXPECT_EQ(L"配置A,100,100,0,32767,100,100,0,32767,1,0,0,0," + kTime + L"," + kTime + L",0,0,0,0,0,0, \r\n",
              lines[2].Std());
}

// Values are picked to strain the text form: a fraction with many digits, a negative cost, an
// estimate just below the 32-bit limit, and a name whose comma and tab would split the row if it
// were not quoted.
TEST_F(FenceBLTest, SectionReadsBackEqual)
{
    FenceBL written = Sample();
    // The units are set before the size, so that 3000 is taken as mm; set afterwards, they would
    // convert the numbers.
    written.SetSiteUnit(0);
    written.SetPartUnit(2);
    written.SetSizeWDH(3000, 1234.5678901234, 10);
    written.SetCutCount(1.25);
    written.SetVolume(0.123456789012345);
    written.SetCost(-7);
    written.SetEstimate(2000000000);
    written.SetEyeCount(10);
    written.SetParamCount(4);
    written.SetSize3Count(3);
    written.SetPartCount(12);
    written.SetJoint(0);
    written.SetConversion(1);
    written.SetUpdated(4102444800); // 2100-01-01: past 32 bits
    written.SetName(L"A,B\tC");
    CStringArray lines;
    lines.Add(L"before");
    written.ExportCSV(lines);
    lines.Add(L"after");

    FenceBL read;
    // The count returned leaves out the header line. The section starts at index 1 and 2 comes
    // back, so start plus result is 3, the section's last line, and "after" at index 4 is not
    // touched.
    EXPECT_EQ(2, read.ImportCSV(lines, 1));
    ExpectSame(written, read);
    EXPECT_EQ(L"A,B\tC", read.GetName().Std());
    EXPECT_EQ(4102444800, read.GetUpdated());
    EXPECT_EQ(12, read.GetPartCount());
}

// Cells are matched to fields by the title row, not by position, so files with fewer, reordered or
// unknown columns still load. Fields without a cell keep what the constructor gave them, here a
// width of 100 and a part count of 0.
TEST_F(FenceBLTest, ReadsOldHeadersOtherColumnsAndShortRows)
{
    // Declares 1 line where version 1.1 would declare 2, since the title row is not counted; the
    // import still has to return 2.
    const std::wstring oldHeader = L"CInf_U2 FenceBL 0.1     0       1       管理情報";
    struct Case {
        const char* what;
        CStringArray lines;
        int count;
        std::wstring name;
        int partCount;
        double width;
    };
    // The expected count comes from the header, not from the lines present: a header alone still
    // gives 2, and a declared 3 gives 3 although one value row is used. Without a header, the
    // title row at the start index and the row after it make 2.
    const Case cases[] = {
        {"version 0.1 counts without its title row",
         Lines({oldHeader, L"名称,配置部材数,\u3000", L"旧,5, "}), 2, L"旧", 5, 100},
        {"columns in another order, unknown ones ignored",
         Lines({kFenceHeaderLine, L"配置部材数,謎,Ｗ,名称,\u3000", L"7,x,250,\"q,r\", "}), 2, L"q,r", 7, 250},
        {"a short row keeps the other columns",
         Lines({kFenceHeaderLine, L"名称,Ｗ,配置部材数,\u3000", L"短"}), 2, L"短", 0, 100},
        {"no header: the rows start at the line itself",
         Lines({L"名称,配置部材数,\u3000", L"裸,3, "}), 2, L"裸", 3, 100},
        {"three lines counted: the third is skipped unread",
         Lines({L"CInf_U2 FenceBL 1.1     0       3", L"名称,\u3000", L"二行目", L"三行目"}), 3, L"二行目", 0, 100},
        {"a header alone reads nothing", Lines({kFenceHeaderLine}), 2, L"", 0, 100},
    };
    for (const Case& c : cases) {
        FenceBL f;
        EXPECT_EQ(c.count, f.ImportCSV(c.lines, 0)) << c.what;
        EXPECT_EQ(c.name, f.GetName().Std()) << c.what;
        EXPECT_EQ(c.partCount, f.GetPartCount()) << c.what;
        EXPECT_EQ(c.width, f.GetSizeWDH().x) << c.what;
    }
}

// Reading a time cell takes the integer at its start and ignores the date text behind the
// underscore, so the result does not depend on the time zone. A cell without leading digits gives
// 0.
TEST_F(FenceBLTest, TimeCellsReadTheirLeadingSeconds)
{
    struct Case {
        const wchar_t* cell;
        int64_t time;
    };
    const Case cases[] = {
        {L"1577836800_2020/01/01 09:00:00", 1577836800},
        {L"4102444800_2100/01/01 09:00:00", 4102444800},
        {L"-5_garbage", -5},
        {L"_nothing", 0},
    };
    for (const Case& c : cases) {
        FenceBL f;
        // 16 and 17 are SetColumn's own numbers for the two times. They are not positions in the
        // written row, where the times stand 14th and 15th.
        f.SetColumn(c.cell, 16);
        f.SetColumn(c.cell, 17);
        EXPECT_EQ(c.time, f.GetCreated()) << c.cell;
        EXPECT_EQ(c.time, f.GetUpdated()) << c.cell;
    }
}

// The header is stored as UTF-16 in both cases; the encoding of the lines behind it depends on the
// texts. U+00E9 has no place in code page 932, so that name switches the body to UTF-16 with a
// byte order mark.
TEST_F(FenceBLTest, MemberFormBytes)
{
    struct Case {
        const wchar_t* name;
        bool utf16;
    };
    for (const Case& c : {Case{L"配置A", false}, Case{L"配置\u00E9", true}}) {
        FenceBL written = Sample();
        written.SetName(c.name);
        CMemFile file;
        {
            // The archive gets its own block and is closed there, so its buffer has reached the
            // file before the bytes are looked at.
            CArchive ar(&file, CArchive::store);
            written.Serialize(ar);
            ar.Close();
        }
        const std::vector<BYTE>& bytes = file.Bytes();
        ASSERT_GT(bytes.size(), 130u);
        std::wstring record;
        // Joins two bytes, low byte first, into one UTF-16 unit; 128 bytes give the 64 units of
        // the header line.
        for (size_t i = 0; i < 128; i += 2)
            record += wchar_t(bytes[i] | bytes[i + 1] << 8);
        EXPECT_EQ(kFenceHeaderLine, record);
        if (c.utf16) {
            EXPECT_EQ(0xFF, bytes[128]);
            EXPECT_EQ(0xFE, bytes[129]);
        } else {
            // "名称," in code page 932.
            EXPECT_EQ((std::vector<BYTE>{0x96, 0xBC, 0x8F, 0xCC, ','}),
                      std::vector<BYTE>(bytes.begin() + 128, bytes.begin() + 133));
        }
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        FenceBL read;
        read.Serialize(ar);
        ExpectSame(written, read);
    }
}

// The loader must cope when the archive starts directly with the title row, and when the header's
// count is wrong: it reads the title row and one value row either way.
TEST_F(FenceBLTest, MemberFormWithoutHeaderOrWithAnotherCountReadsTwoLines)
{
    CStringArray rows;
    Sample().MakeCSVLines(rows);
    for (const wchar_t* version : {L"", L"0.1", L"1.1"}) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            if (*version) // a count of 5 is read as 2
                SectionHeader(L"FenceBL", version, 5, L"管理情報").Serialize(ar);
            // A fresh copy for each round, since the rows are handed over as a modifiable array
            // and the next round needs them unchanged.
            CStringArray copy = rows;
            SerializeLinesCS(ar, copy, false);
            ar.Close();
        }
        CMemFile in(file.Bytes());
        CArchive ar(&in, CArchive::load);
        FenceBL read;
        read.Serialize(ar);
        EXPECT_EQ(L"配置A", read.GetName().Std()) << version;
        EXPECT_EQ(1577836800, read.GetCreated()) << version;
    }
}

// The title row holds double-byte characters, so code page 932 would need more bytes than
// characters. Equal totals show one byte for each character, which also puts the first letter of
// the name at the offset given by the title row's length.
TEST_F(FenceBLTest, StoreSection01WritesOneBytePerCharacter)
{
    FenceBL f;
    f.SetName(L"AB");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(f.StoreSection01(ar));
        ar.Close();
    }
    CStringArray lines;
    f.MakeCSVLines(lines);
    EXPECT_EQ(size_t(lines[0].GetLength() + lines[1].GetLength()), file.Bytes().size());
    EXPECT_EQ('A', file.Bytes()[lines[0].GetLength()]);
}

// Site texts carry three decimals and part texts two, each with the sign of its own unit. Both
// units are metres at first, so the two kinds show the same size.
TEST_F(FenceBLTest, ValueTextsAndListCells)
{
    FenceBL f;
    f.SetSiteUnit(0);
    f.SetPartUnit(0);
    f.SetSiteSize(1.5, 2, 0.8);
    EXPECT_EQ(L"1.500 × 2.000 Ｍ", f.SiteAreaText().Std());
    EXPECT_EQ(L"1.500 × 2.000 × 0.800 Ｍ", f.SiteSizeText().Std());
    EXPECT_EQ(L"1.50 × 2.00 Ｍ", f.PartAreaText().Std());
    EXPECT_EQ(L"1.50 × 2.00 × 0.80 Ｍ", f.PartSizeText().Std());

    f.SetName(L"n");
    // From here the part size is 1500 mm while the site size is still 1.5 m. The list cells show
    // 1.50, so they take their sizes from the site side and list both unit names behind them.
    f.SetPartUnit(2);
    f.SetCutCount(2.5);
    f.SetVolume(0.25);
    f.SetPartCount(7);
    CellList list;
    EXPECT_EQ(1, f.AddListTexts(list));
    EXPECT_EQ((std::vector<std::wstring>{L"n", L" 1.50", L" 2.00", L" 0.80", L"Ｍ", L"mm", L"  2.500", L"0.25000",
                                         L"  7"}),
              list.cells);

    // A zero size gives empty cells instead of 0.00.
    f.SetSiteSize(0, 0, 0);
    CellList empty;
    f.AddListTexts(empty);
    EXPECT_EQ(L"", empty.cells[1]);
    EXPECT_EQ(L"", empty.cells[3]);
}

// Version 9.9 is accepted as long as the name fits, so a newer section is still recognised. A
// suite of its own is used because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(FenceBLSection, IsFenceBLSectionComparesTheClassNameOnly)
{
    EXPECT_TRUE(IsFenceBLSection(ClassInf(L"FenceBL", L"9.9")));
    EXPECT_FALSE(IsFenceBLSection(ClassInf(L"EyeBL", L"1.1")));
}

} // namespace
