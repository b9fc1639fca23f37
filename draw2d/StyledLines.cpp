#include "draw2d/StyledLines.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "draw2d/Hatch.h"
#include "draw2d/LOG_PBH.h"
#include "draw2d/LineLayout.h"
#include "draw2d/OutputDevice.h"
#include "draw2d/TempObjects.h"
#include "geometry/P3A.h"
#include "system/DeviceCaps.h"
#include "system/Message.h"

namespace {

// The pattern phase of dashed segments and the choice of the short band
// line, per thread: threads that draw at once keep their own dashes.
int64_t& DashCounter()
{
    thread_local int64_t counter = 0;
    return counter;
}

int64_t& ShortLineCounter()
{
    thread_local int64_t counter = 0;
    return counter;
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// The pen's place; without an attribute handle the end, so the pen is
// always moved to the start.
POINT CurrentPosition(CDC* dc, POINT end)
{
    return HasAttribute(dc) ? POINT(dc->GetCurrentPosition()) : end;
}

DeviceArea DeviceOf(CDC* dc)
{
    return DeviceArea{0, 0, double(dc->GetDeviceCaps(HORZRES)), double(dc->GetDeviceCaps(VERTRES))};
}

// The short-segment rule of a pen that is not solid: the end moved out to
// at least 2.5 times the length, unless the end's x falls in an odd band
// of 0.5 mm.
POINT LengthenShort(CDC* dc, POINT from, POINT to)
{
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double len = std::hypot(dx, dy);
    const int halfMM = MillimeterToPixelMean(dc, 0.5);
    if (!(len < 5 || len < halfMM))
        return to;
    // A device of under 51 dpi has no 0.5 mm pixel: no band to test.
    if (halfMM != 0 && (to.x / halfMM) % 2 == 1)
        return to;
    const double f = std::max(2.5, (len + 3) / (len == 0 ? 1 : len));
    return TruncPoint(P2(from.x + dx * f, from.y + dy * f));
}

bool BoxMisses(POINT from, POINT to, const DeviceArea& area)
{
    const double minX = std::min(from.x, to.x) - 1.0, maxX = std::max(from.x, to.x) + 1.0;
    const double minY = std::min(from.y, to.y) - 1.0, maxY = std::max(from.y, to.y) + 1.0;
    return maxX < area.left || minX > area.right || maxY < area.top || minY > area.bottom;
}

// The moves of a walk onto the context.
class DevicePath : public PenPath {
public:
    explicit DevicePath(CDC* dc) : m_dc(dc) {}
    void MoveTo(POINT p) override { m_dc->MoveTo(p); }
    void LineTo(POINT p) override { m_dc->LineTo(p); }

private:
    CDC* m_dc;
};

// Band pieces onto the context: lines as segments, arcs as straight pieces.
class DeviceBand : public BandSink {
public:
    explicit DeviceBand(CDC* dc) : m_dc(dc) {}
    void Line(POINT from, POINT to) override { DrawLineSegment(m_dc, from, to); }
    void Arc(POINT centre, POINT start, POINT end) override { DrawArcSegments(m_dc, centre, start, end); }

private:
    CDC* m_dc;
};

void PeekQueue()
{
    // Looks only on a thread with a main window: the user-interface thread.
    PeekMessageOnce();
}

// The arc's points at the step, truncated.
void ArcPoints(CPointArray& out, POINT centre, POINT start, POINT end, double step)
{
    P2A pts;
    pts.AddArc(P2(centre.x, centre.y), P2(start.x, start.y), P2(end.x, end.y), step);
    out.RemoveAll();
    for (const P2& p : pts)
        out.Add(CPoint(TruncPoint(p)));
}

double Clamp(double v, double lo, double hi)
{
    // A step that is no number is left to the automatic one.
    return v != v ? v : std::clamp(v, lo, hi);
}

double Radius(POINT centre, POINT start)
{
    return std::hypot(double(start.x) - centre.x, double(start.y) - centre.y);
}

} // namespace

bool DrawLineSegment(CDC* dc, POINT from, POINT to)
{
    if (!dc)
        return false;
    if (SamePoint(from, to))
        return true;
    if (to.x < from.x || to.y < from.y)
        std::swap(from, to);
    const LOGPEN pen = dc->GetCurrentPen()->Desc();
    const UINT style = pen.lopnStyle;
    if (style != PS_SOLID)
        to = LengthenShort(dc, from, to);
    const DeviceArea area = EnlargedDeviceArea(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    if (style == PS_SOLID || style > 4 || BoxMisses(from, to, area) || dc->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE) {
        if (!SamePoint(CurrentPosition(dc, to), from))
            dc->MoveTo(from);
        dc->LineTo(to);
        return true;
    }
    const double step = DashStep(pen.lopnWidth.x);
    TempPen solid(dc, MakeLogPen(PS_SOLID, pen.lopnWidth.x, pen.lopnColor));
    int64_t& counter = DashCounter();
    if (!SamePoint(CurrentPosition(dc, to), from)) {
        dc->MoveTo(from);
        counter = 0;
    }
    DevicePath path(dc);
    WalkDashes(int(style), from, to, step, counter, &area, path);
    return true;
}

bool DrawLineStyled(CDC* dc, POINT from, POINT to)
{
    const LOG_PBH pbh = CurrentLogPBH();
    const int unitWidth = pbh.GetUnitWidth();
    if (unsigned(pbh.GetPenStyle()) < 10 || unitWidth < 1 || unitWidth < pbh.GetPenWidth())
        return DrawLineSegment(dc, from, to);
    if (!dc)
        return false;
    const BandCells band = MakeBandCells(from, to, unitWidth, pbh.GetUnitLength());
    DeviceBand sink(dc);
    if (band.n == 0) {
        BandShortPiece(band, ShortLineCounter()++, sink);
        return true;
    }
    const DeviceArea device = DeviceOf(dc);
    const IndexRange drawn =
        dc->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY ? CellsNear(band, device) : IndexRange{0, band.n - 1};
    // Pieces reach at most the band's half width beyond the cell corners;
    // a short dashed piece is lengthened by up to 2.5 times.
    const double margin = band.h + 3 + 2.5 * std::max(5, MillimeterToPixelMean(dc, 0.5));
    const IndexRange near =
        CellsNear(band, Inflate(EnlargedDeviceArea(int(device.right), int(device.bottom)), margin));
    WalkBandCells(pbh.GetPenStyle(), band, drawn, &near, sink, PeekQueue);
    return true;
}

bool DrawPolylineStyled(CDC* dc, const POINT* pts, int n)
{
    for (int i = 1; i < n; ++i)
        DrawLineStyled(dc, pts[i - 1], pts[i]);
    return true;
}

bool DrawRectStyled(CDC* dc, const RECT& r)
{
    const POINT pts[] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
    return DrawPolylineStyled(dc, pts, 5);
}

bool ArcToPoints(CPointArray& out, POINT centre, POINT start, POINT end)
{
    const double r = Radius(centre, start);
    double step = r > 1 ? 360 / r : 120;
    const LOG_PBH pbh = CurrentLogPBH();
    if (unsigned(pbh.GetPenStyle()) >= 10)
        step = 360 / (3 * r / pbh.GetUnitLength());
    ArcPoints(out, centre, start, end, Clamp(step, 5, 120));
    return true;
}

bool DrawArcSegments(CDC* dc, POINT centre, POINT start, POINT end)
{
    const double r = Radius(centre, start);
    double step = Clamp(r > 1 ? 360 / r : 90, 5, 90);
    if (CurrentLogPBH().GetPenStyle() == 0)
        step = -1;
    CPointArray pts;
    ArcPoints(pts, centre, start, end, step);
    for (INT_PTR i = 1; i < pts.GetSize(); ++i)
        DrawLineSegment(dc, pts[i - 1], pts[i]);
    return true;
}

bool DrawArcStyled(CDC* dc, POINT centre, POINT start, POINT end)
{
    if (CurrentLogPBH().GetPenStyle() != 0) {
        CPointArray pts;
        ArcToPoints(pts, centre, start, end);
        return DrawPolylineStyled(dc, pts.GetData(), int(pts.GetSize()));
    }
    if (!dc)
        return false;
    const LONG r = TruncPixel(Radius(centre, start));
    const CRect box(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    TempBrush hollow(dc, MakeLogBrush(BS_HOLLOW, RGB(255, 255, 255)));
    if (SamePoint(start, end))
        dc->Ellipse(&box);
    else
        dc->Arc(box.left, box.top, box.right, box.bottom, end.x, end.y, start.x, start.y);
    return true;
}

bool BeginPathIfHatched(CDC* dc)
{
    if (!dc || dc->GetCurrentBrush()->Desc().lbStyle != BS_HATCHED)
        return false;
    dc->BeginPath();
    return true;
}

namespace {

// The hatch spacing (pixels) and angle (degrees) of the current record, or
// of a platform hatch style of the brush; brush takes the record's code.
std::pair<double, double> HatchSpacingAndAngle(CDC* dc, LOGBRUSH& brush, double scale, double angleOffset)
{
    const LOG_PBH pbh = CurrentLogPBH();
    if (pbh.GetHatchCode() > 5) {
        brush.lbHatch = uintptr_t(pbh.GetHatchCode());
        const double interval = pbh.GetHatchInterval();
        const double offset = std::trunc(angleOffset);
        if (interval < 0)
            return {std::max(1, MillimeterToPixelMean(dc, -interval)), pbh.GetHatchAngle() + offset};
        return {std::max(1.0, interval * scale), -pbh.GetHatchAngle() - offset};
    }
    double spacing = MillimeterToPixelMean(dc, 2.25);
    const auto style = brush.lbHatch;
    if (style == HS_FDIAGONAL || style == HS_BDIAGONAL || style == HS_DIAGCROSS)
        spacing /= std::sqrt(2.0);
    return {std::max(1.0, spacing), 0.0};
}

} // namespace

bool FillPathHatch(CDC* dc, const RECT& area, double scale, double angleOffset)
{
    if (!dc)
        return false;
    const LOGPEN pen = dc->GetCurrentPen()->Desc();
    LOGBRUSH brush = dc->GetCurrentBrush()->Desc();
    if (brush.lbStyle != BS_HATCHED)
        return false;
    dc->EndPath();
    dc->SelectClipPath(RGN_COPY);
    const auto [spacing, angle] = HatchSpacingAndAngle(dc, brush, scale, angleOffset);
    DrawHatchLines(dc, area, pen, brush, angle, spacing);
    dc->SelectClipRgn(nullptr);
    return true;
}
