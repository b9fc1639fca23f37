// The geometry of the program's own line styles, free of any device: the
// dash walk of the platform's dash styles (1 to 4), the cells of the band
// styles (10 and above), and the index ranges of a walk that lie near a
// device area, so that a line far longer than the device costs only what
// it draws. The drawing routines (StyledLines.h) feed these into a device
// context.
#pragma once

#include <cstdint>

#include "platform/WinGdiTypes.h"
#include "system/P3.h"

// Receives the pen moves of a walk.
class PenPath {
public:
    virtual ~PenPath() = default;
    virtual void MoveTo(POINT p) = 0;
    virtual void LineTo(POINT p) = 0;
};

// A rectangle in device pixels, edges included.
struct DeviceArea {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// 0,0..width,height enlarged by its own width and height on every side.
DeviceArea EnlargedDeviceArea(int width, int height);
// The area moved out by margin on every side.
DeviceArea Inflate(const DeviceArea& area, double margin);

// The value or point truncated to whole pixels (saturated to the 32-bit
// range; no number gives 0).
LONG TruncPixel(double v);
POINT TruncPoint(const P2& p);

// The walk step of a pen width in pixels: ((w 0.75 + 0.5) 0.5 + 0.5), 1.5
// for a width of 1 or less.
double DashStep(int penWidth);
// The pattern length of pen style 1 to 4 in steps (10, 8, 17, 21); 0 else.
int DashPeriod(int style);

// What the counter value k does on pen style 1 to 4.
enum class DashOp { None, Move, Line };
DashOp DashOpAt(int style, int64_t k);

// The dash walk of pen style 1 to 4 from start to end (the pen at start):
// with L the length truncated to whole pixels and n = trunc(L / step), the
// points P(i) = start + trunc(delta * min(1, i step / L)), i = 0..n-1, each
// a move, a line or nothing by the counter's value, which then grows by one;
// styles 3 and 4 end with a line to end; the counter grows once more. With
// clip, only the points near the area (one pattern length on each side of
// those inside) are visited: the first of them is only a move, and the pen
// and the counter are left where the whole walk leaves them.
void WalkDashes(int style, POINT start, POINT end, double step, int64_t& counter, const DeviceArea* clip,
                PenPath& out);

// The band of a segment in an own pen style: half width h, cell length c,
// the band edges A0-A1 and B0-B1 (start and end moved by h to either side)
// and n cells of at least c each, sharing the segment evenly.
struct BandCells {
    P2 start;
    P2 end;
    P2 a0;
    P2 a1;
    P2 b0;
    P2 b1;
    double h = 0;
    double c = 0;
    int64_t n = 0;

    // The corners a(i) and b(i), i = 0..n.
    P2 A(int64_t i) const;
    P2 B(int64_t i) const;
};
BandCells MakeBandCells(POINT from, POINT to, int unitWidth, int unitLength);
// The same in any unit (an SVG document's): h = max(1, unitWidth) / 2,
// c = max(h, max(1, unitLength)).
BandCells MakeBandCells(const P2& from, const P2& to, double unitWidth, double unitLength);

// Receives the pieces of band cells as computed.
class BandPieceSink {
public:
    virtual ~BandPieceSink() = default;
    virtual void Line(const P2& from, const P2& to) = 0;
    // The arc about centre from start to end.
    virtual void Arc(const P2& centre, const P2& start, const P2& end) = 0;
};

// Receives the pieces of band cells, corners truncated to whole pixels.
class BandSink : public BandPieceSink {
public:
    void Line(const P2& from, const P2& to) final { Line(TruncPoint(from), TruncPoint(to)); }
    void Arc(const P2& centre, const P2& start, const P2& end) final
    {
        Arc(TruncPoint(centre), TruncPoint(start), TruncPoint(end));
    }
    virtual void Line(POINT from, POINT to) = 0;
    // An arc about centre from start to end, drawn as straight pieces.
    virtual void Arc(POINT centre, POINT start, POINT end) = 0;
};

// The pieces of cell i in own style 10 (double line), 11 (crosses), 12
// (meander), 13 (zigzag), 14 (wave of arcs) or 15 and above (middle line).
void BandCellPieces(int style, const BandCells& band, int64_t i, BandPieceSink& out);
// The one line of a band without cells, by the counter value k: k mod 6 = 1
// start to A1, 2 A0 to end, 4 start to B1, 5 B0 to end, else start to end.
void BandShortPiece(const BandCells& band, int64_t k, BandPieceSink& out);

// An inclusive index range; empty when first > last.
struct IndexRange {
    int64_t first = 0;
    int64_t last = -1;
    bool IsEmpty() const { return first > last; }
};
// The cells whose corner box reaches the area.
IndexRange CellsNear(const BandCells& band, const DeviceArea& area);

// The runs of cells a band draws. drawn: the cells not skipped on the
// device; near: those whose pieces may reach the device. The cells drawn
// but not near give plain pieces off the device, whose only effect is the
// pen's place: of them only the one before the near cells and the last one
// are walked, so the pen ends where the whole walk leaves it.
struct CellRuns {
    IndexRange runs[3];
    int count = 0;
};
CellRuns BandCellRuns(IndexRange drawn, IndexRange near);

// Draws the pieces of the band's cells: those of drawn, or with near given
// only the runs of BandCellRuns. Before each cell i with i mod 100 = 50
// that is walked, tick (may be null) is called.
void WalkBandCells(int style, const BandCells& band, IndexRange drawn, const IndexRange* near, BandPieceSink& out,
                   void (*tick)());
