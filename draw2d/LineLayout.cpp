/*
 * Works out the strokes of dashed lines and patterned bands on a device and sends them to a pen
 * path or piece sink. A dash walk steps along a line and looks up a move, a line or nothing for
 * each step; a band is cut into equal cells, each drawn by its style. Both can be limited to the
 * part near an area, found by binary search because coordinates change in one direction with the
 * index. A clipped dash walk leaves the pen and the counter as a full one would, so the next line
 * continues unchanged.
 */
#include "draw2d/LineLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/BoxAround.h"
#include "geometry/LineCircle.h"

namespace {

// Walks of fewer points are walked whole.
constexpr int64_t kClipMinPoints = 64;

// The first index of 0..n-1 at which a monotone predicate changes from
// its value at 0; n when it never does.
template <typename Pred> int64_t FirstChange(int64_t n, const Pred& pred)
{
    // Needs n of at least 1. With n = 8 and a change at 5, mid takes 4, 6 and 5, and hi ends at 5.
    const bool at0 = pred(0);
    int64_t lo = 0, hi = n; // pred(lo) == at0; the change is in (lo, hi]
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid) == at0)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// The indices of 0..n-1 where a monotone predicate holds.
template <typename Pred> IndexRange WhereTrue(int64_t n, const Pred& pred)
{
    if (n <= 0)
        return {};
    const int64_t change = FirstChange(n, pred);
    // The run of true values lies at the front or at the back. If the predicate never holds,
    // change is n and the range n..n-1 is empty.
    if (pred(0))
        return {0, change - 1};
    return {change, n - 1};
}

IndexRange Intersect(IndexRange a, IndexRange b)
{
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// The indices of 0..n-1 whose box (from lowX/highX/lowY/highY of the
// index, each monotone) reaches the area.
template <typename Box> IndexRange BoxesReaching(int64_t n, const DeviceArea& area, const Box& box)
{
    IndexRange r{0, n - 1};
    // Reaching the area can go false, true, false along the line, which a binary search cannot
    // handle. Each of the four edge conditions changes at most once, so they are searched singly
    // and intersected.
    r = Intersect(r, WhereTrue(n, [&](int64_t i) { return box(i).maxX >= area.left; }));
    r = Intersect(r, WhereTrue(n, [&](int64_t i) { return box(i).minX <= area.right; }));
    r = Intersect(r, WhereTrue(n, [&](int64_t i) { return box(i).maxY >= area.top; }));
    r = Intersect(r, WhereTrue(n, [&](int64_t i) { return box(i).minY <= area.bottom; }));
    return r;
}

P2 Mid(const P2& a, const P2& b)
{
    return (a + b) * 0.5;
}

// The wave's arc over the chord from m0 to m1 with a rise of h, drawn from
// `from` to `to` about the centre found for the ordered pair p, q.
void WaveArc(const P2& p, const P2& q, const P2& from, const P2& to, double h, BandPieceSink& out)
{
    // This is the radius of the circle through both chord ends with rise h: a chord of 8 and a
    // rise of 2 give 64 / 16 + 1 = 5. h must be above 0.
    const double k = p.Distance(q);
    const double r = k * k / (8 * h) + h / 2;
    double angle = 0;
    P3 centre, u, v;
    ArcByRadius(r, P3(p.x, p.y, 0), P3(q.x, q.y, 0), P3(0, 0, 1), &angle, &centre, &u, &v);
    out.Arc(P2(centre.x, centre.y), from, to);
}

} // namespace

DeviceArea EnlargedDeviceArea(int width, int height)
{
    // One device size is added on each side: 800 by 600 gives -800..1600 across and -600..1200
    // down.
    return {-double(width), -double(height), 2.0 * width, 2.0 * height};
}

DeviceArea Inflate(const DeviceArea& area, double margin)
{
    return {area.left - margin, area.top - margin, area.right + margin, area.bottom + margin};
}

LONG TruncPixel(double v)
{
    // Comparisons with NaN are false, so the negated test catches it too and v != v sorts it out
    // as 0. Values beyond the int range are clamped because converting them would be undefined.
    if (!(v > double(INT_MIN)))
        return v != v ? 0 : INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return LONG(std::trunc(v));
}

POINT TruncPoint(const P2& p)
{
    return POINT{TruncPixel(p.x), TruncPixel(p.y)};
}

double DashStep(int penWidth)
{
    // Width 2 also gives 1.5, so the formula joins up with the thin pens; width 4 gives 2.25.
    return penWidth <= 1 ? 1.5 : (penWidth * 0.75 + 0.5) * 0.5 + 0.5;
}

// The periods must agree with the positions in DashOpAt, and WalkDashes uses them as its clip
// margin. 0 marks a style without dashes.
int DashPeriod(int style)
{
    switch (style) {
    case 1: return 10;
    case 2: return 8;
    case 3: return 17;
    case 4: return 21;
    default: return 0;
    }
}

DashOp DashOpAt(int style, int64_t k)
{
    const int period = DashPeriod(style);
    if (period == 0)
        return DashOp::None;
    // k must not be negative, or m would be too. In style 1 the pen moves at 7 and draws to 9 and
    // on to 2 of the next period: five steps drawn, five left open.
    const int m = int(k % period);
    switch (style) {
    case 1: return m == 2 || m == 9 ? DashOp::Line : m == 7 ? DashOp::Move : DashOp::None;
    case 2: return m == 1 || m == 5 ? DashOp::Line : DashOp::Move;
    case 3: return m == 0 || m == 12 ? DashOp::Move : m == 8 || m == 13 ? DashOp::Line : DashOp::None;
    default: return m == 0 || m == 11 || m == 16 ? DashOp::Move : m == 7 || m == 12 || m == 17 ? DashOp::Line : DashOp::None;
    }
}

void WalkDashes(int style, POINT start, POINT end, double step, int64_t& counter, const DeviceArea* clip,
                PenPath& out)
{
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double len = std::trunc(std::hypot(dx, dy));
    // A zero length or step gives no steps, so point, which divides by len, is not called. Styles
    // 3 and 4 still draw to the end.
    const int64_t n = len > 0 && step > 0 ? int64_t(len / step) : 0;
    const auto point = [&](int64_t i) {
        const double t = std::min(1.0, double(i) * step / len);
        return POINT{LONG(start.x + std::trunc(dx * t)), LONG(start.y + std::trunc(dy * t))};
    };
    const int64_t k0 = counter;
    const bool closing = style == 3 || style == 4;
    IndexRange walk{0, n - 1};
    if (clip && n >= kClipMinPoints) {
        const IndexRange inside = BoxesReaching(n, *clip, [&](int64_t i) {
            const POINT p = point(i);
            return Box2{double(p.x), double(p.y), double(p.x), double(p.y)};
        });
        // A period more on either side takes in the pen operations just outside the area, so a
        // stroke crossing its edge is not lost.
        const int period = DashPeriod(style);
        walk = inside.IsEmpty() ? IndexRange{n, -1}
                                : IndexRange{std::max<int64_t>(0, inside.first - period),
                                             std::min(n - 1, inside.last + period)};
    }
    bool leadIn = walk.first > 0;
    for (int64_t i = walk.first; i <= walk.last; ++i) {
        const DashOp op = DashOpAt(style, k0 + i);
        if (op == DashOp::None)
            continue;
        // The pen's place before the first visited point is unknown: the
        // piece into it lies off the area.
        if (op == DashOp::Line && !leadIn)
            out.LineTo(point(i));
        else
            out.MoveTo(point(i));
        leadIn = false;
    }
    if (walk.last < n - 1) {
        // The rest lies off the area: only the pen's place matters.
        if (closing) {
            out.MoveTo(end);
        } else {
            // A full walk would leave the pen at the last step that has an operation. If none
            // follows walk.last, the pen is already there.
            int64_t j = n - 1;
            while (j > walk.last && DashOpAt(style, k0 + j) == DashOp::None)
                --j;
            if (j > walk.last)
                out.MoveTo(point(j));
        }
    } else if (closing) {
        out.LineTo(end);
    }
    // The pattern runs on into the next line, and the clip has no influence on it: length 100 with
    // step 1.5 has 66 steps and moves the counter by 67.
    counter = k0 + n + 1;
}

P2 BandCells::A(int64_t i) const
{
    // Index 0 gives the start of the side and n its end, so cell i lies between i and i + 1. n
    // must not be 0.
    return a0 + (a1 - a0) * (double(i) / double(n));
}

P2 BandCells::B(int64_t i) const
{
    return b0 + (b1 - b0) * (double(i) / double(n));
}

BandCells MakeBandCells(POINT from, POINT to, int unitWidth, int unitLength)
{
    return MakeBandCells(P2(from.x, from.y), P2(to.x, to.y), double(unitWidth), double(unitLength));
}

BandCells MakeBandCells(const P2& from, const P2& to, double unitWidth, double unitLength)
{
    BandCells g;
    g.start = from;
    g.end = to;
    // Width 10 and length 3 give h = 5 and c = 5, as a cell is at least half a width long. A
    // distance of 100 then makes 20 cells.
    g.h = std::max(1.0, unitWidth) / 2.0;
    g.c = std::max(g.h, std::max(1.0, unitLength));
    const double d = std::max(1.0, g.start.Distance(g.end));
    const P2 offset = P2().Rotate(P2(0, g.h), g.start.Angle(g.end));
    g.a0 = g.start + offset;
    g.a1 = g.end + offset;
    g.b0 = g.start - offset;
    g.b1 = g.end - offset;
    // c only sets the count, and the cells stretch to fill the band: a distance of 103 with c = 5
    // gives 20 cells of 5.15. A distance shorter than c gives none.
    g.n = int64_t(d / g.c);
    return g;
}

void BandCellPieces(int style, const BandCells& band, int64_t i, BandPieceSink& out)
{
    const P2 a = band.A(i), a1 = band.A(i + 1), b = band.B(i), b1 = band.B(i + 1);
    // Parity comes from the index within the band, so a cell looks the same wherever the walk
    // begins.
    const bool even = i % 2 == 0;
    const auto line = [&](const P2& p, const P2& q) { out.Line(p, q); };
    switch (style) {
    case 10:
        line(a, a1);
        line(b1, b);
        break;
    case 11:
        line(a, b1);
        line(a1, b);
        break;
    case 12:
        // The long stroke changes sides from cell to cell, and the cross strokes at both ends join
        // it into a square wave.
        if (even)
            line(b, b1);
        else
            line(a, a1);
        line(a, b);
        line(b1, a1);
        break;
    case 13:
        // An even cell ends on side b, where the odd one after it touches, so the diagonals form a
        // zigzag.
        if (even)
            line(a, b1);
        else
            line(a1, b);
        break;
    case 14: {
        const P2 m0 = Mid(a, b), m1 = Mid(a1, b1);
        // Swapping the ends puts the centre on the other side of the axis, so neighbouring arcs
        // bulge in opposite directions.
        if (even)
            WaveArc(m0, m1, m0, m1, band.h, out);
        else
            WaveArc(m1, m0, m1, m0, band.h, out);
        break;
    }
    default:
        line(Mid(a, b), Mid(a1, b1));
        break;
    }
}

void BandShortPiece(const BandCells& band, int64_t k, BandPieceSink& out)
{
    const P2& s = band.start;
    const P2& e = band.end;
    // Only the band's ends and corners are used, so this works with n = 0 too. k = 7 draws from
    // the start to the far end of side a.
    switch (k % 6) {
    case 1: out.Line(s, band.a1); break;
    case 2: out.Line(band.a0, e); break;
    case 4: out.Line(s, band.b1); break;
    case 5: out.Line(band.b0, e); break;
    default: out.Line(s, e); break;
    }
}

IndexRange CellsNear(const BandCells& band, const DeviceArea& area)
{
    return BoxesReaching(band.n, area, [&](int64_t i) {
        // The four corners move in a straight line with i, which keeps each edge of the box
        // monotone, as BoxesReaching requires.
        return BoxAround({band.A(i), band.A(i + 1), band.B(i), band.B(i + 1)});
    });
}

CellRuns BandCellRuns(IndexRange drawn, IndexRange near)
{
    CellRuns r;
    const auto add = [&](int64_t first, int64_t last) { r.runs[r.count++] = IndexRange{first, last}; };
    const IndexRange both = Intersect(drawn, near);
    if (drawn.IsEmpty())
        return r;
    if (both.IsEmpty()) {
        add(drawn.last, drawn.last);
        return r;
    }
    // Drawn cells 0..99 with 40..50 near give the runs 39, 40..50 and 99. Keeping the last cell
    // makes a clipped walk finish with the same strokes as a full one.
    if (both.first - 1 >= drawn.first)
        add(both.first - 1, both.first - 1);
    add(both.first, both.last);
    if (drawn.last > both.last)
        add(drawn.last, drawn.last);
    return r;
}

void WalkBandCells(int style, const BandCells& band, IndexRange drawn, const IndexRange* near, BandPieceSink& out,
                   void (*tick)())
{
    CellRuns runs;
    if (near)
        runs = BandCellRuns(drawn, *near);
    else if (!drawn.IsEmpty())
        runs.runs[runs.count++] = drawn;
    for (int r = 0; r < runs.count; ++r)
        for (int64_t i = runs.runs[r].first; i <= runs.runs[r].last; ++i) {
            // The tick comes at cells 50, 150 and so on by band index, so a clipped walk that
            // skips those cells ticks less or not at all.
            if (tick && i % 100 == 50)
                tick();
            BandCellPieces(style, band, i, out);
        }
}
