// The efk reader: the polyline text lines into records of ready polylines
// or control-point rows with degrees and knots (first pass), those records
// evaluated into polyline sets (second pass), and polyline sets as polygon
// sets. The file is read as a stream: only the records are held.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/PLF.h"
#include "meshio/PLFText.h"

// One record of the first pass: degrees, knots, control-point rows and
// ready polylines.
struct BSP_Rec {
    int uDegree = 0;
    int vDegree = 0;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    std::vector<Double4List> rows;
    PLF_List polylines;

    // Degrees, knots, rows and polylines copied deeply; true.
    bool BSP_Rec_Copy(const BSP_Rec& other);
    // Degrees 0, every list empty; true.
    bool Clear();
    // u knots from the first list, v knots from the second, where present.
    bool SetKnots(const std::vector<std::vector<double>>& lists);
};

// The first pass fed line by line (Feed), ended by Finish. Counts only
// bound the loops: nothing is allocated by a count.
class EFKParser : public PLFLineParser {
public:
    std::vector<BSP_Rec> Finish();

private:
    void TakeTop(const std::wstring& line) override;
    void EndBlock(PLF_List records) override;
    void EndRun(Double4List run) override;
    bool EndCountRow(Double4List row, bool full) override;
    bool EndGroupRow(Double4List row, const std::wstring* stopper) override;
    void EndGroup() override;
    void SetDegrees(const std::wstring& line);
    void Flush();
    void Append();

    BSP_Rec m_rec;
    std::vector<Double4List> m_pending;
    std::vector<BSP_Rec> m_result;
};

// The records of the efk file (none for a file without lines). Progress
// "efk_To_BSP ..." over the lines.
std::vector<BSP_Rec> efk_To_BSP(const std::wstring& path);
// One list per record: one row as an 'L' curve sampled 2n times, several
// rows as the 'F' triangles lofted between the evaluated surface rows, and
// a record without rows (or whose evaluation is empty) as its own polylines.
PLF_Sets EFK_Read(const std::wstring& path);
// The second pass of one record.
PLF_List BSP_RecToPLF(const BSP_Rec& rec);
// Four rows of four values, a tab between values and CR LF after each row.
std::wstring Double4x4Text(const double (&rows)[4][4]);
// The same text of a row-major matrix of 16 values.
std::wstring Matrix4x4ToText(const std::array<double, 16>& m);

// OutlineSetsToGonsA of EFK_Read, named with the path (flag set).
GonsA GonsA_FromEFK(const wchar_t* path, bool fill);
// One Gons1 per non-empty list, coloured IndexToColor8 of the list's index.
GonsA OutlineSetsToGonsA(const PLF_Sets& sets, bool fill);
// The list's 'F', 'L' and 'P' records of at least one point appended into
// one Gons1 (colour 0xC0C0C0). Progress "PLF_ToGons ...".
Gons1 PLF_ToGons(const PLF_List& list, bool fill);
// 'F' one face; 'L' one line (and with fill and three points a face); 'P' a
// zero-length line per point; other kinds nothing.
Gons PLFRec_ToGons(const PLF_Rec& rec, bool fill);
