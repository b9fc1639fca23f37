#include "meshio/PgonsAppend.h"

namespace {

// The set's arrays through GetAll.
struct Arrays {
    P3A vertices;
    P3A normals;
    P2A tex;
    Pi3AArray faces;
    Pi2A edges;

    explicit Arrays(const d3D_Polygons& set)
    {
        d3D_Polygons copy(set);
        vertices = copy.GetAll(&faces, &edges, &normals, &tex);
    }
};

// The index shifted by by, -1 when it lies outside 0..count-1 (negative
// ones included).
int Shifted(int i, int count, int by) { return i >= 0 && i < count ? i + by : -1; }

template <typename A> void AppendAll(A& to, const A& from)
{
    for (int i = 0; i < from.GetSize(); ++i)
        to.Add(from.GetAt(i));
}

// Every index of the set's faces and edges shifted; counts are the set's own.
void ShiftInto(const Arrays& a, int dv, int dn, int dt, Pi3AArray& faces, Pi2A& edges)
{
    const int nv = a.vertices.GetSize(), nn = a.normals.GetSize(), nt = a.tex.GetSize();
    for (int f = 0; f < a.faces.GetSize(); ++f) {
        Pi3A face = a.faces[f];
        for (Pi3& c : face)
            c = Pi3(Shifted(c.v, nv, dv), Shifted(c.n, nn, dn), Shifted(c.t, nt, dt));
        faces.Add(face);
    }
    for (int e = 0; e < a.edges.GetSize(); ++e) {
        const Pi2 p = a.edges.GetAt(e);
        edges.Add(Pi2(Shifted(p.a, nv, dv), Shifted(p.b, nv, dv)));
    }
}

} // namespace

d3D_Polygons d3D_Polygons_Merge(const d3D_Polygons& first, const d3D_Polygons& second)
{
    const Arrays a(first), b(second);
    P3A vertices = a.vertices, normals = a.normals;
    P2A tex = a.tex;
    AppendAll(vertices, b.vertices);
    AppendAll(normals, b.normals);
    AppendAll(tex, b.tex);
    Pi3AArray faces;
    Pi2A edges;
    ShiftInto(a, 0, 0, 0, faces, edges);
    ShiftInto(b, a.vertices.GetSize(), a.normals.GetSize(), a.tex.GetSize(), faces, edges);
    d3D_Polygons result;
    result.SetVertices(vertices);
    result.SetNormals(normals);
    result.SetTexCoords(tex);
    result.SetFaces(faces);
    result.SetEdges(edges);
    return result;
}

void d3D_Pgons1::Append(const d3D_Pgons1& other)
{
    static_cast<d3D_Polygons&>(*this) = d3D_Polygons_Merge(*this, other);
}
