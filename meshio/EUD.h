// The eud reader: the polyline text lines straight into polyline sets, one
// list per block, count group or free point run. Read as a stream.
#pragma once

#include <string>

#include "app/PLF.h"
#include "meshio/PLFText.h"

// The lines fed one at a time (Feed), ended by Finish. Counts only bound
// the loops: nothing is allocated by a count.
class EUDParser {
public:
    void Feed(const std::wstring& line);
    PLF_Sets Finish();

private:
    enum class Mode { Top, Block, CountRow, CountRows, Run };
    bool TakeInMode(const std::wstring& line);
    void TakeTop(const std::wstring& line);
    void StartCount(const std::wstring& line);
    bool TakeCountRows(const std::wstring& line);
    void EndList(PLF_List list);
    void EndRun(uint16_t kind);

    Mode m_mode = Mode::Top;
    PLF_Sets m_sets;
    PLFPointRun m_run{-1};
    PLFBlockReader m_block{'L'};
    PLF_List m_group;
    unsigned long long m_triesLeft = 0;
    long long m_per = 0;
};

// The sets of the eud file: 'F', 'L', 'P' blocks, 'C' count groups, 'p'
// free runs (none for a file without lines). Progress "eud_To_PLF ...".
PLF_Sets eud_To_PLF(const std::wstring& path);
