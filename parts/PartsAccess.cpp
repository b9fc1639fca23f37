// Reading a part: element copies with a default for any bad index, the
// positions behind elements, counts, the extraction of one element kind and
// the extents.
#include <algorithm>
#include <type_traits>

#include "calc/ExpText.h"
#include "parts/PartsA.h"

namespace {

// Copy of element i; the element's default outside the list (the arrays of
// lines, edges and circles would raise instead).
template <typename A> auto ElementOrDefault(const A& list, int i)
{
    using T = std::remove_cvref_t<decltype(*list.begin())>;
    // The range test runs before the element is read, so -1, or 3 in a list of three, gives T{}.
    // The result is a value, so later changes to the list do not reach it.
    return i >= 0 && i < list.GetSize() ? list.GetData()[i] : T{};
}

// The edge kinds that EdgeLinesToParts turns into lines; it drops edges of other kinds.
bool IsEdgeLineKind(int kind) { return kind == 'N' || kind == 'l' || kind == 'w'; }

} // namespace

// The counts share one signature, int() const, so that PartsA::SumOver can take any of them as a
// member pointer.
int Parts::GetVertexCount() const { return m_vertices.GetSize(); }
int Parts::GetText0Count() const { return Texts0().GetSize(); }
int Parts::GetLineCount() const { return m_lines.GetSize(); }
int Parts::GetCircleCount() const { return Circles().GetSize(); }
int Parts::GetFace0Count() const { return Faces0().GetSize(); }
int Parts::GetFace1Count() const { return Faces1().GetSize(); }
int Parts::GetFaceCount() const { return m_faces.GetSize(); }
int Parts::GetEdgeCount() const { return m_edges.GetSize(); }
int Parts::GetPointCount() const { return m_points.GetSize(); }
int Parts::GetTextCount() const { return Texts().GetSize(); }
int Parts::GetTextHCount() const { return TextsH().GetSize(); }
int Parts::GetTextVCount() const { return TextsV().GetSize(); }
int Parts::GetPoint2Count() const { return Points2().GetSize(); }

// Each call copies the whole element, even when the caller wants a single field of it.
Text Parts::GetText0(int i) const { return ElementOrDefault(Texts0(), i); }
Line1 Parts::GetLine(int i) const { return ElementOrDefault(m_lines, i); }
Circle Parts::GetCircle(int i) const { return ElementOrDefault(Circles(), i); }
Face Parts::GetFace0(int i) const { return ElementOrDefault(Faces0(), i); }
Face Parts::GetFace1(int i) const { return ElementOrDefault(Faces1(), i); }
Face Parts::GetFace(int i) const { return ElementOrDefault(m_faces, i); }
Edge1 Parts::GetEdge(int i) const { return ElementOrDefault(m_edges, i); }
Point Parts::GetPoint(int i) const { return ElementOrDefault(m_points, i); }
Text Parts::GetText(int i) const { return ElementOrDefault(Texts(), i); }
TextH Parts::GetTextH(int i) const { return ElementOrDefault(TextsH(), i); }
TextV Parts::GetTextV(int i) const { return ElementOrDefault(TextsV(), i); }
Point Parts::GetPoint2(int i) const { return ElementOrDefault(Points2(), i); }

P3 Parts::GetVertex(int i) const { return m_vertices.GetAt(i); }
// Works in two steps: the element gives a vertex index and GetVertex turns it into a position. A
// bad i is not reported; the default element then supplies the index.
P3 Parts::GetLineStart(int i) const { return GetVertex(GetLine(i).m_vertex1); }
P3 Parts::GetLineEnd(int i) const { return GetVertex(GetLine(i).m_vertex2); }
P3 Parts::GetCirclePos(int i) const { return GetVertex(GetCircle(i).m_center); }
P3 Parts::GetEdgeStart(int i) const { return GetVertex(GetEdge(i).m_vertex1); }
P3 Parts::GetEdgeEnd(int i) const { return GetVertex(GetEdge(i).m_vertex2); }
P3 Parts::GetText0Pos(int i) const { return GetVertex(GetText0(i).m_vertex); }
P3 Parts::GetTextPos(int i) const { return GetVertex(GetText(i).m_vertex); }
P3 Parts::GetTextHPos(int i) const { return GetVertex(GetTextH(i).m_vertex); }
P3 Parts::GetTextVPos(int i) const { return GetVertex(GetTextV(i).m_vertex); }
P3 Parts::GetPointPos(int i) const { return GetVertex(GetPoint(i).m_vertex); }
P3 Parts::GetPoint2Pos(int i) const { return GetVertex(GetPoint2(i).m_vertex); }

P3A Parts::PolygonOf(const FaceA& list, int i) const
{
    P3A out;
    // A bad index gives an empty polygon, with no default face involved.
    if (i < 0 || i >= list.GetSize())
        return out;
    // Taken by reference, so the face is not copied for its corners.
    const SmallIntArray& corners = list.GetData()[i].m_vertices;
    // One block of the corner count instead of the default ten points: a
    // model's polygons are taken a million at a time.
    out.SetGrowBy(std::max(1, int(corners.GetSize())));
    // Corner order and repeats are kept: corners 4, 7, 4 give three points, the first and last
    // equal.
    for (int v : corners)
        out.Add(GetVertex(v));
    return out;
}

P3A Parts::GetFacePolygon(int i) const { return PolygonOf(m_faces, i); }
P3A Parts::GetFace0Polygon(int i) const { return PolygonOf(Faces0(), i); }
P3A Parts::GetFace1Polygon(int i) const { return PolygonOf(Faces1(), i); }

// Gives two points even for a bad i, unlike PolygonOf, so the point count does not tell whether
// the line exists.
P3A Parts::GetLinePoints(int i) const
{
    P3A out;
    out.Add(GetLineStart(i));
    out.Add(GetLineEnd(i));
    return out;
}

P2A Parts::GetTextHOutline(int i) const { return GetTextH(i).m_frame; }
P2A Parts::GetTextVOutline(int i) const { return GetTextV(i).m_frame; }

Parts Parts::Text0ToParts() const
{
    Parts out;
    // Positions are handed over instead of vertex indices, because an index into this part means
    // nothing in the new one. The Text copy lives until the call ends, which keeps c_str() valid
    // during it.
    for (int i = 0; i < GetText0Count(); ++i)
        out.AddText0(GetText0Pos(i), GetText0(i).m_text.c_str());
    return out;
}

Parts Parts::LinesToParts() const
{
    Parts out;
    for (int i = 0; i < GetLineCount(); ++i)
        out.AddLine(GetLineStart(i), GetLineEnd(i));
    return out;
}

Parts Parts::PointsToParts() const
{
    Parts out;
    for (int i = 0; i < GetPointCount(); ++i)
        out.AddPoint(GetPointPos(i));
    return out;
}

Parts Parts::FacesToParts() const
{
    Parts out;
    // The corners go over as positions and the attribute goes with them; PolygonOf reads the
    // corners and GetFace the attribute, both for the same i.
    for (int i = 0; i < GetFaceCount(); ++i)
        out.AddFace(GetFacePolygon(i), GetFace(i).m_attr);
    return out;
}

Parts Parts::EdgesToParts() const
{
    Parts out;
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const Edge1 e = GetEdge(i);
        // Only the end positions, kind and flag come from the source edge; both -1 arguments are
        // fixed.
        out.AddEdge(GetVertex(e.m_vertex1), GetVertex(e.m_vertex2), e.m_kind, -1, -1, e.m_flag);
    }
    return out;
}

Parts Parts::Points2ToParts() const
{
    Parts out;
    // The value travels with the position here, while Points2AsPoints drops it and makes plain
    // points.
    for (int i = 0; i < GetPoint2Count(); ++i)
        out.AddPoint2(GetPoint2Pos(i), GetPoint2(i).m_value);
    return out;
}

Parts Parts::EdgeLinesToParts() const
{
    Parts out;
    for (int i = 0; i < GetEdgeCount(); ++i)
        if (IsEdgeLineKind(GetEdge(i).m_kind))
            out.AddLine(GetEdgeStart(i), GetEdgeEnd(i));
    return out;
}

Parts Parts::Points2AsPoints() const
{
    Parts out;
    for (int i = 0; i < GetPoint2Count(); ++i)
        out.AddPoint(GetPoint2Pos(i));
    return out;
}

Box3 Parts::GetExtent() const
{
    // A stored extent wins and the vertices are not looked at. Code that changes vertices must
    // therefore update or zero m_extent, or the old box comes back.
    if (!IsZeroBox(m_extent))
        return m_extent;
    if (m_vertices.IsEmpty())
        return Box3{};
    // Starts from a real vertex because a zero box would pull the origin in: vertices at x 5 and 8
    // must give 5 to 8, not 0 to 8.
    Box3 box{m_vertices.GetData()[0], m_vertices.GetData()[0]};
    // The two lists may differ in length, and only indices present in both are read: 6 flags and 8
    // vertices give 0 to 5.
    const int n = std::min(int(m_vertexFlags.GetSize()), m_vertices.GetSize());
    for (int i = 0; i < n; ++i)
        if (m_vertexFlags[i] != 0)
            box = Box3::Union(box, {m_vertices.GetData()[i], m_vertices.GetData()[i]});
    return box;
}

int PartsA::SumOver(int (Parts::*count)() const) const
{
    int sum = 0;
    // Const iteration leaves the list's change stamp alone, so counting does not drop the cleaned
    // mark. An empty list sums to 0.
    for (const Parts1& p : m_parts)
        sum += (p.*count)();
    return sum;
}

int PartsA::GetVertexCount() const { return SumOver(&Parts::GetVertexCount); }
int PartsA::GetText0Count() const { return SumOver(&Parts::GetText0Count); }
int PartsA::GetLineCount() const { return SumOver(&Parts::GetLineCount); }
int PartsA::GetCircleCount() const { return SumOver(&Parts::GetCircleCount); }
int PartsA::GetFace0Count() const { return SumOver(&Parts::GetFace0Count); }
int PartsA::GetFace1Count() const { return SumOver(&Parts::GetFace1Count); }
int PartsA::GetFaceCount() const { return SumOver(&Parts::GetFaceCount); }
int PartsA::GetEdgeCount() const { return SumOver(&Parts::GetEdgeCount); }
int PartsA::GetPointCount() const { return SumOver(&Parts::GetPointCount); }
int PartsA::GetTextCount() const { return SumOver(&Parts::GetTextCount); }
int PartsA::GetTextHCount() const { return SumOver(&Parts::GetTextHCount); }
int PartsA::GetTextVCount() const { return SumOver(&Parts::GetTextVCount); }
int PartsA::GetPoint2Count() const { return SumOver(&Parts::GetPoint2Count); }

Box3 PartsA::GetExtent() const
{
    Box3 result{};
    for (const Parts1& p : m_parts) {
        // Tested before the extent is asked for, since Parts::GetExtent would return a stored box
        // even for a part without vertices.
        if (p.GetVertexCount() == 0)
            continue;
        const Box3 b = p.GetExtent();
        if (IsZeroBox(b))
            continue;
        // A zero result means no box has been taken yet, so the first one replaces it. Boxes over
        // x 10 to 20 and 15 to 40 give 10 to 40; a union with the zero start would reach back to
        // 0.
        result = IsZeroBox(result) ? b : Box3::Union(result, b);
    }
    if (IsZeroBox(result))
        return Box3{P3(0, 0, 0), P3(1, 1, 0)};
    return result;
}
