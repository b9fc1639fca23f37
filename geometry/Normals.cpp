#include "geometry/Normals.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/Message.h"

namespace {

struct Crease {
    bool flat;
    double limit;
};

Crease CreaseOf(double angle)
{
    // The extra 0.1 degree lets faces meeting at exactly the crease angle be smoothed.
    return {angle <= 0 || angle >= 180, std::cos((angle + 0.1) * M_PI / 180)};
}

// Twice the area vector of a face, as P3A::GetAreaVector of its points.
P3 AreaVector(const P3A& vertices, const Pi3A& face)
{
    const Pi3* c = face.GetData();
    const P3 origin = vertices.GetAt(c[0].v);
    P3 sum, previous = origin;
    for (int j = 1; j < face.GetSize(); ++j) {
        const P3 p = vertices.GetAt(c[j].v);
        sum = sum + (previous - origin).Cross(p - origin);
        previous = p;
    }
    return sum;
}

// The set taken apart: faces with their corners numbered 0, 1, ... as
// normal indices, and the area vector of every face (zero without corners).
struct Mesh {
    Pi3AArray faces;
    std::vector<P3> area;
    int corners = 0;
};

Mesh NumberCorners(d3D_Pgons1& set)
{
    Mesh m;
    const P3A vertices = set.GetAll(&m.faces);
    m.area.resize(size_t(m.faces.GetSize()));
    for (int i = 0; i < m.faces.GetSize(); ++i) {
        Pi3A& face = m.faces[i];
        for (Pi3& corner : face)
            corner.n = m.corners++;
        if (face.GetSize() > 0)
            m.area[size_t(i)] = AreaVector(vertices, face);
    }
    return m;
}

void Finish(d3D_Pgons1& set, Mesh& m, std::vector<P3>& normals)
{
    P3A out;
    out.SetSize(int(normals.size()));
    P3* o = out.GetData();
    for (size_t i = 0; i < normals.size(); ++i)
        o[i] = normals[i].Unit();
    set.SetNormals(out);
    set.SetFaces(m.faces);
}

// One normal per face; every corner names its face's.
void MakeFlat(d3D_Pgons1& set, Mesh& m)
{
    for (int i = 0; i < m.faces.GetSize(); ++i)
        for (Pi3& corner : m.faces[i])
            corner.n = i;
    Finish(set, m, m.area);
}

// What the smoothing test needs of a face's area vector, worked out once.
struct FaceDirection {
    P3 unit;
    int directionClass;
    int axisCode;
};

// Same direction class or axis code, and the cosine of the angle between
// the two (P3::CosAngle) at least the limit.
bool Compatible(const FaceDirection& e, const FaceDirection& j, double limit)
{
    if (e.directionClass != j.directionClass && e.axisCode != j.axisCode)
        return false;
    // As P3::CosAngle on the unit vectors already made.
    const double cosine = e.unit == P3() || j.unit == P3() ? 0 : std::clamp(e.unit.Dot(j.unit), -1.0, 1.0);
    return cosine >= limit;
}

// The corners grouped by vertex index (any value, in range or not), each
// group in corner order: group g holds the entries begin[g] .. begin[g + 1] - 1,
// each with its corner number and face, and the range of the entries of
// the same face (adjacent, since a face's corners are numbered in a row).
struct VertexGroups {
    std::vector<int> begin, corner, face, runBegin, runEnd;
};

VertexGroups GroupByVertex(const Mesh& m)
{
    std::unordered_map<int, int> id;
    std::vector<int> groupOf;
    groupOf.reserve(size_t(m.corners));
    VertexGroups g;
    for (int i = 0; i < m.faces.GetSize(); ++i)
        for (const Pi3& c : m.faces[i]) {
            const auto [it, added] = id.try_emplace(c.v, int(g.begin.size()));
            if (added)
                g.begin.push_back(0);
            groupOf.push_back(it->second);
            ++g.begin[size_t(it->second)];
        }
    // Counts to starts, then entries placed in corner order.
    int start = 0;
    for (int& b : g.begin)
        start += std::exchange(b, start);
    g.begin.push_back(start);
    std::vector<int> fill(g.begin.begin(), g.begin.end() - 1);
    const size_t n = groupOf.size();
    g.corner.resize(n), g.face.resize(n), g.runBegin.resize(n), g.runEnd.resize(n);
    size_t k = 0;
    for (int i = 0; i < m.faces.GetSize(); ++i)
        for (const Pi3& c : m.faces[i]) {
            const int at = fill[size_t(groupOf[k++])]++;
            g.corner[size_t(at)] = c.n;
            g.face[size_t(at)] = i;
        }
    for (size_t grp = 0; grp + 1 < g.begin.size(); ++grp) {
        const int lo = g.begin[grp], hi = g.begin[grp + 1];
        for (int p = lo; p < hi; ++p)
            g.runBegin[p] = p > lo && g.face[p - 1] == g.face[p] ? g.runBegin[p - 1] : p;
        for (int p = hi - 1; p >= lo; --p)
            g.runEnd[p] = p + 1 < hi && g.face[p + 1] == g.face[p] ? g.runEnd[p + 1] : p + 1;
    }
    return g;
}

// Every corner of a group against every face listed there (once per
// corner of that face at the vertex): a compatible pair adds the listed
// face's area vector to this corner and this face's to the listed corner.
void SmoothVertex(const VertexGroups& g, int lo, int hi, const Mesh& m, const std::vector<FaceDirection>& dir,
                  double limit, std::vector<P3>& normals)
{
    for (int j = lo; j < hi; ++j) {
        const int k = g.corner[j], fj = g.face[j];
        const P3& e = m.area[size_t(fj)];
        for (int p = lo; p < hi; ++p) {
            const int fp = g.face[p];
            if (!Compatible(dir[size_t(fj)], dir[size_t(fp)], limit))
                continue;
            for (int q = g.runBegin[p]; q < g.runEnd[p]; ++q) {
                normals[size_t(k)] = normals[size_t(k)] + m.area[size_t(fp)];
                normals[size_t(g.corner[q])] = normals[size_t(g.corner[q])] + e;
            }
        }
        if (normals[size_t(k)] == P3())
            normals[size_t(k)] = e;
    }
}

} // namespace

d3D_Pgons1 d3D_Pgons1::CalcVertexNormals(const d3D_Pgons1& s, double creaseAngle)
{
    const Crease crease = CreaseOf(creaseAngle);
    d3D_Pgons1 c = s;
    if (c.GetCount() == 0)
        return c;
    Mesh m = NumberCorners(c);
    if (crease.flat) {
        MakeFlat(c, m);
        return c;
    }
    std::vector<FaceDirection> dir;
    dir.reserve(m.area.size());
    for (const P3& a : m.area)
        dir.push_back({a.Unit(), a.DirectionClass(), a.AxisCode()});
    std::vector<P3> normals(size_t(m.corners));
    // A corner's normal only takes sums from corners at its own vertex, so
    // working vertex by vertex adds in the same order as corner by corner.
    const VertexGroups g = GroupByVertex(m);
    for (size_t grp = 0; grp + 1 < g.begin.size(); ++grp)
        SmoothVertex(g, g.begin[grp], g.begin[grp + 1], m, dir, crease.limit, normals);
    Finish(c, m, normals);
    return c;
}

d3D_PgonsA PgonsA_CalcVertexNormal(const d3D_PgonsA& sets, double creaseAngle)
{
    d3D_PgonsA result;
    result.Copy(sets);
    MessageMFC progress(L"頂点法線の計算中 ...", UINT(sets.GetCount()));
    for (int i = 0; i < result.GetCount(); ++i) {
        progress.Step();
        if (result.At(i).GetCount() > 0)
            result.At(i).Copy(d3D_Pgons1::CalcVertexNormals(result.At(i), creaseAngle));
    }
    progress.Clear();
    return result;
}
