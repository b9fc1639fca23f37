// The vertex table of a part and every operation that appends elements from
// 3D positions.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "parts/Parts.h"
#include "parts/QuadCorners.h"
#include "system/Profile.h"

// Turns 3D positions into the elements of a part: lines, arcs, circles, faces, edges, points and
// texts. These elements keep indices into m_vertices rather than positions; AddVertex supplies the
// indices and returns an existing one when its search finds the position, so elements that meet
// share a vertex. The box methods sort their two corners, branch on how many axes are flat, and
// build on AddQuad, AddLine or AddPoint. Marked lines are a separate list of line indices, which
// CopyMarkedLines reads to add shifted copies.
int Parts::AddVertex(const P3& p, DWORD flag)
{
    const int found = P3A::Search(m_vertices, p);
    if (found >= 0)
        return found;
    const int n = m_vertices.Add(p);
    // The flag is stored at the vertex's own index, which keeps the two arrays parallel. A vertex
    // that was found returned earlier, so it keeps the flag of its first use: a centre added with
    // 0 stays 0 when a line later ends there.
    m_vertexFlags.SetAtGrow(n, flag);
    return n;
}

bool Parts::AddLine(const P3& start, const P3& end)
{
    Line1 line;
    line.m_vertex1 = AddVertex(start, 1);
    line.m_vertex2 = AddVertex(end, 1);
    m_lines.Add(line);
    return true;
}

bool Parts::AddArc(const P3& centre, double radius, int attr, const P3& start, const P3& end)
{
    Circle arc;
    arc.m_start = AddVertex(start, 1);
    arc.m_end = AddVertex(end, 1);
    arc.m_center = AddVertex(centre, 0);
    arc.m_radius = radius;
    arc.m_attr = attr;
    Circles().Add(arc);
    return true;
}

bool Parts::AddCircle(const P3& centre, double radius, int attr)
{
    Circle circle;
    circle.m_center = AddVertex(centre, 0);
    circle.m_start = AddVertex(centre + P3{radius, 0, 0}, 1);
    // A full circle has its start and end on one vertex: centre (2, 3, 0) with radius 5 gives (7,
    // 3, 0) for both.
    circle.m_end = circle.m_start;
    circle.m_radius = radius;
    circle.m_attr = attr;
    Circles().Add(circle);
    return true;
}

namespace {

// Limits only the prefetching: a face of 12 corners has its first 8 looked up ahead, and all 12
// are still added.
constexpr int kPrefetchCorners = 8;

} // namespace

Face Parts::MakeFace(const P3* corners, int count, int attr)
{
    Face face;
    face.m_attr = attr;
    face.m_vertices.SetSize(count);
    face.m_edges.SetSize(count);
    // The corners' index slots load together instead of one miss after another.
    for (int i = 0; i < count && i < kPrefetchCorners; ++i)
        P3A::PrefetchSearch(m_vertices, corners[i]);
    for (int i = 0; i < count; ++i) {
        face.m_vertices[i] = AddVertex(corners[i], 1);
        // The edge entries run parallel to the corners; -1 names no edge until the edges are
        // worked out.
        face.m_edges[i] = -1;
    }
    return face;
}

bool Parts::AddFace0(const P3A& polygon, int attr)
{
    Faces0().Add(MakeFace(polygon.GetData(), polygon.GetSize(), attr));
    return true;
}

bool Parts::AddFace1(const P3A& polygon, int attr)
{
    Faces1().Add(MakeFace(polygon.GetData(), polygon.GetSize(), attr));
    return true;
}

bool Parts::AddFace(const P3A& polygon, int attr)
{
    m_faces.Add(MakeFace(polygon.GetData(), polygon.GetSize(), attr));
    return true;
}

bool Parts::AddQuad(const P3& p0, const P3& p1, const P3& p2, const P3& p3)
{
    P3 corners[4];
    const int c = QuadCorners(p0, p1, p2, p3, corners);
    // Fewer than three corners make no face. Returning before MakeFace also means that a refused
    // quadrilateral adds no vertices.
    if (c < 3)
        return false;
    m_faces.Add(MakeFace(corners, c, 1));
    return true;
}

namespace {

struct BoxCorners {
    P3 lo;
    P3 hi;
    int flatAxes = 0;
    char flat = 0; // the flat axis when there is exactly one
    bool coincide = false;
};

// Flatness is tested exactly but coincidence within 1e-7, so a box of extents 1e-9 on each axis
// coincides with flatAxes at 0; callers therefore test coincide first. Corners (0, 0, 5) and (4,
// 0, 1) give lo (0, 0, 1), hi (4, 0, 5) and one flat axis, 'y'.
BoxCorners SortCorners(const P3& a, const P3& b)
{
    BoxCorners box;
    box.lo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    box.hi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    const P3 size = box.hi - box.lo;
    box.coincide = std::fabs(size.x) < 1e-7 && std::fabs(size.y) < 1e-7 && std::fabs(size.z) < 1e-7;
    for (auto [axis, extent] : {std::pair{'x', size.x}, std::pair{'y', size.y}, std::pair{'z', size.z}})
        if (extent == 0) {
            ++box.flatAxes;
            box.flat = axis;
        }
    return box;
}

// The rectangle of a box with one flat axis, in the order of its quadrilateral.
std::array<P3, 4> FlatRectangle(const BoxCorners& box)
{
    const P3& l = box.lo;
    const P3& h = box.hi;
    // Each order runs counter-clockwise seen from the positive side of the flat axis; for 'z' it
    // goes along +x, then +y. On the flat axis lo and hi are equal, so either may supply that
    // coordinate.
    switch (box.flat) {
    case 'z':
        return {P3{l.x, l.y, l.z}, P3{h.x, l.y, l.z}, P3{h.x, h.y, h.z}, P3{l.x, h.y, l.z}};
    case 'y':
        return {P3{l.x, l.y, l.z}, P3{l.x, l.y, h.z}, P3{h.x, h.y, h.z}, P3{h.x, l.y, l.z}};
    default:
        return {P3{l.x, l.y, l.z}, P3{l.x, h.y, l.z}, P3{h.x, h.y, h.z}, P3{l.x, l.y, h.z}};
    }
}

// Corner (i, j, k) of a box: low or high on each axis.
P3 BoxCorner(const BoxCorners& box, int i, int j, int k)
{
    return {i ? box.hi.x : box.lo.x, j ? box.hi.y : box.lo.y, k ? box.hi.z : box.lo.z};
}

} // namespace

bool Parts::AddBox(const P3& a, const P3& b)
{
    const BoxCorners box = SortCorners(a, b);
    // With two or more flat axes the box is a segment or a single position and has no area to
    // cover.
    if (box.coincide || box.flatAxes >= 2)
        return false;
    if (box.flatAxes == 1) {
        const std::array<P3, 4> r = FlatRectangle(box);
        return AddQuad(r[0], r[1], r[2], r[3]);
    }
    // Each face counter-clockwise seen from outside.
    static constexpr int kFaces[6][4][3] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    };
    for (const auto& f : kFaces) {
        P3 q[4];
        for (int c = 0; c < 4; ++c)
            q[c] = BoxCorner(box, f[c][0], f[c][1], f[c][2]);
        // The 24 corners of the six faces resolve through AddVertex to at most eight vertices, so
        // neighbouring faces share indices.
        AddQuad(q[0], q[1], q[2], q[3]);
    }
    return true;
}

bool Parts::AddBoxLines(const P3& a, const P3& b)
{
    const BoxCorners box = SortCorners(a, b);
    if (box.coincide)
        return false;
    // Only one axis has any length here, so lo and hi are the two ends of a single segment.
    if (box.flatAxes >= 2)
        return AddLine(box.lo, box.hi);
    if (box.flatAxes == 1) {
        const std::array<P3, 4> r = FlatRectangle(box);
        for (int i = 0; i < 4; ++i)
            AddLine(r[i], r[(i + 1) % 4]);
        return true;
    }
    // Four along x, four along y, four along z.
    for (int axis = 0; axis < 3; ++axis)
        for (int u : {0, 1})
            for (int v : {0, 1}) {
                int lo[3];
                int other = 0;
                // The edge's own axis starts low, and u and v fill the other two in order. For
                // axis 1 with u = 0 and v = 1, lo is (0, 0, 1) and hi becomes (0, 1, 1).
                for (int k = 0; k < 3; ++k)
                    lo[k] = k == axis ? 0 : (other++ == 0 ? u : v);
                int hi[3] = {lo[0], lo[1], lo[2]};
                hi[axis] = 1;
                AddLine(BoxCorner(box, lo[0], lo[1], lo[2]), BoxCorner(box, hi[0], hi[1], hi[2]));
            }
    return true;
}

bool Parts::AddBoxCorners(const P3& a, const P3& b)
{
    const BoxCorners box = SortCorners(a, b);
    // The number of points follows the shape: one here, two for a segment, four for a rectangle
    // and eight for a full box.
    if (box.coincide)
        return AddPoint(box.lo);
    if (box.flatAxes >= 2) {
        AddPoint(box.lo);
        return AddPoint(box.hi);
    }
    if (box.flatAxes == 1) {
        for (const P3& p : FlatRectangle(box))
            AddPoint(p);
        return true;
    }
    for (int k : {0, 1})
        for (int j : {0, 1})
            for (int i : {0, 1})
                AddPoint(BoxCorner(box, i, j, k));
    return true;
}

bool Parts::AddEdge(const P3& start, const P3& end, int kind, int face1, int face2, int attr)
{
    // Must be taken before the two AddVertex calls: an index below it was there already, one at or
    // above it is new. With 10 vertices before, ends 3 and 10 skip the face lookup.
    const int before = m_vertices.GetSize();
    Edge1 edge;
    edge.m_vertex1 = AddVertex(start, 1);
    edge.m_vertex2 = AddVertex(end, 1);
    // A new vertex has no face yet, so only known pairs are looked up.
    if ((face1 == -1 || face2 == -1) && edge.m_vertex1 < before && edge.m_vertex2 < before)
        m_faces.FindFacesOfSide(edge.m_vertex1, edge.m_vertex2, face1, face2);
    edge.m_kind = kind;
    edge.m_face1 = face1;
    edge.m_face2 = face2;
    // Subdivision treats an edge with a non-zero value here as sharp, whatever its faces are.
    edge.m_flag = attr;
    // -1 names no vertex, so the edge has no edge point until CCS_EdgeMask sets this link.
    edge.m_extra = -1;
    m_edges.Add(edge);
    return true;
}

namespace {

Point MakePoint(int vertex, int attr)
{
    Point point;
    point.m_vertex = vertex;
    point.m_value = attr;
    point.m_extra = -1;
    return point;
}

} // namespace

bool Parts::AddPoint(const P3& p)
{
    // Only the vertex is shared: adding the same position twice gives two point records with one
    // vertex index.
    m_points.Add(MakePoint(AddVertex(p, 1), 0));
    return true;
}

bool Parts::AddPoints(const P3A& points)
{
    for (const P3& p : std::as_const(points))
        AddPoint(p);
    return true;
}

// In subdivision a non-zero attr holds the point at its vertex, while 0 lets CCS_VertMask work out
// a moved position.
bool Parts::AddPoint2(const P3& p, int attr)
{
    Points2().Add(MakePoint(AddVertex(p, 1), attr));
    return true;
}

// The edge indices are taken unchecked; MovedVertex skips those that name no edge. A point with
// attr 0 and an empty list makes CCS_VertMask rebuild the edge lists first.
bool Parts::AddPoint2Edges(const P3& p, int attr, const CDWordArray& edges)
{
    Point point = MakePoint(AddVertex(p, 1), attr);
    point.m_edges.SetSize(edges.GetSize());
    for (INT_PTR i = 0; i < edges.GetSize(); ++i)
        point.m_edges[i] = int(edges[i]);
    Points2().Add(point);
    return true;
}

bool Parts::AddPoint2List(const P3A& points, int attr)
{
    for (const P3& p : std::as_const(points))
        AddPoint2(p, attr);
    return true;
}

namespace {

Text MakeText(int vertex, const wchar_t* text)
{
    Text t;
    t.m_vertex = vertex;
    // A std::wstring can't be made from a null pointer, so null text becomes an empty string.
    t.m_text = text ? text : L"";
    return t;
}

} // namespace

bool Parts::AddText0(const P3& anchor, const wchar_t* text)
{
    Texts0().Add(MakeText(AddVertex(anchor, 1), text));
    return true;
}

bool Parts::AddText(const P3& anchor, const wchar_t* text)
{
    Texts().Add(MakeText(AddVertex(anchor, 1), text));
    return true;
}

TextH Parts::MakeTextHV(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                        double charAngle, const wchar_t* faceName, int scaled, const wchar_t* key,
                        const wchar_t* defaultFace)
{
    std::wstring face = faceName ? faceName : L"";
    // A null and an empty face name both fall back to the product string under key, with
    // defaultFace as its default.
    if (face.empty())
        face = GetProductString(L"Parts", key, defaultFace).Std();
    return TextH::TextH_Set(AddVertex(anchor, 1), text ? text : L"", width, height, angle, charAngle, face, scaled);
}

bool Parts::AddTextH(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                     double charAngle, const wchar_t* faceName, int scaled)
{
    TextsH().Add(MakeTextHV(anchor, text, width, height, angle, charAngle, faceName, scaled, L"横書フェイス名",
                            L"ＭＳ ゴシック"));
    return true;
}

bool Parts::AddTextV(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                     double charAngle, const wchar_t* faceName, int scaled)
{
    TextV t;
    // Assigns only the TextH part of t; whatever TextV adds keeps its initial value.
    static_cast<TextH&>(t) = MakeTextHV(anchor, text, width, height, angle, charAngle, faceName, scaled,
                                        L"縦書フェイス名", L"@ＭＳ 明朝");
    TextsV().Add(t);
    return true;
}

bool Parts::CopyMarkedLines(const P3& offset)
{
    const CDWordArray& marked = std::as_const(*this).MarkedLines();
    for (INT_PTR k = 0; k < marked.GetSize(); ++k) {
        // The line is copied out by value because AddLine appends to m_lines, which can move the
        // array's storage. The copies aren't marked, so the loop runs over the original marks
        // only.
        const int i = int(marked[k]);
        // A bad line index reads as a line with both ends at the origin.
        const Line1 line = i >= 0 && i < m_lines.GetSize() ? m_lines.GetAt(i) : Line1{};
        // The sums are temporaries, so AddLine isn't handed references into m_vertices while it
        // adds to that array.
        AddLine(m_vertices.GetAt(line.m_vertex1) + offset, m_vertices.GetAt(line.m_vertex2) + offset);
    }
    return true;
}

// Neither the range nor duplicates are checked, so a line marked twice is also copied twice by
// CopyMarkedLines.
bool Parts::MarkLine(int line)
{
    MarkedLines().Add(DWORD(line));
    return true;
}

// Removes every mark of the line: from {4, 7, 4}, unmarking 4 leaves {7}. A negative line clears
// all the marks, and a line that isn't marked changes nothing; the result is 1 in each case.
int Parts::UnmarkLine(int line)
{
    // The marks live in the optional extra block, so without one there is nothing to remove and
    // none is created.
    if (!m_extra)
        return 1;
    CDWordArray& marked = m_extra->markedLines;
    if (line < 0) {
        marked.RemoveAll();
        return 1;
    }
    CDWordArray kept;
    for (INT_PTR k = 0; k < marked.GetSize(); ++k)
        if (marked[k] != DWORD(line))
            kept.Add(marked[k]);
    marked.Copy(kept);
    return 1;
}
