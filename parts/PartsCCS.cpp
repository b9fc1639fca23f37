// Catmull-Clark subdivision of a part's 3D faces: the face, edge and vertex
// masks, the two division sequences, the copy that joins their pieces, and
// the driver that repeats the levels.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/PointIndex.h"
#include "parts/Parts.h"
#include "system/Message.h"
#include "system/Profile.h"

namespace {

constexpr int kCrease = 'N';
constexpr int kSmooth = 'h';

P3 Div(const P3& p, double d) { return {p.x / d, p.y / d, p.z / d}; }
P3 Mid(const P3& a, const P3& b) { return Div(a + b, 2); }

bool IsVertex(const Parts& part, int v) { return v >= 0 && v < part.GetVertexCount(); }
bool IsEdge(const Parts& part, int e) { return e >= 0 && e < part.GetEdgeCount(); }
bool IsFace(const Parts& part, int f) { return f >= 0 && f < part.GetFaceCount(); }

// Elements by index, read only (the index checked by the caller).
const Face& FaceOf(const Parts& part, int i) { return part.m_faces.GetData()[i]; }
const Edge1& EdgeOf(const Parts& part, int i) { return part.m_edges.GetData()[i]; }
const Point& Point2Of(const Parts& part, int i) { return part.Points2().GetData()[i]; }

// Steps once per element; the text and the bar show only above a count.
class StepProgress {
public:
    StepProgress(const wchar_t* text, int count, int shownAbove, COLORREF bar)
    {
        if (count > shownAbove)
            m_message.SetTextRange(text, count, bar);
    }
    void Step() { m_message.Step(); }

private:
    Message m_message;
};

// The first index recorded at each exact position (-0 equals 0). A position
// with a NaN equals nothing, as in a comparing scan: never recorded, never found.
class FirstAtPosition {
public:
    // True when no index was recorded at p before; index is recorded then.
    bool Insert(const P3& p, int index)
    {
        point_index::Key<3> k = point_index::KeyOf(p);
        if (!point_index::Normalize<3>(k))
            return true;
        return m_first.try_emplace(k, index).second;
    }
    // The first index recorded at p; -1 when none.
    int Find(const P3& p) const
    {
        point_index::Key<3> k = point_index::KeyOf(p);
        if (!point_index::Normalize<3>(k))
            return -1;
        const auto it = m_first.find(k);
        return it == m_first.end() ? -1 : it->second;
    }

private:
    std::unordered_map<point_index::Key<3>, int, point_index::KeyHash<3>> m_first;
};

// An unordered vertex pair as one key.
uint64_t PairKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

// The face point of face f when the face and its link exist.
bool FacePoint(const Parts& part, int f, P3& out)
{
    if (!IsFace(part, f) || !IsVertex(part, FaceOf(part, f).m_extra))
        return false;
    out = part.GetVertex(FaceOf(part, f).m_extra);
    return true;
}

// The edge point of edge e when the edge and its link exist.
bool EdgePoint(const Parts& part, int e, P3& out)
{
    if (!IsEdge(part, e) || !IsVertex(part, EdgeOf(part, e).m_extra))
        return false;
    out = part.GetVertex(EdgeOf(part, e).m_extra);
    return true;
}

P3 EdgePointOr(const Parts& part, int e, const P3& otherwise)
{
    P3 p;
    return EdgePoint(part, e, p) ? p : otherwise;
}

// Sharp (attribute non-zero) or open (a face link that names no face).
bool IsCreaseOrBorder(const Parts& part, const Edge1& e)
{
    return e.m_flag != 0 || !IsFace(part, e.m_face1) || !IsFace(part, e.m_face2);
}

// Polygon points of face i, less a last point equal to the first.
int OpenPointCount(const Parts& part, int i)
{
    const Face& f = FaceOf(part, i);
    const int n = int(f.m_vertices.GetSize());
    return n > 1 && part.GetVertex(f.m_vertices[0]) == part.GetVertex(f.m_vertices[n - 1]) ? n - 1 : n;
}

// The quadrilaterals one division makes: one per corner of every face of
// three or more polygon points.
int64_t DividedFaceCount(const Parts& part)
{
    int64_t count = 0;
    for (int i = 0; i < part.GetFaceCount(); ++i)
        if (FaceOf(part, i).m_vertices.GetSize() >= 3)
            count += OpenPointCount(part, i);
    return count;
}

// A face made ready for division: its polygon closed and extended by its
// second point, so that every corner b = 1 .. size - 2 has a predecessor and
// a successor; of more than two edge entries a negative last one is the first.
struct FaceRing {
    P3A ring;
    int corners = 0;
    std::vector<int> edges;

    // Entry j taken modulo the entry count; -1 without entries.
    int EntryModulo(int j) const { return edges.empty() ? -1 : edges[size_t(j) % edges.size()]; }
    // Entry j, or entry 0 when j is past the end; -1 without entries.
    int EntryOrFirst(int j) const
    {
        return edges.empty() ? -1 : edges[size_t(j) < edges.size() ? size_t(j) : 0];
    }
};

// False for a face of fewer than three polygon points.
bool MakeRing(const Parts& part, int i, FaceRing& out)
{
    out.ring = part.GetFacePolygon(i);
    const int n = out.ring.GetSize();
    if (n < 3)
        return false;
    const Face& face = FaceOf(part, i);
    out.corners = int(face.m_vertices.GetSize());
    const P3 first = out.ring.GetData()[0], second = out.ring.GetData()[1];
    if (out.ring.GetData()[n - 1] != first)
        out.ring.Add(first);
    out.ring.Add(second);
    out.edges.assign(face.m_edges.begin(), face.m_edges.end());
    if (out.edges.size() > 2 && out.edges.back() < 0)
        out.edges.back() = out.edges.front();
    return true;
}

P3A Quad(const P3& a, const P3& b, const P3& c, const P3& d)
{
    P3A quad(4);
    quad.Add(a);
    quad.Add(b);
    quad.Add(c);
    quad.Add(d);
    return quad;
}

// Steps 1 and 2 of both divisions: f takes the fixed points as plain points,
// g the fixed ones (attribute 1) and then the others (0) as second points;
// with moved, each point's moved position where its link names a vertex.
void AddSecondPoints(const Parts& m, bool moved, Parts& f, Parts& g)
{
    P3A fixed(-1), free(-1);
    for (const Point& pt : m.Points2()) {
        const P3 p = moved && IsVertex(m, pt.m_extra) ? m.GetVertex(pt.m_extra) : m.GetVertex(pt.m_vertex);
        (pt.m_value != 0 ? fixed : free).Add(p);
    }
    g.AddPoint2List(fixed, 1);
    g.AddPoint2List(free, 0);
    f.AddPoints(fixed);
}

// The first second point of each vertex.
std::unordered_map<int, int> FirstPoint2ByVertex(const Parts& m)
{
    std::unordered_map<int, int> first;
    for (int k = 0; k < m.GetPoint2Count(); ++k)
        first.try_emplace(Point2Of(m, k).m_vertex, k);
    return first;
}

// A corner's moved position: the link of its second point, else p.
P3 MovedCorner(const Parts& m, const std::unordered_map<int, int>& byVertex, int vertex, const P3& p)
{
    const auto it = byVertex.find(vertex);
    if (it == byVertex.end() || !IsVertex(m, Point2Of(m, it->second).m_extra))
        return p;
    return m.GetVertex(Point2Of(m, it->second).m_extra);
}

// The piece from a moved corner to an edge point keeps a crease of the edge
// of the entry; a flat joint's piece becomes smooth.
void AddCreasePiece(const Parts& m, int entry, const P3& corner, const P3& edgePoint, Parts& g)
{
    if (!IsEdge(m, entry))
        return;
    const Edge1& e = EdgeOf(m, entry);
    if (e.m_flag != 0 || e.m_kind == kCrease)
        g.AddEdge(corner, edgePoint, e.m_kind, -1, -1, e.m_flag);
    else if (e.m_kind == 'w' || e.m_kind == 'e')
        g.AddEdge(corner, edgePoint, kSmooth, -1, -1, e.m_flag);
}

// The far end of edge e seen from vertex v.
P3 FarEnd(const Parts& m, const Edge1& e, int v)
{
    return m.GetVertex(e.m_vertex1 == v ? e.m_vertex2 : e.m_vertex1);
}

// The moved position of a free second point by its incident edges.
P3 MovedVertex(const Parts& m, const Point& pt)
{
    const P3 p = m.GetVertex(pt.m_vertex);
    std::vector<const Edge1*> edges;
    int creases = 0;
    const Edge1* crease[2] = {nullptr, nullptr};
    for (int e : pt.m_edges) {
        if (!IsEdge(m, e))
            continue;
        const Edge1& edge = EdgeOf(m, e);
        edges.push_back(&edge);
        if (IsCreaseOrBorder(m, edge) && creases++ < 2)
            crease[creases - 1] = &edge;
    }
    if (creases >= 3)
        return p;
    if (creases == 2)
        return Div(FarEnd(m, *crease[0], pt.m_vertex) + FarEnd(m, *crease[1], pt.m_vertex), 8) + Div(p * 6, 8);
    P3 r;
    std::vector<int> faces;
    std::unordered_set<int> seen;
    for (const Edge1* e : edges) {
        const P3 s = m.GetVertex(e->m_vertex1), t = m.GetVertex(e->m_vertex2);
        r = r + (s == p ? t : t == p ? s : m.GetVertex(e->m_extra));
        for (int f : {e->m_face1, e->m_face2})
            if (IsFace(m, f) && seen.insert(f).second)
                faces.push_back(f);
    }
    if (faces.empty())
        return p;
    P3 q;
    for (int f : faces)
        q = q + m.GetVertex(FaceOf(m, f).m_extra);
    const double n = double(faces.size());
    return Div(r + q, n * n) + Div(p * (n - 2), n);
}

Parts SubdivideOnce(Parts& work, bool oneStep)
{
    work.CCS_FaceMask();
    work.CCS_EdgeMask();
    work.CCS_VertMask();
    if (oneStep)
        return work.CCS_FaceDivideMove();
    const Parts divided = work.CCS_FaceDivide();
    const Parts edgeMoved = work.CCS_EdgeMove(divided);
    return work.CCS_VertexMove(edgeMoved);
}

} // namespace

bool Parts::CCS_FaceMask()
{
    StepProgress progress(L"面点の計算中 ...", GetFaceCount(), 1000, 0x008000);
    for (int i = 0; i < GetFaceCount(); ++i) {
        progress.Step();
        const int n = OpenPointCount(*this, i);
        // No points, no average: the face keeps its link.
        if (n == 0)
            continue;
        const Face& face = FaceOf(*this, i);
        P3 sum;
        for (int j = 0; j < n; ++j)
            sum = sum + GetVertex(face.m_vertices[j]);
        const int v = AddVertex(Div(sum, n), 1);
        m_faces.GetData()[i].m_extra = v;
    }
    return true;
}

bool Parts::CCS_EdgeMask()
{
    StepProgress progress(L"辺点の計算中 ...", GetEdgeCount(), 2000, 0x008080);
    for (int i = 0; i < GetEdgeCount(); ++i) {
        progress.Step();
        const Edge1& e = EdgeOf(*this, i);
        const P3 s = GetVertex(e.m_vertex1), t = GetVertex(e.m_vertex2);
        P3 f1, f2;
        const bool smooth = e.m_flag == 0 && FacePoint(*this, e.m_face1, f1) && FacePoint(*this, e.m_face2, f2);
        const int v = AddVertex(smooth ? Div(s + t + f1 + f2, 4) : Div(s + t, 2), 1);
        m_edges.GetData()[i].m_extra = v;
    }
    return true;
}

bool Parts::CCS_VertMask()
{
    // The edge lists are made before any link is set: making them resets
    // every element's link.
    const bool listMissing = std::any_of(Points2().begin(), Points2().end(),
                                         [](const Point& pt) { return pt.m_value == 0 && pt.m_edges.IsEmpty(); });
    if (listMissing)
        MakePointEdgeLists();
    StepProgress progress(L"頂点の計算中 ...", GetPoint2Count(), 1000, 0x000080);
    for (int k = 0; k < GetPoint2Count(); ++k) {
        progress.Step();
        const Point& pt = Point2Of(*this, k);
        const P3 moved = pt.m_value != 0 ? GetVertex(pt.m_vertex) : MovedVertex(*this, pt);
        const int v = AddVertex(moved, 1);
        Points2().GetData()[k].m_extra = v;
    }
    return true;
}

Parts Parts::CCS_FaceDivideMove() const
{
    Parts f, g;
    AddSecondPoints(*this, true, f, g);
    const std::unordered_map<int, int> byVertex = FirstPoint2ByVertex(*this);
    StepProgress progress(L"面の分割中 ...", GetFaceCount(), 1000, 0x008000);
    FaceRing r;
    for (int i = 0; i < GetFaceCount(); ++i) {
        progress.Step();
        if (!MakeRing(*this, i, r))
            continue;
        const Face& face = FaceOf(*this, i);
        const P3 c = GetVertex(face.m_extra);
        g.AddPoint2(c, 0);
        const P3* ring = std::as_const(r.ring).GetData();
        for (int b = 1; b + 1 < r.ring.GetSize(); ++b) {
            const P3 &pa = ring[b - 1], &pb = ring[b], &pc = ring[b + 1];
            const P3 v = MovedCorner(*this, byVertex, face.m_vertices[b % r.corners], pb);
            const P3 e1 = EdgePointOr(*this, r.EntryModulo(b - 1), Mid(pa, pb));
            const P3 e2 = EdgePointOr(*this, r.EntryModulo(b), Mid(pb, pc));
            f.AddFace(Quad(v, e2, c, e1), 0);
            g.AddPoint2(e1, 0);
            AddCreasePiece(*this, r.EntryOrFirst(b - 1), v, e1, g);
            AddCreasePiece(*this, r.EntryOrFirst(b), v, e2, g);
        }
    }
    return CopyPoints2AndEdges(f, g);
}

Parts Parts::CCS_FaceDivide() const
{
    Parts f, g;
    AddSecondPoints(*this, false, f, g);
    FaceRing r;
    for (int i = 0; i < GetFaceCount(); ++i) {
        if (!MakeRing(*this, i, r))
            continue;
        const P3 c = GetVertex(FaceOf(*this, i).m_extra);
        g.AddPoint2(c, 0);
        const P3* ring = std::as_const(r.ring).GetData();
        for (int b = 1; b + 1 < r.ring.GetSize(); ++b) {
            const P3 &pa = ring[b - 1], &pb = ring[b], &pc = ring[b + 1];
            const P3 m1 = Mid(pa, pb), m2 = Mid(pb, pc);
            f.AddFace(Quad(pb, m2, c, m1), 0);
            g.AddPoint2(m1, 0);
            g.AddEdge(c, m1, kSmooth, -1, -1, 0);
            for (auto [entry, end] : {std::pair{r.EntryOrFirst(b - 1), m1}, std::pair{r.EntryOrFirst(b), m2}})
                if (IsEdge(*this, entry))
                    g.AddEdge(pb, end, kCrease, -1, -1, EdgeOf(*this, entry).m_flag);
        }
    }
    return CopyPoints2AndEdges(f, g);
}

Parts Parts::CCS_EdgeMove(const Parts& divided) const
{
    FirstAtPosition midpoints;
    for (int e = 0; e < GetEdgeCount(); ++e)
        if (IsVertex(*this, EdgeOf(*this, e).m_vertex1) && IsVertex(*this, EdgeOf(*this, e).m_vertex2))
            midpoints.Insert(Mid(GetEdgeStart(e), GetEdgeEnd(e)), e);
    Parts r, h;
    StepProgress progress(L"辺の移動中 ...", divided.GetFaceCount(), 1000, 0x008080);
    for (int i = 0; i < divided.GetFaceCount(); ++i) {
        progress.Step();
        P3A polygon = divided.GetFacePolygon(i);
        for (P3& p : polygon) {
            const int e = midpoints.Find(p);
            if (!EdgePoint(*this, e, p))
                continue;
            const Edge1& edge = EdgeOf(*this, e);
            const int kind = edge.m_flag != 0 ? kCrease : kSmooth;
            h.AddEdge(GetEdgeStart(e), p, kind, -1, -1, edge.m_flag);
            h.AddEdge(GetEdgeEnd(e), p, kind, -1, -1, edge.m_flag);
        }
        r.AddFace(polygon, FaceOf(divided, i).m_attr);
    }
    return CopyPoints2AndEdges(r, h);
}

Parts Parts::CCS_VertexMove(const Parts& edgeMoved) const
{
    const Parts& e = edgeMoved;
    FirstAtPosition corners;
    for (int k = 0; k < GetPoint2Count(); ++k)
        if (IsVertex(*this, Point2Of(*this, k).m_vertex))
            corners.Insert(GetPoint2Pos(k), k);
    Parts r, h;
    FirstAtPosition added;
    StepProgress progress(L"頂点の移動中 ...", e.GetFaceCount(), 1000, 0x000080);
    for (int i = 0; i < e.GetFaceCount(); ++i) {
        progress.Step();
        P3A polygon = e.GetFacePolygon(i);
        const int n = polygon.GetSize();
        if (n < 3)
            continue;
        for (P3& p : polygon) {
            const int k = corners.Find(p);
            int attr = 0;
            if (k >= 0) {
                p = GetVertex(Point2Of(*this, k).m_extra);
                attr = Point2Of(*this, k).m_value;
            }
            if (added.Insert(p, 0))
                r.AddPoint2(p, attr);
        }
        const Face& face = FaceOf(e, i);
        r.AddFace(polygon, face.m_attr);
        const P3* points = std::as_const(polygon).GetData();
        const int sides = std::min(int(face.m_edges.GetSize()), n);
        for (int j = 0; j < sides; ++j)
            if (IsEdge(e, face.m_edges[j])) {
                const Edge1& edge = EdgeOf(e, face.m_edges[j]);
                h.AddEdge(points[j], points[(j + 1) % n], edge.m_kind, -1, -1, edge.m_flag);
            }
    }
    return CopyPoints2AndEdges(r, h);
}

Parts Parts::CopyPoints2AndEdges(const Parts& source, const Parts& other)
{
    Parts result(source);
    {
        StepProgress progress(L"頂点の複写中 ...", other.GetPoint2Count(), 1000, 0x000080);
        FirstAtPosition copied;
        for (int k = 0; k < other.GetPoint2Count(); ++k) {
            progress.Step();
            const P3 p = other.GetPoint2Pos(k);
            if (copied.Insert(p, k))
                result.AddPoint2(p, Point2Of(other, k).m_value);
        }
    }
    {
        StepProgress progress(L"辺の複写中 ...", other.GetEdgeCount(), 2000, 0x008080);
        std::unordered_set<uint64_t> copied;
        for (int i = 0; i < other.GetEdgeCount(); ++i) {
            progress.Step();
            const Edge1& e = EdgeOf(other, i);
            if (copied.insert(PairKey(e.m_vertex1, e.m_vertex2)).second)
                result.AddEdge(other.GetEdgeStart(i), other.GetEdgeEnd(i), e.m_kind, -1, -1, e.m_flag);
        }
    }
    result.MakeEdges();
    return result;
}

Parts Parts::CCS_FDivMove(int levels) const
{
    const int max = GetSubdivisionMax();
    const int count = std::min(max < 0 || levels < max ? levels : max, kSubdivisionMaxLevels);
    Parts work(*this);
    if (count <= 0) {
        if (DividedFaceCount(work) <= kSubdivisionMaxFaces) {
            work.CCS_FaceMask();
            work = work.CCS_FaceDivide();
        }
        return work;
    }
    const bool oneStep = Profile().GetInt(L"Debug", L"Parts::CCS_FDivMove", 1) != 0;
    for (int level = 0; level < count && DividedFaceCount(work) <= kSubdivisionMaxFaces; ++level)
        work = SubdivideOnce(work, oneStep);
    return work;
}

int Parts::GetSubdivisionMax() { return Profile().GetInt(L"Parts", L"CCS_Div_Max_", -1); }

int Parts::SetSubdivisionMax(int max) { return Profile().WriteInt(L"Parts", L"CCS_Div_Max_", max); }
