// Revolving the marked lines into a lathe surface, and joining counted
// blocks of text lines.
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <utility>

#include "geometry/MatrixD.h"
#include "parts/Parts.h"
#include "platform/Archive.h"
#include "platform/CrtNumbers.h"

namespace {

// The lines first to last (inclusive), each followed by CR LF.
CString JoinRange(const CStringArray& lines, int64_t first, int64_t last)
{
    CString text;
    for (int64_t i = first; i <= last; ++i) {
        text += lines[INT_PTR(i)];
        text += L"\r\n";
    }
    return text;
}

// i / n of a full turn in radians, as the reduced fraction num * pi / den,
// so that quarter and other special turns are the exact constants the
// rotation knows.
double StepAngle(int i, int n)
{
    const int64_t g = std::gcd(int64_t(2) * i, int64_t(n));
    return double(2 * int64_t(i) / g) * std::numbers::pi / double(n / g);
}

} // namespace

int Parts::GetMarkedLineCount() const { return int(MarkedLines().GetSize()); }

bool Parts::RevolveMarkedLines(int nx, int ny, int nz)
{
    const int counts[3] = {nx, ny, nz};
    const int* positive = std::find_if(counts, counts + 3, [](int n) { return n > 0; });
    if (positive == counts + 3)
        return false;
    const int axis = int(positive - counts);
    const int n = *positive;
    const CDWordArray& marked = std::as_const(*this).MarkedLines();
    for (INT_PTR k = 0; k < marked.GetSize(); ++k) {
        const int line = int(marked[k]);
        const P3 start = GetLineStart(line);
        const P3 end = GetLineEnd(line);
        P3 lastStart = start;
        P3 lastEnd = end;
        for (int i = 1; i < n; ++i) {
            double angles[3] = {0, 0, 0};
            angles[axis] = StepAngle(i, n);
            MatrixD turn;
            turn.SetRotation(angles[0], angles[1], angles[2]);
            const P3 nextStart = turn.TransformRow(start);
            const P3 nextEnd = turn.TransformRow(end);
            AddQuad(lastStart, nextStart, nextEnd, lastEnd);
            lastStart = nextStart;
            lastEnd = nextEnd;
        }
        AddQuad(lastStart, start, end, lastEnd);
    }
    return true;
}

CString JoinCountedLines(const CStringArray& lines, int start)
{
    if (start < 0 || start >= lines.GetSize())
        return CString();
    const int count = std::max(WinWtoi(lines[start]), 0);
    return JoinRange(lines, start, std::min<int64_t>(int64_t(start) + count, lines.GetSize() - 1));
}

CString JoinLinesFrom(const CStringArray& lines, int start)
{
    if (start < 0)
        return CString();
    return JoinRange(lines, start, lines.GetSize() - 1);
}
