// SVG hatches (clipped line sets, patterns and symbols) and band-styled
// lines as groups of pieces.
#include <cmath>
#include <string>

#include "draw2d/Hatch.h"
#include "draw2d/LineLayout.h"
#include "parts/P_A_SVG.h"
#include "platform/MsvcFormat.h"

namespace {

// The clip-path ids and the choice of the short band line, per thread (as
// the drawing record): threads that write at once number their own paths.
int& ClipPathCounter()
{
    thread_local int counter = 0;
    return counter;
}

int64_t& ShortPieceCounter()
{
    thread_local int64_t counter = 0;
    return counter;
}

P2 MiddleOf(const Box2& b)
{
    return P2((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

Xml_E Comment(const std::wstring& text)
{
    Xml_E c;
    c.SetComment(text);
    return c;
}

// Each line of the set (points 2j and 2j + 1) through SvgLine.
void AddLines(Xml_E& group, const P2A& set, const MetricPBH& pen)
{
    for (int j = 0; j + 1 < set.GetCount(); j += 2)
        group.AddChild(SvgLine(set.GetAt(j), set.GetAt(j + 1), pen));
}

bool IsLineHatch(int code)
{
    return (code >= 0 && code <= 5) || (code >= 16 && code <= 18);
}

bool IsPeriodHatch(int code)
{
    return (code >= 21 && code <= 23) || (code >= 41 && code <= 53);
}

// Lines by the period table: solid ones with the pen, dashed ones with pen
// style 1 in a group of their own.
void AddPeriodLines(Xml_E& group, const P2A& set, const MetricPBH& pen)
{
    const int code = pen.GetHatch();
    Xml_E solid(L"g"), dashed(L"g");
    MetricPBH dashPen;
    dashPen.CopyFrom(pen);
    dashPen.SetStyle(1);
    for (int j = 0; j + 1 < set.GetCount(); j += 2) {
        const UINT style = HatchLineStyle(code, j / 2);
        if (style == PS_SOLID)
            solid.AddChild(SvgLine(set.GetAt(j), set.GetAt(j + 1), pen));
        else if (style == PS_DASH)
            dashed.AddChild(SvgLine(set.GetAt(j), set.GetAt(j + 1), dashPen));
    }
    if (solid.GetChildCount() > 0)
        group.AddChild(std::move(solid));
    if (dashed.GetChildCount() > 0) {
        dashed.AddAttribute(L"stroke-dasharray", SvgDashArrayText(1, pen.GetWidth()).Std());
        group.AddChild(std::move(dashed));
    }
}

// The symbol of a code about p: a circle or square of the radius
// r(f) = max(1, a f), or a circle of a fixed radius.
Xml_E Symbol(int code, const P2& p, double a, const MetricPBH& pen)
{
    const auto r = [a](double f) { return std::max(1.0, a * f); };
    const auto circle = [&](double radius) { return SvgCircleElement(p, radius, 0, pen); };
    const auto square = [&](double half) {
        return SvgRectCorners(P2(p.x - half, p.y - half), P2(p.x + half, p.y + half), 0, 0, 0, pen);
    };
    switch (code) {
    case 81: case 120: return circle(r(1));
    case 82: case 110: return circle(r(0.5));
    case 83: case 107: return circle(r(1.0 / 3));
    case 84: case 105: return circle(r(0.25));
    case 114: return circle(r(1 / std::sqrt(2.0)));
    case 85: return square(r(1.0 / 3));
    case 86: return square(r(0.25));
    case 87: return circle(1);
    case 88: return circle(0.6);
    default: return circle(0.3);
    }
}

// Symbols a apart along each line, a / 2 from its first end.
void AddSymbols(Xml_E& group, const P2A& set, const MetricPBH& pen)
{
    const double a = pen.GetInterval();
    if (pen.GetStyle() != 0)
        group.AddAttribute(L"stroke-dasharray", L"0");
    if (!(a > 0))
        return;
    for (int j = 0; j + 1 < set.GetCount(); j += 2) {
        const P2 p0 = set.GetAt(j), p1 = set.GetAt(j + 1);
        const double n = p0.Distance(p1) / a;
        for (double c = 0; c < n; ++c)
            group.AddChild(Symbol(pen.GetHatch(), p0 + (p1 - p0) * ((c + 0.5) / n), a, pen));
    }
}

// Two copies of the set turned by plus and minus atan(t) about its middle.
void AddLattice(Xml_E& group, const P2A& set, double t, const MetricPBH& pen)
{
    const double deg = std::atan(t) * 180 / M_PI;
    const P2 mid = MiddleOf(set.GetExtent());
    for (const double sign : {1.0, -1.0}) {
        P2A copy(set);
        RotatePointsAbout(copy, mid.x, mid.y, sign * deg);
        AddLines(group, copy, pen);
    }
}

// A rectangle filled with the brush colour.
void AddFilledBox(Xml_E& group, const P2& a, const P2& b, const MetricPBH& pen)
{
    const std::wstring color = SvgColorText(pen.MetricB::GetColor()).Std();
    group.AddAttribute(L"stroke", color);
    group.AddAttribute(L"fill", color);
    group.AddChild(SvgRectCorners(a, b, 0, 0, 0, pen));
}

// Band pieces as SVG elements. Wave arcs run the other way round than on a
// device: the path's sense is the negative-angle one.
class SvgBand : public BandPieceSink {
public:
    explicit SvgBand(Xml_E& group) : m_group(group) {}
    void Line(const P2& from, const P2& to) override
    {
        m_group.AddChild(SvgLineElement(from, to, 0, MetricPBH()));
    }
    void Arc(const P2& centre, const P2& start, const P2& end) override
    {
        m_group.AddChild(SvgArcPath(centre, centre.Distance(start), end, start));
    }

private:
    Xml_E& m_group;
};

} // namespace

Xml_E SvgHatchWrap(const Xml_E& element, int attr, const Box2& box, const MetricPBH& pen)
{
    if (attr == 0)
        return element;
    const std::wstring id = FormatText(L"Clip-Path-%04d", ++ClipPathCounter());
    Xml_E wrap(L"g");
    Xml_E shape(L"g");
    if (pen.GetStyle() == 5)
        shape.AddAttribute(L"stroke", L"none");
    shape.AddChild(element);
    wrap.AddChild(std::move(shape));
    Xml_E clip(L"clipPath");
    clip.AddAttribute(L"id", id);
    clip.AddChild(element);
    wrap.AddChild(std::move(clip));
    Xml_E hatch = SvgHatchGroup(box, pen);
    hatch.AddAttribute(L"clip-path", L"url(#" + id + L")");
    wrap.AddChild(std::move(hatch));
    return wrap;
}

Xml_E SvgHatchGroup(const Box2& box, const MetricPBH& pen)
{
    const int code = pen.GetHatch();
    P2A set;
    MakeHatchLines(set, box.minX, box.minY, box.maxX, box.maxY, code, pen.GetAngle(), pen.GetInterval());
    if (set.GetSize() > 0) {
        const P2 mid = MiddleOf(set.GetExtent()), target = MiddleOf(box);
        set.Move(P2(target.x - mid.x, target.y - mid.y));
    }
    if (code >= 21)
        return SvgOut::DrawHatch(set, pen);
    Xml_E group(L"g");
    group.AddChild(Comment(HatchCodeName(code)));
    if (IsLineHatch(code)) {
        group.AddAttribute(L"stroke", SvgColorText(pen.MetricB::GetColor()).Std());
        AddLines(group, set, pen);
    } else if (code == 12) {
        AddFilledBox(group, P2(box.minX, box.minY), P2(box.maxX, box.maxY), pen);
    } else if (code != 11) {
        group.AddChild(Comment(L"lbHatch == " + std::to_wstring(code)));
        AddLines(group, set, pen);
    }
    return group;
}

Xml_E SvgOut::DrawHatch(const P2A& lines, const MetricPBH& pen)
{
    if (lines.GetSize() == 0)
        return Comment(L"SvgOut::DrawHatch\tpoints.GetCount()==0");
    const int code = pen.GetHatch();
    Xml_E group(L"g");
    group.AddChild(Comment(HatchCodeName(code)));
    if (IsPeriodHatch(code)) {
        AddPeriodLines(group, lines, pen);
    } else if (IsSymbolHatch(code)) {
        AddSymbols(group, lines, pen);
    } else if (const double t = DiagHatchSlope(code); t != 0) {
        AddLattice(group, lines, t, pen);
    } else {
        const Box2 e = lines.GetExtent();
        AddFilledBox(group, P2(std::trunc(e.minX), std::trunc(e.minY)), P2(std::trunc(e.maxX), std::trunc(e.maxY)),
                     pen);
    }
    return group;
}

Xml_E SvgLineStyled(const P2& start, const P2& end, int penStyle, double /*penWidth*/, double unitWidth,
                    double unitLength)
{
    Xml_E group(L"g");
    SvgBand sink(group);
    const BandCells band = MakeBandCells(start, end, unitWidth, unitLength);
    if (band.n == 0)
        BandShortPiece(band, ShortPieceCounter()++, sink);
    else
        WalkBandCells(penStyle, band, IndexRange{0, band.n - 1}, nullptr, sink, nullptr);
    return group;
}

Xml_E SvgArcPath(const P2& centre, double radius, const P2& start, const P2& end)
{
    Xml_E e(L"path");
    const std::wstring r = SvgDoubleToCStr(radius).Std();
    e.AddAttribute(L"d", L"M" + SvgDoubleToCStr(start.x).Std() + L"," + SvgDoubleToCStr(start.y).Std() + L" A" + r +
                             L"," + r + L" " + SvgArcFlagText(centre, start, end).Std() + L" " +
                             SvgDoubleToCStr(end.x).Std() + L"," + SvgDoubleToCStr(end.y).Std());
    return e;
}
