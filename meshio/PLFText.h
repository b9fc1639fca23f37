// The line grammar that the efk and eud polyline text files share: line
// kinds by first character, fields split at "," ";" CR LF, point lines
// (x, y, z, w), count, order and knot lines, point runs and polyline blocks.
// The runs and blocks are read line by line: a reader takes lines one at a
// time and answers whether it consumed the line, so a file is read as a
// stream with one line of pushback.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/PLF.h"
#include "platform/WinTypes.h"

// 'p' for a digit, "+" or "-"; 'n' for "#", "/", any other character and
// the end of the text; the letter for C, F, L, M, P, T; ' ' for white space.
wchar_t PLFCharKind(wchar_t c);
// The kind of the first character; a line starting with white space is
// classified by its trimmed text ('n' when that is empty).
wchar_t PLFLineKind(const std::wstring& line);
// The fields of a line (SplitText at "," ";" CR LF, quote runs kept).
std::vector<std::wstring> PLFFields(const std::wstring& line);
// x, y, z, w from the first four fields; missing x, y, z are 0, w is 1.
Vector4<double> ParsePLFPoint(const std::wstring& line);
// A point line of fewer than three fields, read as a count line where an
// item may begin.
bool IsPLFCountPointLine(const std::wstring& line);

// "C,count[,per]" (or a short point line taken as "C," and the line):
// 32-bit unsigned decimals, missing or non-numeric 0. given is false for a
// line without a count field.
struct PLFCount {
    bool given = false;
    ULONG count = 0;
    ULONG per = 0;
};
PLFCount ParseCountLine(const std::wstring& line);
// "M,u,v": the two degrees ((0, 0) for a line of another kind).
std::pair<int, int> ParseOrderLine(const std::wstring& line);
// "T,'u knots','v knots'": the lists that hold numbers, in order; none for
// a line of another kind.
std::vector<std::vector<double>> ParseKnotLine(const std::wstring& line);

// One ReadPLFPoints call taken line by line: up to n points (n < 0: one run
// of consecutive point lines), ignored lines skipped when n >= 0.
class PLFPointRun {
public:
    enum Step {
        Took, // consumed, more wanted
        Full, // consumed: the n-th point
        Stop, // not consumed: the line ends the run
    };
    explicit PLFPointRun(long long n) : m_n(n) {}
    Step Take(const std::wstring& line);
    Double4List points;

private:
    long long m_n;
};

// One ReadPLFBlock call taken line by line: runs of points, each one record
// of the kind, separated by ignored lines; any other line ends the block.
class PLFBlockReader {
public:
    explicit PLFBlockReader(uint16_t kind) : m_kind(kind), m_run(-1) {}
    // False when the line ends the block (the line is not consumed).
    bool Take(const std::wstring& line);
    // The records, the pending run closed.
    PLF_List Finish();

private:
    void CloseRun();
    uint16_t m_kind;
    PLFPointRun m_run;
    PLF_List m_records;
};

// The same over a held list of lines from index i: i stays on the line that
// stopped the reading (the n-th point line when n points were read).
Double4List ReadPLFPoints(const std::vector<std::wstring>& lines, size_t& i, long long n);
// From the line after the F, L or P line; i ends on the line that ended it.
PLF_List ReadPLFBlock(const std::vector<std::wstring>& lines, size_t& i, uint16_t kind);

// The number of lines ReadTextLines would give, counted as a stream.
size_t CountTextLines(const std::wstring& path);

// The top level of a polyline text reader, fed one line at a time: a line
// that ends an open run, block or count group is read again at the top
// level (one line of pushback). The readers say what each item gives.
class PLFLineParser {
public:
    virtual ~PLFLineParser() = default;
    void Feed(const std::wstring& line);

protected:
    // Ends the item still open at the end of the lines.
    void EndOpenItem();
    // A run of points from this point line on.
    void StartRun(const std::wstring& line);
    // A block of the kind from the next line on.
    void StartBlock(uint16_t kind);
    // per 0: one row of count points; else rows of per points.
    void StartCount(ULONG count, ULONG per);

    virtual void TakeTop(const std::wstring& line) = 0;
    virtual void EndBlock(PLF_List records) = 0;
    virtual void EndRun(Double4List run) = 0;
    // The row of a count line; full when all count points were read (or the
    // lines ended). True when the line that ended it counts as consumed.
    virtual bool EndCountRow(Double4List row, bool full) = 0;
    // One row of a count group, stopped by the line given (null when full
    // or at the end of the lines), which is consumed. True when the group
    // is complete.
    virtual bool EndGroupRow(Double4List row, const std::wstring* stopper) = 0;
    virtual void EndGroup() = 0;

    // Rows (or tries) of the open count group still wanted: a loop bound only.
    unsigned long long m_left = 0;

private:
    enum class Mode { Top, Block, CountRow, CountRows, Run };
    bool TakeInMode(const std::wstring& line);

    Mode m_mode = Mode::Top;
    PLFPointRun m_run{-1};
    PLFBlockReader m_block{'L'};
    long long m_per = 0;
};

// Feeds the file's lines to the parser, streamed, under a progress counter
// of the text over the number of lines.
void FeedPLFFile(const std::wstring& path, const wchar_t* progressText, PLFLineParser& parser);
