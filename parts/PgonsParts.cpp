// Parts to polygon sets and back.
#include "parts/PgonsParts.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/EqualPoints.h"
#include "geometry/ExactRoom.h"
#include "geometry/Normals.h"
#include "geometry/P3ASearch.h"
#include "geometry/d3D_Polygons.h"
#include "parts/PartsA.h"
#include "platform/SettingsSnapshot.h"
#include "system/Message.h"
#include "system/TeamLoop.h"

namespace {

// The corner points of a face, an index outside the vertices giving the zero point.
P3A CornerPoints(const P3A& vertices, const Pi3A& face)
{
    P3A points;
    points.SetSize(0, face.GetSize());
    for (const Pi3& c : face)
        points.Add(vertices.GetAt(c.v));
    return points;
}

// Fills the default part with the set's faces and edges.
void FillPartByFaces(Parts1& part, const d3D_Pgons1& set, MessageMFC& progress)
{
    if (set.GetCount() >= 10)
        progress.SetTotal(UINT(set.GetCount()));
    const P3A& vertices = set.Vertices();
    for (const Pi3A& face : set.Faces()) {
        if (face.GetSize() < 3)
            continue;
        part.AddFace(CornerPoints(vertices, face), 0);
        progress.Step();
    }
    for (const Pi2& e : set.Edges())
        part.AddLine(vertices.GetAt(e.a), vertices.GetAt(e.b));
}

// Lets the vertex table's search index go: a copy assignment starts an
// empty one, and the list assigned to itself is not copied. The part's
// searches are over, and a model of many parts would keep an index each.
void DropSearchIndex(P3A& vertices)
{
    const P3A& same = vertices;
    vertices = same;
}

// Room for the kept faces' numbers, their starts and their corners at
// once: a model's lists grown by doubling are copied on the way.
void ReserveFaceLists(const Pi3AArray& faces, std::vector<int>& kept, std::vector<size_t>& start,
                      std::vector<int>& corners)
{
    size_t faceCount = 0, cornerCount = 0;
    for (const Pi3A& face : faces)
        if (face.GetSize() >= 3) {
            ++faceCount;
            cornerCount += size_t(face.GetSize());
        }
    kept.reserve(faceCount);
    start.reserve(faceCount + 1);
    corners.reserve(cornerCount);
}

// AddVertex(p, 1) for a part that gets its vertices only from here, while
// the vertex search has no window. Started without vertices, the table then
// holds each position once (NaN ones apart, which match nothing), so the
// search answers the one equal vertex: a set vertex stands for the first
// set vertex equal to it (FirstEqualPoints, worked bucket by bucket), which
// gives the part's vertex once added, instead of a search of an index the
// size of the table for each. The calling thread's search state moves as
// the searches would move it (the window as read at the start). A part that
// had vertices is searched by AddVertex itself.
class FreshVertices {
public:
    FreshVertices(Parts& part, const P3A& set, int window)
        : m_part(part), m_window(window), m_searched(part.m_vertices.GetSize() > 0)
    {
        if (m_searched)
            return;
        const int n = set.GetSize();
        const P3* points = set.GetData();
        m_first = FirstEqualPoints(points, n);
        // A corner outside the set reads as the zero point: the first set
        // vertex at it, else a place of its own.
        m_zero = n;
        for (int i = 0; i < n; ++i)
            if (points[i] == P3()) {
                m_zero = i;
                break;
            }
        m_added.assign(size_t(n) + 1, -1);
    }

    // AddVertex(p, 1) of set vertex v at p; v outside the set for the zero
    // point.
    int Add(int v, const P3& p)
    {
        if (m_searched)
            return m_part.AddVertex(p, 1);
        const int count = m_part.m_vertices.GetSize();
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
            FollowP3ASearch(count, -1, m_window);
            return Append(p);
        }
        const bool inside = v >= 0 && v < int(m_first.size());
        int& added = m_added[size_t(inside ? m_first[size_t(v)] : m_zero)];
        FollowP3ASearch(count, added, m_window);
        if (added < 0)
            added = Append(p);
        return added;
    }

private:
    int Append(const P3& p)
    {
        const int n = m_part.m_vertices.Add(p);
        m_part.m_vertexFlags.SetAtGrow(n, 1);
        return n;
    }

    Parts& m_part;
    int m_window;
    bool m_searched;
    // The first set vertex equal to each; the place of the zero point.
    std::vector<int> m_first;
    int m_zero = 0;
    // The part's vertex of each first set vertex (and of the zero point), -1 before it is added.
    std::vector<int> m_added;
};

// The corners of a set's faces of 3 or more corners as part vertices, in
// face order: kept the faces' numbers, corners[start[k]..start[k + 1]) face
// k's corners.
struct PartCorners {
    std::vector<int> kept;
    std::vector<size_t> start{0};
    std::vector<int> corners;
};

// The part's vertices for the set's faces, each set vertex searched once
// (a position once added always answers its first index while the search
// has no window); the search's own room goes with the call.
PartCorners AddCornerVertices(Parts1& part, const d3D_Pgons1& set, int window, MessageMFC& progress)
{
    const P3A& vertices = set.Vertices();
    const Pi3AArray& faces = set.Faces();
    // The part takes at most the set's vertices (but for corners outside
    // the list or NaN): room for them at once, and no step's spare room.
    ReserveExactly(part.m_vertices, part.m_vertices.GetSize() + vertices.GetSize());
    ReserveExactly(part.m_vertexFlags, part.m_vertexFlags.GetSize() + vertices.GetSize());
    std::vector<int> added(size_t(vertices.GetSize()), -1);
    FreshVertices fresh(part, vertices, window);
    // A NaN equals nothing, so each of its corners adds a vertex.
    auto vertexOf = [&](int v) {
        if (v < 0 || v >= vertices.GetSize())
            return fresh.Add(v, vertices.GetAt(v));
        const P3& p = vertices.GetData()[v];
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            return fresh.Add(v, p);
        int& known = added[size_t(v)];
        if (known < 0)
            known = fresh.Add(v, p);
        return known;
    };
    PartCorners out;
    ReserveFaceLists(faces, out.kept, out.start, out.corners);
    for (int f = 0; f < faces.GetSize(); ++f) {
        const Pi3A& face = faces.GetAt(f);
        if (face.GetSize() < 3)
            continue;
        for (const Pi3& c : face)
            out.corners.push_back(vertexOf(c.v));
        out.kept.push_back(f);
        out.start.push_back(out.corners.size());
        progress.Step();
    }
    return out;
}

// The same part as FillPartByFaces when the vertex search sees the whole
// table: each set vertex is searched once (AddCornerVertices), and the faces
// are made in parallel from the corners' indices. With spent (the set's own
// faces), the set's faces are let go once their corners are known, before
// the part's faces are made.
void FillPart(Parts1& part, const d3D_Pgons1& set, MessageMFC& progress, Pi3AArray* spent)
{
    const int window = P3ASearchWindowSetting();
    if (window >= 0) {
        FillPartByFaces(part, set, progress);
        return;
    }
    if (set.GetCount() >= 10)
        progress.SetTotal(UINT(set.GetCount()));
    const P3A& vertices = set.Vertices();
    const PartCorners made = AddCornerVertices(part, set, window, progress);
    const std::vector<size_t>& start = made.start;
    const std::vector<int>& corners = made.corners;
    DropSearchIndex(part.m_vertices);
    if (spent)
        *spent = Pi3AArray();
    const int first = part.m_faces.GetSize(), n = int(made.kept.size());
    SetSizeExactly(part.m_faces, first + n);
    Face* faces = part.m_faces.GetData() + first;
    ForEachIndex(n, 4097, [&](int k) {
        Face& face = faces[k];
        const int count = int(start[size_t(k) + 1] - start[size_t(k)]);
        face.m_attr = 0;
        face.m_vertices.SetSize(count);
        face.m_edges.SetSize(count);
        for (int i = 0; i < count; ++i) {
            face.m_vertices[i] = corners[start[size_t(k)] + size_t(i)];
            face.m_edges[i] = -1;
        }
    });
    for (const Pi2& e : set.Edges())
        part.AddLine(vertices.GetAt(e.a), vertices.GetAt(e.b));
}

} // namespace

namespace {

// PgonsA_ToPartsA; with spent (the sets themselves), each set is let go
// once its part is made.
PartsA SetsToParts(const d3D_PgonsA& sets, d3D_PgonsA* spent)
{
    // The parts' vertex searches read their setting once, not once a part.
    const SettingsSnapshot settings;
    PartsA out;
    // Room for a part per set at once: grown part by part, the list would
    // hold old and new arrays at once, and up to as much room again.
    ReserveExactly(out.m_parts, sets.GetCount());
    MessageMFC progress(L"部品の変換中 ...", UINT(sets.GetCount()));
    for (int i = 0; i < sets.GetCount(); ++i) {
        progress.Step();
        const d3D_Pgons1& set = sets.ElementAt(i);
        // Filled in place: a model's part is too large to copy for nothing.
        const int k = out.GetCount();
        Parts1& part = out.At(k);
        FillPart(part, set, progress, spent ? &spent->At(i).Faces() : nullptr);
        if (part.GetVertexCount() == 0)
            out.m_parts.SetSize(k);
        else {
            part.SetName(set.GetName().c_str());
            part.SetPenColor(COLORREF(set.GetColor()));
        }
        if (spent)
            spent->At(i) = d3D_Pgons1();
    }
    out.SetName(sets.GetName().c_str());
    progress.Clear();
    return out;
}

} // namespace

PartsA PgonsA_ToPartsA(const d3D_PgonsA& sets) { return SetsToParts(sets, nullptr); }

PartsA PgonsA_ToPartsA(d3D_PgonsA&& sets)
{
    PartsA out = SetsToParts(sets, &sets);
    sets.Clear();
    return out;
}

d3D_Polygons d3D_Polygons::d3D_Polygons_Parts(const Parts& p)
{
    d3D_Polygons out;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        out.m_vertices.Add(p.GetVertex(i));
    for (int i = 0; i < p.GetLineCount(); ++i) {
        const Line1 line = p.GetLine(i);
        out.m_edges.Add(Pi2(line.m_vertex1, line.m_vertex2));
    }
    for (int i = 0; i < p.GetFace0Count(); ++i) {
        const Face face = p.GetFace0(i);
        for (int k = 1; k < face.m_vertices.GetSize(); ++k)
            out.m_edges.Add(Pi2(face.m_vertices[k - 1], face.m_vertices[k]));
    }
    for (int i = 0; i < p.GetFaceCount(); ++i) {
        const Face face = p.GetFace(i);
        if (face.m_vertices.GetSize() > 2) {
            CArray<int, int> corners;
            corners.SetSize(face.m_vertices.GetSize());
            std::copy(face.m_vertices.begin(), face.m_vertices.end(), corners.GetData());
            out.AddFaceIndices(corners);
        }
    }
    return out;
}

d3D_PgonsA d3D_PgonsA::d3D_PgonsA_Parts(const PartsA& parts)
{
    const PartsA shown = parts.ToDisplayPartsA();
    d3D_PgonsA sets;
    for (const Parts1& part : shown.m_parts) {
        d3D_Pgons1 set = d3D_Pgons1::d3D_Pgons1_Set(d3D_Polygons::d3D_Polygons_Parts(part), 0, L"", L"");
        set.SetName(part.GetName().Std());
        const COLORREF pen = part.GetPenColor();
        set.SetColor(int(pen != 0 ? pen : part.MetricB::GetColor()));
        sets.Add(set);
    }
    sets = WithTexCoords(std::move(sets), false);
    sets = PgonsA_CalcVertexNormal(sets, 30);
    sets.SetName(parts.GetName());
    return sets;
}
