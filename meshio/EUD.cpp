/*
 * Sorts polyline text, fed in line by line, into lists of records. TakeTop picks what a top-level
 * line opens, and the overrides below take each finished block, run or row: most go straight to
 * m_sets through AddList, while the rows of a count group gather in m_group until EndGroup. Finish
 * comes last, as it closes the item still open before it moves the sets out.
 */
#include "meshio/EUD.h"

void EUDParser::AddList(PLF_List list)
{
    if (!list.empty())
        m_sets.push_back(std::move(list));
}

void EUDParser::TakeTop(const std::wstring& line)
{
    const wchar_t kind = PLFLineKind(line);
    if (kind == 'C' || (kind == 'p' && IsPLFCountPointLine(line))) {
        const PLFCount c = ParseCountLine(line);
        // Cleared before the count is judged, so a missing or zero count starts nothing and leaves
        // no rows behind.
        m_group.clear();
        if (c.given && c.count != 0)
            StartCount(c.count, c.per);
    } else if (kind == 'p') {
        StartRun(line);
    } else if (kind == 'F' || kind == 'L' || kind == 'P') {
        StartBlock(uint16_t(kind));
    }
}

void EUDParser::EndBlock(PLF_List records)
{
    AddList(std::move(records));
}

void EUDParser::EndRun(Double4List run)
{
    if (!run.empty())
        AddList({PLF_Rec('p', run)});
}

bool EUDParser::EndCountRow(Double4List row, bool full)
{
    if (!row.empty())
        AddList({PLF_Rec('C', row)});
    return full;
}

bool EUDParser::EndGroupRow(Double4List row, const std::wstring*)
{
    // Every try counts, an empty one too.
    if (!row.empty())
        m_group.emplace_back('C', std::move(row));
    return --m_left == 0;
}

void EUDParser::EndGroup()
{
    AddList(std::move(m_group));
    m_group.clear();
}

PLF_Sets EUDParser::Finish()
{
    EndOpenItem();
    return std::move(m_sets);
}

PLF_Sets eud_To_PLF(const std::wstring& path)
{
    EUDParser parser;
    FeedPLFFile(path, L"eud 読み込み中 ...", parser);
    return parser.Finish();
}
