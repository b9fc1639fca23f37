// Vertex and variable lookups the editing operations share.
#include <cmath>

#include "pattern/MaPat.h"

namespace {

// Each axis is tested alone, bound included, so matching points may lie up to sqrt(3) times
// kGeomTol apart.
bool WithinTol(const P3& a, const P3& b)
{
    return std::fabs(a.x - b.x) <= kGeomTol && std::fabs(a.y - b.y) <= kGeomTol && std::fabs(a.z - b.z) <= kGeomTol;
}

} // namespace

// Indexes come grouped by point, ascending within each group; a vertex within tolerance of two
// points is listed twice.
bool MaPat::FindVerticesAt(const P3A& points, CArray<int, int>& out) const
{
    out.RemoveAll();
    for (int p = 0; p < points.GetSize(); ++p) {
        const P3 point = points.GetAt(p);
        for (int v = 0; v < GetVertCount(); ++v) {
            const MaVert* vert = GetVert(v);
            if (vert && WithinTol(vert->GetPosition(), point))
                out.Add(v);
        }
    }
    return out.GetSize() > 0;
}

// Of several variables with the same name, the lowest index wins.
int MaPat::FindVarIndex(const CString& name) const
{
    for (int i = 0; i < GetVarCount(); ++i) {
        const MaVarS* v = GetVarS(i);
        if (v && v->GetName() == name)
            return i;
    }
    return -1;
}
