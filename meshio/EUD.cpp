#include "meshio/EUD.h"

#include <algorithm>
#include <climits>

#include "productdata/iDocText.h"
#include "system/Message.h"

void EUDParser::Feed(const std::wstring& line)
{
    // A line that ends a run or a block is read again at the top level.
    while (!TakeInMode(line)) {
    }
}

void EUDParser::EndList(PLF_List list)
{
    m_mode = Mode::Top;
    if (!list.empty())
        m_sets.push_back(std::move(list));
}

void EUDParser::EndRun(uint16_t kind)
{
    PLF_List list;
    if (!m_run.points.empty())
        list.emplace_back(kind, std::move(m_run.points));
    EndList(std::move(list));
}

bool EUDParser::TakeInMode(const std::wstring& line)
{
    switch (m_mode) {
    case Mode::Top:
        TakeTop(line);
        return true;
    case Mode::Block:
        if (m_block.Take(line))
            return true;
        EndList(m_block.Finish());
        return false;
    case Mode::CountRow: {
        const PLFPointRun::Step step = m_run.Take(line);
        if (step != PLFPointRun::Took)
            EndRun('C');
        return step != PLFPointRun::Stop;
    }
    case Mode::CountRows:
        return TakeCountRows(line);
    case Mode::Run:
        if (m_run.Take(line) == PLFPointRun::Took)
            return true;
        EndRun('p');
        return false;
    }
    return true;
}

void EUDParser::TakeTop(const std::wstring& line)
{
    const wchar_t kind = PLFLineKind(line);
    if (kind == 'C' || (kind == 'p' && IsPLFCountPointLine(line))) {
        StartCount(line);
    } else if (kind == 'p') {
        m_run = PLFPointRun(-1);
        m_run.Take(line);
        m_mode = Mode::Run;
    } else if (kind == 'F' || kind == 'L' || kind == 'P') {
        m_block = PLFBlockReader(uint16_t(kind));
        m_mode = Mode::Block;
    }
}

void EUDParser::StartCount(const std::wstring& line)
{
    const PLFCount c = ParseCountLine(line);
    if (!c.given || c.count == 0)
        return;
    m_per = c.per;
    m_run = PLFPointRun(c.per == 0 ? c.count : c.per);
    m_triesLeft = c.count;
    m_group.clear();
    m_mode = c.per == 0 ? Mode::CountRow : Mode::CountRows;
}

bool EUDParser::TakeCountRows(const std::wstring& line)
{
    if (m_run.Take(line) == PLFPointRun::Took)
        return true;
    // Every try counts, an empty one too, and consumes the line it stopped on.
    if (!m_run.points.empty())
        m_group.emplace_back('C', std::move(m_run.points));
    m_run = PLFPointRun(m_per);
    if (--m_triesLeft == 0)
        EndList(std::move(m_group));
    return true;
}

PLF_Sets EUDParser::Finish()
{
    switch (m_mode) {
    case Mode::Block:
        EndList(m_block.Finish());
        break;
    case Mode::CountRow:
        EndRun('C');
        break;
    case Mode::Run:
        EndRun('p');
        break;
    case Mode::CountRows:
        if (!m_run.points.empty())
            m_group.emplace_back('C', std::move(m_run.points));
        EndList(std::move(m_group));
        break;
    case Mode::Top:
        break;
    }
    return std::move(m_sets);
}

PLF_Sets eud_To_PLF(const std::wstring& path)
{
    MessageMFC progress(L"eud_To_PLF ...", UINT(std::min<size_t>(CountTextLines(path), UINT_MAX)));
    EUDParser parser;
    ScanTextLines(path, false, [&](std::wstring& line) {
        parser.Feed(line);
        progress.Step();
        return true;
    });
    return parser.Finish();
}
