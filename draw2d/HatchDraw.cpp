/*
 * Draws a hatch by building its line set, centring it on the area and choosing pens, symbols or a
 * filled box by the code. DrawHatchLines is the entry and handles the plain line codes and the
 * filled area itself; higher codes go on to DrawPatternHatch with the set already moved. The sets
 * reach beyond the area, so the result relies on the caller's clip path.
 */
#include <algorithm>
#include <cmath>

#include "draw2d/Hatch.h"
#include "draw2d/LOG_PBH.h"
#include "draw2d/LineLayout.h"
#include "draw2d/OutputDevice.h"
#include "draw2d/StyledLines.h"
#include "draw2d/TempObjects.h"

namespace {

P2 MiddleOf(const Box2& b)
{
    return P2((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

void DrawLines(CDC* dc, const P2A& set)
{
    // The bound j + 1 skips a last point without a partner. Coordinates are cut to whole pixels
    // only here, after all turning is done.
    for (int j = 0; j + 1 < set.GetCount(); j += 2)
        DrawLineStyled(dc, TruncPoint(set.GetAt(j)), TruncPoint(set.GetAt(j + 1)));
}

LOGPEN NullAsSolid(LOGPEN pen)
{
    // The plain and diagonal line hatches have to show even when the caller's pen is a null pen.
    if (pen.lopnStyle == PS_NULL)
        pen.lopnStyle = PS_SOLID;
    return pen;
}

LOGPEN WithColorAndWidth(LOGPEN pen, COLORREF color, int width)
{
    pen.lopnColor = color;
    pen.lopnWidth = POINT{width, 0};
    return pen;
}

// The rectangle normalised and enlarged by 1, painted with a null pen and
// a solid brush of the colour.
void PaintBox(CDC* dc, CRect box, const LOGPEN& pen, COLORREF color)
{
    LOGPEN none = pen;
    none.lopnStyle = PS_NULL;
    TempPen p(dc, none);
    TempBrush b(dc, MakeLogBrush(BS_SOLID, color));
    box.NormalizeRect();
    // With a null pen GDI's Rectangle stops one pixel short at the right and bottom, which the
    // enlargement makes up for: 10 to 20 is passed as 9 to 21.
    box.InflateRect(1, 1);
    dc->Rectangle(&box);
}

// The parameter range 0..1 of the segment p0-p1 that lies in the area;
// false when none does.
bool ClipParams(const P2& p0, const P2& p1, const DeviceArea& a, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double d[2] = {p1.x - p0.x, p1.y - p0.y};
    const double lo[2] = {a.left - p0.x, a.top - p0.y};
    const double hi[2] = {a.right - p0.x, a.bottom - p0.y};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to this pair of edges has no crossing to compute; it is either
        // between them or wholly outside.
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0)
                return false;
            continue;
        }
        // The two crossings are ordered so that the range can be narrowed whichever way the
        // segment runs. From (0, 0) to (100, 0), an area from 20 to 60 in x and -10 to 10 in y
        // leaves 0.2 to 0.6.
        double u = lo[k] / d[k], v = hi[k] / d[k];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    return t0 <= t1;
}

// The symbol of a code about (x, y): a circle or square of the radius
// r(f) = max(1, a f), or a dot of a fixed size.
void DrawSymbol(CDC* dc, int code, double x, double y, double a, COLORREF color)
{
    const auto r = [a](double f) { return std::max(1.0, a * f); };
    const auto box = [&](double before, double after) {
        return CRect(int(std::trunc(x - before)), int(std::trunc(y - before)), int(std::trunc(x + after)),
                     int(std::trunc(y + after)));
    };
    const auto ellipse = [&](double before, double after) {
        const CRect b = box(before, after);
        dc->Ellipse(&b);
    };
    const auto square = [&](double half) {
        const CRect b = box(half, half);
        dc->Rectangle(&b);
    };
    switch (code) {
    case 81: case 120: ellipse(r(1), r(1)); break;
    case 82: case 110: ellipse(r(0.5), r(0.5)); break;
    case 83: case 107: ellipse(r(1.0 / 3), r(1.0 / 3)); break;
    case 84: case 105: ellipse(r(0.25), r(0.25)); break;
    case 114: ellipse(r(1 / std::sqrt(2.0)), r(1 / std::sqrt(2.0))); break;
    case 85: square(r(1.0 / 3)); break;
    case 86: square(r(0.25)); break;
    case 87: {
        const int d03 = MillimeterToPixelMean(dc, 0.3);
        ellipse(d03 + 1, d03);
        break;
    }
    case 88: {
        const int d02 = MillimeterToPixelMean(dc, 0.2);
        ellipse(d02 + 1, d02 + 1);
        break;
    }
    default: {
        const int d01 = MillimeterToPixelMean(dc, 0.1);
        // Where the smallest dot comes out as 0 pixels a single pixel is set, so it stays visible
        // on coarse devices.
        if (d01 == 0)
            dc->SetPixel(int(std::trunc(x)), int(std::trunc(y)), color);
        else
            ellipse(d01 + 1, d01);
        break;
    }
    }
}

// Symbols a apart along each line, a / 2 from its first end; with an
// area, only those whose box may reach it.
void DrawSymbols(CDC* dc, int code, const P2A& set, double a, COLORREF color, const RECT* area)
{
    if (!(a > 0))
        return;
    // The largest symbol radius is the greater of a and the 0.3 dot plus 1; 2 more allow for
    // cutting to whole pixels. A larger symbol added to DrawSymbol needs a larger reach, or
    // symbols at the edge of the area would be missing.
    const double reach = std::max(a, MillimeterToPixelMean(dc, 0.3) + 1.0) + 2;
    const DeviceArea clip = area ? Inflate(DeviceArea{double(std::min(area->left, area->right)),
                                                      double(std::min(area->top, area->bottom)),
                                                      double(std::max(area->left, area->right)),
                                                      double(std::max(area->top, area->bottom))},
                                           reach)
                                 : DeviceArea{};
    for (int j = 0; j + 1 < set.GetCount(); j += 2) {
        const P2 p0 = set.GetAt(j), p1 = set.GetAt(j + 1);
        // A line of 100 with a = 20 gives n = 5 and symbols at 10, 30, 50, 70 and 90. A line of no
        // length gives n = 0 and last = -1, so the loop with its division by n is not entered.
        const double n = p0.Distance(p1) / a;
        double first = 0, last = std::ceil(n) - 1;
        double t0 = 0, t1 = 1;
        if (area) {
            if (!ClipParams(p0, p1, clip, t0, t1))
                continue;
            // Turns the visible range into symbol numbers, rounded outwards so that none at the
            // edge is lost: 0.2 to 0.6 with n = 5 gives 0 to 3.
            first = std::max(0.0, std::floor(t0 * n - 0.5));
            last = std::min(last, std::ceil(t1 * n - 0.5));
        }
        for (double c = first; c <= last && c < n; ++c) {
            const P2 p = p0 + (p1 - p0) * ((c + 0.5) / n);
            DrawSymbol(dc, code, p.x, p.y, a, color);
        }
    }
}

// Two copies of the set turned by plus and minus atan(t) about its middle.
void DrawDiagLattice(CDC* dc, const P2A& set, double t)
{
    // RotatePointsAbout takes degrees. A slope of 1, as for code 150, gives copies at plus and
    // minus 45 degrees.
    const double deg = std::atan(t) * 180 / M_PI;
    const P2 mid = MiddleOf(set.GetExtent());
    for (const double sign : {1.0, -1.0}) {
        P2A copy(set);
        RotatePointsAbout(copy, mid.x, mid.y, sign * deg);
        DrawLines(dc, copy);
    }
}

void DrawPeriodLines(CDC* dc, const P2A& set, const LOGPEN& pen, int code, COLORREF color, int width)
{
    for (int j = 0; j + 1 < set.GetCount(); j += 2) {
        LOGPEN p = WithColorAndWidth(pen, color, width);
        // j counts points, so j / 2 is the line number. The style changes from line to line, which
        // is why each one gets its own pen.
        p.lopnStyle = HatchLineStyle(code, j / 2);
        TempPen own(dc, p);
        DrawLineStyled(dc, TruncPoint(set.GetAt(j)), TruncPoint(set.GetAt(j + 1)));
    }
}

} // namespace

bool DrawHatchLines(CDC* dc, const RECT& area, const LOGPEN& pen, const LOGBRUSH& brush, double angle,
                    double spacing)
{
    const int code = int(brush.lbHatch);
    P2A set;
    // bottom and top are passed as the lower and upper y; the middle and the diagonal come out the
    // same either way round.
    MakeHatchLines(set, area.left, area.bottom, area.right, area.top, code, angle, spacing);
    // The line groups run past the lower end, so the middle of the set is not that of the area:
    // for a box 400 high with e = 255, 33 lines at spacing 18 run from -55 to 521, with their
    // middle at 233 instead of 200.
    const P2 mid = MiddleOf(set.GetExtent());
    set.Move(P2((area.left + area.right) / 2 - mid.x, (area.top + area.bottom) / 2 - mid.y));
    const int width = CurrentLogPBH().GetHatchWidth();
    if ((code >= 0 && code <= 5) || (code >= 16 && code <= 18)) {
        TempPen own(dc, WithColorAndWidth(NullAsSolid(pen), brush.lbColor, width));
        DrawLines(dc, set);
    } else if (code == 12) {
        PaintBox(dc, CRect(area.left, area.top, area.right, area.bottom), WithColorAndWidth(pen, brush.lbColor, width),
                 brush.lbColor);
    } else if (unsigned(code) >= 21) {
        // Seen as unsigned, a negative code is a large number and also comes here, where it ends
        // in the white box.
        DrawPatternHatch(dc, set, pen, brush, angle, spacing, &area);
    } else if (code != 11) {
        DrawLines(dc, set);
    }
    return true;
}

bool DrawPatternHatch(CDC* dc, const P2A& lines, const LOGPEN& pen, const LOGBRUSH& brush, double /*angle*/,
                      double spacing, const RECT* area)
{
    // DrawHatchLines does not pass this result on; it returns true for an empty set as well.
    if (lines.IsEmpty())
        return false;
    const int code = int(brush.lbHatch);
    const COLORREF color = brush.lbColor;
    const int width = CurrentLogPBH().GetHatchWidth();
    if ((code >= 21 && code <= 23) || (code >= 41 && code <= 53)) {
        DrawPeriodLines(dc, lines, pen, code, color, width);
    } else if (IsSymbolHatch(code)) {
        TempPen solid(dc, MakeLogPen(PS_SOLID, width, color));
        // The hollow brush leaves the inside of circles and squares unpainted, so only their
        // outlines cover the background.
        TempBrush hollow(dc, MakeLogBrush(BS_HOLLOW, RGB(255, 255, 255)));
        DrawSymbols(dc, code, lines, spacing, color, area);
    } else if (const double t = DiagHatchSlope(code); t != 0) {
        TempPen own(dc, WithColorAndWidth(NullAsSolid(pen), color, width));
        DrawDiagLattice(dc, lines, t);
    } else {
        const Box2 e = lines.GetExtent();
        PaintBox(dc, CRect(int(e.minX), int(e.minY), int(e.maxX), int(e.maxY)), MakeLogPen(PS_NULL, 0, 0xFFFFFF),
                 RGB(255, 255, 255));
    }
    return true;
}
