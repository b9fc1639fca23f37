// Lists drawn on device contexts: the ruled table (recorded into an EMF and
// compared record by record with a fixture, and through a recorder), the
// form drawing of rows, and the text forms of the cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "draw2d/List.h"
#include "platform/CDC.h"
#include "platform/EmfRecords.h"
#include "platform/MetaFileDC.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/IgnoringRecorder.h"

namespace {

// Two different colours, so that a recorded line tells by its colour which pen drew it.
constexpr COLORREF kSpace = RGB(0, 0, 255);
constexpr COLORREF kItemH = RGB(0, 255, 0);

// The value stays in the settings after the test that wrote it. A test therefore writes the values
// it depends on, and the row count is put back to 5 after being changed to 0.
void SetListInt(const wchar_t* key, int value)
{
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"List", key, value);
}

// A table of three cells ("Key" 4, "Name" 6, "Qty" 5 right-aligned) with
// rows of the given count, 8 x 16 pixel cells, 400 x 300 pixels.
void FillTable(List& list, const wchar_t* name, int rows)
{
    CStringArray captions;
    for (const wchar_t* c : {L"Key", L"Name", L"Qty"})
        captions.Add(c);
    CArray<int> widths;
    CArray<int> right;
    for (int w : {4, 6, 5})
        widths.Add(w);
    for (int r : {0, 0, 1})
        right.Add(r);
    DefineTableList(name, captions, widths, right);
    // An ASSERT in a helper leaves just the helper; the calling test goes on with an unfilled
    // list.
    ASSERT_EQ(1, list.Select(name));
    list.SetRect(CRect(0, 0, 400, 300));
    list.SetCharSize(8, 16);
    // Row r holds "K" and r, a name of two full-width characters, and r * 10. The last of seven
    // rows is K6 with 60.
    for (int r = 0; r < rows; ++r) {
        list.AddItem(CString(L"K") + CString(std::to_wstring(r).c_str()));
        list.AddItem(L"名前");
        list.AddItem(CString(std::to_wstring(r * 10).c_str()));
    }
}

// One LineTo call: the pen colour in force at that moment and both end points.
struct Segment {
    COLORREF color;
    POINT from, to;
};

// Lines with their pen colours, and text positions.
class LineRecorder : public IgnoringRecorder {
public:
    // Other objects are passed over; the cast to CPen is valid only because the type was checked
    // first.
    void SelectObject(const CGdiObject& obj) override
    {
        if (obj.GetObjectType() == OBJ_PEN)
            m_color = static_cast<const CPen&>(obj).Desc().lopnColor;
    }
    void MoveTo(int x, int y) override { m_at = {x, y}; }
    // The end point becomes the next start, as with the GDI current position, so a chain of LineTo
    // calls is recorded as joined segments.
    void LineTo(int x, int y) override
    {
        segments.push_back({m_color, m_at, {x, y}});
        m_at = {x, y};
    }
    // A later polygon replaces the earlier one, so this holds the last one drawn.
    void Polygon(const POINT* pts, int n) override { polygon.assign(pts, pts + n); }
    // Position and string are added together, so entry i of texts and of strings belongs to the
    // same call. The length comes from n, not from a terminator.
    void ExtTextOut(int x, int y, UINT, const RECT*, const wchar_t* text, int n, const INT*) override
    {
        texts.push_back({x, y});
        strings.emplace_back(text, size_t(n));
    }

    std::vector<Segment> segments;
    std::vector<POINT> texts;
    std::vector<std::wstring> strings;
    std::vector<POINT> polygon;

private:
    // The colour given to segments drawn before a pen has been selected.
    COLORREF m_color = 0;
    POINT m_at{};
};

// Horizontal lines under the rows: their colours from the top down.
std::vector<COLORREF> RowLineColors(const LineRecorder& rec, int rowY0, int ch, int rows)
{
    std::vector<COLORREF> colors;
    // Row 1 has its line one row height below rowY0. With 16 and 16 that is y = 32, and row 7 ends
    // at y = 128.
    for (int r = 1; r <= rows; ++r)
        for (const Segment& s : rec.segments)
            if (s.from.y == rowY0 + r * ch && s.to.y == s.from.y && s.from.x == 4) {
                // The first line that starts at the left border, x = 4, decides the row. A row
                // without such a line adds nothing, so the result gets shorter and the comparison
                // with the expected colours fails.
                colors.push_back(s.color);
                break;
            }
    return colors;
}

// The recorder belongs to the caller and is attached just for the drawing. It is taken off again
// before the local device context is destroyed.
void Record(List& list, LineRecorder& rec, int page)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetRecorder(&rec);
    list.DrawTable(&dc, page);
    dc.SetRecorder(nullptr);
}

// The records of EMF bytes after the header, one line each: the type and
// the record's words in hex.
std::string RecordLines(const std::vector<uint8_t>& bytes)
{
    EmfReader reader;
    // This text differs from a list of record lines, so bytes that cannot be opened show up as a
    // failed comparison.
    if (!reader.Open(ByteView(bytes.data(), bytes.size())))
        return "not an EMF";
    std::ostringstream out;
    EmfRecord rec;
    while (reader.Next(rec)) {
        out << rec.type;
        // The first 8 bytes are the record's type and size; the type is already printed. A 16-byte
        // record thus adds two words. Fewer than 4 bytes left at the end are not read.
        for (size_t i = 8; i + 4 <= rec.bytes.size(); i += 4) {
            const uint32_t w = rec.bytes.U32(i);
            // A space, at most 8 hex digits and the terminator need 10 characters.
            char hex[12];
            std::snprintf(hex, sizeof hex, " %x", w);
            out << hex;
        }
        out << "\n";
    }
    return out.str();
}

// A file that cannot be opened gives an empty string, so a missing fixture makes the comparison
// fail and the records get written out.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/list/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ListDraw, TableOfSevenRowsMatchesTheEmfFixture)
{
    // All five pens get a width of 0 under keys such as PenWidthDFrame, so that settings left by
    // other tests cannot change the recorded pens.
    for (const wchar_t* pen : {L"Frame", L"Title", L"ItemV", L"ItemH", L"Space"})
        EnvKAVO(KAVO_ProfileName()).WriteDouble(L"List", (CString(L"PenWidthD") + pen).GetString(), 0.0);
    SetListInt(L"PenColor_Space", int(kSpace));
    SetListInt(L"PenColor_ItemH", int(kItemH));
    SetListInt(L"PenItemN_Count", 5);
    List list;
    FillTable(list, L"EmfTable", 7);
    CMetaFileDC meta;
    // The frame of an enhanced metafile is given in hundredths of a millimetre: 100 x 80 mm.
    const RECT frame{0, 0, 10000, 8000};
    ASSERT_TRUE(meta.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
    EXPECT_EQ(1, list.DrawTable(&meta, 0));
    HENHMETAFILE emf = meta.CloseEnhanced();
    ASSERT_NE(nullptr, emf);
    // The records are turned into text before the handle is deleted, since the bytes go with it.
    const std::string records = RecordLines(emf->bytes);
    DeleteEnhMetaFile(emf);
    const std::string fixture = ReadFixture("DrawTable.emf.txt");
    // On a difference the records are written to the build folder under the fixture's name, where
    // the two files can be compared.
    if (fixture != records)
        std::ofstream(std::string(QUELT_TEST_BIN_DIR) + "/DrawTable.emf.txt") << records;
    EXPECT_EQ(fixture, records);
}

TEST(ListDraw, SpacePenUnderEveryNthRowAndACountBelowOne)
{
    SetListInt(L"PenColor_Space", int(kSpace));
    SetListInt(L"PenColor_ItemH", int(kItemH));
    List list;
    FillTable(list, L"PenCountTable", 7);
    // The line under row r lies at oy + (hl + r) * ch (header lines 1, 16 pixels a line).
    SetListInt(L"PenItemN_Count", 5);
    LineRecorder every5;
    Record(list, every5, 0);
    const std::vector<COLORREF> expected5 = {kItemH, kItemH, kItemH, kItemH, kSpace, kItemH, kItemH};
    EXPECT_EQ(expected5, RowLineColors(every5, 16, 16, 7));

    SetListInt(L"PenItemN_Count", 0);
    LineRecorder every1;
    Record(list, every1, 0);
    // A count of 0 works like 1: the Space pen draws the line under all seven rows.
    EXPECT_EQ(std::vector<COLORREF>(7, kSpace), RowLineColors(every1, 16, 16, 7));
    SetListInt(L"PenItemN_Count", 5);
}

TEST(ListDraw, PageBeyondTheRowsDrawsOnlyTheBorders)
{
    List list;
    // A 300-pixel page has room for 18 lines of 16 pixels, so the three rows fit on page 0 and
    // page 1 has none.
    FillTable(list, L"EmptyPageTable", 3);
    LineRecorder rec;
    Record(list, rec, 1);
    EXPECT_TRUE(rec.texts.empty());
    // What is left is the vertical border in two pieces, one beside the header line from 0 to 16
    // and one going on from 16.
    ASSERT_EQ(2u, rec.segments.size());
    // cw 8, ch 16, header lines 1: x = ox + cw, y = oy + 0.
    EXPECT_EQ(4, rec.segments[0].from.x);
    EXPECT_EQ(0, rec.segments[0].from.y);
    EXPECT_EQ(4, rec.segments[0].to.x);
    EXPECT_EQ(16, rec.segments[0].to.y);
    EXPECT_EQ(4, rec.segments[1].from.x);
    EXPECT_EQ(16, rec.segments[1].from.y);
    EXPECT_EQ(4, rec.segments[1].to.x);
}

TEST(ListDraw, ZeroWidthColumnTakesNoRoom)
{
    // The width setting is found by list name and column caption. It is written before the list
    // draws.
    Profile(L"").WriteInt(L"List\\NarrowTable", L"Name", 0);
    List list;
    FillTable(list, L"NarrowTable", 1);
    LineRecorder rec;
    Record(list, rec, 0);
    // Titles and cells of "Key" and "Qty" only: Qty starts at x + (4 + 1) * cw.
    ASSERT_EQ(4u, rec.texts.size());
    EXPECT_EQ(8, rec.texts[0].x);
    EXPECT_EQ(48, rec.texts[2].x);
    // Entries 2 and 3 are the title and the cell of the same column. The title is padded on the
    // right although the column is right-aligned; the number is padded on the left.
    EXPECT_EQ(L"Qty  ", rec.strings[2]);
    EXPECT_EQ(L"    0", rec.strings[3]);
}

TEST(ListDraw, FormRowsFollowTheGridOrder)
{
    CStringArray lines;
    for (const wchar_t* l : {L"GridL:0:0:1:2:1:10:2:2:3:0:grid:", L"1:1:0:3:1:3:15:0:C"})
        lines.Add(l);
    ParseListDefinitions(lines, TheListDefinitions().table);
    // Just the order number changes from 0 to 1; the cell line in lines[1] is parsed again for the
    // second definition.
    lines[0] = L"GridS:0:0:1:2:1:10:2:2:3:1:grid:";
    ParseListDefinitions(lines, TheListDefinitions().table);
    for (const wchar_t* name : {L"GridL", L"GridS"}) {
        List list;
        ASSERT_EQ(1, list.Select(name));
        list.SetCharSize(10, 20);
        // The page has 2 columns of 3 lines, so five records leave one place empty.
        for (int i = 0; i < 5; ++i)
            list.AddItem(L"x");
        LineRecorder rec;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetRecorder(&rec);
        EXPECT_EQ(1, list.DrawRows(&dc, 0));
        dc.SetRecorder(nullptr);
        ASSERT_EQ(5u, rec.texts.size());
        // The fourth record: down first it is column 1 line 0, across first column 1 line 1.
        const bool downFirst = CString(name) == L"GridL";
        // Both orders give x = 13 * 10 = 130. The line tells them apart: y is 20 when going down
        // first and 60 when going across first.
        EXPECT_EQ((10 * 1 + 1 + 2) * 10, rec.texts[3].x);
        EXPECT_EQ((2 * (downFirst ? 0 : 1) + 0 + 1) * 20, rec.texts[3].y);
        EXPECT_EQ(L"x  ", rec.strings[3]);
    }
}

TEST(ListDraw, CellTextForms)
{
    EXPECT_EQ(CString(L"    ab"), ListComboText(L"ab", 6, true));
    // A full-width character takes two columns: two spaces and two characters fill the 6.
    EXPECT_EQ(CString(L"  ＡＢ"), ListComboText(L"ＡＢ", 6, true));
    EXPECT_EQ(CString(L"ab    "), ListComboText(L"ab", 6, false));
    // Three full-width characters would need 6 columns; with 4 the third is dropped whole.
    EXPECT_EQ(CString(L"ＡＢ"), ListComboText(L"ＡＢＣ", 4, true));
}

TEST(ListDraw, TitlesOnNegativeLinesAreSkipped)
{
    CStringArray lines;
    for (const wchar_t* l : {L"NegTitle:2:0:0:0:2:1:1:1:1:0:neg:", L"0:-1:5:1:0:0:0:0:1:Gone:",
                             L"1:0:5:1:0:0:0:1:1:Shown:"})
        lines.Add(l);
    ParseListDefinitions(lines, TheListDefinitions().table);
    List list;
    ASSERT_EQ(1, list.Select(L"NegTitle"));
    list.SetCharSize(10, 20);
    LineRecorder rec;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetRecorder(&rec);
    EXPECT_EQ(1, list.DrawTitles(&dc));
    dc.SetRecorder(nullptr);
    ASSERT_EQ(1u, rec.strings.size());
    EXPECT_EQ(L"Shown", rec.strings[0]);
    ASSERT_EQ(1u, rec.segments.size());
    EXPECT_EQ(20, rec.segments[0].from.y);
    EXPECT_EQ(60, rec.segments[0].to.x);
}

namespace {

class FontRecorder : public IgnoringRecorder {
public:
    void SelectObject(const CGdiObject& obj) override
    {
        // Later font selections, such as putting the old font back, must not replace the first
        // one, so the vector holds at most one entry.
        if (obj.GetObjectType() == OBJ_FONT && fonts.empty())
            fonts.push_back(static_cast<const CFont&>(obj).Desc());
    }
    std::vector<LOGFONTW> fonts;
};

} // namespace

TEST(ListDraw, PageFontIsTheFixedPitchListFont)
{
    List list;
    FillTable(list, L"FontTable", 1);
    FontRecorder rec;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetRecorder(&rec);
    EXPECT_EQ(1, list.DrawPage(&dc, 0, 1));
    dc.SetRecorder(nullptr);
    ASSERT_EQ(1u, rec.fonts.size());
    const LOGFONTW& lf = rec.fonts[0];
    EXPECT_EQ(std::wstring(L"ＭＳ ゴシック"), std::wstring(lf.lfFaceName));
    // Table mode: 0.8 of the 16-pixel line.
    EXPECT_EQ(12, lf.lfHeight);
    // The width is the full 8 pixels of the character cell; the reduction applies to the height.
    EXPECT_EQ(8, lf.lfWidth);
    EXPECT_EQ(100, lf.lfWeight);
    EXPECT_EQ(128, lf.lfCharSet);
    EXPECT_EQ(1, lf.lfPitchAndFamily);
    EXPECT_EQ(16, lf.lfClipPrecision);
    // After the page is drawn the text colour is black.
    EXPECT_EQ(0u, dc.GetTextColor());
}

TEST(ListDraw, RectPolygonGoesRoundFromTheTopLeft)
{
    LineRecorder rec;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetRecorder(&rec);
    EXPECT_EQ(1, DrawRectPolygon(&dc, CRect(1, 2, 30, 40)));
    dc.SetRecorder(nullptr);
    ASSERT_EQ(4u, rec.polygon.size());
    // The second point is the bottom left corner, so the path runs down the left side first: (1,
    // 2), (1, 40), (30, 40), (30, 2). Right and bottom are used as they are, without taking off
    // one pixel.
    EXPECT_EQ(1, rec.polygon[1].x);
    EXPECT_EQ(40, rec.polygon[1].y);
    EXPECT_EQ(30, rec.polygon[3].x);
    EXPECT_EQ(2, rec.polygon[3].y);
}
