/*
 * Merges indexed polygon sets by concatenating their arrays and shifting each set's face and edge
 * indices past the entries already taken. MergeAll does the work in one pass over the sets; the
 * two-set merge and both appends only hand it their sets and store the result.
 */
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
        // GetAll is called on this copy, not on the const set passed in.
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

} // namespace

d3D_Polygons d3D_Polygons_MergeAll(const std::vector<const d3D_Polygons*>& sets)
{
    P3A vertices, normals;
    P2A tex;
    Pi3AArray faces;
    Pi2A edges;
    for (const d3D_Polygons* set : sets) {
        const Arrays a(*set);
        // The offsets must be read before this set's own arrays are appended below.
        const int dv = vertices.GetSize(), dn = normals.GetSize(), dt = tex.GetSize();
        const int nv = a.vertices.GetSize(), nn = a.normals.GetSize(), nt = a.tex.GetSize();
        for (int f = 0; f < a.faces.GetSize(); ++f) {
            // With 10 points already merged and 4 in this set, vertex index 3 becomes 13, while 4
            // or -1 becomes -1.
            Pi3A face = a.faces[f];
            for (Pi3& c : face)
                c = Pi3(Shifted(c.v, nv, dv), Shifted(c.n, nn, dn), Shifted(c.t, nt, dt));
            faces.Add(face);
        }
        for (int e = 0; e < a.edges.GetSize(); ++e) {
            const Pi2 p = a.edges.GetAt(e);
            edges.Add(Pi2(Shifted(p.a, nv, dv), Shifted(p.b, nv, dv)));
        }
        AppendAll(vertices, a.vertices);
        AppendAll(normals, a.normals);
        AppendAll(tex, a.tex);
    }
    d3D_Polygons result;
    result.SetVertices(vertices);
    result.SetNormals(normals);
    result.SetTexCoords(tex);
    result.SetFaces(faces);
    result.SetEdges(edges);
    return result;
}

d3D_Polygons d3D_Polygons_Merge(const d3D_Polygons& first, const d3D_Polygons& second)
{
    return d3D_Polygons_MergeAll({&first, &second});
}

void d3D_Pgons1_AppendAll(d3D_Pgons1& set, const std::vector<d3D_Pgons1>& others)
{
    // The target goes first, so its valid indices keep their values.
    std::vector<const d3D_Polygons*> sets{&set};
    for (const d3D_Pgons1& other : others)
        sets.push_back(&other);
    d3D_Polygons merged = d3D_Polygons_MergeAll(sets);
    // Assigning through the base replaces the arrays only; what d3D_Pgons1 adds to them stays.
    static_cast<d3D_Polygons&>(set) = std::move(merged);
}

void d3D_Pgons1::Append(const d3D_Pgons1& other)
{
    // The merge is complete before the assignment, so a set can be appended to itself.
    static_cast<d3D_Polygons&>(*this) = d3D_Polygons_Merge(*this, other);
}
