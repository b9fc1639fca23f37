// The display copy the painters draw: every non-convex 3D face divided into
// convex pieces, or a smoothed copy made by subdivision.
#include <memory>
#include <string>
#include <utility>

#include "geometry/Triangulation.h"

#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Profile.h"

namespace {

// The automatic switch to the smoothed copy applies to small parts only
// (the subdivision steps are costly per point).
constexpr int kAutoSmoothMaxFaces = 90;
constexpr int kAutoSmoothMaxPoints2 = 90;
constexpr int kAutoSmoothMaxEdges = 180;

bool HasZeroAttribute(const PointA& points)
{
    for (const Point& p : points)
        if (p.m_value == 0)
            return true;
    return false;
}

bool HasZeroAttribute(const EdgeA& edges)
{
    for (const Edge1& e : edges)
        if (e.m_flag == 0)
            return true;
    return false;
}

// The triangles of the polygon's ear-clipping triangulation, added to copy
// with attribute 0.
void AddTriangles(Parts& copy, const P3A& polygon)
{
    Vector3List points;
    IndexList outline;
    points.reserve(size_t(polygon.GetSize()));
    for (int i = 0; i < polygon.GetSize(); ++i) {
        const P3 p = polygon.GetAt(i);
        points.push_back(Vector3<double>{p.x, p.y, p.z});
        outline.push_back(i);
    }
    for (const std::vector<int>& t : TriangulatePolygon(points, outline)) {
        P3A triangle;
        for (int index : t)
            triangle.Add(polygon.GetAt(index));
        copy.AddFace(triangle, 0);
    }
}

// The convex pieces of face i (its polygon given) added to copy with
// attribute 0. A division that fails would leave part of the face out of
// the picture: such a face enters as its triangulation instead.
void AddConvexPieces(Parts& copy, const P3A& polygon, int face)
{
    Pgon pgon(polygon);
    if (!pgon.Divide(Pgon::kKeepConvex)) {
        LogMessage((L"Parts::MakeConvex\tface " + std::to_wstring(face) +
                    L": convex division failed, shown as triangles")
                       .c_str());
        AddTriangles(copy, polygon);
        return;
    }
    P3A piece;
    for (int k = 0; k < pgon.GetPieceCount(); ++k) {
        pgon.GetPiece(k, piece);
        copy.AddFace(piece, 0);
    }
}

// Some 3D face of more than three vertices is not convex.
bool HasConcaveFace(const Parts& part)
{
    Message progress;
    progress.SetTextRange(L"凸形状の確認中 ...", part.GetFaceCount(), 0x008000);
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        progress.Step();
        if (part.m_faces.GetData()[i].m_vertices.GetSize() > 3 && !Pgon(part.GetFacePolygon(i)).m_convex)
            return true;
    }
    return false;
}

// The convex display copy of part.
std::unique_ptr<Parts> MakeConvexCopy(const Parts& part)
{
    auto copy = std::make_unique<Parts>();
    *copy += part.LinesToParts();
    *copy += part.PointsToParts();
    Message progress;
    progress.SetTextRange(L"凸形状の分割中 ...", part.GetFaceCount(), 0xC08000);
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        progress.Step();
        const P3A polygon = part.GetFacePolygon(i);
        if (polygon.GetSize() > 3)
            AddConvexPieces(*copy, polygon, i);
        else
            copy->AddFace(polygon, 0);
    }
    progress.SetTextRange(L"稜線の設定中 ...", part.GetEdgeCount(), 0x80C000);
    for (int i = 0; i < part.GetEdgeCount(); ++i) {
        progress.Step();
        const Edge1& e = part.m_edges.GetData()[i];
        // Links -1: AddEdge finds the edge's faces among the copy's own.
        copy->AddEdge(part.GetEdgeStart(i), part.GetEdgeEnd(i), e.m_kind, -1, -1, e.m_flag);
    }
    copy->MakeEdges();
    return copy;
}

} // namespace

int GetCheckConvex()
{
    static const int value = GetProductInt(L"Parts", L"CheckConvex", 1);
    return value;
}

bool Parts::CheckSubdivision()
{
    if (m_displayMode == 0 || m_displayMode == 1)
        return false;
    const PointA& points2 = std::as_const(*this).Points2();
    if (points2.GetSize() > kAutoSmoothMaxPoints2 || m_faces.GetSize() > kAutoSmoothMaxFaces ||
        m_edges.GetSize() > kAutoSmoothMaxEdges)
        return false;
    if (!HasZeroAttribute(points2) && !HasZeroAttribute(m_edges))
        return false;
    m_displayMode = 1;
    m_levels = 1;
    return true;
}

bool Parts::MakeConvex()
{
    CheckSubdivision();
    if (m_display)
        return false;
    if (m_displayMode == 1) {
        SetDisplayCopy(std::make_unique<Parts>(CCS_FDivMove(m_levels)));
        return false;
    }
    if (!GetCheckConvex() || m_convexSeen == CurrentFaceLists())
        return true;
    if (!HasConcaveFace(*this)) {
        m_convexSeen = CurrentFaceLists();
        return true;
    }
    SetDisplayCopy(MakeConvexCopy(*this));
    return true;
}

Parts::ConvexSeen Parts::CurrentFaceLists() const
{
    return {m_faces.ChangeStamp(), m_vertices.ChangeStamp(), m_faces.GetSize(), m_vertices.GetSize()};
}

PartsA PartsA::ToDisplayPartsA() const
{
    PartsA out;
    for (int i = 0; i < GetSize(); ++i) {
        Parts1 copy = m_parts.GetAt(i);
        if (copy.m_displayMode == 1) {
            copy.MakeConvex();
            static_cast<Parts&>(copy) = copy.GetDisplayParts();
        }
        out.Add(copy);
    }
    return out;
}
