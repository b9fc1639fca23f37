// The parts text file: the list header, the part line, the part header line
// and the thirteen blocks of every part, written and read.
#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "parts/BuildStamp.h"
#include "parts/PartsA.h"
#include "platform/Archive.h"
#include "platform/CrtNumbers.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/TimeText.h"

namespace {

// Part line, part header line and thirteen block lines: the fewest lines
// a part takes.
constexpr size_t kPartLines = 15;

// The arrays of a part and its extra lists in block order (const for a
// const part).
template <typename P, typename E> auto BlockArrays(P& p, E& e)
{
    using Array = std::conditional_t<std::is_const_v<P>, const Parts_A_Base*, Parts_A_Base*>;
    // This order is the file format: AppendText writes the blocks in it and Parts::FromLines reads
    // them back by position alone, so moving an entry here makes existing files load into the
    // wrong lists. The thirteen lists differ in type, hence the base pointers.
    return std::array<Array, 13>{&p.m_vertices, &e.texts0, &p.m_lines, &e.circles, &e.faces0,
                                 &e.faces1,     &p.m_faces, &p.m_edges, &p.m_points, &e.texts,
                                 &e.textsH,     &e.textsV,  &e.points2};
}

// The lines the thirteen blocks at the start of lines take.
size_t BlocksExtent(PartsLines lines)
{
    // Each block is measured from where the one before it ended, so n is both the running total
    // and the offset of the next block.
    size_t n = 0;
    for (int block = 0; block < 13; ++block)
        n += PartsBlockExtent(lines.subspan(n));
    return n;
}

// The lines the part at the start of lines takes: its part line, its
// header line and its blocks, as far as the lines go.
size_t PartExtent(PartsLines lines)
{
    // A cut-off file may leave a single line or none. The minimum keeps the subspan below within
    // the span, since an offset past its end is undefined.
    const size_t heads = std::min<size_t>(2, lines.size());
    return heads + BlocksExtent(lines.subspan(heads));
}

void AppendLine(std::wstring& text, std::wstring_view line)
{
    text += line;
    text += L"\r\n";
}

// A double-quoted group of x, y and z.
std::wstring PointGroupText(const P3& p) { return L"\"" + P3_ToLineText(p) + L"\" "; }

// A number text without its blank, in single quotes, then the blank.
std::wstring ItemText(std::wstring valueText)
{
    // The text must not be empty, as pop_back on an empty string is undefined. The blank dropped
    // here comes back after the closing quote.
    valueText.pop_back();
    return L"'" + valueText + L"' ";
}
// Items 0, 255 and 2 become "'0' '255' '2' " and a blank: the last item's own blank stays inside
// the double quotes. GroupItems takes such a group apart again.
std::wstring ItemsGroupText(std::initializer_list<std::wstring> items)
{
    std::wstring text = L"\"";
    for (const std::wstring& item : items)
        text += ItemText(item);
    return text + L"\" ";
}

// The unquoted items of group token i (none when it is missing).
PartsTokens GroupItems(const PartsTokens& tokens, size_t i)
{
    // A missing group gives an empty list, which the item setters below treat as nothing to set.
    PartsTokens items = i < tokens.size() ? CutPartsGroup(tokens[i]) : PartsTokens();
    for (std::wstring& item : items)
        item = UnquotePartsToken(item);
    return items;
}

// Calls set with item i read as an int (or a double) when the item exists.
template <typename Set> void SetIntItem(const PartsTokens& items, size_t i, Set set)
{
    // A missing item leaves the field at its present value, unlike PartsTokenInt, which puts a
    // given default in its place.
    if (i < items.size())
        set(WinWtoi(items[i].c_str()));
}
template <typename Set> void SetDoubleItem(const PartsTokens& items, size_t i, Set set)
{
    if (i < items.size())
        set(WinWcstod(items[i].c_str()));
}

// Texts that stand in for the program's own build stamp and path in the list header. An empty one
// means the real value is used.
struct PartsTextOrigin {
    std::wstring buildStamp;
    std::wstring programPath;
};
PartsTextOrigin& Origin()
{
    // Made on the first call, so it can be used at any point of start-up, and shared by all
    // callers.
    static PartsTextOrigin origin;
    return origin;
}

std::wstring ProgramPathText()
{
    const std::wstring& injected = Origin().programPath;
    return injected.empty() ? GetModulePath(nullptr).Std() : injected;
}

} // namespace

// ---- Parts ----

std::wstring Parts::ToText() const
{
    std::wstring text;
    AppendText(text);
    return text;
}

// Adds to the caller's string, so a whole list is built up in one text without joining a separate
// string per part.
void Parts::AppendText(std::wstring& text) const
{
    PartsTextExport names;
    AppendLine(text, HeaderText());
    for (const Parts_A_Base* array : BlockArrays(*this, Extra()))
        text += array->ToText();
}

bool Parts::FromText(const std::wstring& text) { return FromLines(SplitPartsLineViews(text)); }

// A short or damaged block does not stop the reading: the later blocks are still tried and the
// result only tells whether all thirteen were whole. No lines at all give an emptied part and
// true.
bool Parts::FromLines(PartsLines lines)
{
    RemoveAll();
    if (lines.empty())
        return true;
    ParseHeader(std::wstring(lines.front()));
    PartsLines rest = lines.subspan(1);
    bool complete = true;
    // Without a block the extra lists are read into a new one, kept when it
    // got anything.
    PartsExtraLists read;
    for (Parts_A_Base* array : BlockArrays(*this, m_extra ? *m_extra : read)) {
        const size_t n = PartsBlockExtent(rest);
        const bool whole = array->FromLines(rest.first(n));
        // An extent of 0 counts as incomplete, whatever the array itself returns for an empty
        // span.
        complete = complete && n > 0 && whole;
        rest = rest.subspan(n);
    }
    // The move has to wait until after the loop, whose array holds pointers into read.
    if (!m_extra && !read.IsBlank())
        m_extra = std::make_unique<PartsExtraLists>(std::move(read));
    return complete;
}

// ParseHeader takes these tokens by index: 0 kind, 1 eye position, 2 and 3 extent corners, 4
// vertex flags, 5 display mode, 6 levels. Both functions must change together.
std::wstring Parts::HeaderText() const
{
    const Box3 extent = GetExtent();
    // The flags go out as signed numbers: 0xFFFFFFFF is written as -1, and the DWORD cast in
    // ParseHeader restores the same bits.
    std::vector<int> flags(m_vertexFlags.GetData(), m_vertexFlags.GetData() + m_vertexFlags.GetSize());
    const EyeV& eye = ViewEye();
    return PartsIntText(eye.m_kind) + PointGroupText(eye.m_pos) + PointGroupText(extent.min) +
           PointGroupText(extent.max) + PartsIntGroupText(flags.data(), flags.size()) +
           PartsIntText(m_displayMode) + PartsIntText(m_levels);
}

bool Parts::ParseHeader(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    // A missing point token gives a default P3, so a short header line is still accepted.
    const auto point = [&t](size_t i) { return i < t.size() ? P3_FromLineText(t[i]) : P3(); };
    // The eye is changed as a copy and stored by SetViewEye once its kind, position and code are
    // all set.
    EyeV eye = std::as_const(*this).ViewEye();
    eye.m_kind = EyeKindOf(PartsTokenInt(t, 0, 'P'));
    eye.DeriveCode();
    eye.m_pos = point(1);
    eye.DeriveCode();
    SetViewEye(eye);
    m_extent.min = point(2);
    m_extent.max = point(3);
    if (t.size() > 4) {
        const PartsTokens flags = CutPartsGroup(t[4]);
        for (size_t i = 0; i < flags.size(); ++i)
            m_vertexFlags.SetAtGrow(INT_PTR(i), DWORD(WinWtoi(flags[i].c_str())));
    }
    // A missing mode becomes -1, not 0, so operator+= will not take such a part for an empty plain
    // one.
    m_displayMode = PartsTokenInt(t, 5, -1);
    m_levels = PartsTokenInt(t, 6, -1);
    return true;
}

// ---- Parts1 ----

void Parts1::AppendText(std::wstring& text) const
{
    // The part line goes before the text of the base class, which gives the two head lines
    // PartExtent counts.
    PartsTextExport names;
    AppendLine(text, ToFileText());
    Parts::AppendText(text);
}

bool Parts1::FromLines(PartsLines lines)
{
    // With no lines the part stays exactly as it was; even RemoveAll, called in Parts::FromLines,
    // is not reached.
    if (lines.empty())
        return true;
    FromFileText(std::wstring(lines.front()));
    return Parts::FromLines(lines.subspan(1));
}

std::wstring Parts1::ToFileText() const
{
    const MetricP& pen = Pen();
    const MetricB& brush = Brush();
    const MetricH& hatch = Hatch();
    // Token order is colour, style, name, then the pen, brush and hatch groups, matching indexes 0
    // to 5 in FromFileText.
    return PartsIntText(int(GetPenColor())) + PartsIntText(GetPenStyle()) + PartsNameText(m_name.Std()) +
           ItemsGroupText({PartsIntText(pen.GetStyle()), PartsDoubleText(pen.GetWidth()),
                           PartsIntText(int(pen.GetColor())), PartsDoubleText(pen.GetUnitWidth()),
                           PartsDoubleText(pen.GetUnitLength())}) +
           ItemsGroupText({PartsIntText(brush.GetStyle()), PartsIntText(int(brush.GetColor())),
                           PartsIntText(brush.GetHatch())}) +
           ItemsGroupText({PartsDoubleText(hatch.GetWidth()), PartsIntText(hatch.GetAngle()),
                           PartsDoubleText(hatch.GetInterval())});
}

bool Parts1::FromFileText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    // An empty line gives -1, which as a COLORREF is 0xFFFFFFFF.
    SetPenColor(COLORREF(t.empty() ? -1 : WinWtoi(UnquotePartsToken(t[0]).c_str())));
    SetPenStyle(PartsTokenInt(t, 1, 0));
    m_name = t.size() > 2 ? UnquotePartsToken(t[2]) : std::wstring();

    MetricP& pen = Pen();
    const PartsTokens p = GroupItems(t, 3);
    SetIntItem(p, 0, [&](int v) { pen.SetStyle(v); });
    SetDoubleItem(p, 1, [&](double v) { pen.SetWidth(v); });
    SetIntItem(p, 2, [&](int v) { pen.SetColor(COLORREF(v)); });
    SetDoubleItem(p, 3, [&](double v) { pen.SetUnitWidth(v); });
    SetDoubleItem(p, 4, [&](double v) { pen.SetUnitLength(v); });

    MetricB& brush = Brush();
    const PartsTokens b = GroupItems(t, 4);
    SetIntItem(b, 0, [&](int v) { brush.SetStyle(v); });
    SetIntItem(b, 1, [&](int v) { brush.SetColor(COLORREF(v)); });
    SetIntItem(b, 2, [&](int v) { brush.SetHatch(v); });

    MetricH& hatch = Hatch();
    const PartsTokens h = GroupItems(t, 5);
    SetDoubleItem(h, 0, [&](double v) { hatch.SetWidth(v); });
    SetIntItem(h, 1, [&](int v) { hatch.SetAngle(v); });
    SetDoubleItem(h, 2, [&](double v) { hatch.SetInterval(v); });
    return true;
}

// ---- PartsA ----

std::wstring PartsA::ToText() const
{
    PartsTextExport names;
    std::wstring text;
    AppendLine(text, HeaderText());
    for (const Parts1& part : m_parts)
        part.AppendText(text);
    return text;
}

bool PartsA::FromLines(PartsLines lines)
{
    RemoveAll();
    if (lines.empty())
        return true;
    PartsLines rest = lines.subspan(1);
    // The most parts the remaining lines could hold: 100 lines allow 6. It keeps a wrong count in
    // the header from sizing the array far beyond the file. The limit to INT_MAX comes before the
    // cast, which could otherwise overflow.
    const int available = int(std::min<size_t>(rest.size() / kPartLines, size_t(INT_MAX)));
    const bool counted = ParseHeader(std::wstring(lines.front()), available);
    Message progress;
    progress.SetTextRange(L"読み込み中．．．", GetSize());
    // Taken after ParseHeader has sized the array. SetSize may move the elements, so each later
    // call to it is followed at once by a return.
    Parts1* parts = m_parts.GetData();
    for (int k = 0; k < GetSize(); ++k) {
        if (rest.empty()) {
            // Parts 0 to k - 1 were read; the untouched ones behind them are dropped.
            m_parts.SetSize(k);
            return false;
        }
        const size_t n = PartExtent(rest);
        // FromLines stands first so that a part cut short is still read as far as it goes before
        // its length fails the test.
        const bool whole = parts[k].FromLines(rest.first(n)) && n >= kPartLines;
        progress.Step();
        rest = rest.subspan(n);
        if (!whole) {
            // The incomplete part is kept with what it got, hence k + 1.
            m_parts.SetSize(k + 1);
            return false;
        }
    }
    // False here means the header announced more parts than the lines could hold. Lines left after
    // the last part are not reported.
    return counted;
}

std::wstring PartsA::HeaderText() const
{
    // Only the first two numbers, count and auto-grow, are read back by ParseHeader; the rest is
    // information for a reader of the file.
    return PartsIntText(GetSize()) + PartsIntText(GetAutoGrow()) + L";\tPartsA\t" + L"\t\tExporter  Ver." +
           BuildVersionText() + L"\t\"" + ProgramPathText() + L"\"";
}

bool PartsA::ParseHeader(const std::wstring& line, int available)
{
    const PartsTokens t = CutPartsTokens(line);
    const int announced = std::max(PartsTokenInt(t, 0, 0), 0);
    SetAutoGrow(PartsTokenInt(t, 1, 0));
    // With 10 announced and 6 available, 6 parts are made and the result is false. A negative
    // count has already become 0.
    const int count = std::min(announced, std::max(available, 0));
    m_parts.SetSize(count);
    return count == announced;
}

// ---- File kind and build version ----

bool IsPartsTextExt(const wchar_t* path) { return GetExtLowerCS(path) == L"efw"; }

// A null file gives false, which also covers an archive whose GetFile returns null.
bool IsPartsTextFile(const CFile* file) { return file && IsPartsTextExt(file->GetFilePath()); }

bool IsPartsTextArchive(const CArchive& ar) { return IsPartsTextFile(ar.GetFile()); }

std::wstring BuildVersionText()
{
    const std::wstring& injected = Origin().buildStamp;
    const std::wstring stamp = injected.empty() ? std::wstring(BuildStampText()) : injected;
    // The output format comes before the input format, so an injected stamp must have the weekday,
    // month, day, time and year layout of the last argument.
    return L"1.20 " + BuildDateText(stamp, L"%Y/%m/%d", L"%a %b %d %H:%M:%S %Y");
}

double BuildDateValue() { return DateTextToNumber(BuildVersionText().c_str()); }

void SetPartsTextOrigin(const wchar_t* buildStamp, const wchar_t* programPath)
{
    // Both texts are replaced on every call; passing null for one brings back the program's own
    // value.
    Origin() = {buildStamp ? buildStamp : L"", programPath ? programPath : L""};
}
