/*
 * Builds and edits polygon meshes: faces are lists of corners, and a corner holds indices into
 * shared lists of vertices, normals and texture coordinates, with -1 for none. Points added to a
 * set go through a search that reuses an equal entry, so faces and edges come to share vertices.
 * Normals come from a face's area vector, and texture coordinates from projecting the face along
 * that normal, snapped to a main direction. A coloured, named set adds a material to such a mesh,
 * and a model is a list of these sets that passes most operations on to each one. Search indexes
 * beside the lists must be dropped whenever existing entries change.
 */
#include "geometry/d3D_Polygons.h"

#include <algorithm>
#include <unordered_set>

#include "geometry/EndsWindow.h"
#include "geometry/Eye.h"
#include "platform/MsvcFormat.h"
#include "system/Message.h"

namespace {

// Search limit for normals and texture coordinates. Vertices are searched with INT_MAX instead, so
// only the first two lists can hold equal entries too far apart for the search to meet.
constexpr int kNearWindow = 1000;

// +1 for the sign digit 1, -1 for 2.
double SignOfDigit(int digit) { return digit == 1 ? 1.0 : (digit == 2 ? -1.0 : 0.0); }

// The part above the low digit picks the axis, the low digit the sign: 0x12 gives (-1, 0, 0) and
// 0x21 gives (0, 1, 0).
P3 AxisCorner(int c)
{
    const double s = SignOfDigit(c & 0xF);
    switch (c >> 4) {
    case 1: return P3(s, 0, 0);
    case 2: return P3(0, s, 0);
    default: return P3(0, 0, s);
    }
}

// The third digit from the right picks the plane, the two below it the signs in that plane: 0x8112
// gives (1, -1, 0), and 0x8212 gives (0, 1, -1).
P3 PlaneCorner(int c)
{
    const double a = SignOfDigit((c >> 4) & 0xF), b = SignOfDigit(c & 0xF);
    switch ((c >> 8) & 0xF) {
    case 1: return P3(a, b, 0);
    case 2: return P3(0, a, b);
    default: return P3(a, 0, b);
    }
}

P3 UnitAreaNormal(const P3A& points) { return points.GetAreaVector().Unit(); }

// The eye that projects along d; kept while consecutive faces share d.
class PlanarProjector {
public:
    P2 Project(const P3& d, const P3& v)
    {
        // m_dir starts as P3(), so without m_valid a first direction equal to P3() would project
        // through an eye that was never set up.
        if (!m_valid || d != m_dir) {
            m_eye = EyeM::EyeM_Pos(d, 'P', P3());
            m_dir = d;
            m_valid = true;
        }
        return m_eye.ProjectPoint(v.x, v.y, v.z);
    }

private:
    EyeM m_eye;
    P3 m_dir;
    bool m_valid = false;
};

// Appends p to list unless the index finds it within the limit; its index.
template <typename Pt, typename A> int AddUnique(A& list, EndsIndex<Pt>& index, const Pt& p, int limit)
{
    const int found = index.Find(list.GetData(), list.GetSize(), p, limit);
    return found >= 0 ? found : list.Add(p);
}

} // namespace

// Replaces a direction by the representative of its class, with components of 1, -1 or 0, so that
// faces of nearly the same slope can share one projection. A vector whose class is zero or
// negative comes back unchanged. The result is not of unit length when more than one component is
// set.
P3 SnapToDirectionClass(const P3& v)
{
    const int c = v.DirectionClass();
    if (c <= 0)
        return v;
    if (c < AXIS_IN_XY)
        return AxisCorner(c);
    if ((c & 0xF000) == 0x8000)
        return PlaneCorner(c);
    return P3(SignOfDigit((c >> 8) & 0xF), SignOfDigit((c >> 4) & 0xF), SignOfDigit(c & 0xF));
}

// --- d3D_Polygons ---------------------------------------------------------

P3A& d3D_Polygons::Vertices()
{
    // The index is dropped when the reference is handed out, not when it is written through. Ask
    // for the list again before each round of changes: a reference kept across an AddVertex could
    // alter points the index has taken in since.
    m_vertexIndex.Invalidate();
    return m_vertices;
}

P3A& d3D_Polygons::Normals()
{
    m_normalIndex.Invalidate();
    return m_normals;
}

P2A& d3D_Polygons::TexCoords()
{
    m_texIndex.Invalidate();
    return m_texCoords;
}

int d3D_Polygons::SetVertices(const P3A& vertices)
{
    Vertices() = vertices;
    return 1;
}

int d3D_Polygons::SetFaces(const Pi3AArray& faces)
{
    m_faces.Copy(faces);
    return 1;
}

Pi3A d3D_Polygons::GetFace(int i) const
{
    // An index out of range throws here, whereas FacePointsInto answers it with an empty list.
    if (i < 0 || i >= GetCount())
        throw CInvalidArgException(L"face index out of range");
    return m_faces[i];
}

// Equal points become corners with the same vertex index; the corner count stays that of the
// points given. The normal is computed at once, but texture coordinates stay -1 until
// MakeTexCoords.
int d3D_Polygons::AddFacePoints(const P3A& points)
{
    Pi3A face;
    for (const P3& p : points)
        face.Add(Pi3(AddVertex(p), -1, -1));
    m_faces.Add(face);
    CalcLastFaceNormal();
    return 1;
}

int d3D_Polygons::AddFaceIndices(const CArray<int, int>& indices)
{
    Pi3A face;
    for (int v : indices)
        face.Add(Pi3(v, -1, -1));
    m_faces.Add(face);
    CalcLastFaceNormal();
    return 1;
}

// Takes the corners as they are: unlike the two methods above, it computes no normal, so the
// caller's n and t indices stand.
int d3D_Polygons::AddFace(const Pi3A& face)
{
    m_faces.Add(face);
    return 1;
}

int d3D_Polygons::AddVertex(const P3& p) { return AddUnique(m_vertices, m_vertexIndex, p, INT_MAX); }

P3A d3D_Polygons::GetFacePoints(int i) const
{
    P3A points;
    FacePointsInto(i, points);
    return points;
}

void d3D_Polygons::FacePointsInto(int i, P3A& points) const
{
    // Emptied before the range check, so a list reused from face to face never keeps the points of
    // the previous one.
    points.RemoveAll();
    if (i < 0 || i >= GetCount())
        return;
    for (const Pi3& c : m_faces[i])
        points.Add(m_vertices.GetAt(c.v));
}

P3A d3D_Polygons::GetAll(Pi3AArray* faces, Pi2A* edges, P3A* normals, P2A* texCoords)
{
    // Only the first corner of the first face is tested, as a sign for the whole set. The
    // coordinates must be made before the faces are copied, since making them writes the t index
    // of the corners.
    if (GetCount() > 0 && m_faces[0].GetSize() > 0 && m_faces[0].GetAt(0).t < 0)
        MakeTexCoords(P2(100, 100));
    if (faces)
        faces->Copy(m_faces);
    if (edges)
        *edges = m_edges;
    if (normals)
        *normals = m_normals;
    if (texCoords)
        *texCoords = m_texCoords;
    return m_vertices;
}

int d3D_Polygons::SetEdges(const Pi2A& edges)
{
    m_edges = edges;
    return 1;
}

// The ends share the vertex list with the faces, so an edge along a face reuses its corners. Two
// equal points give an edge with the same index twice.
int d3D_Polygons::AddEdge(const P3& a, const P3& b)
{
    const int ia = AddVertex(a);
    const int ib = AddVertex(b);
    m_edges.Add(Pi2(ia, ib));
    return 1;
}

int d3D_Polygons::SetNormals(const P3A& normals)
{
    Normals() = normals;
    return 1;
}

namespace {

// The flat normal of face i, made from the corners whose vertex exists
// (points: room for them, reused from face to face).
P3 FaceNormalOf(const d3D_Polygons& set, int i, P3A& points)
{
    points.RemoveAll();
    for (const Pi3& c : set.Faces()[i])
        if (c.v >= 0 && c.v < set.GetVertexCount())
            points.Add(set.Vertices().GetAt(c.v));
    return UnitAreaNormal(points);
}

} // namespace

void d3D_Polygons::SetFaceNormal(int i)
{
    P3A points;
    const int k = AddNormal(FaceNormalOf(*this, i, points));
    for (Pi3& c : m_faces[i])
        c.n = k;
}

int d3D_Polygons::CalcFaceNormals()
{
    if (GetCount() == 0)
        return 0;
    // AddNormal's search through the reach of its limit alone: the same
    // answers without an index over every normal of a large set.
    EndsWindow<P3> window(m_normals.GetData(), m_normals.GetSize(), kNearWindow);
    P3A points;
    for (int i = 0; i < GetCount(); ++i) {
        const P3 n = FaceNormalOf(*this, i, points);
        int k = window.Find(n);
        if (k < 0) {
            // Each append must be reported to the window as well, or the next faces would search a
            // list that lacks this normal and store it again.
            k = m_normals.Add(n);
            window.Added(n);
        }
        for (Pi3& c : m_faces[i])
            c.n = k;
    }
    return 1;
}

int d3D_Polygons::CalcLastFaceNormal()
{
    if (GetCount() == 0)
        return 0;
    SetFaceNormal(GetCount() - 1);
    return 1;
}

int d3D_Polygons::AddNormal(const P3& n) { return AddUnique(m_normals, m_normalIndex, n, kNearWindow); }

int d3D_Polygons::SetTexCoords(const P2A& texCoords)
{
    TexCoords() = texCoords;
    return 1;
}

int d3D_Polygons::MakeTexCoords(const P2& size)
{
    if (GetCount() == 0)
        return 0;
    // Sizes below 1 count as 1, which also rules out a division by zero: a size of 600 scales by
    // 1/600, a size of 0 by 1.
    const P2 scale(1.0 / std::max(size.x, 1.0), 1.0 / std::max(size.y, 1.0));
    PlanarProjector projector;
    MessageMFC progress(L"テクスチャ座標の作成中 ...", UINT(GetCount()));
    // One list for every face's points: a model has a million faces.
    P3A points;
    for (int i = 0; i < GetCount(); ++i) {
        FacePointsInto(i, points);
        const P3 d = SnapToDirectionClass(UnitAreaNormal(points));
        for (Pi3& c : m_faces[i])
            c.t = AddTexCoord(projector.Project(d, m_vertices.GetAt(c.v)).Mul(scale));
        progress.Step();
    }
    return 1;
}

int d3D_Polygons::AddTexCoord(const P2& t) { return AddUnique(m_texCoords, m_texIndex, t, kNearWindow); }

// Rebuilds the set from what its faces and edges use: entries nothing refers to disappear, equal
// ones are merged, and all indices are renumbered in order of first use. Indices held outside the
// set are void afterwards.
int d3D_Polygons::Compact()
{
    d3D_Polygons n;
    for (const Pi3A& face : m_faces) {
        Pi3A out;
        for (const Pi3& c : face) {
            // An index outside its array is none.
            const int v = c.v >= 0 && c.v < GetVertexCount() ? n.AddVertex(m_vertices.GetAt(c.v)) : -1;
            const int k = c.n >= 0 && c.n < GetNormalCount() ? n.AddNormal(m_normals.GetAt(c.n)) : -1;
            const int t = c.t >= 0 && c.t < GetTexCoordCount() ? n.AddTexCoord(m_texCoords.GetAt(c.t)) : -1;
            out.Add(Pi3(v, k, t));
        }
        n.m_faces.Add(out);
    }
    // Edges come after the faces, so their ends find the vertices already taken over and add only
    // those no face uses.
    for (const Pi2& e : m_edges)
        n.AddEdge(m_vertices.GetAt(e.a), m_vertices.GetAt(e.b));
    *this = std::move(n);
    return 1;
}

int d3D_Polygons::Scale(const P3& f)
{
    if (f == P3(1, 1, 1))
        return 1;
    for (P3& p : Vertices())
        p = p.Mul(f);
    // True for an odd number of negative factors, which mirrors the set: (-1, 1, 1) passes, while
    // in (-1, -1, 1) the two signs cancel. Mirroring turns the winding round, so the corners are
    // reversed; each moves whole, keeping its three indices together.
    if (((f.x < 0) != (f.y < 0)) != (f.z < 0)) {
        for (Pi3A& face : m_faces)
            std::reverse(face.begin(), face.end());
        for (P3& n : Normals())
            n = -n;
    }
    return 1;
}

int d3D_Polygons::Translate(const P3& offset)
{
    // Normals are directions and stay as they are. Without a move the vertex index is not dropped
    // either.
    if (offset != P3() && GetVertexCount() > 0)
        Vertices().Move(offset);
    return 1;
}

int d3D_Polygons::Rotate(const P3& angles)
{
    if (angles != P3()) {
        Vertices().Rotate(angles);
        Normals().Rotate(angles);
    }
    return 1;
}

// --- d3D_Pgons1 -----------------------------------------------------------

d3D_Pgons1 d3D_Pgons1::d3D_Pgons1_Set(const d3D_Polygons& polygons, int color, const std::wstring& texture,
                                      const std::wstring& name)
{
    d3D_Pgons1 s;
    // Assigned one base at a time: first the mesh, then the material built from the other
    // arguments.
    static_cast<d3D_Polygons&>(s) = polygons;
    static_cast<Material&>(s) = Material(name, texture, color);
    return s;
}

int d3D_Pgons1::Copy(const d3D_Pgons1& other)
{
    if (this != &other)
        *this = other;
    return 1;
}

// --- d3D_PgonsA -----------------------------------------------------------

int d3D_PgonsA::Clear()
{
    m_name.clear();
    // A fresh list, not an emptied one: a model's sets leave no room behind.
    const int autoGrow = m_sets.GetAutoGrow();
    m_sets = AutoGrowArray<d3D_Pgons1>(-1);
    m_sets.SetAutoGrow(autoGrow);
    return 1;
}

int d3D_PgonsA::Add(const d3D_Pgons1& set)
{
    m_sets.Add(set);
    return 1;
}

int d3D_PgonsA::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return 1;
}

Box3 d3D_PgonsA::GetExtent() const
{
    Box3 box;
    bool first = true;
    for (const d3D_Pgons1& s : m_sets) {
        // A set with vertices but neither faces nor edges does not count towards the box.
        if (s.GetCount() == 0 && s.GetEdgeCount() == 0)
            continue;
        box = first ? s.GetExtent() : Box3::Union(box, s.GetExtent());
        first = false;
    }
    // A box without size on all three axes, such as that of a single point, gives way to the unit
    // square at the origin. A flat box with some width is kept.
    if (box.max.x - box.min.x == 0 && box.max.y - box.min.y == 0 && box.max.z - box.min.z == 0)
        box = Box3{P3(0, 0, 0), P3(1, 1, 0)};
    return box;
}

int d3D_PgonsA::MakeMaterialNamesUnique()
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_sets.At(i).GetName().empty())
            m_sets.At(i).SetName(FormatText(L"Pgons1_%03d", i + 1));
    // Spaces must go before the comparison below, because "a b" and "a_b" become equal only here.
    for (d3D_Pgons1& s : m_sets) {
        std::wstring name = s.GetName();
        std::replace(name.begin(), name.end(), L' ', L'_');
        s.SetName(name);
    }
    // Renamed until it matches no name given before, whatever that name's position.
    std::unordered_set<std::wstring> given;
    for (int i = 0; i < GetCount(); ++i) {
        std::wstring t = m_sets.At(i).GetName();
        // Sets named a, a, a end as a, a_002, a_003. If a_002 was already given, the second
        // becomes a_002_002; the name grows on every try, so the loop ends.
        while (given.count(t))
            t = FormatText(L"%s_%03d", t, i + 1);
        m_sets.At(i).SetName(t);
        given.insert(t);
    }
    return 1;
}

int d3D_PgonsA::CompactAll()
{
    for (d3D_Pgons1& s : m_sets)
        s.Compact();
    return 1;
}

int d3D_PgonsA::Scale(const P3& factors)
{
    if (factors != P3(1, 1, 1))
        for (d3D_Pgons1& s : m_sets)
            s.Scale(factors);
    return 1;
}

int d3D_PgonsA::Translate(const P3& offset)
{
    if (offset != P3())
        for (d3D_Pgons1& s : m_sets)
            s.Translate(offset);
    return 1;
}

int d3D_PgonsA::Rotate(const P3& angles)
{
    if (angles != P3())
        for (d3D_Pgons1& s : m_sets)
            s.Rotate(angles);
    return 1;
}

int d3D_PgonsA::Copy(const d3D_PgonsA& other)
{
    if (this != &other)
        *this = other;
    return 1;
}

// Works on its own copy of the argument and returns it. Without force, sets that already have
// coordinates are left alone; with it, new ones are made and the old entries stay in the list.
d3D_PgonsA d3D_PgonsA::WithTexCoords(d3D_PgonsA source, bool force)
{
    for (d3D_Pgons1& s : source.m_sets)
        if (force || s.GetTexCoordCount() == 0)
            s.MakeTexCoords(P2(600, 600));
    return source;
}
