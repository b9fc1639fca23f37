// Parts to polygon sets and back.
#include <algorithm>

#include "geometry/Normals.h"
#include "geometry/d3D_Polygons.h"
#include "parts/PartsA.h"
#include "system/Message.h"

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
void FillPart(Parts1& part, const d3D_Pgons1& set, MessageMFC& progress)
{
    if (set.GetCount() >= 10)
        progress.SetTotal(UINT(set.GetCount()));
    const P3A& vertices = set.Vertices();
    for (const Pi3A& face : set.Faces()) {
        // Fewer than three corners enclose no area; such a face gives neither a part face nor a
        // progress step.
        if (face.GetSize() < 3)
            continue;
        part.AddFace(CornerPoints(vertices, face), 0);
        progress.Step();
    }
    // The end points are passed as coordinates, so the set's vertex numbers do not have to match
    // those of the part.
    for (const Pi2& e : set.Edges())
        part.AddLine(vertices.GetAt(e.a), vertices.GetAt(e.b));
}

} // namespace

// Makes one part for each set that yields vertices, in the order of the sets. A set that yields
// none leaves no part, so part and set indices can differ: if set 1 of 0, 1, 2 is empty, set 2
// becomes part 1.
PartsA PgonsA_ToPartsA(const d3D_PgonsA& sets)
{
    PartsA out;
    MessageMFC progress(L"PgonsA_ToPartsA ...", UINT(sets.GetCount()));
    for (int i = 0; i < sets.GetCount(); ++i) {
        progress.Step();
        const d3D_Pgons1& set = sets.ElementAt(i);
        // Filled in place: a model's part is too large to copy for nothing.
        const int k = out.GetCount();
        // k is one past the last part, so At grows the list by the part to be filled.
        Parts1& part = out.At(k);
        FillPart(part, set, progress);
        if (part.GetVertexCount() == 0) {
            // Cuts the unused part off again, so the next set gets the same k. The reference to
            // the part is dead from here on.
            out.m_parts.SetSize(k);
            continue;
        }
        part.SetName(set.GetName().c_str());
        part.SetPenColor(COLORREF(set.GetColor()));
    }
    out.SetName(sets.GetName().c_str());
    progress.Clear();
    return out;
}

// The vertices are copied first and in order into an empty set, so the part's vertex indices are
// taken over unchanged by the edges and faces.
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
        // Starting at 1 leaves the chain open: corners 4, 7, 9 give the edges (4, 7) and (7, 9),
        // none from 9 back to 4.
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

// The geometry, names and colours of the sets come from the display form of the parts, the overall
// name from the parts passed in.
d3D_PgonsA d3D_PgonsA::d3D_PgonsA_Parts(const PartsA& parts)
{
    const PartsA shown = parts.ToDisplayPartsA();
    d3D_PgonsA sets;
    for (const Parts1& part : shown.m_parts) {
        d3D_Pgons1 set = d3D_Pgons1::d3D_Pgons1_Set(d3D_Polygons::d3D_Polygons_Parts(part), 0, L"", L"");
        set.SetName(part.GetName().Std());
        const COLORREF pen = part.GetPenColor();
        // A pen colour of 0 counts as not set, so the colour held by the MetricB base is used
        // instead.
        set.SetColor(int(pen != 0 ? pen : part.MetricB::GetColor()));
        sets.Add(set);
    }
    sets = WithTexCoords(sets, false);
    sets = PgonsA_CalcVertexNormal(sets, 30);
    // Both steps above replace the whole result, so the name is set last and does not depend on
    // them carrying it over.
    sets.SetName(parts.GetName());
    return sets;
}
