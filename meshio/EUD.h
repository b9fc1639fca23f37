// The eud reader: the polyline text lines straight into polyline sets, one
// list per block, count group or free point run. Read as a stream.
#pragma once

#include <string>

#include "geometry/PLF.h"
#include "meshio/PLFText.h"

// The lines fed one at a time (Feed), ended by Finish. Counts only bound
// the loops: nothing is allocated by a count.
class EUDParser : public PLFLineParser {
public:
    PLF_Sets Finish();

private:
    void TakeTop(const std::wstring& line) override;
    void EndBlock(PLF_List records) override;
    void EndRun(Double4List run) override;
    bool EndCountRow(Double4List row, bool full) override;
    bool EndGroupRow(Double4List row, const std::wstring* stopper) override;
    void EndGroup() override;
    void AddList(PLF_List list);

    PLF_Sets m_sets;
    PLF_List m_group;
};

// The sets of the eud file: 'F', 'L', 'P' blocks, 'C' count groups, 'p'
// free runs (none for a file without lines). Progress "eud_To_PLF ...".
PLF_Sets eud_To_PLF(const std::wstring& path);
