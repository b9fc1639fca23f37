// Lists as text lines ending in CR LF, and definitions registered by code.
#include <cstdint>

#include "draw2d/List.h"
#include "platform/MsvcFormat.h"

namespace {

// Puts text into line y from column x, or appends it with the mark after
// the line's end when it does not fit.
void PlaceText(CStringArray& lines, int y, int x, const CString& text)
{
    CString& line = lines[y];
    // The length includes the closing CR LF. A page width of 70 gives lines of 82, so 10
    // characters at column 75 do not fit. The 64-bit sum cannot overflow.
    if (int64_t(text.GetLength()) + x >= line.GetLength()) {
        line += text + L"__NoSupport____";
        return;
    }
    // Overwrites instead of inserting, so the line keeps its length and later texts find their
    // columns unmoved.
    line = line.Left(x) + text + line.Mid(x + text.GetLength());
}

CString Column(const CString& text, int width, bool right)
{
    // Right-aligned text is padded but never cut; left-aligned text is also cut to the width.
    const std::wstring s = right ? FormatText(L"%*s", width, text.GetString())
                                 : FormatText(L"%-*.*s", width, width, text.GetString());
    return CString(s.c_str()) + L" ";
}

} // namespace

int ListText::AddDefinition(const LInf& def)
{
    // Goes into the shared table, not into this object.
    TheListDefinitions().table.Add(def);
    return 1;
}

int ListText::GetText(CStringArray& lines)
{
    if (!Def())
        return 0;
    lines.RemoveAll();
    lines.SetSize(0, GetRowsPerPage());
    // Must come before FieldLines, which writes into the lines created here.
    TitleLines(lines);
    FieldLines(lines);
    // RowLines empties the array it is given, so it needs one of its own; passing lines would lose
    // the titles and fields.
    CStringArray rows;
    RowLines(rows);
    lines.Append(rows);
    return 1;
}

int ListText::TitleLines(CStringArray& lines)
{
    const LInf* def = Def();
    if (!def)
        return 0;
    const int hl = GetHeaderLines();
    const CString blank = CString(FormatText(L"%-*s", GetPageWidth() + 10, L"  ").c_str()) + L"\r\n";
    for (int i = 0; i <= hl - 2; ++i)
        lines.SetAtGrow(i, blank);
    for (const LFmt& t : def->titles)
        // A title on a negative line has no line to go to.
        if (t.y >= 0 && t.y < hl - 1)
            PlaceText(lines, t.y, t.x, t.text);
    return 1;
}

int ListText::FieldLines(CStringArray& lines)
{
    const LInf* def = Def();
    if (!def)
        return 0;
    const int hl = GetHeaderLines();
    for (int i = 0; i < def->GetFieldCount() && i < m_fields.GetSize(); ++i) {
        const LDsp& f = def->fields[i];
        if (!f.on || f.y < 0 || f.y >= hl - 1)
            continue;
        const CString value = m_fields[i].Left(f.maxChars);
        // Padded to the full field width so that it blanks out whatever stood there.
        PlaceText(lines, f.y, f.x, CString(FormatText(L"%-*s", f.width, value.GetString()).c_str()));
    }
    return 1;
}

int ListText::RowLines(CStringArray& lines)
{
    lines.RemoveAll();
    lines.SetSize(0, GetRowsPerPage());
    const LInf* def = Def();
    if (!def)
        return 0;
    lines.Add(L"");
    const std::vector<int> widths = CellWidthSettings(0);
    CString header;
    for (int r = 0; r < GetRowCount(); ++r) {
        const LStrAry& strings = m_rows[r];
        CString line;
        for (int i = 0; i < strings.GetSize(); ++i) {
            const LDsp& cell = def->cells[i];
            const int w = widths[size_t(i)];
            if (w <= 0)
                continue;
            if (r == 0)
                header += Column(cell.caption, w, cell.rightAligned);
            line += Column(strings[i].Left(cell.maxChars), w, cell.rightAligned);
        }
        lines.Add(line + L"\r\n");
    }
    // Without rows no captions were collected, and this line is just CR LF.
    lines[0] = header + L"\r\n";
    return 1;
}

int DefineTableList(const wchar_t* name, const CStringArray& captions, const CArray<int>& widths,
                    const CArray<int>& rightAligned)
{
    ListText scratch;
    // A name that can already be selected keeps its definition, so repeated calls add nothing.
    if (scratch.Select(name))
        return 1;
    LInf def;
    def.name = def.title = name ? name : L"";
    int x = 0;
    for (int i = 0; i < captions.GetSize(); ++i) {
        LDsp cell;
        cell.on = 1;
        cell.x = x;
        // A column without a given width is as wide as its caption.
        cell.width = i < widths.GetSize() ? widths[i] : captions[i].GetLength();
        cell.height = 1;
        cell.right = x + cell.width;
        cell.maxChars = cell.width + 1;
        cell.caption = captions[i];
        cell.rightAligned = i < rightAligned.GetSize() ? rightAligned[i] : 0;
        def.cells.Add(cell);
        // Leaves two blanks between columns: after a width of 5 the next starts at 7.
        x += cell.width + 2;
    }
    def.y0 = 1;
    def.dy = 1;
    def.across = 1;
    def.down = 10;
    // Anything but 'L' fills across first; with one block across, row h goes to line h.
    def.order = 1;
    def.defHeight = 10;
    def.pageHeight = 10;
    def.table = 1;
    return scratch.AddDefinition(def);
}
