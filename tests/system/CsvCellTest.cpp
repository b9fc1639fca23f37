/*
 * Tests how CsvCellCS writes a text as one cell of a row and how SplitCsvCellsCS takes a row
 * apart. ReadBackCell joins the two: it puts a written cell between neighbours and splits the row
 * again, so a cell that breaks apart shows up as a wrong count.
 */
#include <gtest/gtest.h>

#include "system/StrToolsCS.h"

namespace {

// The cell written, then read back from a row with neighbours on both sides.
CString ReadBackCell(const CString& cell)
{
    CStringArray cells;
    // The space after the last comma is a cell of its own, so an intact cell gives four. An
    // unquoted A,B would give five.
    SplitCsvCellsCS(L"left," + cell + L",right, ", cells);
    EXPECT_EQ(4, cells.GetSize()) << cell.Std();
    return cells.GetSize() == 4 ? cells[1] : CString(L"<split apart>");
}

TEST(CsvCell, TextsComeBackUnchanged)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* written;
    };
    // Quotes appear around a text that holds a comma or tab or starts with a quote mark, and the
    // mark used is one the text does not contain: single quotes around say "hi", ok.
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L""},
        {L"A,B", L"\"A,B\""},
        {L"max(W,S)", L"\"max(W,S)\""},
        {L"remark\twith tab", L"\"remark\twith tab\""},
        {L"say \"hi\", ok", L"'say \"hi\", ok'"},
        {L"it's", L"it's"},
        {L"\"quoted\"", L"'\"quoted\"'"},
        {L"'single'", L"\"'single'\""},
        {L"全角，名称", L"全角，名称"},
    };
    for (const Case& c : cases) {
        const CString written = CsvCellCS(c.text);
        EXPECT_EQ(std::wstring(c.written), written.Std()) << c.text;
        EXPECT_EQ(std::wstring(c.text), ReadBackCell(written).Std()) << c.text;
    }
}

TEST(CsvCell, LineBreaksAndMixedQuotesGiveTheOnlyChanges)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* readBack;
    };
    // Each CR and LF becomes a space, hence two in the first row. The second text holds both quote
    // marks, so neither can enclose it, and its comma and tab become spaces instead.
    const Case cases[] = {
        {L"two\r\nlines", L"two  lines"},
        {L"a\"b'c,d\te", L"a\"b'c d e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.readBack), ReadBackCell(CsvCellCS(c.text)).Std()) << c.text;
}

// Quotes for spaces only, so a,b comes out of it bare and CsvCellCS has to add the quotes itself.
CString Spaced(const CString& text)
{
    return text.Find(L' ') >= 0 ? L"\"" + text + L"\"" : text;
}

TEST(CsvCell, AFormsOwnQuotesStay)
{
    EXPECT_EQ(L"\"a b\"", CsvCellCS(L"a b", Spaced).Std());
    EXPECT_EQ(L"a", CsvCellCS(L"a", Spaced).Std());
    EXPECT_EQ(L"\"a,b\"", CsvCellCS(L"a,b", Spaced).Std()) << "a form that does not split is quoted";
}

TEST(CsvCell, RowSplitsAtEachSeparatorAndDropsEnclosingQuotes)
{
    struct Case {
        const wchar_t* row;
        std::vector<std::wstring> cells;
    };
    // An empty cell between two commas counts, but a comma at the very end adds none. A quote that
    // is never closed stays in the text and keeps the comma after it from splitting.
    const Case cases[] = {
        {L"a,b\tc\rd\ne", {L"a", L"b", L"c", L"d", L"e"}},
        {L"a,,b,", {L"a", L"", L"b"}},
        {L"\"x,y\",'p\"q',z, ", {L"x,y", L"p\"q", L"z", L" "}},
        {L"名称,間口,\u3000", {L"名称", L"間口", L"\u3000"}},
        {L"\"open,rest", {L"\"open,rest"}},
    };
    for (const Case& c : cases) {
        CStringArray cells;
        SplitCsvCellsCS(c.row, cells);
        std::vector<std::wstring> got;
        for (INT_PTR i = 0; i < cells.GetSize(); ++i)
            got.push_back(cells[i].Std());
        EXPECT_EQ(c.cells, got) << c.row;
    }
}

} // namespace
