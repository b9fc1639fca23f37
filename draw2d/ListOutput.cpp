// Showing lists: titles and page fields in a dialog's static texts, rows in
// combo boxes, list boxes and report-view list controls, and pages drawn on
// a device context as forms or ruled tables.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw2d/Color16.h"
#include "draw2d/List.h"
#include "draw2d/OutputDevice.h"
#include "platform/CDC.h"
#include "platform/Controls.h"
#include "platform/MsvcFormat.h"
#include "system/Browse.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrFitCS.h"
#include "system/TextConv.h"

namespace {

// Bases of the dialog's control ids: title i is looked up at 2001 + i and field i at 2101 + i, so
// title 100 would land on the first field's control.
constexpr int kTitleControl = 2001;
constexpr int kFieldControl = 2101;
constexpr int kListViewControl = 2201;
constexpr int kListBoxControl = 2211;

// The product profile of the list font and pens, made once.
EnvKAVO& ListEnv()
{
    // Built on the first call and kept, so the profile name is settled then for the rest of the
    // run.
    static EnvKAVO env(KAVO_ProfileName());
    return env;
}

CString ListFontFace()
{
    constexpr const wchar_t* kDefault = L"ＭＳ ゴシック";
    // An entry that exists but is empty counts as unset, because CreateFont needs a face name from
    // here.
    const CString face = ListEnv().GetString(L"List", L"Font", kDefault);
    if (!face.IsEmpty())
        return face;
    // Writing the default back gives the user an entry to edit in the profile.
    ListEnv().WriteString(L"List", L"Font", kDefault);
    return kDefault;
}

CString Padded(const CString& t, int width, bool right)
{
    // The width is a minimum counted in characters: longer text is never shortened, and a
    // full-width character counts as one.
    return right ? CString(FormatText(L"%*s", width, t.GetString()).c_str())
                 : CString(FormatText(L"%-*s", width, t.GetString()).c_str());
}

CString FormText(const CString& t, int width, bool right)
{
    // Only left-aligned text is cut. With width 3, "12345" stays whole when right aligned, so a
    // number keeps all its digits, and becomes "123" when left aligned.
    return right ? Padded(t, width, true) : CString(FormatText(L"%-*.*s", width, width, t.GetString()).c_str());
}

// The average character width of the control's font.
int AverageCharWidth(CWnd* control)
{
    CDC* dc = control->GetDC();
    TEXTMETRICW tm;
    // Stays 0 when the metrics cannot be read, so a caller that divides by the result has to raise
    // it first.
    const int width = dc && dc->GetTextMetrics(&tm) ? tm.tmAveCharWidth : 0;
    control->ReleaseDC(dc);
    return width;
}

template <typename Control> Control* DialogControl(CWnd* dialog, int id)
{
    // Null covers three cases alike: no dialog, no control with this id, or a control of another
    // class.
    return dialog ? dynamic_cast<Control*>(dialog->GetDlgItem(id)) : nullptr;
}

// ---- table pens ------------------------------------------------------------------

void WriteDescriptions()
{
    static constexpr const wchar_t* kTexts[][2] = {
        {L"説明_Font", L"Font リスト出力時のフォントの指定です"},
        {L"説明_Pen_Frame", L"PenXxxxx_Frame 外枠の線の指定です"},
        {L"説明_Pen_Title", L"PenXxxxx_Title 項目名の下の線の指定です"},
        {L"説明_Pen_ItemV", L"PenXxxxx_ItemV 項目の縦線の指定です"},
        {L"説明_Pen_ItemH", L"PenXxxxx_ItemH 項目の全ての横線の指定です"},
        {L"説明_Pen_Space", L"PenXxxxx_Space PenItemN_Count で指定された項目の横線の指定です"},
        {L"説明_Pen_Total", L"PenXxxxx_Total 合計の上の線の指定です"},
        {L"説明_Pen_Total", L"PenXxxxx_Total 合計の上の線の指定できる予定です"},
        {L"説明_PenWidth", L"PenWidthDXxxxx 線の幅を指定できます"},
        {L"説明_PenStyle", L"PenSytle_Xxxxx 線幅が０のとき実線(0)，点線(2)，空線(5)が指定できます"},
        {L"説明_PenColor", L"PenColor_Xxxxx 線の色を２４ビット色で指定します"},
        {L"説明_PenCount", L"PenItemN_Count 横線を引く間隔の指定です"},
    };
    for (const auto& text : kTexts)
        ListEnv().WriteString(L"List", text[0], text[1]);
}

// The fallbacks for one pen, used where the profile has no entry. The name is the ending of its
// three profile keys.
struct PenSetting {
    const wchar_t* name;
    int style;
    // In millimetres; MakePen turns it into pixels of the target device.
    double width;
};

// Reads style, width and colour separately, so a profile may override just one of them and leave
// the other two at their fallbacks.
void MakePen(CDC* dc, CPen& pen, const PenSetting& s)
{
    EnvKAVO& env = ListEnv();
    const CString name(s.name);
    const int style = env.GetInt(L"List", L"PenStyle_" + name, s.style);
    const double mm = env.GetDouble(L"List", L"PenWidthD" + name, s.width);
    // The number is taken as a COLORREF, whose lowest byte is red: 255 gives pure red and 0 black.
    const int color = env.GetInt(L"List", L"PenColor_" + name, 0);
    pen.CreatePen(style, MillimeterToPixelMean(dc, mm), COLORREF(color));
}

// The pens of a ruled table and the interval of the Space line.
struct TablePens {
    CPen frame, title, itemV, itemH, space, total;
    // Every count-th row of a page is closed with the space pen, the others with itemH.
    int count = 5;

    explicit TablePens(CDC* dc)
    {
        // The Frame description doubles as the mark that the descriptions were written; removing
        // that entry makes the next table write them all again.
        if (ListEnv().GetString(L"List", L"説明_Pen_Frame", L"").IsEmpty())
            WriteDescriptions();
        MakePen(dc, frame, {L"Frame", 0, 0.3});
        MakePen(dc, title, {L"Title", 0, 0.2});
        MakePen(dc, itemV, {L"ItemV", 0, 0.1});
        // Style 2 is a dotted line, which GDI draws only for pens up to one device unit wide; a
        // thicker one comes out solid.
        MakePen(dc, itemH, {L"ItemH", 2, 0.0});
        MakePen(dc, space, {L"Space", 0, 0.1});
        MakePen(dc, total, {L"Total", 0, 0.2});
        // The interval divides the row number: below 1 counts as 1.
        count = std::max(1, ListEnv().GetInt(L"List", L"PenItemN_Count", 5));
    }
};

// Lines with a pen selected for them and the previous pen selected again.
class PenLines {
public:
    // The pen must outlive this object, since it stays selected in the DC until the destructor
    // runs.
    PenLines(CDC* dc, CPen& pen) : m_dc(dc), m_old(dc->SelectObject(&pen)) {}
    // Puts the earlier pen back so that the CPen is no longer selected when it is deleted. Nested
    // objects must end in reverse order, which scoping ensures.
    ~PenLines() { m_dc->SelectObject(m_old); }
    // A copy would select the old pen back a second time, at a moment nobody expects.
    PenLines(const PenLines&) = delete;
    PenLines& operator=(const PenLines&) = delete;
    void Line(int x1, int y1, int x2, int y2)
    {
        m_dc->MoveTo(x1, y1);
        m_dc->LineTo(x2, y2);
    }

private:
    CDC* m_dc;
    CPen* m_old;
};

} // namespace

CString ListComboText(const CString& t, int width, bool rightAligned)
{
    // Left-aligned text, and text that already fills the width, is fitted by display columns and
    // not by characters.
    if (!rightAligned || TextDisplayWidth(t) >= width)
        return FitWidthCS(t, width, L' ');
    CString s = Padded(t, width, true);
    // Padding counted characters, so each wide character makes the result too wide. Two characters
    // of two columns each at width 8 get 6 blanks: 8 characters but 10 columns, so over is 2 and
    // Mid drops two blanks. As the text is narrower than the width here, only padding is lost.
    const int over = TextDisplayWidth(s) - s.GetLength();
    return over > 0 ? s.Mid(over) : s;
}

int DrawRectPolygon(CDC* dc, const RECT& rect)
{
    // The corners go round the edge in order, as Polygon joins neighbours and closes the figure
    // itself. It is outlined with the current pen and filled with the current brush.
    const POINT corners[4] = {{rect.left, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom},
                              {rect.right, rect.top}};
    dc->Polygon(corners, 4);
    return 1;
}

// ---- dialogs ---------------------------------------------------------------------

int List::ShowTitles(CWnd* dialog)
{
    const LInf* def = Def();
    if (!def || !dialog)
        return 0;
    // A title without a control is passed over, so a dialog may show just some of them.
    for (int i = 0; i < def->GetTitleCount(); ++i)
        if (CWnd* control = dialog->GetDlgItem(kTitleControl + i))
            control->SetWindowText(def->titles[i].text);
    return 1;
}

int List::ShowFields(CWnd* dialog)
{
    const LInf* def = Def();
    if (!def || !dialog)
        return 0;
    // Reads from the start of m_fields, so a dialog shows the fields of page 0; DrawFieldItems is
    // the one that steps on by page.
    for (int i = 0; i < def->GetFieldCount() && i < m_fields.GetSize(); ++i) {
        const LDsp& field = def->fields[i];
        // A switched-off field leaves its control's text alone but still uses up its id, so the
        // ids of later fields do not shift.
        if (!field.on)
            continue;
        if (CWnd* control = dialog->GetDlgItem(kFieldControl + i))
            control->SetWindowText(m_fields[i].Left(field.maxChars));
    }
    return 1;
}

int List::FillDialogLists(CWnd* dialog)
{
    if (!Def() || !dialog)
        return 0;
    if (CListCtrl* view = DialogControl<CListCtrl>(dialog, kListViewControl))
        FillListViewItems(view);
    if (CListBox* box = DialogControl<CListBox>(dialog, kListBoxControl))
        FillListBoxItems(box);
    return 1;
}

int List::ShowInDialog(CWnd* dialog)
{
    // The three parts are independent, and their results are dropped: a null dialog or a missing
    // definition still gives 1 here.
    ShowTitles(dialog);
    ShowFields(dialog);
    FillDialogLists(dialog);
    return 1;
}

int List::FillCombo(CComboBox* combo)
{
    return combo ? FillComboItems(combo) : 0;
}

int List::FillListBox(CListBox* list)
{
    return list ? FillListBoxItems(list) : 0;
}

int List::FillListView(CListCtrl* view)
{
    return view ? FillListViewItems(view) : 0;
}

// ---- rows in controls ------------------------------------------------------------

CString List::ItemText(int row, bool listBox) const
{
    // The definition is not checked here; FillComboItems and FillListBoxItems do that before they
    // ask for a row.
    const LInf* def = Def();
    const LStrAry& strings = m_rows[row];
    CString item;
    for (int i = 0; i < strings.GetSize(); ++i) {
        // Strings and cells share one index, so a row must not have more strings than the
        // definition has cells.
        const LDsp& cell = def->cells[i];
        if (!cell.on)
            continue;
        const CString t = strings[i].Left(cell.maxChars);
        const bool last = i + 1 == strings.GetSize();
        // In a list box a right-aligned text that is too wide goes through Padded, which does not
        // shorten it.
        if (listBox && cell.rightAligned && TextDisplayWidth(t) >= cell.width)
            item += Padded(t, cell.width, true);
        else if (listBox && !cell.rightAligned && last)
            item += Padded(t, cell.width, false);
        else
            item += ListComboText(t, cell.width, cell.rightAligned);
        item += L" ";
    }
    return item;
}

namespace {

// Rows into a combo or list box; the longest item (trailing blanks dropped
// where trimmed) sets the horizontal extent.
template <typename Box, typename ItemText> void FillBox(Box* box, int rows, bool trimmed, ItemText itemText)
{
    // Clearing first makes a second fill replace the rows instead of adding to them.
    box->ResetContent();
    int longest = 0;
    for (int r = 0; r < rows; ++r) {
        CString item = itemText(r);
        box->AddString(item);
        // Only this copy is trimmed, after it was added: the box keeps the padded item, while the
        // padding does not widen the scroll range.
        if (trimmed)
            item.TrimRight();
        longest = std::max(longest, item.GetLength());
    }
    // Three quarters of the average width per character: 40 characters at an average of 8 give 240
    // pixels.
    box->SetHorizontalExtent(UINT(AverageCharWidth(box) * longest * 0.75));
}

} // namespace

int List::FillComboItems(CComboBox* combo)
{
    if (!Def() || !combo)
        return 0;
    FillBox(combo, GetRowCount(), false, [this](int r) { return ItemText(r, false); });
    FitComboDropWidth(combo);
    return 1;
}

int List::FillListBoxItems(CListBox* list)
{
    if (!Def() || !list)
        return 0;
    FillBox(list, GetRowCount(), true, [this](int r) { return ItemText(r, true); });
    FitListBoxExtent(list);
    return 1;
}

int List::FillListViewItems(CListCtrl* view)
{
    const LInf* def = Def();
    if (!def || !view)
        return 0;
    // The view neither repaints nor lays out while it fills.
    view->SetRedraw(FALSE);
    view->DeleteAllItems();
    // The remaining columns move down after each deletion, so index 0 is always the next one; the
    // call fails when none is left and ends the loop.
    while (view->DeleteColumn(0)) {
    }
    const int average = AverageCharWidth(view);
    const std::vector<int> widths = CellWidthSettings(1);
    for (int i = 0; i < def->GetCellCount(); ++i) {
        const LDsp& cell = def->cells[i];
        const int chars = widths[size_t(i)];
        // A third of a character is added as margin, except at width 0, which must stay 0 pixels
        // to keep the column hidden. For 10 characters at an average of 8 this is 80 + 2 = 82.
        const int pixels = chars * average + (chars ? average / 3 : 0);
        view->InsertColumn(i, cell.caption, cell.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT, pixels);
    }
    // Lets the control reserve room for the rows once instead of growing with each insertion.
    view->SetItemCount(static_cast<int>(m_rows.GetSize()));
    for (int r = 0; r < m_rows.GetSize(); ++r) {
        const LStrAry& strings = m_rows[r];
        // The item has to exist before its other columns can take text. A row without strings
        // still gets an empty item, so view rows and m_rows keep the same numbers.
        view->InsertItem(r, strings.GetSize() > 0 ? strings[0].GetString() : L"");
        for (int i = 0; i < strings.GetSize(); ++i)
            view->SetItemText(r, i, strings[i]);
    }
    CDWordArray order;
    GetColumnOrder(order);
    // Without a saved order the columns stay as inserted. The order can only be set once all
    // columns exist, and it needs an int array, hence the copy.
    if (order.GetSize() > 0) {
        std::vector<int> columns(order.begin(), order.end());
        view->SetColumnOrderArray(static_cast<int>(columns.size()), columns.data());
    }
    // Must be reached on every path after the redraw was switched off, or the view stays frozen.
    view->SetRedraw(TRUE);
    return 1;
}

int List::SaveColumnWidths(CListCtrl* view)
{
    const LInf* def = Def();
    if (!def || !view || view->GetItemCount() == 0 || view->GetHeaderCtrl()->GetItemCount() == 0)
        return 0;
    // Keeps the division below valid when the character width could not be read.
    const int average = std::max(1, AverageCharWidth(view));
    Profile app(L"");
    // The smaller count keeps both the view's columns and the definition's cells in range.
    const int columns = std::min(view->GetHeaderCtrl()->GetItemCount(), def->GetCellCount());
    // Rounds to the nearest whole character, which also removes the margin added on filling: (82 +
    // 4) / 8 is 10 again. The caption is the key, so cells with equal captions share one setting.
    for (int i = 0; i < columns; ++i)
        app.WriteInt(SettingsSection(), def->cells[i].caption, (view->GetColumnWidth(i) + average / 2) / average);
    return 1;
}

int List::SaveColumnWidthsOf(CWnd* dialog)
{
    // A dialog without the list view passes null on, which gives 0.
    return SaveColumnWidths(DialogControl<CListCtrl>(dialog, kListViewControl));
}

int List::SaveColumnOrder(CListCtrl* view)
{
    const LInf* def = Def();
    if (!def || !view || view->GetItemCount() == 0 || view->GetHeaderCtrl()->GetItemCount() == 0)
        return 0;
    // The array is sized from the header, as the control fills exactly as many entries as it is
    // told.
    std::vector<int> order(static_cast<size_t>(view->GetHeaderCtrl()->GetItemCount()));
    view->GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
    CString text;
    // Column indices in display order, each followed by a blank: "2 0 1 " puts the third column
    // first.
    for (int column : order)
        text.AppendFormat(L"%d ", column);
    Profile(L"").WriteString(SettingsSection(), L"Order", text);
    return 1;
}

int List::SaveColumnOrderOf(CWnd* dialog)
{
    return SaveColumnOrder(DialogControl<CListCtrl>(dialog, kListViewControl));
}

// ---- drawing ---------------------------------------------------------------------

void List::CharCell(int& cw, int& ch) const
{
    GetCharSize(cw, ch);
    // A width of 0 means none was set; 0.4 of the height stands in, so a height of 20 gives 8.
    // Positions are multiples of this width, and 0 would pile all text at the left edge.
    if (cw == 0)
        cw = static_cast<int>(ch * 0.8 * 0.5);
}

COLORREF List::PaletteCache::Get(int index)
{
    // Indices are reduced to 16 bits, so 65535 and -1 share one entry.
    const int16_t key = int16_t(index);
    const auto found = colors.find(key);
    // A colour is converted at its first use and then served from the map for as long as the
    // caller's cache lives.
    return found != colors.end() ? found->second : colors[key] = Color16ToRGB(key);
}

void List::SetItemColors(CDC* dc, int back, int fore, PaletteCache& palette) const
{
    // On a metafile the colours stay as the page set them.
    if (!dc->m_hAttribDC || dc->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE)
        return;
    // Background index 0 means no background: the text is drawn over whatever is there.
    dc->SetBkMode(back != 0 ? OPAQUE : TRANSPARENT);
    dc->SetBkColor(palette.Get(back));
    dc->SetTextColor(palette.Get(fore));
}

int List::DrawPage(CDC* dc, int page, int withHeader)
{
    if (!Def() || !dc)
        return 0;
    const CString face = ListFontFace();
    int cw = 0, ch = 0;
    // The plain sizes, not those of CharCell: a width of 0 makes CreateFont choose one that suits
    // the height.
    GetCharSize(cw, ch);
    // Table text is lower than its line to leave room for the rules: 16 for a line of 20.
    const int height = m_tableMode ? static_cast<int>(ch * 0.8) : ch;
    CFont font;
    font.CreateFont(height, cw, 0, 0, 100, 0, 0, 0, 128, 0, 16, 0, 1, face);
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF textColor = dc->GetTextColor();
    const COLORREF bkColor = dc->GetBkColor();
    // Returns the previous mode, which is restored at the end with both colours, since
    // SetItemColors changes all three.
    const int bkMode = dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(0);
    if (m_tableMode) {
        // The Top variants stop before the last header line, where DrawTable puts its captions.
        if (withHeader) {
            DrawTitlesTop(dc);
            DrawFieldsTop(dc, page);
        }
        DrawTable(dc, page);
    } else {
        if (withHeader) {
            DrawTitles(dc);
            DrawFields(dc, page);
        }
        DrawRows(dc, page);
    }
    // The font has to leave the DC before it is deleted.
    dc->SelectObject(oldFont);
    dc->SetTextColor(textColor);
    dc->SetBkMode(bkMode);
    dc->SetBkColor(bkColor);
    font.DeleteObject();
    return 1;
}

void List::DrawTitleItems(CDC* dc, bool top)
{
    const LInf* def = Def();
    int cw = 0, ch = 0;
    CharCell(cw, ch);
    const int ox = m_rect.left, oy = m_rect.top;
    PaletteCache palette;
    for (const LFmt& t : def->titles) {
        // Titles on a negative line are not shown.
        if (t.y < 0 || (top && t.y >= GetHeaderLines() - 1))
            continue;
        SetItemColors(dc, t.back, t.fore, palette);
        dc->TextOut(t.x * cw + ox, t.y * ch + oy, t.text);
        // The rule runs along the lower edge of the title's line over t.width characters, whatever
        // the length of the text.
        if (t.underline && !top) {
            dc->MoveTo(t.x * cw + ox, (t.y + 1) * ch + oy);
            dc->LineTo((t.x + t.width) * cw + ox, (t.y + 1) * ch + oy);
        }
    }
}

void List::DrawFieldItems(CDC* dc, int page, bool top)
{
    const LInf* def = Def();
    int cw = 0, ch = 0;
    CharCell(cw, ch);
    const int ox = m_rect.left, oy = m_rect.top;
    const int count = def->GetFieldCount();
    PaletteCache palette;
    for (int i = 0; i < count; ++i) {
        // The fields of all pages lie in one array, count per page: with 4 fields, field 1 of page
        // 2 is entry 9. The 64-bit product cannot overflow for large page numbers.
        const int64_t index = int64_t(page) * count + i;
        if (index < 0 || index >= m_fields.GetSize())
            break;
        const LDsp& f = def->fields[i];
        if (!f.on || f.y < 0 || (top && f.y >= GetHeaderLines() - 1))
            continue;
        SetItemColors(dc, f.back, f.fore, palette);
        dc->TextOut(f.x * cw + ox, f.y * ch + oy, m_fields[static_cast<INT_PTR>(index)].Left(f.maxChars));
    }
}

int List::DrawTitles(CDC* dc)
{
    if (!Def() || !dc)
        return 0;
    DrawTitleItems(dc, false);
    return 1;
}

int List::DrawTitlesTop(CDC* dc)
{
    if (!Def() || !dc)
        return 0;
    DrawTitleItems(dc, true);
    return 1;
}

int List::DrawFields(CDC* dc, int page)
{
    if (!Def() || !dc)
        return 0;
    DrawFieldItems(dc, page, false);
    return 1;
}

int List::DrawFieldsTop(CDC* dc, int page)
{
    if (!Def() || !dc)
        return 0;
    DrawFieldItems(dc, page, true);
    return 1;
}

int List::DrawRows(CDC* dc, int page)
{
    const LInf* def = Def();
    if (!def || !dc || def->GetCellCount() == 0)
        return 0;
    const int n = GetRowsPerPage();
    int cw = 0, ch = 0;
    CharCell(cw, ch);
    const int ox = m_rect.left, oy = m_rect.top;
    PaletteCache palette;
    // Ends at the page's last place or the list's last row, whichever comes first.
    for (int h = 0; h < n && int64_t(page) * n + h < m_rows.GetSize(); ++h) {
        const LStrAry& strings = m_rows[static_cast<INT_PTR>(int64_t(page) * n + h)];
        const bool downFirst = def->order == 'L';
        // c is the block across and l the block down. Down first with down = 10 puts row 12 at c
        // 1, l 2; across first with across = 3 puts row 7 at c 1, l 2.
        const int c = downFirst ? h / def->down : h % def->across;
        const int l = downFirst ? h % def->down : h / def->across;
        for (int i = 0; i < strings.GetSize(); ++i) {
            const LDsp& cell = def->cells[i];
            if (!cell.on)
                continue;
            SetItemColors(dc, cell.back, cell.fore, palette);
            const CString text = FormText(strings[i].Left(cell.maxChars), cell.width, cell.rightAligned);
            // Block offset, cell offset and page origin add up in characters and lines and become
            // pixels only at the end.
            dc->TextOut((def->dx * c + cell.x + def->x0) * cw + ox, (def->dy * l + cell.y + def->y0) * ch + oy, text);
        }
    }
    return 1;
}

int List::DrawTable(CDC* dc, int page)
{
    const LInf* def = Def();
    if (!def || !dc)
        return 0;
    TablePens pens(dc);
    const int hl = GetHeaderLines();
    const int n = GetRowsPerPage();
    CDWordArray order;
    GetColumnOrder(order);
    const int cells = def->GetCellCount();
    int cw = 0, ch = 0;
    CharCell(cw, ch);
    const int ox = m_rect.left, oy = m_rect.top;
    const int half = cw / 2;
    // Text starts this far above the lower edge of its line: 18 for a line of 20, which leaves 2
    // pixels below a font 16 high.
    const int title = static_cast<int>(ch * 0.9);
    const std::vector<int> widths = CellWidthSettings(0);
    PaletteCache palette;
    int x = ox + cw;
    // One line above the first row, since every row first adds ch. With 3 header lines of 20 the
    // captions lie at 40 to 60 and row 0 starts at 60.
    int y = oy + (hl - 1) * ch;
    for (int r = 0; r < n && int64_t(page) * n + r < GetRowCount(); ++r) {
        const LStrAry& strings = m_rows[static_cast<INT_PTR>(int64_t(page) * n + r)];
        for (int k = 0; k < strings.GetSize(); ++k) {
            // The k-th place from the left shows cell j; text, caption and width are all taken by
            // j.
            const DWORD j = order[k % cells];
            if (j >= DWORD(strings.GetSize()))
                break;
            const LDsp& cell = def->cells[j];
            const int w = widths[j];
            // The line advances with a row's first place, even if that cell is then left out for
            // its width. The frame is drawn for this line and the one above, which covers the
            // captions too.
            if (k == 0) {
                x = ox + cw;
                y += ch;
                PenLines frame(dc, pens.frame);
                frame.Line(x - half, y, x - half, y + ch);
                frame.Line(x - half, y - ch, x - half, y);
            }
            // A hidden cell or one reaching the right margin takes no room; x stays, so a narrower
            // cell after it may still fit.
            if (w <= 0 || x + w * cw >= m_rect.right)
                continue;
            SetItemColors(dc, cell.back, cell.fore, palette);
            // One blank character separates cells, and the rules run through its middle. With cw 8
            // and w 10, text ends at x + 80, the rule is at x + 84 and the next cell starts at x +
            // 88.
            const int next = x + (w + 1) * cw;
            if (r == 0) {
                dc->TextOut(x, y - title, FitWidthCS(FormText(cell.caption, w, false), w, L' '));
                // This temporary lives only to the end of the statement, so the old pen is back
                // before the title pen is selected.
                PenLines(dc, pens.frame).Line(x - half, y - ch, next - half, y - ch);
                PenLines under(dc, pens.title);
                under.Line(x - half, y, next - half, y);
                under.Line(next - half, y - ch, next - half, y);
            }
            dc->TextOut(x, y + ch - title, ListComboText(strings[int(j)].Left(cell.maxChars), w, cell.rightAligned));
            PenLines(dc, pens.itemV).Line(next - half, y, next - half, y + ch);
            // Counted from the top of each page: with an interval of 5, the fifth and tenth rows
            // get the space pen.
            CPen& rowPen = (r + 1) % pens.count == 0 ? pens.space : pens.itemH;
            PenLines(dc, rowPen).Line(x - half, y + ch, next - half, y + ch);
            x = next;
        }
    }
    PenLines frame(dc, pens.frame);
    // x still stands behind the last cell drawn, which gives the right edge. Drawn last, the frame
    // covers the thinner lines at the right and bottom.
    frame.Line(x - half, oy + (hl - 1) * ch, x - half, y + ch);
    frame.Line(ox + half, y + ch, x - half, y + ch);
    return 1;
}
