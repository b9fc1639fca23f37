// The CSV document: field splitting and quoting, separators, the text
// table, the modified flag and its save prompt.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "productdata/BDocCSV.h"
#include "tests/productdata/DocFixture.h"

namespace {

// Drives the CSV document in both directions: lines are parsed into rows whose fields are
// compared, and rows are formatted back into lines or saved as files. The first line is the header
// and is not counted as a row, so GetRow(0) is the second line. SetSeparator comes before
// ParseLines, which splits by it. FieldsOf turns a missing row into an empty array, so the
// comparison of whole field lists fails cleanly. The last case answers the save prompt through a
// presenter set for the whole process, which it must take back.
CStringArray FieldsOf(BDocCSV1* row)
{
    return row ? row->GetLines() : CStringArray();
}

std::vector<std::wstring> Std(const CStringArray& a)
{
    std::vector<std::wstring> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i].Std());
    return v;
}

// Answers each message box with the preset button and records the call, so no window opens and the
// prompt can be checked afterwards.
struct Presenter : MessageBoxPresenter {
    int answer = IDYES;
    int calls = 0;
    std::wstring text;
    UINT help = 0;
    int Show(CWnd*, const std::wstring& t, UINT, UINT h) override
    {
        ++calls;
        text = t;
        help = h;
        return answer;
    }
};

class SavingDoc : public BDModCSV {
public:
    int saves = 0;
    CString GetDocName() override { return L"C:\\m\\UMast.tgw"; }
    // Writes nothing; the count goes up before the comparison, so each save reports success.
    bool DoSave() override { return ++saves > 0; }
};

} // namespace

class BDocCSVTest : public DocFixture {};

TEST_F(BDocCSVTest, SplitsFieldsWithTheTableQuoteRule)
{
    // Quotes stay in the field and count only at its start, so O'Neil splits normally. An unclosed
    // quote takes the rest of the line. Each character of the separator string splits by itself,
    // and one separator at the line's end adds no empty field: "a,b," gives two.
    struct Case {
        const wchar_t* line;
        const wchar_t* separator;
        std::vector<std::wstring> fields;
    } cases[] = {
        {L"a,\"b,c\",d", L",", {L"a", L"\"b,c\"", L"d"}},
        {L"a;b,c", L",;", {L"a", L"b", L"c"}},
        {L"a,b,", L",", {L"a", L"b"}},
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L"'x,y',z", L",", {L"'x,y'", L"z"}},
        {L"O'Neil,b", L",", {L"O'Neil", L"b"}},
        {L"\"open,rest", L",", {L"\"open,rest"}},
    };
    for (const auto& c : cases) {
        BDocCSV doc;
        doc.SetSeparator(c.separator);
        doc.SetLines(CsLines({L"h", c.line}));
        doc.ParseLines();
        EXPECT_EQ(c.fields, Std(FieldsOf(doc.GetRow(0)))) << c.line;
    }
}

TEST_F(BDocCSVTest, RecordsKeepQuotedBreaksAndApostrophesDoNotMergeLines)
{
    Put("in.csv", "h1,h2\r\n1,\"two\r\nlines\"\r\nO'Neil,x\r\n3,y\r\n");
    BDocCSV doc;
    ASSERT_TRUE(doc.Load(P("in.csv").c_str()));
    // The quoted line break joins two file lines into one record, while the apostrophe in O'Neil
    // joins nothing: five lines make the header and three rows.
    ASSERT_EQ(3, doc.GetRowCount());
    EXPECT_EQ(CString(L"\"two\r\nlines\""), FieldsOf(doc.GetRow(0))[1]);
    EXPECT_EQ(CString(L"O'Neil"), FieldsOf(doc.GetRow(1))[0]);
    EXPECT_EQ(CString(L"3"), FieldsOf(doc.GetRow(2))[0]);
}

TEST_F(BDocCSVTest, FormatQuotesWhereNeededAndKeepsOneSeparatorForAnEmptyLastField)
{
    BDocCSV doc;
    doc.SetSeparator(L",;");
    doc.SetLines(CsLines({L"h", L"x"}));
    doc.ParseLines();
    BDocCSV1* row = doc.GetRow(0);
    row->SetLines(CsLines({L"a b", L"'q r'", L"c\\d", L"plain", L""}));
    doc.FormatLines();
    EXPECT_EQ(CString(L"h\r\n"), doc.GetLines()[0]);
    // Unlike parsing, formatting writes the whole separator string between fields. A space or
    // backslash brings quotes, a field already in quotes gets no second pair, and the empty last
    // field leaves just the separator after "plain".
    EXPECT_EQ(CString(L"\"a b\",;'q r',;\"c\\d\",;plain,;\r\n"), doc.GetLines()[1]);
}

TEST_F(BDocCSVTest, TxtExtensionWritesTheAlignedTable)
{
    BDocCSV doc;
    doc.SetLines(CsLines({L"n,t", L"1,ab", L"22,漢字"}));
    doc.ParseLines();
    // The extension is matched without regard to case and selects the aligned table; the .csv save
    // below writes plain separated fields from the same rows.
    ASSERT_TRUE(doc.Save(P("t.TXT").c_str()));
    ASSERT_TRUE(doc.Save(P("t.csv").c_str()));
    CStringArray table;
    doc.ToTextTable(table);
    ASSERT_EQ(3, table.GetSize());
    EXPECT_EQ(CString(L" n t    "), table[0]);
    EXPECT_EQ(CString(L" 1 ab   "), table[1]);
    // Widths count screen columns, not characters: the two kanji fill four columns, so "ab" above
    // is padded with two spaces, and one more ends the column.
    EXPECT_EQ(CString(L"22 漢字 "), table[2]);
    EXPECT_EQ("n,t\r\n1,ab\r\n22,\x8a\xbf\x8e\x9a\r\n", Get("t.csv"));
    EXPECT_NE(std::string::npos, Get("t.TXT").find("22 \x8a\xbf\x8e\x9a \r\n"));
}

TEST_F(BDocCSVTest, SaveModifiedAsksWithTheFileNameAndFollowsTheAnswer)
{
    Presenter presenter;
    SetMessageBoxPresenter(&presenter);
    CWnd marker; // no window behind it
    SetThreadMainWnd(&marker);
    SavingDoc doc;
    // An unmodified document may be closed at once, without a prompt.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(0, presenter.calls);
    doc.SetModified(1);
    presenter.answer = IDCANCEL;
    // False tells the caller to stop. No and Yes both let it go on, but No leaves the save count
    // at 0.
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(SaveChangesPrompt(L"UMast.tgw").Std(), presenter.text);
    EXPECT_EQ(61699u, presenter.help);
    presenter.answer = IDNO;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(0, doc.saves);
    presenter.answer = IDYES;
    EXPECT_TRUE(doc.SaveIfModified());
    EXPECT_EQ(1, doc.saves);
    doc.Clear();
    EXPECT_EQ(0, doc.IsModified());
    // The presenter and the window are locals, so the global pointers must be cleared before they
    // go out of scope.
    SetThreadMainWnd(nullptr);
    SetMessageBoxPresenter(nullptr);
}
