/*
 * Classifies a line by its first character and builds the rest on that letter: small parsers turn
 * one line into a point, count, order or knot lists, while PLFPointRun and PLFBlockReader gather
 * point lines into rows and records. PLFLineParser keeps at most one item open, held in m_mode,
 * and offers it each line; finished items go to the virtual End hooks of a derived reader.
 * FeedPLFFile streams a file through Feed but does not close the last item, so the reader must
 * call EndOpenItem after the last line, or that item is not reported.
 */
#include "meshio/PLFText.h"

#include <algorithm>
#include <climits>

#include "platform/CharClass.h"
#include "platform/CrtNumbers.h"
#include "productdata/iDocText.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/StrTools.h"

wchar_t PLFCharKind(wchar_t c)
{
    if (c == 0)
        return 'n';
    // A leading decimal point is not in this set: "0.5,1,2" is a point line, ".5,1,2" an ignored
    // one.
    if (IsDigitW(c) || c == '+' || c == '-')
        return 'p';
    switch (c) {
    case 'C': case 'F': case 'L': case 'M': case 'P': case 'T':
        return c;
    default:
        return IsSpaceW(c) ? ' ' : 'n';
    }
}

wchar_t PLFLineKind(const std::wstring& line)
{
    const wchar_t kind = PLFCharKind(line.empty() ? 0 : line[0]);
    if (kind != ' ')
        return kind;
    size_t first = 0;
    while (first < line.size() && IsSpaceW(line[first]))
        ++first;
    return PLFCharKind(first < line.size() ? line[first] : 0);
}

std::vector<std::wstring> PLFFields(const std::wstring& line)
{
    return SplitText(line, false, L",;\r\n");
}

Vector4<double> ParsePLFPoint(const std::wstring& line)
{
    const std::vector<std::wstring> f = PLFFields(line);
    const auto at = [&](size_t i, double missing) { return i < f.size() ? ToDouble(f[i].c_str()) : missing; };
    // "5,7" gives (5, 7, 0, 1).
    return Vector4<double>{at(0, 0), at(1, 0), at(2, 0), at(3, 1)};
}

bool IsPLFCountPointLine(const std::wstring& line)
{
    return PLFLineKind(line) == 'p' && PLFFields(line).size() < 3;
}

PLFCount ParseCountLine(const std::wstring& line)
{
    // The added "C" puts the numbers at the same field positions in both forms: "12,4" becomes
    // "C,12,4", count 12 and per 4.
    const std::wstring text = PLFLineKind(line) == 'p' ? L"C," + line : line;
    const std::vector<std::wstring> f = PLFFields(text);
    PLFCount c;
    c.given = f.size() >= 2;
    if (c.given)
        c.count = WinWcstoul(f[1].c_str(), nullptr, 10);
    if (f.size() >= 3)
        c.per = WinWcstoul(f[2].c_str(), nullptr, 10);
    return c;
}

std::pair<int, int> ParseOrderLine(const std::wstring& line)
{
    if (PLFLineKind(line) != 'M')
        return {0, 0};
    const std::vector<std::wstring> f = PLFFields(line);
    const auto at = [&](size_t i) { return i < f.size() ? int(WinWcstol(f[i].c_str(), nullptr, 10)) : 0; };
    return {at(1), at(2)};
}

std::vector<std::vector<double>> ParseKnotLine(const std::wstring& line)
{
    std::vector<std::vector<double>> lists;
    if (PLFLineKind(line) != 'T')
        return lists;
    const std::vector<std::wstring> f = PLFFields(line);
    // Field 0 is the "T" itself. A list without numbers is dropped, so a single returned list can
    // come from either field.
    for (size_t i = 1; i < f.size() && i <= 2; ++i) {
        std::vector<double> knots = ToDoubleArray(UnquoteW(f[i]), L" \t\r\n");
        if (!knots.empty())
            lists.push_back(std::move(knots));
    }
    return lists;
}

PLFPointRun::Step PLFPointRun::Take(const std::wstring& line)
{
    switch (PLFLineKind(line)) {
    case 'p':
        points.push_back(ParsePLFPoint(line));
        return m_n >= 0 && points.size() >= size_t(m_n) ? Full : Took;
    case 'n':
        return m_n < 0 ? Stop : Took;
    default:
        return Stop;
    }
}

void PLFBlockReader::CloseRun()
{
    // Ignored lines in a row close an empty run, which must not add a record.
    if (!m_run.points.empty())
        m_records.emplace_back(m_kind, m_run.points);
    m_run = PLFPointRun(-1);
}

bool PLFBlockReader::Take(const std::wstring& line)
{
    // A run made with -1 does not answer Full, so anything but Took means the line was not
    // consumed.
    if (m_run.Take(line) == PLFPointRun::Took)
        return true;
    CloseRun();
    return PLFLineKind(line) == 'n';
}

PLF_List PLFBlockReader::Finish()
{
    CloseRun();
    return std::move(m_records);
}

Double4List ReadPLFPoints(const std::vector<std::wstring>& lines, size_t& i, long long n)
{
    PLFPointRun run(n);
    for (; i < lines.size(); ++i) {
        const PLFPointRun::Step step = run.Take(lines[i]);
        if (step != PLFPointRun::Took)
            break;
    }
    return std::move(run.points);
}

PLF_List ReadPLFBlock(const std::vector<std::wstring>& lines, size_t& i, uint16_t kind)
{
    PLFBlockReader block(kind);
    while (i < lines.size() && block.Take(lines[i]))
        ++i;
    return block.Finish();
}

size_t CountTextLines(const std::wstring& path)
{
    size_t n = 0;
    ScanTextLines(path, false, [&n](std::wstring&) { return ++n, true; });
    return n;
}

void PLFLineParser::Feed(const std::wstring& line)
{
    while (!TakeInMode(line)) {
    }
}

bool PLFLineParser::TakeInMode(const std::wstring& line)
{
    if (m_mode == Mode::Top) {
        TakeTop(line);
        return true;
    }
    if (m_mode == Mode::Block) {
        if (m_block.Take(line))
            return true;
        // Top is set before the hook runs, so an item the hook starts stays open and is offered
        // this same line next.
        m_mode = Mode::Top;
        EndBlock(m_block.Finish());
        return false;
    }
    const PLFPointRun::Step step = m_run.Take(line);
    if (step == PLFPointRun::Took)
        return true;
    Double4List points = std::move(m_run.points);
    if (m_mode == Mode::CountRows) {
        // Ready for the next row before the hook runs. With per 3, a "C" line after two points
        // ends a row of two and goes to the hook as its stopper; it is not read again.
        m_run = PLFPointRun(m_per);
        if (EndGroupRow(std::move(points), step == PLFPointRun::Stop ? &line : nullptr)) {
            m_mode = Mode::Top;
            EndGroup();
        }
        return true;
    }
    const Mode mode = m_mode;
    m_mode = Mode::Top;
    if (mode == Mode::CountRow)
        return EndCountRow(std::move(points), step == PLFPointRun::Full);
    EndRun(std::move(points));
    return false;
}

// No line is left to read again, so the hooks' answers are ignored: a short count row is reported
// as full, and a count group ends after its current row, even an empty one.
void PLFLineParser::EndOpenItem()
{
    const Mode mode = m_mode;
    m_mode = Mode::Top;
    switch (mode) {
    case Mode::Block:
        EndBlock(m_block.Finish());
        break;
    case Mode::Run:
        EndRun(std::move(m_run.points));
        break;
    case Mode::CountRow:
        EndCountRow(std::move(m_run.points), true);
        break;
    case Mode::CountRows:
        EndGroupRow(std::move(m_run.points), nullptr);
        EndGroup();
        break;
    case Mode::Top:
        break;
    }
}

// The line must be a point line: Take's answer is not checked, so a line of another kind would be
// lost.
void PLFLineParser::StartRun(const std::wstring& line)
{
    m_run = PLFPointRun(-1);
    m_run.Take(line);
    m_mode = Mode::Run;
}

void PLFLineParser::StartBlock(uint16_t kind)
{
    m_block = PLFBlockReader(kind);
    m_mode = Mode::Block;
}

// "C,12" opens one row of 12 points; "C,3,4" opens rows of 4 with m_left 3. m_left is not lowered
// here: the group goes on until EndGroupRow answers true.
void PLFLineParser::StartCount(ULONG count, ULONG per)
{
    m_per = per;
    m_left = count;
    m_run = PLFPointRun(per == 0 ? count : per);
    m_mode = per == 0 ? Mode::CountRow : Mode::CountRows;
}

void FeedPLFFile(const std::wstring& path, const wchar_t* progressText, PLFLineParser& parser)
{
    // The file is read twice, first only to give the counter its total, which is capped to fit a
    // UINT.
    MessageMFC progress(progressText, UINT(std::min<size_t>(CountTextLines(path), UINT_MAX)));
    ScanTextLines(path, false, [&](std::wstring& line) {
        parser.Feed(line);
        progress.Step();
        return true;
    });
}
