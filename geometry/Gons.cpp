/*
 * Carries meshes between the array polygon sets and the vector ones, in both directions. Array
 * sets are taken apart by GetAll into five lists, which are converted one by one and set on a
 * Gons; the way back feeds the lists of a Gons, read in place or taken away, through one shared
 * template. Materials travel separately, by assigning the Material base on its own. The triangle
 * mesh keeps a search index beside its vertices, and the two must be kept in step.
 */
#include "geometry/Gons.h"

#include <algorithm>

#include "geometry/EdgePairs.h"
#include "geometry/ExactRoom.h"
#include "geometry/PgonsFromMesh.h"
#include "system/Message.h"

namespace {

// The Gons of a set that may be changed (texture coordinates made by GetAll).
Gons GonsOfOwnSet(d3D_Polygons& s)
{
    Pi3AArray faces;
    Pi2A edges;
    P3A normals;
    P2A texCoords;
    // GetAll may add texture coordinates to s itself, so callers pass a copy they own and not a
    // set someone else still uses.
    const P3A vertices = s.GetAll(&faces, &edges, &normals, &texCoords);
    Gons g;
    g.SetPoints(Vector3ListFromP3A(vertices));
    g.SetNormals(Vector3ListFromP3A(normals));
    g.SetTexCoords(Vector2ListFromP2A(texCoords));
    g.SetLines(EdgePairsToLines(Int2ListFromPi2A(edges)));
    g.SetFaces(FaceListFromPi3AArray(faces));
    return g;
}

Gons1 Gons1OfOwnSet(d3D_Pgons1& s)
{
    // The two bases are assigned one after the other: the lists come from the conversion, the
    // material straight from s.
    Gons1 g;
    static_cast<Gons&>(g) = GonsOfOwnSet(s);
    static_cast<Material&>(g) = static_cast<const Material&>(s);
    return g;
}

// Sized once, as P3AFromVector3List.
template <typename A, typename L> A ArrayFromList(const L& list)
{
    A out;
    // The loop writes through a raw pointer, so the array must have its full size first. For an
    // empty list the pointer is not dereferenced.
    SetSizeExactly(out, int(list.size()));
    auto* to = out.GetData();
    for (const auto& v : list)
        *to++ = {v.x, v.y};
    return out;
}

} // namespace

// --- Gons ----------------------------------------------------------------

Gons::Gons(Gons&& other) noexcept
    : m_points(std::move(other.m_points)), m_normals(std::move(other.m_normals)),
      m_texCoords(std::move(other.m_texCoords)), m_faces(std::move(other.m_faces)), m_lines(std::move(other.m_lines))
{
    // Runs the move assignment with an empty set, whose clears keep the promise of an empty source
    // whatever each list's own move leaves behind. That assignment constructs no Gons, so the two
    // don't call each other in a circle.
    other = Gons();
}

Gons& Gons::operator=(Gons&& other) noexcept
{
    // Without this test, moving a set onto itself would reach the clears below and lose its lists.
    if (this != &other) {
        m_points = std::move(other.m_points);
        m_normals = std::move(other.m_normals);
        m_texCoords = std::move(other.m_texCoords);
        m_faces = std::move(other.m_faces);
        m_lines = std::move(other.m_lines);
        other.m_points.clear();
        other.m_normals.clear();
        other.m_texCoords.clear();
        other.m_faces.clear();
        other.m_lines.clear();
    }
    return *this;
}

bool Gons::SetPoints(Vector3List points)
{
    // Each list is replaced on its own: new points leave the corner indices in faces and lines as
    // they were, so a caller that renumbers vertices has to set those lists too.
    m_points = std::move(points);
    return true;
}

bool Gons::SetNormals(Vector3List normals)
{
    m_normals = std::move(normals);
    return true;
}

bool Gons::SetTexCoords(Vector2List texCoords)
{
    m_texCoords = std::move(texCoords);
    return true;
}

bool Gons::SetLines(GonsLineList lines)
{
    m_lines = std::move(lines);
    return true;
}

bool Gons::SetFaces(GonsFaceList faces)
{
    m_faces = std::move(faces);
    return true;
}

Vector3List Gons::GetAll(GonsFaceList* faces, GonsLineList* lines, Vector3List* normals, Vector2List* texCoords) const
{
    if (faces)
        *faces = m_faces;
    if (lines)
        *lines = m_lines;
    if (normals)
        *normals = m_normals;
    if (texCoords)
        *texCoords = m_texCoords;
    return m_points;
}

Gons Gons::Gons_Polygons(const d3D_Polygons& source)
{
    d3D_Polygons copy(source);
    return GonsOfOwnSet(copy);
}

// --- Gons1, GonsA -----------------------------------------------------------

Gons1 Gons1::Gons1_Set(const Gons& gons, int color, const std::wstring& texture, const std::wstring& name)
{
    Gons1 g;
    static_cast<Gons&>(g) = gons;
    // Material takes name, texture, colour, the reverse of this function's parameter order; both
    // texts are wide strings, so swapping them would still compile.
    static_cast<Material&>(g) = Material(name, texture, color);
    return g;
}

Gons1 Gons1::Gons1_Set(Gons&& gons, int color, const std::wstring& texture, const std::wstring& name)
{
    Gons1 g;
    // The cast matters: it picks the move assignment of the base, which leaves the caller's gons
    // empty while g keeps its own Material until the next line.
    static_cast<Gons&>(g) = std::move(gons);
    static_cast<Material&>(g) = Material(name, texture, color);
    return g;
}

Gons1 Gons1::Gons1_Pgons1(const d3D_Pgons1& source)
{
    d3D_Pgons1 copy(source);
    return Gons1OfOwnSet(copy);
}

bool GonsA::SetName(const wchar_t* name)
{
    // A null name becomes an empty one, and the flag is set even then.
    m_name = name ? name : L"";
    return SetFlag(true);
}

GonsA GonsA::GonsA_Pgons(const d3D_PgonsA& source)
{
    GonsA out;
    out.SetName(source.GetName().c_str());
    out.reserve(size_t(source.GetCount()));
    for (int i = 0; i < source.GetCount(); ++i) {
        // GetCopy already yields a set of our own, which GetAll may change, so no second copy is
        // made.
        d3D_Pgons1 copy = source.GetCopy(i);
        out.push_back(Gons1OfOwnSet(copy));
    }
    return out;
}

// --- the array polygon sets from the vector ones ---------------------------

namespace {

// The lists of a mesh set read where they lie.
struct CopiedLists {
    // Only a reference is held, so the Gons must outlive the conversion; the lists go to the
    // converters without being copied.
    const Gons& from;
    const Vector3List& Points() { return from.Points(); }
    const Vector3List& Normals() { return from.NormalList(); }
    const Vector2List& TexCoords() { return from.TexCoordList(); }
    const GonsLineList& Lines() { return from.Lines(); }
    const GonsFaceList& Faces() { return from.Faces(); }
};

// The lists of a mesh set taken away one at a time: each goes once converted.
struct TakenLists {
    // Each method returns its list by value, so the list belongs to a temporary in the calling
    // statement and is freed when that statement ends.
    Gons& from;
    Vector3List Points() { return from.TakePoints(); }
    Vector3List Normals() { return from.TakeNormals(); }
    Vector2List TexCoords() { return from.TakeTexCoords(); }
    GonsLineList Lines() { return from.TakeLines(); }
    GonsFaceList Faces() { return from.TakeFaces(); }
};

// The faces into the array, sized once (grown face by face, a model's
// array would be copied on the way and keep up to as much room again).
void FacesInto(const GonsFaceList& faces, Pi3AArray& to)
{
    // The second argument is the growth step: with 1000 faces the first Add makes room for 1000. A
    // step of 0 would select the array's own steps, as the last call here does, hence at least 1
    // for an empty list.
    to.SetSize(0, std::max<INT_PTR>(1, INT_PTR(faces.size())));
    FaceArrayFromFaceList(faces, &to);
    // Grown later by the array's own steps again.
    to.SetSize(to.GetSize(), 0);
}

// The set's lists from the mesh set's, in list order, the faces (the
// largest) last.
template <typename Lists> void PolygonsFromLists(Lists lists, d3D_Polygons& to)
{
    // One statement per list is what limits memory with TakenLists: the vector form of the points
    // is gone before the normals are converted. Holding the lists in local variables would keep
    // them all alive to the end.
    to.Vertices() = P3AFromVector3List(lists.Points());
    to.Normals() = P3AFromVector3List(lists.Normals());
    to.TexCoords() = P2AFromVector2List(lists.TexCoords());
    to.Edges() = Pi2AFromInt2List(LinesToEdgePairs(lists.Lines()));
    FacesInto(lists.Faces(), to.Faces());
}

} // namespace

d3D_Polygons d3D_Polygons::d3D_Polygons_Gons(const Gons& s)
{
    d3D_Polygons p;
    PolygonsFromLists(CopiedLists{s}, p);
    return p;
}

d3D_Pgons1 d3D_Pgons1::d3D_Pgons1_Gons1(const Gons1& s)
{
    d3D_Pgons1 p;
    static_cast<d3D_Polygons&>(p) = d3D_Polygons::d3D_Polygons_Gons(s);
    static_cast<Material&>(p) = static_cast<const Material&>(s);
    return p;
}

d3D_PgonsA d3D_PgonsA::d3D_PgonsA_Gons(const GonsA& g)
{
    d3D_PgonsA a;
    a.m_name = g.GetName();
    // Converts from lists that stay in g, so both forms of the whole mesh exist together;
    // PgonsA_FromMesh avoids that by consuming its argument.
    for (const Gons1& s : g)
        a.m_sets.Add(d3D_Pgons1::d3D_Pgons1_Gons1(s));
    return a;
}

d3D_PgonsA PgonsA_FromMesh(GonsA&& mesh)
{
    d3D_PgonsA sets;
    sets.SetName(mesh.GetName().c_str());
    // The array sized once (grown set by set it would hold old and new
    // arrays at once, and up to as much room again).
    if (!mesh.empty())
        sets.At(int(mesh.size()) - 1);
    // At any moment only the set being converted is partly present in both forms. The mesh vector
    // keeps its size during the loop, so its indices stay valid.
    for (size_t i = 0; i < mesh.size(); ++i) {
        Gons1& from = mesh[i];
        d3D_Pgons1& set = sets.At(int(i));
        static_cast<Material&>(set) = static_cast<const Material&>(from);
        PolygonsFromLists(TakenLists{from}, set);
        // The lists are already taken; this drops what the set still holds, such as its material
        // strings.
        from = Gons1();
    }
    mesh = GonsA();
    return sets;
}

// --- Gons3 -----------------------------------------------------------------

bool Gons3::SetVertices(Vector3List vertices)
{
    m_vertices = std::move(vertices);
    // The index was built over the old list and could return positions that mean other points now.
    // Triangles already added are kept and refer to the new vertices.
    m_index.Invalidate();
    return true;
}

bool Gons3::AddTriangleArray(const std::array<Vector3<double>, 3>& p) { return AddTrianglePoints(p[0], p[1], p[2]); }

bool Gons3::AddTrianglePoints(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& p2)
{
    // The order of these calls fixes the numbering of new vertices: in an empty mesh three
    // distinct points get p2 = 0, p1 = 1, p0 = 2, and the triangle is (2, 1, 0). Written as
    // arguments of AddTriangle, their evaluation order would be unspecified.
    const int i2 = FindVertex(p2);
    const int i1 = FindVertex(p1);
    const int i0 = FindVertex(p0);
    return AddTriangle(i0, i1, i2);
}

bool Gons3::AddTriangle(int i0, int i1, int i2)
{
    m_triangles.push_back({i0, i1, i2});
    return true;
}

int Gons3::FindVertex(const Vector3<double>& p)
{
    // Data pointer and count are passed afresh each time, since push_back may move the storage.
    // Appending does not invalidate the index, unlike replacing the list in SetVertices.
    const int found = m_index.FindFirst(m_vertices.data(), int(m_vertices.size()), p);
    if (found >= 0)
        return found;
    m_vertices.push_back(p);
    return int(m_vertices.size()) - 1;
}

std::array<Vector3<double>, 3> Gons3::GetTriangle(int i) const
{
    if (i < 0 || i >= GetTriangleCount())
        return {};
    const Triangle& t = m_triangles[size_t(i)];
    return {Vector3At(m_vertices, t.x), Vector3At(m_vertices, t.y), Vector3At(m_vertices, t.z)};
}

// --- list and array conversions ---------------------------------------------

Vector3List Vector3ListFromP3A(const P3A& points)
{
    Vector3List out;
    out.reserve(size_t(points.GetSize()));
    for (int i = 0; i < points.GetSize(); ++i) {
        const P3 p = points.GetAt(i);
        out.push_back({p.x, p.y, p.z});
    }
    return out;
}

P3A P3AFromVector3List(const Vector3List& points)
{
    // Sized once: grown point by point, the array would keep up to as much
    // room again.
    P3A out;
    SetSizeExactly(out, int(points.size()));
    P3* to = out.GetData();
    for (const Vector3<double>& v : points)
        *to++ = P3(v.x, v.y, v.z);
    return out;
}

P2A P2AFromVector2List(const Vector2List& points) { return ArrayFromList<P2A>(points); }

Pi2A Pi2AFromInt2List(const Int2List& pairs) { return ArrayFromList<Pi2A>(pairs); }

Pi3A Pi3AFromInt3List(const Int3List& triples)
{
    Pi3A out;
    for (const Vector3<int>& t : triples)
        out.Add(Pi3(t.x, t.y, t.z));
    return out;
}

GonsFaceList FaceListFromPi3AArray(const Pi3AArray& faces)
{
    GonsFaceList out;
    out.reserve(size_t(faces.GetSize()));
    // One entry is added per face, in order, so face numbers agree on both sides.
    for (const Pi3A& f : faces)
        out.push_back(Int3ListFromPi3A(f));
    return out;
}

int FaceArrayFromFaceList(const GonsFaceList& faces, Pi3AArray* target)
{
    if (!target)
        return 0;
    target->RemoveAll();
    MessageMFC progress(L"面データの変換中 ...", UINT(faces.size()));
    // One list gathers every face's corners; each face keeps a copy sized to them.
    Pi3A corners;
    for (const GonsFaceCRef f : faces) {
        // Without this, a triangle after a quad would be stored with seven corners.
        corners.RemoveAll();
        for (const GonsCorner& c : f)
            corners.Add(Pi3(c.x, c.y, c.z));
        target->Add(corners);
        progress.Step();
    }
    return 1;
}

int FindVertexWithUV(const Vector3List& vertices, const Vector2List& texCoords, const Vector3<double>& p,
                     const Vector2<double>& uv)
{
    // A vertex without a texture coordinate cannot match: with 8 vertices and 5 coordinates only
    // indices 0 to 4 are searched.
    const size_t n = std::min(vertices.size(), texCoords.size());
    for (size_t i = 0; i < n; ++i) {
        const Vector3<double>& v = vertices[i];
        const Vector2<double>& t = texCoords[i];
        // All five values must be equal with no tolerance, so a NaN in either point prevents a
        // match, while 0.0 and -0.0 count as equal. The scan is linear, so calling this for every
        // corner of a large mesh grows costly.
        if (v.x == p.x && v.y == p.y && v.z == p.z && t.x == uv.x && t.y == uv.y)
            return int(i);
    }
    return -1;
}
