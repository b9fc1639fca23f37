// Merging parts: operator+=, the element-wise Append and MergeLargerFirst.
// Every position goes through the part's hashed vertex search and every
// edge's face links through the hashed side index, so a merge costs
// n log n at worst, not a scan of the larger part per element.
#include <vector>

#include "parts/Parts.h"
#include "system/Profile.h"

namespace {

// "Debug\Parts"/"oprator+=...UseMerge", read the first time it is needed.
bool UseMerge()
{
    static const bool on = GetProductInt(L"Debug\\Parts", L"oprator+=...UseMerge", 1) != 0;
    return on;
}

bool IsEmptyPlain(const Parts& part) { return part.GetVertexCount() == 0 && part.m_displayMode == 0; }

bool HasElements(const Parts& p)
{
    return p.GetText0Count() || p.GetLineCount() || p.GetCircleCount() || p.GetFace0Count() || p.GetFace1Count() ||
           p.GetFaceCount() || p.GetEdgeCount() || p.GetPointCount() || p.GetTextCount() || p.GetTextHCount() ||
           p.GetTextVCount() || p.GetPoint2Count();
}

template <typename List> void GrowBy(List& list, int count, int margin) { list.SetGrowBy(count + margin); }

} // namespace

void Parts::operator+=(const Parts& other)
{
    if (IsEmptyPlain(*this)) {
        Copy(other);
        return;
    }
    if (m_displayMode == 0 && GetVertexCount() < other.GetVertexCount() && UseMerge()) {
        MergeLargerFirst(other);
        return;
    }
    Append(other);
}

bool Parts::MergeLargerFirst(const Parts& other)
{
    if (IsEmptyPlain(*this)) {
        Copy(other);
        return true;
    }
    if (GetVertexCount() >= other.GetVertexCount())
        return Append(other);
    // The larger part's table is searched; the smaller part's elements are the searches.
    Parts larger(other);
    larger.Append(*this);
    Copy(larger);
    return true;
}

bool Parts::Append(const Parts& other)
{
    if (IsEmptyPlain(*this)) {
        Copy(other);
        return true;
    }
    GrowFor(other);
    AppendListsBeforeFaces(other);
    AppendFaces(other);
    AppendListsAfterFaces(other);
    // The old copy and a stored extent would keep showing the part as it was.
    if (HasElements(other)) {
        DeleteDisplayCopy();
        m_extent = Box3{};
    }
    return true;
}

void Parts::GrowFor(const Parts& other)
{
    GrowBy(m_vertices, other.GetVertexCount(), 20);
    m_vertexFlags.SetSize(m_vertexFlags.GetSize(), other.m_vertexFlags.GetSize() + 20);
    GrowBy(m_lines, other.GetLineCount(), 10);
    GrowBy(m_faces, other.GetFaceCount(), 10);
    GrowBy(m_edges, other.GetEdgeCount(), 10);
    GrowBy(m_points, other.GetPointCount(), 10);
    // The blocks are not made for lists that stay empty.
    if (m_extra || other.Extra().HasElements()) {
        PartsExtraLists& e = Extra();
        GrowBy(e.texts0, other.GetText0Count(), 5);
        GrowBy(e.circles, other.GetCircleCount(), 10);
        GrowBy(e.faces0, other.GetFace0Count(), 10);
        GrowBy(e.faces1, other.GetFace1Count(), 10);
        GrowBy(e.texts, other.GetTextCount(), 10);
        GrowBy(e.textsH, other.GetTextHCount(), 10);
        GrowBy(e.textsV, other.GetTextVCount(), 10);
        GrowBy(e.points2, other.GetPoint2Count(), 10);
    }
    if (m_view) {
        GrowBy(m_view->viewCache, other.ViewCache().GetSize(), 20);
        GrowBy(m_view->screenCache, other.ScreenCache().GetSize(), 20);
    }
}

// The counts are taken before the loops, so appending a part to itself
// appends each element once.
void Parts::AppendListsBeforeFaces(const Parts& other)
{
    const int texts0 = other.GetText0Count(), lines = other.GetLineCount(), circles = other.GetCircleCount();
    for (int i = 0; i < texts0; ++i)
        AddText0(other.GetText0Pos(i), other.GetText0(i).m_text.c_str());
    for (int i = 0; i < lines; ++i)
        AddLine(other.GetLineStart(i), other.GetLineEnd(i));
    for (int i = 0; i < circles; ++i) {
        const Circle c = other.GetCircle(i);
        AddArc(other.GetVertex(c.m_center), c.m_radius, c.m_attr, other.GetVertex(c.m_start),
               other.GetVertex(c.m_end));
    }
}

void Parts::AppendFaces(const Parts& other)
{
    std::vector<P3> corners;
    auto append = [&](FaceA& to, const FaceA& from) {
        const int count = from.GetSize();
        for (int i = 0; i < count; ++i) {
            const Face& f = from.GetData()[i];
            corners.clear();
            for (int v : f.m_vertices)
                corners.push_back(other.GetVertex(v));
            to.Add(MakeFace(corners.data(), int(corners.size()), f.m_attr));
        }
    };
    if (other.GetFace0Count() > 0)
        append(Faces0(), other.Faces0());
    if (other.GetFace1Count() > 0)
        append(Faces1(), other.Faces1());
    append(m_faces, other.m_faces);
}

void Parts::AppendListsAfterFaces(const Parts& other)
{
    const int edges = other.GetEdgeCount(), points = other.GetPointCount(), texts = other.GetTextCount();
    const int textsH = other.GetTextHCount(), textsV = other.GetTextVCount(), points2 = other.GetPoint2Count();
    for (int i = 0; i < edges; ++i)
        AddEdge(other.GetEdgeStart(i), other.GetEdgeEnd(i), other.GetEdge(i).m_kind, -1, -1, 0);
    for (int i = 0; i < points; ++i)
        AddPoint(other.GetPointPos(i));
    for (int i = 0; i < texts; ++i)
        AddText(other.GetTextPos(i), other.GetText(i).m_text.c_str());
    for (int i = 0; i < textsH; ++i) {
        const TextH t = other.GetTextH(i);
        AddTextH(other.GetVertex(t.m_vertex), t.m_text.c_str(), t.m_width, t.m_height, t.m_angle, t.m_charAngle,
                 t.m_faceName.c_str(), t.m_scaled);
    }
    for (int i = 0; i < textsV; ++i) {
        const TextV t = other.GetTextV(i);
        AddTextV(other.GetVertex(t.m_vertex), t.m_text.c_str(), t.m_width, t.m_height, t.m_angle, t.m_charAngle,
                 t.m_faceName.c_str(), t.m_scaled);
    }
    for (int i = 0; i < points2; ++i)
        AddPoint2(other.GetPoint2Pos(i), other.GetPoint2(i).m_value);
}
