// The CSV table document: record and field splits, rows and typed rows,
// writing with quotes and as an aligned table, sorting and finding.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "productdata/iDocCSV.h"
#include "tests/productdata/DocFixture.h"

namespace {

class iDocCSVTest : public DocFixture {};

using Strings = std::vector<std::wstring>;

// A row class with two known columns, "Name" (1, the key) and "Size" (2).
class SizeRow : public iDocCSV1 {
public:
    // 0 means an unknown title. The code found here comes back to SetField with each cell of that
    // column.
    int ColumnOf(const std::wstring& title) override { return title == L"Name" ? 1 : title == L"Size" ? 2 : 0; }
    bool SetField(const std::wstring& value, int code) override
    {
        // Cells of unknown columns are collected in the extra text, so they survive a load and a
        // save.
        if (code == 1)
            m_name = value;
        else if (code == 2)
            m_size = value;
        else
            AppendExtraValueString(value);
        return true;
    }
    std::wstring HeaderLine() override { return L"Name,Size"; }
    // Known columns only, and without quoting; the table itself adds the extra text behind them
    // when it writes.
    std::wstring DataLine() override { return m_name + L"," + m_size; }
    std::wstring GetKey() override { return m_name; }

    std::wstring m_name, m_size;
};

class SizeTable : public iDocCSV {
public:
    // These three overrides turn the plain table into a typed one: loading asks NewRow for each
    // row and fills it through SetField, and saving builds the lines from HeaderLine and DataLine.
    bool ParseRows() override { return ParseTypedRows(); }
    bool BuildCSVLines() override { return BuildLinesFromRows(); }
    iDocCSV1* NewRow() override { return new SizeRow; }
};

// A keyed row for the sort.
class KeyRow : public iDocCSV1 {
public:
    // The id is the place in which the row was added. It is not part of the key, so the sort test
    // can see whether equal keys kept their order.
    KeyRow(std::wstring key, int id) : m_key(std::move(key)), m_id(id) {}
    std::wstring GetKey() override { return m_key; }
    std::wstring m_key;
    int m_id;
};

Strings Fields(iDocCSV1* row)
{
    Strings out;
    for (unsigned i = 0; i < row->GetFieldCount(); ++i)
        out.push_back(row->GetField(i));
    return out;
}

} // namespace

TEST(iDocCSV, RecordSplitTable)
{
    // CR, LF and CR LF each end a record. A break at the very end adds no further record, while
    // two in a row give an empty one; quotes stay in the record.
    const struct {
        const wchar_t* text;
        const wchar_t* separators;
        Strings records;
    } cases[] = {
        {L"a,b\r\nc,d\r\n", L",", {L"a,b", L"c,d"}},
        {L"a\rb\nc\r\n\r\nd", L",", {L"a", L"b", L"c", L"", L"d"}},
        {L"\"x\r\ny\",z\r\nw", L",", {L"\"x\r\ny\",z", L"w"}},
        {L"a,'p\nq'\nr", L",", {L"a,'p\nq'", L"r"}},
        // An apostrophe inside a name is an ordinary character.
        {L"O'Neil,1\r\nSmith,2\r\nD'Arcy,3", L",", {L"O'Neil,1", L"Smith,2", L"D'Arcy,3"}},
        {L"a\"b\r\nc", L",", {L"a\"b", L"c"}},
        // Quotes open after any separator character; one left open ends the text.
        {L"a;\"b\r\nc\";d\r\ne", L",;", {L"a;\"b\r\nc\";d", L"e"}},
        {L"a,\"open\r\nrest", L",", {L"a,\"open\r\nrest"}},
        {L"", L",", {}},
        {L"\n", L",", {L""}},
    };
    for (const auto& c : cases) {
        // The distance from the start of the array is the case's number, so a failure can be
        // traced to its line in the table.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(c.records, SplitCSVRecords(c.text, c.separators));
    }
}

TEST(iDocCSV, FieldSplitTable)
{
    // An empty field in the middle counts, but a separator at the end opens no further one: "a,b,"
    // has two fields. A quote protects separators only where it starts a field, so a\"b,c\" is
    // split at its comma.
    const struct {
        const wchar_t* record;
        const wchar_t* separators;
        Strings fields;
    } cases[] = {
        {L"a,,c", L",", {L"a", L"", L"c"}},
        {L"a,b,", L",", {L"a", L"b"}},
        {L"single", L",", {L"single"}},
        {L"\"x,y\",z", L",", {L"\"x,y\"", L"z"}},
        {L"'x;y'z;w", L",;", {L"'x;y'z", L"w"}},
        {L"a\"b,c\"", L",", {L"a\"b", L"c\""}},
        {L"O'Neil,1", L",", {L"O'Neil", L"1"}},
        {L"\"open,rest", L",", {L"\"open,rest"}},
        {L"a;b,c", L",;", {L"a", L"b", L"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(c.fields, SplitCSVFields(c.record, c.separators));
    }
}

// The table files come back byte for byte: ASCII without a mark, a
// Japanese character with one.
TEST_F(iDocCSVTest, TablesRoundTripByteForByte)
{
    for (const char* name : {"table_ascii.csv", "table_mark.csv"}) {
        SCOPED_TRACE(name);
        iDocCSV table;
        ASSERT_TRUE(table.Load(CopyFixture(name)));
        ASSERT_TRUE(table.SaveUTF16(P(std::string("out_") + name)));
        EXPECT_EQ(Fixture(name), Get(std::string("out_") + name));
    }
    iDocCSV table;
    // CopyFixture above has left the file in the scratch folder, so it can be loaded again by
    // name.
    table.Load(P("table_ascii.csv"));
    ASSERT_EQ(2u, table.GetRowCount());
    EXPECT_EQ((Strings{L"stone", L"12", L"\"two words\""}), Fields(table.GetRow(0)));
    EXPECT_EQ((Strings{L"base", L"3.5", L"'a,b'"}), Fields(table.GetRow(1)));
    EXPECT_EQ((Strings{L"Name", L"Size", L"Note"}), Fields(table.GetHeaderRow()));
    EXPECT_EQ(3, table.GetColumnCount());
    // 12 and 3.5 make the column numeric; the title Size in the header row does not count against
    // it.
    EXPECT_TRUE(table.IsNumericColumn(1));
    EXPECT_FALSE(table.IsNumericColumn(0));
    // The widest note is "two words", 9 characters without its quotes and 11 with them, so the
    // quotes are not counted.
    EXPECT_EQ(9u, table.GetColumnWidth(2));
}

TEST_F(iDocCSVTest, WritingQuotesOnlyWhatNeedsIt)
{
    iDocCSV table;
    auto* header = new iDocCSV1;
    // One field for each rule: a blank or a comma calls for quotes, a field already in either kind
    // of quotes is left alone, a quote inside a word is no reason, and an empty field stays empty.
    header->SetLines({L"one two", L"'kept as is'", L"a\"b", L"c,d", L"\"done\"", L""});
    table.SetHeaderRow(header);
    // The empty place leaves no line in the file, not even a blank one.
    table.AddRow(nullptr);
    ASSERT_TRUE(table.SaveUTF16(P("q.csv")));
    EXPECT_EQ("\"one two\",'kept as is',a\"b,\"c,d\",\"done\",\r\n", Get("q.csv"));
    // Both characters are written between the fields, so ";," is a two-character separator here,
    // while in splitting each character separates on its own.
    table.SetSeparator(L";,");
    table.BuildCSVLines();
    EXPECT_EQ((Strings{L"\"one two\";,'kept as is';,a\"b;,\"c,d\";,\"done\";,"}), table.GetLines());
}

TEST_F(iDocCSVTest, AlignedTextTable)
{
    iDocCSV table;
    table.SetText(L"Name,Size\r\nab,12\r\n\u5893\u77F3,7\r\n");
    // This does by hand what Load does from a file: the text is split into lines, and ParseRows
    // makes rows of them.
    table.SetLines(SplitCSVRecords(table.GetText(), L","));
    ASSERT_TRUE(table.ParseRows());
    // The extension chooses the aligned form, and capital letters do as well.
    ASSERT_TRUE(table.SaveUTF16(P("table.TXT")));
    EXPECT_EQ(Fixture("table_aligned.txt"), Get("table.TXT"));
    // Numeric columns are right-aligned, every field one blank wider.
    EXPECT_EQ((Strings{L"Name Size ", L"ab     12 ", L"\u5893\u77F3    7 "}), table.BuildAlignedLines());
}

TEST_F(iDocCSVTest, TypedRowsByColumnTitles)
{
    // The titles come in another order than the class has them, one is quoted and one is unknown.
    Put("typed.csv", "Extra,Size,\"Name\"\r\nx1,10,\"b c\"\r\nx2,5,a\r\n");
    SizeTable table;
    ASSERT_TRUE(table.Load(P("typed.csv")));
    ASSERT_EQ(2u, table.GetRowCount());
    auto* row = static_cast<SizeRow*>(table.GetRow(0));
    EXPECT_EQ(L"b c", row->m_name);
    EXPECT_EQ(L"10", row->m_size);
    EXPECT_EQ(L",x1", row->GetExtra());
    EXPECT_EQ(L",Extra", table.GetExtraHeader());
    // Typed rows keep their values in their own members, so the general field list is empty and
    // the width is 0.
    EXPECT_EQ(0u, table.GetColumnWidth(0));
    EXPECT_EQ(1u, table.FindRow(L"a"));
    // Keys are compared exactly, case included; the largest unsigned value means not found and has
    // to be checked before it is used as an index.
    EXPECT_EQ(static_cast<unsigned>(-1), table.FindRow(L"B C"));
    ASSERT_TRUE(table.SaveUTF16(P("typed_out.csv")));
    // The known columns come first in the class's order, and the unknown one follows under its own
    // title.
    EXPECT_EQ("Name,Size,Extra\r\nb c,10,x1\r\na,5,x2\r\n", Get("typed_out.csv"));
    const auto grid = table.BuildGrid();
    // The grid has the header line and two rows, so index 2 is the second row; the extra column is
    // not part of it.
    ASSERT_EQ(3u, grid.size());
    EXPECT_EQ((Strings{L"a", L"5"}), grid[2]);
}

TEST_F(iDocCSVTest, LoadOfMissingEmptyAndOversizedFiles)
{
    iDocCSV table;
    // A missing file counts as an empty table and is no failure, unlike the oversized one below.
    EXPECT_TRUE(table.Load(P("missing.csv")));
    EXPECT_EQ(0u, table.GetRowCount());
    EXPECT_EQ(nullptr, table.GetHeaderRow());
    Put("huge.csv", "a,b\r\n");
    // The file is stretched to 300 MB without being filled, which is quick and takes hardly any
    // disk space.
    RunSh("truncate -s 300M \"$0\"", {Sys("huge.csv")});
    EXPECT_FALSE(table.Load(P("huge.csv")));
    // After the refusal nothing of the file's first line may have become a header.
    EXPECT_EQ(nullptr, table.GetHeaderRow());
    EXPECT_EQ(static_cast<unsigned>(-1), table.FindRow(L"SortKey"));
}

TEST(iDocCSV, RowListOperations)
{
    iDocCSV table;
    EXPECT_EQ(nullptr, table.GetRow(0));
    // Setting row 2 in an empty table makes the list three long, with nulls at 0 and 1.
    table.SetRow(2, new iDocCSV1);
    EXPECT_EQ(3u, table.GetRowCount());
    EXPECT_EQ(nullptr, table.GetRowAt(1));
    // "SortKey" is the key every plain row has; a class with real keys overrides GetKey.
    EXPECT_EQ(2u, table.FindRow(L"SortKey"));
    // DeleteRow empties the place and keeps the count, while RemoveRow takes the place out and
    // moves the later rows up.
    EXPECT_TRUE(table.DeleteRow(2));
    EXPECT_EQ(3u, table.GetRowCount());
    EXPECT_TRUE(table.RemoveRow(0));
    EXPECT_EQ(2u, table.GetRowCount());
    EXPECT_FALSE(table.RemoveRow(2));
    EXPECT_FALSE(table.DeleteRow(5));
    table.SetHeaderRow(new iDocCSV1);
    // The header behaves like DeleteRow: its place still counts although there is no row in it.
    table.DeleteHeaderRow();
    EXPECT_EQ(1u, table.GetHeaderRowCount());
    EXPECT_EQ(nullptr, table.GetHeaderRow());
    // Without fields the column count comes from the row class's records.
    table.SetRow(0, new iDocCSV1);
    EXPECT_EQ(2, table.GetColumnCount());
    iDocCSV1 row;
    row.AppendExtraValue(L"a b");
    row.AppendExtraValue(L"'q r'");
    EXPECT_EQ(L",\"a b\",'q r'", row.GetExtra());
    // The plain row class knows no titles, so each one is mapped to 0.
    EXPECT_EQ((std::vector<int>{0, 0}), row.MapColumns({L"\"x\"", L"y"}));
}

// The stable n log n sort orders as the insertion sort of its contract:
// UTF-16 code units (a key above U+FFFF before U+E000..U+FFFF), a prefix
// first, equal keys in their first order.
TEST(iDocCSV, SortRowsOrdersAsTheInsertionSort)
{
    const std::wstring alphabet[] = {L"a", L"b", L"ab", L"", L"\uFF21", L"\U0001F600", L"\uE000", L"\u00E9", L"a\U00010000"};
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        iDocCSV table;
        std::vector<KeyRow> reference;
        // One to 40 keys built from nine short pieces give many equal keys and many that are the
        // beginning of another.
        const int n = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            std::wstring key = alphabet[random() % std::size(alphabet)];
            if (random() % 2)
                key += alphabet[random() % std::size(alphabet)];
            table.AddRow(new KeyRow(key, i));
            // Empty places are strewn in after the rows 3, 10, 17 and so on. The reference has
            // none, so the sort must drop them for the counts to agree.
            if (i % 7 == 3)
                table.AddRow(nullptr);
            // Insertion: in front of the first placed row whose key is greater.
            auto at = std::find_if(reference.begin(), reference.end(),
                                   [&](const KeyRow& r) { return CompareUTF16(r.m_key, key) > 0; });
            // Going in front of the first greater key means going behind all equal ones, which is
            // what keeps their order.
            reference.insert(at, KeyRow(key, i));
        }
        ASSERT_TRUE(table.SortRows());
        ASSERT_EQ(reference.size(), table.GetRowCount());
        for (unsigned i = 0; i < reference.size(); ++i)
            EXPECT_EQ(reference[i].m_id, static_cast<KeyRow*>(table.GetRow(i))->m_id) << "round " << round;
    }
    // U+1F600 is the pair D83D DE00 in UTF-16, and D83D is less than E000, although the
    // character's number is the greater one.
    EXPECT_LT(CompareUTF16(L"\U0001F600", L"\uE000"), 0);
    EXPECT_LT(CompareUTF16(L"ab", L"abc"), 0);
    EXPECT_EQ(0, CompareUTF16(L"x", L"x"));
}

TEST(iDocCSV, CompareUTF16AgreesWithTheComparisonOfConvertedTexts)
{
    // The straightforward way: both texts converted to UTF-16 units first
    // (beyond U+10FFFF as U+FFFD).
    const auto units = [](const std::wstring& text) {
        std::u16string out;
        for (const wchar_t wc : text) {
            const uint32_t c = static_cast<uint32_t>(wc);
            if (c > 0xFFFF && c <= 0x10FFFF) {
                // For U+1F600 the rest is F600: its upper ten bits are 3D and give D83D, its lower
                // ten are 200 and give DE00.
                out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                // Single surrogates pass through unchanged as one unit, so texts that are no valid
                // UTF-16 are compared as well.
                out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
            }
        }
        return out;
    };
    // The values lie on both sides of each border: around the surrogates, at the end of the BMP,
    // and at the last valid code point and the one after it.
    const wchar_t pieces[] = {L'a', L'b', 0xD800, 0xDBFF, 0xDC00, 0xE000, 0xFFFD, 0xFFFF,
                              static_cast<wchar_t>(0x10000), static_cast<wchar_t>(0x1F600),
                              static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0x110000)};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::wstring a, b;
        // Texts of none to three pieces make equal texts, empty texts and beginnings of each other
        // frequent.
        for (std::wstring* text : {&a, &b})
            for (int n = static_cast<int>(random() % 4); n > 0; --n)
                *text += pieces[random() % std::size(pieces)];
        const int want = units(a).compare(units(b)), got = CompareUTF16(a, b);
        // The two functions may return different numbers for the same order, so only the sign is
        // compared: less here, equal below, and greater follows from both.
        EXPECT_EQ(want < 0, got < 0) << round;
        EXPECT_EQ(want == 0, got == 0) << round;
    }
}
