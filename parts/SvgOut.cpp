// SVG output: number and attribute texts, the element writers and the
// document of a parts list.
#include <atomic>
#include <cmath>
#include <string>

#include "parts/BuildStamp.h"
#include "parts/P_A_SVG.h"
#include "platform/MsvcFormat.h"
#include "platform/SysTime.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/TimeText.h"
#include "system/Xml_Out.h"

namespace {

// Limit below which a diagonal or a text angle counts as zero.
constexpr double kTiny = 1e-7;
// Millimetres to pixels at 90 per inch.
constexpr double kPixelsPerMillimetre = 3.543307;
const wchar_t kTimeFormat[] = L"%Y/%m/%d %H:%M:%S";

CString D15(double x)
{
    // Fixed at 15, whatever precision is configured; S below follows the setting instead.
    return DoubleToCStr(x, 15);
}

CString S(double x)
{
    return SvgDoubleToCStr(x);
}

CString XY(const P2& p)
{
    return S(p.x) + L"," + S(p.y);
}

Box2 BoxOf(const P2A& points)
{
    // An empty list gets a zero box, so GetExtent is not asked about a list without points.
    return points.GetSize() == 0 ? Box2{} : points.GetExtent();
}

// ---- The header ----

thread_local const SvgHeaderTexts* t_headerTexts = nullptr;

SvgHeaderTexts HeaderTexts()
{
    // Texts set for the calling thread replace all three values; otherwise they are taken from the
    // build, the module path and the clock.
    if (t_headerTexts)
        return *t_headerTexts;
    return SvgHeaderTexts{BuildTimeText(), GetModulePath(nullptr).Std(),
                          NowToText(kTimeFormat)};
}

std::wstring Padded(const wchar_t* key)
{
    std::wstring text = key;
    // The resize pads short keys but would also cut one longer than 13 characters; the keys used
    // here have three or four.
    text.resize(13, L' ');
    return text;
}

// The header lines before the scale is known, each ending in CR LF.
std::wstring HeaderStart(const Box3& extent, const wchar_t* path)
{
    const SvgHeaderTexts texts = HeaderTexts();
    const std::wstring crlf = L"\r\n";
    std::wstring h;
    h += L"SVG Exporter \t1.10\t2014/12/24 23:42:17\tP_A_SVG" + crlf;
    h += Padded(L"EXE") + L"\t    \t" + texts.buildTime + L"\t" + texts.programPath + crlf;
    h += Padded(L"Time") + L"\t    \t" + texts.now + crlf;
    // The extent comes from the model before scaling, so W (along x) and D (along y) are in model
    // units.
    h += Padded(L"Size") + L"\tW = " + D15(extent.max.x - extent.min.x).Std() + L"\tD = " +
         D15(extent.max.y - extent.min.y).Std() + crlf;
    h += Padded(L"Save") + L"\t" + (path ? path : L"") + crlf;
    h += L"Quelt for Linux\t\tKAVO" + crlf;
    h += L"変換精度\t" + std::to_wstring(SvgOut_GetPrecision()) + crlf;
    h += L"UNICODE \t" + texts.programPath + crlf;
    return h;
}

// ---- Parts ----

// The pen of a part's elements: units and hatch interval scaled with the
// model, the hatch angle negated (y is mirrored), small units raised.
MetricPBH ElementPen(const Parts1& part, double scale)
{
    // Works on a copy, so the part keeps its own values. The pen width is not scaled here, only
    // the units and the interval.
    MetricPBH pen;
    pen.CopyFrom(static_cast<const MetricPBH&>(part));
    const int style = pen.GetStyle();
    const double unitWidth = pen.GetUnitWidth() * scale;
    const double unitLength = pen.GetUnitLength() * scale;
    const double interval = pen.GetInterval() * scale;
    // The limit of 10 applies after scaling: a unit width of 2 at scale 4 gives 8 and is replaced
    // by 3, or by 6 for styles 11, 13 and 14, while at scale 5 it gives 10 and is kept. The length
    // below has its own style list, with 12 in place of 13.
    pen.SetUnitWidth(unitWidth >= 10 ? unitWidth : (style == 11 || style == 13 || style == 14) ? 6 : 3);
    pen.SetUnitLength(unitLength >= 10 ? unitLength : (style == 11 || style == 12 || style == 14) ? 6 : 3);
    pen.SetInterval(interval >= 10 ? interval : 10);
    pen.SetAngle(-pen.GetAngle());
    return pen;
}

P2 Flat(const P3& p)
{
    return P2(p.x, p.y);
}

P2A FlatPolygon(const P3A& polygon)
{
    P2A out;
    // Dropping z projects the polygon onto the xy plane.
    for (const P3& p : polygon)
        out.Add(Flat(p));
    return out;
}

// Face lists and circles are written unless they are invisible: attribute 0
// under pen style 5.
bool Shown(int attr, const MetricPBH& pen)
{
    return attr != 0 || pen.GetStyle() != 5;
}

void AddFaces(Xml_E& group, const Parts1& part, const MetricPBH& pen)
{
    // The three face lists are written one after the other, and SVG paints later elements over
    // earlier ones, so the order of these loops decides what covers what.
    for (int i = 0; i < part.GetFace1Count(); ++i) {
        const Face f = part.GetFace1(i);
        if (f.m_vertices.GetSize() == 0 || !Shown(f.m_attr, pen))
            continue;
        P2A smooth;
        // These faces hold only guide points; the spline turns them into a dense polyline, which
        // is how an ellipse stored by four points gets its curve back.
        P3A::P3A_FromP3List(part.GetFace1Polygon(i)).SplineToP2A(smooth, 20);
        group.AddChild(SvgPolyline(smooth, f.m_attr, pen));
    }
    for (int i = 0; i < part.GetFace0Count(); ++i) {
        const Face f = part.GetFace0(i);
        if (f.m_vertices.GetSize() != 0 && Shown(f.m_attr, pen))
            group.AddChild(SvgPolyline(FlatPolygon(part.GetFace0Polygon(i)), f.m_attr, pen));
    }
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        const Face f = part.GetFace(i);
        // A polygon element closes itself, so the first point need not be repeated here.
        if (f.m_vertices.GetSize() != 0 && Shown(f.m_attr, pen))
            group.AddChild(SvgPolygon(FlatPolygon(part.GetFacePolygon(i)), f.m_attr, pen));
    }
}

void AddCircles(Xml_E& group, const Parts1& part, const MetricPBH& pen)
{
    for (int i = 0; i < part.GetCircleCount(); ++i) {
        const Circle c = part.GetCircle(i);
        if (!Shown(c.m_attr, pen))
            continue;
        const P3 start = part.GetVertex(c.m_start), end = part.GetVertex(c.m_end);
        const P2 centre = Flat(part.GetVertex(c.m_center));
        // Identical start and end vertices mark a full circle. It needs a circle element because
        // an SVG arc with equal end points draws nothing. The comparison is exact, so even a
        // slight difference makes an arc.
        if (start.x == end.x && start.y == end.y && start.z == end.z)
            group.AddChild(SvgCircleElement(centre, c.m_radius, c.m_attr, pen));
        else
            group.AddChild(SvgArcElement(centre, c.m_radius, Flat(start), Flat(end), c.m_attr, pen));
    }
}

// Takes no pen, so the visibility test for faces and circles does not apply to texts.
void AddTexts(Xml_E& group, const Parts1& part)
{
    for (int i = 0; i < part.GetTextCount(); ++i) {
        const P3 p = part.GetTextPos(i);
        Xml_E text(L"text");
        text.SetText(part.GetText(i).m_text);
        text.AddAttribute(L"x", D15(p.x).Std());
        text.AddAttribute(L"y", D15(p.y).Std());
        text.AddAttribute(L"text-anchor", L"middle");
        group.AddChild(std::move(text));
    }
    for (int i = 0; i < part.GetTextHCount(); ++i) {
        const TextH t = part.GetTextH(i);
        const P2 anchor = Flat(part.GetTextHPos(i));
        // A face name starting with @ means vertical writing, which needs a quarter turn more.
        // With angle 0 and character angle 10 the element gets angle 100 and slant -10.
        if (!t.m_faceName.empty() && t.m_faceName[0] == L'@')
            group.AddChild(SvgTextElement(anchor, t.m_text, true, t.m_height, t.m_angle + 90 + t.m_charAngle,
                                          -t.m_charAngle, t.m_faceName));
        else
            group.AddChild(
                SvgTextElement(anchor, t.m_text, false, t.m_height, t.m_angle, t.m_charAngle, t.m_faceName));
    }
    for (int i = 0; i < part.GetTextVCount(); ++i) {
        const TextV t = part.GetTextV(i);
        group.AddChild(SvgTextElement(Flat(part.GetTextVPos(i)), t.m_text, true, t.m_height, t.m_angle,
                                      t.m_charAngle, t.m_faceName));
    }
}

std::wstring Hex8(COLORREF c)
{
    // Prints the raw COLORREF with red in the lowest byte: pure red is 000000ff here but #ff0000
    // in the stroke attribute.
    return FormatText(L"%08x", unsigned(c));
}

// The group of one part: its pen as attributes and comments, then its
// elements.
Xml_E PartGroup(const Parts1& part, double scale, double strokeWidth)
{
    Xml_E group(L"g");
    group.AddAttribute(L"stroke", SvgColorText(part.MetricP::GetColor()).Std());
    // The comments record the part's own unscaled values, which the attributes and elements show
    // only after scaling, limiting or rounding.
    const std::wstring comments[] = {
        L"Layer  =" + part.GetName().Std(),
        L"PColor =" + Hex8(part.MetricP::GetColor()),
        L"PStyle =" + std::to_wstring(part.MetricP::GetStyle()),
        L"PWidth =" + D15(part.MetricP::GetWidth()).Std(),
        L"UWidth =" + D15(part.GetUnitWidth()).Std(),
        L"ULength=" + D15(part.GetUnitLength()).Std(),
        L"HInt   =" + D15(part.GetInterval()).Std(),
    };
    for (const std::wstring& c : comments) {
        Xml_E comment;
        comment.SetComment(c);
        group.AddChild(std::move(comment));
    }
    const double width = part.MetricP::GetWidth() * kPixelsPerMillimetre;
    // A thin pen writes no width and inherits the one of the drawing group: 0.25 mm is about 0.89
    // pixels and is left out, 0.5 mm is about 1.77 and is written.
    if (width > 1)
        group.AddAttribute(L"stroke-width", D15(width).Std());
    const int style = part.MetricP::GetStyle();
    // Dashes are sized by the drawing's common stroke width, not by the part's own. Styles outside
    // 1 to 4 get no dash attribute.
    if (style >= 1 && style <= 4)
        group.AddAttribute(L"stroke-dasharray", SvgDashArrayText(style, strokeWidth).Std());
    // Made after the comments and attributes, which use the unscaled part; the elements below take
    // the scaled pen.
    const MetricPBH pen = ElementPen(part, scale);
    AddFaces(group, part, pen);
    AddCircles(group, part, pen);
    for (int i = 0; i < part.GetLineCount(); ++i)
        group.AddChild(SvgLine(Flat(part.GetLineStart(i)), Flat(part.GetLineEnd(i)), pen));
    AddTexts(group, part);
    return group;
}

double Diagonal(const Box3& b)
{
    return b.min.Distance(b.max);
}

} // namespace

// ---- Numbers and texts ----

int SvgOut_GetPrecision()
{
    // Shared by all threads, so that the profile is not read for every number written. The two
    // atomics are not updated together, but the worst outcome is an extra read or a slightly older
    // value.
    static std::atomic<int> cached{-1};
    static std::atomic<DWORD> readAt{0};
    const DWORD now = GetTickCount();
    int precision = cached.load(std::memory_order_relaxed);
    // The division drops fractions, so the value is read again once it is at least 11 seconds old.
    // The unsigned subtraction stays right when the tick count wraps to 0. A negative setting is
    // never treated as cached.
    if (precision < 0 || (now - readAt.load(std::memory_order_relaxed)) / 1000 > 10) {
        precision = GetProductInt(L"Dec", L"SvgOut::Precision", 15);
        cached.store(precision, std::memory_order_relaxed);
        readAt.store(now, std::memory_order_relaxed);
    }
    return precision;
}

CString SvgDoubleToCStr(double x)
{
    return DoubleToCStr(x, SvgOut_GetPrecision());
}

CString SvgColorText(COLORREF color)
{
    // COLORREF keeps red in the low byte, so the bytes are taken from the bottom up: 0x00102030
    // becomes #302010.
    return CString(FormatText(L"#%02x%02x%02x", unsigned(color & 0xFF), unsigned(color >> 8 & 0xFF),
                              unsigned(color >> 16 & 0xFF)));
}

CString SvgDashArrayText(int penStyle, double width)
{
    // The lengths are cut to whole numbers: width 0.7 gives s = 3 and l = 10, so style 3 reads "10
    // 3 3 3 ". Below a width of 0.2 the short length becomes 0.
    const long long s = (long long)(5 * width), l = (long long)(15 * width);
    const auto join = [](std::initializer_list<long long> values) {
        std::wstring text;
        for (long long v : values)
            text += std::to_wstring(v) + L" ";
        return CString(text);
    };
    switch (penStyle) {
    case 1: return join({l, l});
    case 2: return join({s, s});
    case 3: return join({l, s, s, s});
    case 4: return join({l, s, s, s, s, s});
    default: return CString(L"0");
    }
}

CString SvgArcFlagText(const P2& centre, const P2& start, const P2& end)
{
    const double as = -centre.Angle(start) * 180 / M_PI;
    double ae = -centre.Angle(end) * 180 / M_PI;
    // Keeps the end angle from lying before the start. From 300 to 30 the end becomes 390 and the
    // difference 90.
    if (as > ae)
        ae += 360;
    // The middle digit is SVG's large-arc flag, the last its sweep flag. A span of 240 degrees
    // sets the large-arc flag; exactly 180 does not.
    return CString(ae - as > 180 ? L"0 1,0" : L"0 0,0");
}

CString SvgPointsText(const P2A& points)
{
    std::wstring text;
    // Each point is followed by a blank, the last one too; no points give an empty text.
    for (const P2& p : points)
        text += XY(p).Std() + L" ";
    return CString(text);
}

// ---- Elements ----

Xml_E SvgPolyline(const P2A& points, int attr, const MetricPBH& pen)
{
    Xml_E e(L"polyline");
    e.AddAttribute(L"points", SvgPointsText(points).Std());
    // The box goes along with the element so that the hatch helper knows the area covered by the
    // points.
    return SvgHatchWrap(e, attr, BoxOf(points), pen);
}

Xml_E SvgPolygon(const P2A& points, int attr, const MetricPBH& pen)
{
    Xml_E e(L"polygon");
    e.AddAttribute(L"points", SvgPointsText(points).Std());
    return SvgHatchWrap(e, attr, BoxOf(points), pen);
}

Xml_E SvgCircleElement(const P2& centre, double radius, int attr, const MetricPBH& pen)
{
    Xml_E e(L"circle");
    e.AddAttribute(L"cx", S(centre.x).Std());
    e.AddAttribute(L"cy", S(centre.y).Std());
    e.AddAttribute(L"r", S(radius).Std());
    const Box2 box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    return SvgHatchWrap(e, attr, box, pen);
}

Xml_E SvgArcElement(const P2& centre, double radius, const P2& start, const P2& end, int attr,
                    const MetricPBH& pen)
{
    // The box is that of the full circle, even for a short arc: centre (0, 0) and radius 5 always
    // give -5 to 5 on both axes.
    const Box2 box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    return SvgHatchWrap(SvgArcPath(centre, radius, start, end), attr, box, pen);
}

Xml_E SvgRect(const P2& corner, const P2& size, double rx, double ry, int attr, const MetricPBH& pen)
{
    Xml_E e(L"rect");
    e.AddAttribute(L"x", S(corner.x).Std());
    e.AddAttribute(L"y", S(corner.y).Std());
    e.AddAttribute(L"width", S(size.x).Std());
    e.AddAttribute(L"height", S(size.y).Std());
    // SVG takes a missing ry from rx, so equal radii are written once and ry appears only when it
    // differs. Two zero radii write neither.
    if (rx != 0 || ry != 0) {
        e.AddAttribute(L"rx", S(rx).Std());
        if (ry != rx)
            e.AddAttribute(L"ry", S(ry).Std());
    }
    const Box2 box{corner.x, corner.y, corner.x + size.x, corner.y + size.y};
    return SvgHatchWrap(e, attr, box, pen);
}

Xml_E SvgRectCorners(const P2& a, const P2& b, double rx, double ry, int attr, const MetricPBH& pen)
{
    // The corners may come in any order, while SVG allows no negative size: (5, 1) and (2, 4) give
    // the corner (2, 1) and the size 3 by 3.
    const P2 low(std::min(a.x, b.x), std::min(a.y, b.y));
    return SvgRect(low, P2(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), rx, ry, attr, pen);
}

Xml_E SvgLineElement(const P2& start, const P2& end, int attr, const MetricPBH& pen)
{
    Xml_E e(L"line");
    e.AddAttribute(L"x1", S(start.x).Std());
    e.AddAttribute(L"y1", S(start.y).Std());
    e.AddAttribute(L"x2", S(end.x).Std());
    e.AddAttribute(L"y2", S(end.y).Std());
    // The ends are sorted per axis, since a line may run in any direction but the box needs its
    // minimum first.
    const Box2 box{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                   std::max(start.y, end.y)};
    return SvgHatchWrap(e, attr, box, pen);
}

Xml_E SvgLine(const P2& start, const P2& end, const MetricPBH& pen)
{
    const int style = pen.GetStyle();
    // A styled line needs a style from 10 up and a unit at least 1 wide and no narrower than the
    // pen. Pens from ElementPen have a unit width of 3 or more, so for them the style and the pen
    // width decide.
    if (style < 10 || pen.GetUnitWidth() < 1 || pen.GetWidth() > pen.GetUnitWidth())
        return SvgLineElement(start, end, 0, pen);
    return SvgLineStyled(start, end, style, pen.GetWidth(), pen.GetUnitWidth(), pen.GetUnitLength());
}

Xml_E SvgTextElement(const P2& anchor, const std::wstring& text, bool vertical, double height, double angle,
                     double slant, const std::wstring& faceName)
{
    // Names with and without @ lead to the same family, because the writing direction comes from
    // the vertical flag. A face not listed here gets no font-family attribute.
    static const struct {
        const wchar_t* face;
        const wchar_t* family;
    } families[] = {{L"ＭＳ ゴシック", L"MS-Gothic"},   {L"@ＭＳ ゴシック", L"MS-Gothic"},
                    {L"ＭＳ 明朝", L"MS-Mincho"},       {L"@ＭＳ 明朝", L"MS-Mincho"},
                    {L"ＭＳ Pゴシック", L"MS-PGothic"}, {L"@ＭＳ Pゴシック", L"MS-PGothic"},
                    {L"ＭＳ P明朝", L"MS-PMincho"},     {L"@ＭＳ P明朝", L"MS-PMincho"}};
    Xml_E e(L"text");
    e.SetText(text);
    if (vertical)
        e.AddAttribute(L"writing-mode", L"tb");
    e.AddAttribute(L"text-anchor", L"middle");
    e.AddAttribute(L"font-size", S(0.9 * height).Std());
    for (const auto& f : families) {
        if (faceName == f.face) {
            e.AddAttribute(L"font-family", f.family);
            break;
        }
    }
    // Horizontal text is lowered by a third of its height, as SVG places text by its baseline;
    // height 9 moves it down by 3. Vertical text is not shifted.
    const double shift = vertical ? 0 : height / 3;
    if (std::fabs(angle) > kTiny || std::fabs(slant) > kTiny) {
        // SVG applies the last entry first, so the text is shifted, slanted, turned and then moved
        // to the anchor, and the shift turns along with it. Anchor (10, 20), height 9 and angle 90
        // give translate(10,20), rotate(-90,0,0), translate(0,3).
        std::wstring t = L"translate(" + XY(anchor).Std() + L")\t";
        // Positive SVG angles turn clockwise on the screen; the negation makes a positive angle
        // turn counterclockwise.
        if (std::fabs(angle) > kTiny)
            t += L"rotate(" + S(-angle).Std() + L",0,0)\t";
        if (std::fabs(slant) > kTiny)
            t += L"skewX(" + S(slant).Std() + L")\t";
        if (shift != 0)
            t += L"translate(0," + S(shift).Std() + L")\t";
        e.AddAttribute(L"transform", t);
    } else {
        e.AddAttribute(L"x", S(anchor.x).Std());
        e.AddAttribute(L"y", S(anchor.y + shift).Std());
    }
    return e;
}

// ---- The document ----

void SvgOut_SetHeaderTexts(const SvgHeaderTexts* texts)
{
    // Only the pointer is kept, so the texts must outlive every export that uses them on this
    // thread. Null restores the real values.
    t_headerTexts = texts;
}

bool ExportSVG(const PartsA& list, const wchar_t* path, const wchar_t* extraHeader)
{
    // Mirroring, moving and scaling change the parts in place, so they work on a copy and the
    // caller's list stays as it was.
    PartsA model(list);
    std::wstring header = HeaderStart(model.GetExtent(), path);
    model.Mirror(0, 1, 0);
    // The extent has to be taken again after mirroring, because the move depends on the new
    // minimum.
    const Box3 mirrored = model.GetExtent();
    model.Move(P3(-mirrored.min.x, -mirrored.min.y, -mirrored.min.z));
    const Box3 moved = model.GetExtent();
    double d = Diagonal(moved);
    // An empty model or a single point has no diagonal; this lower bound keeps the division below
    // finite.
    if (std::fabs(d) < kTiny)
        d = kTiny;
    // Every drawing is brought to a diagonal of 1000: a flat model of 300 by 400 has diagonal 500,
    // so the scale is 2 and the result 600 by 800.
    const double scale = 1000 / d;
    model.Scale(scale);
    // This line can only be added now that the scale is known; the size in it is still the
    // unscaled one.
    header += L"大きさ補正\t" + P3::ToText(moved.max - moved.min, 6) + L"\t\t" + D15(scale).Std() + L"\r\n";
    if (extraHeader)
        header += extraHeader;

    Box3 extent = model.GetExtent();
    // Normally 1000 / 1500, about 0.67. It is taken before the extent is widened below, so the
    // widening does not affect it.
    const double strokeWidth = Diagonal(extent) / 1500;
    // Gives a drawing without width and height a view of 1 by 1 instead of an empty one.
    if (extent.max.x == extent.min.x && extent.max.y == extent.min.y) {
        extent.max.x += 1;
        extent.max.y += 1;
    }
    Xml_E svg(L"svg");
    // The viewBox attribute takes a width and a height as its last two values. The maximum can
    // stand for them because the model was moved to the origin, so this relies on the move above.
    svg.AddAttribute(L"viewBox", D15(extent.min.x).Std() + L" " + D15(extent.min.y).Std() + L" " +
                                     D15(extent.max.x).Std() + L" " + D15(extent.max.y).Std() + L" ");
    svg.AddAttribute(L"xmlns", L"http://www.w3.org/2000/svg");
    Xml_E head(L"g");
    Xml_AddCommentText(head, header);
    svg.AddChild(std::move(head));
    Xml_E drawing(L"g");
    // Part groups without a stroke width of their own inherit this one.
    drawing.AddAttribute(L"stroke-width", D15(strokeWidth).Std());
    // Without it, SVG would fill the outlines black by default.
    drawing.AddAttribute(L"fill", L"none");
    // One group per part, in list order, so later parts are painted over earlier ones.
    for (int i = 0; i < model.GetSize(); ++i)
        drawing.AddChild(PartGroup(model.At(i), scale, strokeWidth));
    svg.AddChild(std::move(drawing));
    return Xml_Out::ExportI(svg, path ? path : L"");
}
