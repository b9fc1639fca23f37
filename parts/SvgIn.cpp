// SVG input: the element walk, the element readers, the grouping by pen and
// the placement of the result.
#include <string>
#include <utility>

#include "draw2d/SvgTokens.h"
#include "parts/P_A_SVG.h"
#include "system/Message.h"
#include "system/ReadFailure.h"
#include "system/StrToolsCS.h"
#include "system/Xml_Read.h"

namespace {

// The numbers of the named attributes, in the order of names; a later
// occurrence of a name overwrites an earlier one, a missing one reads 0.
template <size_t N>
void ReadNumbers(const Xml_E& e, const wchar_t* const (&names)[N], double (&values)[N])
{
    // The callers pass uninitialised arrays, so this clearing is what makes an absent attribute
    // read as 0.
    for (double& v : values)
        v = 0;
    for (const Xml_Attribute& a : e.Attributes()) {
        for (size_t k = 0; k < N; ++k) {
            if (a.Name() == names[k])
                values[k] = SvgReadNumber(a.Value());
        }
    }
}

// The last value of the named attribute; empty when there is none.
std::wstring LastValue(const Xml_E& e, const wchar_t* name)
{
    std::wstring value;
    for (const Xml_Attribute& a : e.Attributes()) {
        if (a.Name() == name)
            value = a.Value();
    }
    return value;
}

// Copies through the MetricPBH base alone, so the new part takes over the pen and no geometry yet.
Parts1 NewPart(const MetricPBH& pen)
{
    Parts1 part;
    part.MetricPBH::CopyFrom(pen);
    return part;
}

// Drawing coordinates are placed in the plane z = 0.
P3 At(double x, double y)
{
    return P3(x, y, 0);
}

// A new part of the pen whose geometry add makes from the numbers of the
// named attributes; always appended.
template <size_t N, class Add>
int ReadShape(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen, const wchar_t* const (&names)[N], Add add)
{
    // The order of names fixes the meaning of each index: for a line v[2] is x2. N comes from the
    // names array, so the lambda's array size is checked against it at compile time.
    double v[N];
    ReadNumbers(e, names, v);
    Parts1 part = NewPart(pen);
    add(part, v);
    // There is no test for degenerate shapes: a line element without attributes still adds a line
    // from (0, 0) to (0, 0).
    sink.Add(std::move(part));
    return 1;
}

// The pairs of a points value; an odd last number is ignored.
P3A PointList(const std::wstring& value)
{
    P3A points;
    SvgTokenCursor cursor(value, {}, false);
    std::wstring x, y;
    // A point needs both tokens. With the tokens 1, 2 and 3 the second round finds x = 3 but no y,
    // so the result is the single point (1, 2).
    while (cursor.Next(&x) && cursor.Next(&y))
        points.Add(At(SvgReadNumber(x), SvgReadNumber(y)));
    return points;
}

// The closed polygon of the corners (the first repeated at the end).
P3A Closed(std::initializer_list<P2> corners)
{
    P3A polygon;
    for (const P2& p : corners)
        polygon.Add(At(p.x, p.y));
    // Needs at least one corner for GetAt(0). The rectangle and the ellipse pass four and get five
    // points back.
    polygon.Add(polygon.GetAt(0));
    return polygon;
}

std::wstring LocalName(const std::wstring& name)
{
    // Strips this one prefix only: "svg:rect" becomes "rect", while a name with another prefix
    // stays whole and finds no reader. A name shorter than four characters simply compares
    // unequal.
    return name.compare(0, 4, L"svg:") == 0 ? name.substr(4) : name;
}

using ElementReader = int (*)(SvgPartSink&, const Xml_E&, const MetricPBH&);

ElementReader ReaderOf(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        ElementReader read;
    } readers[] = {{L"line", SVG_LineToParts},         {L"polyline", SVG_PolylineToParts},
                   {L"polygon", SVG_PolygonToParts},   {L"rect", SVG_RectToParts},
                   {L"circle", SVG_CircleToParts},     {L"ellipse", SVG_EllipseToParts},
                   {L"text", SVG_TextToParts},         {L"path", SVG_PathToParts}};
    // The match is exact, including case. Null tells the walk that the element is no shape, so it
    // looks at the children instead.
    for (const auto& r : readers) {
        if (name == r.name)
            return r.read;
    }
    return nullptr;
}

// Needed where absence and an explicit 0 must be told apart, since ReadNumbers gives 0 for both.
bool HasAttribute(const Xml_E& e, const wchar_t* name)
{
    for (const Xml_Attribute& a : e.Attributes()) {
        if (a.Name() == name)
            return true;
    }
    return false;
}

} // namespace

// ---- Element readers ----

int SVG_LineToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    static const wchar_t* const names[] = {L"x1", L"y1", L"x2", L"y2"};
    return ReadShape(sink, e, pen, names, [](Parts1& part, const double (&v)[4]) {
        part.AddLine(At(v[0], v[1]), At(v[2], v[3]));
    });
}

int SVG_RectToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    static const wchar_t* const names[] = {L"x", L"y", L"width", L"height"};
    return ReadShape(sink, e, pen, names, [](Parts1& part, const double (&v)[4]) {
        // Width and height become the opposite corner: x = 10 with width = 30 gives x2 = 40.
        // Corner radii are not among the names read, so the rectangle gets square corners.
        const double x = v[0], y = v[1], x2 = v[0] + v[2], y2 = v[1] + v[3];
        part.AddFace0(Closed({P2(x, y), P2(x2, y), P2(x2, y2), P2(x, y2)}), 1);
    });
}

int SVG_CircleToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    static const wchar_t* const names[] = {L"cx", L"cy", L"r"};
    return ReadShape(sink, e, pen, names,
                     [](Parts1& part, const double (&v)[3]) { part.AddCircle(At(v[0], v[1]), v[2], 0); });
}

// Stored by its four extreme points.
int SVG_EllipseToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    static const wchar_t* const names[] = {L"cx", L"cy", L"rx", L"ry"};
    return ReadShape(sink, e, pen, names, [](Parts1& part, const double (&v)[4]) {
        // With centre (10, 5), rx = 4 and ry = 2 the corners are (6, 5), (10, 3), (14, 5) and (10,
        // 7), then (6, 5) again. They go in through AddFace1, not the AddFace0 used for straight
        // outlines.
        const double cx = v[0], cy = v[1], rx = v[2], ry = v[3];
        part.AddFace1(Closed({P2(cx - rx, cy), P2(cx, cy - ry), P2(cx + rx, cy), P2(cx, cy + ry)}), 1);
    });
}

int SVG_PolylineToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    Parts1 part = NewPart(pen);
    // The line stays open, unlike a polygon. Without a points attribute the point list is empty,
    // yet the part is still handed to the sink.
    part.AddFace0(PointList(LastValue(e, L"points")), 1);
    sink.Add(std::move(part));
    return 1;
}

int SVG_PolygonToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    P3A points = PointList(LastValue(e, L"points"));
    // Closing needs at least three points: a triangle is stored as four points, while two points
    // stay a plain segment that is not retraced.
    if (points.GetSize() > 2)
        points.Add(points.GetAt(0));
    Parts1 part = NewPart(pen);
    part.AddFace0(points, 1);
    sink.Add(std::move(part));
    return 1;
}

// Kept only when placed: a text at (0, 0) or without a position is skipped.
int SVG_TextToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    static const wchar_t* const names[] = {L"x", L"y", L"font-size"};
    double v[3];
    ReadNumbers(e, names, v);
    // The default applies only when the attribute is missing; an explicit font-size of 0 is passed
    // on as 0.
    const double size = HasAttribute(e, L"font-size") ? v[2] : 1.5;
    if (v[0] == 0 && v[1] == 0)
        return 1;
    Parts1 part = NewPart(pen);
    part.AddTextH(At(v[0], v[1]), e.Text().c_str(), 0, size, 0, 0, L"", 1);
    sink.Add(std::move(part));
    return 1;
}

// Two points at the viewBox's corners, when it has four blank-separated
// values.
int SVG_ViewBoxToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    CStringArray pieces;
    SplitByTextCS(LastValue(e, L"viewBox").c_str(), pieces, L" ");
    // The split is at blanks alone, so "0,0,100,50" counts as one piece and adds nothing. Pieces
    // after the fourth are ignored.
    if (pieces.GetSize() <= 3)
        return 1;
    double v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = SvgReadNumber(pieces[k].Std());
    Parts1 part = NewPart(pen);
    // The last two values are a size, not a corner: "10 20 100 50" gives the points (10, 20) and
    // (110, 70).
    part.AddPoint(At(v[0], v[1]));
    part.AddPoint(At(v[0] + v[2], v[1] + v[3]));
    sink.Add(std::move(part));
    return 1;
}

// ---- Walk ----

bool SVG_WalkElement(SvgPartSink& sink, const Xml_E& element, const MetricPBH& pen)
{
    const std::wstring name = LocalName(element.Name());
    // The expanded copy holds the attributes only; children are read from
    // the element itself.
    const Xml_E expanded = SVG_ExpandStyle(element);
    // Each element paints its own copy of the inherited pen. Its children receive that copy, and
    // its siblings still start from the parent's pen.
    MetricPBH own;
    own.CopyFrom(pen);
    SVG_ApplyPaint(own, expanded);
    if (name == L"svg")
        SVG_ViewBoxToParts(sink, expanded, own);
    // A shape ends the descent: its child elements are not walked, and the reader's return value
    // is not used.
    if (const ElementReader read = ReaderOf(name)) {
        read(sink, expanded, own);
        return true;
    }
    // The whole subtree of a clipped group is left out. The loop below ignores the false, so
    // siblings are still read and only the caller for this very element sees it.
    if (name == L"g" && HasAttribute(expanded, L"clip-path"))
        return false;
    const std::vector<Xml_E>& children = element.Children();
    // Leaving here keeps the progress display to elements that have something to walk.
    if (children.empty())
        return true;
    Message progress;
    progress.SetTextRange((L"<" + name + L">").c_str(), int(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        progress.SetPos(int(i));
        SVG_WalkElement(sink, children[i], own);
    }
    return true;
}

bool SVG_WalkElement(PartsA& list, const Xml_E& element, const MetricPBH& pen)
{
    // The adapter lets the same walk fill a plain list, with no grouping, as well as a
    // PartsGrouper.
    SvgListSink sink(list);
    return SVG_WalkElement(sink, element, pen);
}

PartsA SVG_LoadPartsA(const wchar_t* path)
{
    PartsA list;
    // The parts keep the coordinates and the order of the file; mirroring, moving, grouping and
    // failure reports belong to SVG_ToPartsA.
    SVG_WalkElement(list, Xml_ReadSvg(path ? path : L""), MetricPBH());
    return list;
}

// ---- Grouping ----

PartsGrouper::PartsGrouper() = default;

void PartsGrouper::Add(Parts1&& part)
{
    // Only neighbours merge: pens A, A, B, A give three parts, which keeps the drawing order. Both
    // the name and the pen must agree.
    if (part.GetName() == m_acc.GetName() && part.MetricPBH::Equals(static_cast<const MetricPBH&>(m_acc))) {
        m_acc += part;
        return;
    }
    // The accumulator starts without vertices, so this test keeps that initial part, and later
    // ones without geometry, out of the result.
    if (m_acc.GetVertexCount() > 0)
        m_out.Add(m_acc);
    m_acc = std::move(part);
}

PartsA PartsGrouper::Finish()
{
    if (m_acc.GetVertexCount() > 0)
        m_out.Add(m_acc);
    // The last run must be flushed before this reset. Afterwards the grouper is empty again and
    // can take another list.
    m_acc = Parts1();
    PartsA out = std::move(m_out);
    m_out = PartsA();
    return out;
}

PartsA PartsA_GroupByPen(const PartsA& list)
{
    PartsGrouper grouper;
    for (int i = 0; i < list.GetSize(); ++i)
        grouper.Add(list.GetAt(i));
    return grouper.Finish();
}

PartsA SVG_ToPartsA(const wchar_t* path)
{
    PartsGrouper grouper;
    const Xml_E root = Xml_ReadSvg(path ? path : L"");
    SVG_WalkElement(grouper, root, MetricPBH());
    PartsA list = grouper.Finish();
    // An empty root name stands for a document that could not be read as XML. At most one failure
    // is reported, and the list is returned in either case.
    if (root.Name().empty())
        ReportReadFailure(L"SVG", L"XML の文書ではありません");
    else if (list.GetCount() == 0)
        ReportReadFailure(L"SVG", root.Name() == L"svg" ? L"図形がありません" : L"最上位の要素が <svg> ではありません",
                          ElementAt(root.Name()));
    // SVG's y runs downwards, so the parts are mirrored first and the extent is taken afterwards.
    // A y range of 10 to 40 becomes -40 to -10, and the move then brings it to 0 to 30.
    list.Mirror(0, 1, 0);
    const Box3 extent = list.GetExtent();
    list.Move(P3(-extent.min.x, -extent.min.y, -extent.min.z));
    return list;
}
