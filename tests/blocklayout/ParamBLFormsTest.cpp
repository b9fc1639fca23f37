// The stored forms of the common dimensions against hand-made fixtures: the
// user's file "ParamCom.csv" (code page 932, and UTF-16 with a mark when a
// text does not convert), the text section of the layout file and the
// member form through an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/ParamBL.h"
#include "draw2d/FileInf.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/SysPath.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "tests/common/Scratch.h"

namespace {

// Returns the raw bytes, so a comparison also covers encoding, byte order mark and line ends.
std::string Fixture(const std::string& name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/blocklayout/" + name);
}

// A plain copy of an entry's stored fields, compared exactly, doubles included. The recalculation
// mark is left out because it is not part of the stored forms.
struct Row {
    std::wstring name, formula;
    double value;
    std::wstring remark, direction;
    int part, dim, axis;
    bool operator==(const Row&) const = default;
};

// GoogleTest uses this to show differing rows. The wide texts go through PrintToString because a
// narrow stream cannot take them directly.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << testing::PrintToString(r.name) << " " << testing::PrintToString(r.formula) << " " << r.value
               << " " << testing::PrintToString(r.remark) << " " << testing::PrintToString(r.direction) << " "
               << r.part << " " << r.dim << " " << r.axis;
}

// The four entries of the fixtures.
std::vector<Row> FixtureRows(const std::wstring& remark = L"基礎")
{
    // The last entry exercises what the first three leave at defaults: a formula with a comma, a
    // direction, part and dimension indexes, and an axis. Its value fits its formula, max(3000,
    // 2000) - 0.5 = 2999.5, so recalculating does not change it.
    return {
        {L"W", L"3000", 3000, L"間口", L"", -1, -1, 0},
        {L"S", L"2000", 2000, L"奥行", L"", -1, -1, 0},
        {L"M", L"2", 2, L"目地", L"", -1, -1, 0},
        {L"LA", L"max(W,S)-0.5", 2999.5, remark, L"間口", 3, 1, 0x11},
    };
}

// Values are stored as given and nothing is recalculated, so a test can hold a value that does not
// fit its formula. The set takes ownership of each entry.
ParamBL MakeSet(const std::vector<Row>& rows)
{
    ParamBL set;
    for (const Row& r : rows) {
        auto p = std::make_unique<Param1>();
        p->SetName(r.name.c_str());
        p->SetFormula(r.formula.c_str());
        p->SetValue(r.value);
        p->SetRemark(r.remark.c_str());
        p->SetDirection(r.direction.c_str());
        p->SetPartIndex(r.part);
        p->SetDimIndex(r.dim);
        p->SetAxis(r.axis);
        set.Add(std::move(p));
    }
    return set;
}

// Flattens a set into rows in its own order, so order and count are compared together with the
// fields.
std::vector<Row> Rows(const ParamBL& set)
{
    std::vector<Row> out;
    for (int i = 0; i < set.GetCount(); ++i) {
        const Param1& p = *set.GetAt(i);
        out.push_back({p.GetName().GetString(), p.GetFormula().GetString(), p.GetValue(), p.GetRemark().GetString(),
                       p.GetDirection().GetString(), p.GetPartIndex(), p.GetDimIndex(), p.GetAxis()});
    }
    return out;
}

CStringArray Lines(std::initializer_list<const wchar_t*> lines)
{
    CStringArray out;
    for (const wchar_t* line : lines)
        out.Add(line);
    return out;
}

std::vector<std::wstring> Std(const CStringArray& lines)
{
    std::vector<std::wstring> out;
    for (const CString& line : lines)
        out.push_back(line.GetString());
    return out;
}

// Count 5 is the title row plus four entries. The archive and text forms of version 1.0 include
// the title row; version 0.1 leaves it out.
const wchar_t kClassLine[] = L"CInf_U2 ParamBL 1.0     0       5       共通寸法                  \r\n";
const wchar_t kTitle[] = L"変数名,式,値,備考,方向,部材,寸法,平行軸,\u3000\r\n";

std::string Bytes(const CMemFile& file)
{
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// A user master folder of its own for one test.
class UserMaster {
public:
    // Points the user master folder at a scratch folder, so the test does not touch a real
    // "ParamCom.csv". The destructor puts the path back before the scratch member is destroyed, as
    // members go after the destructor's body.
    UserMaster() { SetUser_Master(m_scratch.WidePath().c_str()); }
    ~UserMaster() { SetUser_Master(L".\\"); }
    std::string Sys(const std::string& name) const { return m_scratch.Path() + "/" + name; }

private:
    ScratchFolder m_scratch;
};

} // namespace

// Writing and reading are each checked against the fixture, so an error made the same way in both
// directions would still show.
TEST(ParamBLFile, RegisteredNamesInCodePage932AndUtf16)
{
    struct Case {
        const char* fixture;
        std::wstring remark;
    };
    // The remark alone chooses the encoding: "é" does not exist in code page 932, so that file is
    // expected in UTF-16.
    const Case cases[] = {{"ParamCom_cp932.csv", L"基礎"}, {"ParamCom_utf16.csv", L"基礎é"}};
    for (const Case& c : cases) {
        UserMaster master;
        EXPECT_TRUE(MakeSet(FixtureRows(c.remark)).SaveParamCom());
        EXPECT_EQ(Fixture(c.fixture), ReadSysFile(master.Sys("ParamCom.csv"))) << c.fixture;

        // Replaces the file just saved with the fixture, so the load does not depend on what
        // SaveParamCom wrote.
        WriteSysFile(master.Sys("ParamCom.csv"), Fixture(c.fixture));
        ParamBL set;
        ASSERT_EQ(1, set.LoadParamCom());
        EXPECT_EQ(FixtureRows(c.remark), Rows(set)) << c.fixture;

        // Registered names overwrite entries of the same name and add the rest.
        ParamBL layout = MakeSet({{L"W", L"4000", 4000, L"", L"", -1, -1, 0}, {L"X", L"1", 1, L"", L"", -1, -1, 0}});
        // The layout has W and X, the file W, S, M and LA: two entries plus three new names make
        // five. W goes from 4000 back to the registered 3000, and LA comes out as 2999.5, not the
        // 3999.5 that the old W would give.
        layout.AddRegisteredNames();
        EXPECT_EQ(5, layout.GetCount());
        EXPECT_EQ(L"3000", std::wstring(layout.GetAt(0)->GetFormula().GetString()));
        EXPECT_EQ(2999.5, layout.GetAt(layout.Find(L"LA"))->GetValue()) << "recalculated";
    }
}

// The section starts behind a foreign line to show that export appends and import honours its
// start index. A formula with a comma is quoted, and the axis 0x11 is written in decimal as 17.
TEST(ParamBLSection, FourEntriesWrittenAndReadBack)
{
    const ParamBL set = MakeSet(FixtureRows());
    CStringArray lines;
    lines.Add(L"before");
    ASSERT_EQ(1, set.ExportCSV(lines));
    const std::vector<std::wstring> want = {
        L"before",
        kClassLine,
        kTitle,
        L"W,3000,3000,間口,,-1,-1,0, \r\n",
        L"S,2000,2000,奥行,,-1,-1,0, \r\n",
        L"M,2,2,目地,,-1,-1,0, \r\n",
        L"LA,\"max(W,S)-0.5\",2999.5,基礎,間口,3,1,17, \r\n",
    };
    EXPECT_EQ(want, Std(lines));

    ParamBL back;
    // Title row plus four entries; as the header line is not counted, 1 + 5 is the index of the
    // section's last line.
    EXPECT_EQ(5, back.ImportCSV(lines, 1));
    EXPECT_EQ(FixtureRows(), Rows(back));

    // An empty set still writes its header and title row.
    CStringArray empty;
    ParamBL().ExportCSV(empty);
    ASSERT_EQ(2, empty.GetSize());
    EXPECT_EQ(L"CInf_U2 ParamBL 1.0     0       1       共通寸法                  \r\n",
              std::wstring(empty[0].GetString()));
}

// Cells find their fields by the title row, and the values are taken as stored: "A,1,7" gives 7
// although its formula says 1.
TEST(ParamBLSection, ReadsWhatOtherWritersMade)
{
    // Declares 2 for two entries without the title row, so the import must return 3 and leave
    // "NEXT" unread.
    const std::wstring v01 = L"CInf_U2 ParamBL 0.1     0       2       共通寸法                  \r\n";
    // This header declares 5 lines, more than the cases supply. The import still returns 5, but
    // makes entries just for the rows that are there.
    const std::wstring v10 = kClassLine;
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        int consumed;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        // Version 0.1 counted its rows without the title row.
        {"version 0.1", {v01, kTitle, L"A,1,1,,,-1,-1,0, ", L"B,2,2,,,-1,-1,0, ", L"NEXT"}, 3,
         {{L"A", L"1", 1, L"", L"", -1, -1, 0}, {L"B", L"2", 2, L"", L"", -1, -1, 0}}},
        // Columns in another order, an unknown column, a tab as separator.
        {"other order",
         {v10, L"値,未知,変数名\t平行軸,式,", L"5,x,A\t49,B+1,"}, 5,
         {{L"A", L"B+1", 5, L"", L"", -1, -1, 49}}},
        // A short row keeps the defaults of the columns it lacks.
        {"short row", {v10, kTitle, L"A,1,7", L"B"}, 5,
         {{L"A", L"1", 7, L"", L"", -1, -1, 0}, {L"B", L"", 0, L"", L"", -1, -1, 0}}},
        // Empty fields keep defaults; quoted cells lose their quotes.
        {"quoted cells", {v10, kTitle, L"A,,3,'say \"hi\"',\"a\tb\",,2,, "}, 5,
         {{L"A", L"", 3, L"say \"hi\"", L"a\tb", -1, 2, 0}}},
    };
    for (const Case& c : cases) {
        CStringArray lines;
        for (const std::wstring& line : c.lines)
            lines.Add(line.c_str());
        ParamBL set;
        EXPECT_EQ(c.consumed, set.ImportCSV(lines, 0)) << c.what;
        EXPECT_EQ(c.rows, Rows(set)) << c.what;
    }

    // A line that is no class information: nothing read, nothing consumed.
    ParamBL set;
    // Unlike the fence record, this section needs its class line. A result of 0 tells the caller
    // that nothing was taken at this index.
    EXPECT_EQ(0, set.ImportCSV(Lines({L"変数名,式,", L"A,1,"}), 0));
    EXPECT_EQ(0, set.GetCount());
    EXPECT_EQ(0, set.ImportCSV(Lines({L"x"}), 3)) << "an index past the end";
}

// Shows which texts survive the CSV form. A comma, a tab or one kind of quote comes back
// unchanged; a text with both kinds of quote loses its commas, and line breaks are lost in any
// case.
TEST(ParamBLSection, TextsWithSeparatorsComeBack)
{
    const std::vector<Row> rows = {
        {L"A,B", L"max(W,S)", 1, L"tab\there", L"say \"hi\", then go", -1, -1, 0},
        {L"Q", L"1", 1, L"both \" and ' with, comma", L"", -1, -1, 0},
        {L"R", L"2", 2, L"line\r\nbreak", L"", -1, -1, 0},
    };
    CStringArray lines;
    MakeSet(rows).ExportCSV(lines);
    ParamBL back;
    back.ImportCSV(lines, 0);
    // CR and LF each become a blank, so "line\r\nbreak" comes back with two blanks between the
    // words.
    std::vector<Row> want = rows;
    want[1].remark = L"both \" and ' with  comma"; // both quote kinds: the comma becomes a blank
    want[2].remark = L"line  break";
    EXPECT_EQ(want, Rows(back));
}

// Same scheme as the file test: the written bytes must equal the fixture, and the fixture, not the
// bytes just written, is what gets loaded.
TEST(ParamBLMember, ArchiveFormsAgainstTheFixtures)
{
    struct Case {
        const char* fixture;
        std::wstring remark;
    };
    const Case cases[] = {{"ParamBL_member_cp932.bin", L"基礎"}, {"ParamBL_member_utf16.bin", L"基礎é"}};
    for (const Case& c : cases) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ParamBL set = MakeSet(FixtureRows(c.remark));
            ASSERT_EQ(1, set.Serialize(ar));
            // Closed before the comparison, so that no bytes are left in the archive's buffer.
            ar.Close();
        }
        EXPECT_EQ(Fixture(c.fixture), Bytes(file)) << c.fixture;

        const std::string bytes = Fixture(c.fixture);
        CMemFile in(std::vector<BYTE>(bytes.begin(), bytes.end()));
        CArchive ar(&in, CArchive::load);
        ParamBL back;
        back.Serialize(ar);
        EXPECT_EQ(FixtureRows(c.remark), Rows(back)) << c.fixture;
    }
}

// Covers the record's edges in the archive: where nothing may be written, where reading must stop,
// and where it must not start.
TEST(ParamBLMember, EmptyOldAndForeignForms)
{
    // An empty set writes nothing at all.
    CMemFile none;
    {
        CArchive ar(&none, CArchive::store);
        ParamBL().Serialize(ar);
        ParamBL().StoreSection01(ar);
        ar.Close();
    }
    EXPECT_EQ(0u, none.GetLength());

    // The old form counts without the title row and reads back whole,
    // followed by what comes next in the archive.
    CMemFile old;
    {
        CArchive ar(&old, CArchive::store);
        ParamBL set = MakeSet(FixtureRows());
        EXPECT_TRUE(set.StoreSection01(ar));
        // A marker right behind the record. If the load took the title row for one of the counted
        // entries, it would stop a line early and 77 would not come out.
        ar << int(77);
        ar.Close();
    }
    // Writing left the file position at the end, so it goes back to the start before the file is
    // loaded.
    old.SeekToBegin();
    {
        CArchive ar(&old, CArchive::load);
        ParamBL back;
        // On a loading archive the result is false, yet the entries are read; callers must not
        // take false to mean that the set is still empty.
        EXPECT_FALSE(back.StoreSection01(ar)) << "loading goes through Serialize";
        EXPECT_EQ(FixtureRows(), Rows(back));
        int tail = 0;
        ar >> tail;
        EXPECT_EQ(77, tail);
    }

    // Another class: the archive is left where the record began.
    CMemFile other;
    {
        CArchive ar(&other, CArchive::store);
        // A well-formed header of a different class, so the refusal has to come from the class
        // name, not from a failed parse.
        ClassInf h = ClassInf::ClassInfWithCounts(L"EyeBL", L"1.0", 0, 11, L"");
        h.Serialize(ar);
        ar.Close();
    }
    other.SeekToBegin();
    CArchive ar(&other, CArchive::load);
    ParamBL set;
    set.Serialize(ar);
    EXPECT_EQ(0, set.GetCount());
    // An archive reads ahead into its buffer, so the file position alone says little. Flushing a
    // loading archive, as in MFC, gives the unread bytes back, and position 0 then shows that the
    // header was not used up.
    ar.Flush();
    EXPECT_EQ(0u, other.GetPosition());
}
