// The definition-file reader. A definition is a header line followed by its
// title, field and cell lines; values end at a separator (TAB, LF, CR, ';',
// ':'), names also at ',' and blank. A number is read only when a separator
// follows it: without one it reads 0 and the rest of the line stays, so
// every later number of that line is 0 as well.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "draw2d/List.h"
#include "platform/CrtNumbers.h"

namespace {

constexpr const wchar_t* kSeparators = L"\t\n\r;:";
constexpr const wchar_t* kNameEnds = L"\t\n\r;:, ";

// A read position in one line.
class LineCursor {
public:
    LineCursor(const CString& line, int start) : m_line(line), m_pos(start) {}

    int Number()
    {
        const int sep = NextSeparator();
        if (sep < 0)
            return 0;
        const int value = WinWtoi(m_line.Mid(m_pos, sep - m_pos));
        m_pos = sep + 1;
        return value;
    }
    // The text up to the next separator; without one the rest of the line
    // (restIfNone) or the empty text.
    CString Text(bool restIfNone)
    {
        const int sep = NextSeparator();
        if (sep < 0)
            return restIfNone ? m_line.Mid(m_pos) : CString();
        CString text = m_line.Mid(m_pos, sep - m_pos);
        m_pos = sep + 1;
        return text;
    }

private:
    int NextSeparator() const
    {
        for (int i = m_pos; i < m_line.GetLength(); ++i)
            if (m_line[i] && std::wcschr(kSeparators, m_line[i]))
                return i;
        return -1;
    }

    const CString& m_line;
    int m_pos;
};

bool IsComment(const CString& line) { return line.GetLength() > 0 && line[0] == L';'; }

bool HasSeparator(const CString& line) { return line.FindOneOf(kSeparators) >= 0; }

int Bounded(int64_t v) { return static_cast<int>(v); }

// The lines of a file one by one: comments skipped, the first empty line
// ends the file.
class LineSource {
public:
    explicit LineSource(const CStringArray& lines) : m_lines(lines) {}
    // The next line that is not a comment; false at the end.
    bool Next(CString& line)
    {
        while (!m_ended && m_next < m_lines.GetSize()) {
            const CString& l = m_lines[m_next++];
            if (l.IsEmpty())
                m_ended = true;
            else if (!IsComment(l)) {
                line = l;
                return true;
            }
        }
        m_ended = true;
        return false;
    }

private:
    const CStringArray& m_lines;
    INT_PTR m_next = 0;
    bool m_ended = false;
};

void ReadTitle(const CString& line, LFmt& t)
{
    LineCursor c(line, 0);
    t.x = c.Number();
    t.y = c.Number();
    t.width = c.Number();
    t.height = c.Number();
    t.back = c.Number();
    t.fore = c.Number();
    t.extra = c.Number();
    t.underline = c.Number();
    t.hasText = c.Number();
    if (t.hasText)
        t.text = c.Text(false);
    t.right = Bounded(int64_t(t.x) + t.width);
    t.bottom = Bounded(int64_t(t.y) + t.height - 1);
}

// The numbers a field and a cell line share.
void ReadDisplay(LineCursor& c, LDsp& d)
{
    d.on = c.Number() != 0 ? 1 : 0;
    d.x = c.Number();
    d.y = c.Number();
    d.width = c.Number();
    d.height = c.Number();
    d.maxChars = c.Number();
    d.back = c.Number();
    d.fore = c.Number();
}

void FinishDisplay(LDsp& d)
{
    d.right = Bounded(int64_t(d.x) + d.width);
    d.bottom = Bounded(int64_t(d.y) + d.height - 1);
}

void ReadField(const CString& line, LDsp& f)
{
    LineCursor c(line, 0);
    ReadDisplay(c, f);
    FinishDisplay(f);
}

void ReadCell(const CString& line, LDsp& cell)
{
    LineCursor c(line, 0);
    ReadDisplay(c, cell);
    cell.caption = c.Text(true);
    if (cell.width < 0) {
        cell.rightAligned = 1;
        cell.width = Bounded(-int64_t(cell.width));
    }
    FinishDisplay(cell);
}

struct HeaderCounts {
    int titles = 0, fields = 0, cells = 0;
    bool Acceptable() const
    {
        auto ok = [](int n) { return n >= 0 && n <= kListMaxCount; };
        return ok(titles) && ok(fields) && ok(cells);
    }
};

// The header's values into def; the counts are returned, not applied.
HeaderCounts ReadHeader(const CString& line, LInf& def)
{
    const int nameEnd = line.FindOneOf(kNameEnds);
    def.name = nameEnd < 0 ? line : line.Left(nameEnd);
    const int firstSep = line.FindOneOf(kSeparators);
    LineCursor c(line, firstSep < 0 ? line.GetLength() : firstSep + 1);
    HeaderCounts n;
    n.titles = c.Number();
    n.fields = c.Number();
    n.cells = c.Number();
    def.x0 = c.Number();
    def.y0 = c.Number();
    def.dx = c.Number();
    def.dy = c.Number();
    def.across = c.Number();
    def.down = c.Number();
    def.order = c.Number() == 0 ? 'L' : 'S';
    def.title = c.Text(true);
    return n;
}

void DefinePageSize(LInf& def)
{
    int64_t width = 0, height = 0;
    for (const LFmt& t : def.titles) {
        width = std::max<int64_t>(width, int64_t(t.x) + t.text.GetLength());
        height = std::max<int64_t>(height, int64_t(t.y) + 1);
    }
    for (const LDsp& f : def.fields) {
        if (!f.on)
            continue;
        width = std::max<int64_t>(width, int64_t(f.x) + f.width);
        height = std::max<int64_t>(height, int64_t(f.y) + 1);
    }
    if (def.GetCellCount() > 0) {
        width = int64_t(def.x0) + int64_t(def.across) * def.dx;
        height = int64_t(def.y0) + int64_t(def.down) * def.dy;
    }
    def.defWidth = def.pageWidth = Bounded(width);
    def.defHeight = def.pageHeight = Bounded(height);
}

// Sizes the arrays and reads as many detail lines as there are; entries
// the file lacks keep their defaults.
void ReadDetails(LineSource& source, LInf& def, const HeaderCounts& n)
{
    def.titles.SetSize(n.titles);
    def.fields.SetSize(n.fields);
    def.cells.SetSize(n.cells);
    CString line;
    for (int i = 0; i < n.titles && source.Next(line); ++i)
        ReadTitle(line, def.titles[i]);
    for (int i = 0; i < n.fields && source.Next(line); ++i)
        ReadField(line, def.fields[i]);
    for (int i = 0; i < n.cells && source.Next(line); ++i)
        ReadCell(line, def.cells[i]);
}

// Passes over the detail lines of a refused definition (a negative count
// names none).
void SkipDetails(LineSource& source, const HeaderCounts& n)
{
    const int64_t lines = int64_t(std::max(0, n.titles)) + std::max(0, n.fields) + std::max(0, n.cells);
    CString line;
    for (int64_t i = 0; i < lines && source.Next(line); ++i) {
    }
}

} // namespace

int ParseListDefinitions(const CStringArray& lines, CArray<LInf>& out)
{
    LineSource source(lines);
    int added = 0;
    CString line;
    while (source.Next(line)) {
        if (!HasSeparator(line))
            continue;
        LInf def;
        const HeaderCounts n = ReadHeader(line, def);
        if (def.name.IsEmpty())
            continue;
        if (!n.Acceptable()) {
            SkipDetails(source, n);
            continue;
        }
        ReadDetails(source, def, n);
        DefinePageSize(def);
        out.Add(def);
        ++added;
    }
    return added;
}
