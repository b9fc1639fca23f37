#include "meshio/CalcNormal.h"

#include <cmath>
#include <vector>

#include "geometry/PointList.h"
#include "system/Message.h"

namespace {

// A corner's place in the lists of faces around its vertex.
struct Around {
    int face;
    int corner;
};

bool IsZero(const Vector3<double>& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

double Dot(const Vector3<double>& a, const Vector3<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Add(Vector3<double>& a, const Vector3<double>& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

bool InRange(int v, size_t n) { return v >= 0 && size_t(v) < n; }

// First pass: corners numbered in order as normal indices, the faces around
// every point listed, and the area normal of every face.
struct Numbered {
    std::vector<std::vector<Around>> around;
    std::vector<Vector3<double>> faceNormal;
    int corners = 0;
};

Numbered NumberCorners(const Vector3List& points, GonsFaceList& faces, MessageMFC& progress)
{
    Numbered m;
    m.around.resize(points.size());
    m.faceNormal.resize(faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty())
            continue;
        Vector3List corners;
        corners.reserve(faces[f].size());
        for (GonsCorner& c : faces[f]) {
            if (InRange(c.x, points.size())) {
                m.around[size_t(c.x)].push_back({int(f), m.corners});
                corners.push_back(points[size_t(c.x)]);
            }
            c.y = m.corners++;
        }
        m.faceNormal[f] = PolygonNormal3(corners);
        progress.Step();
    }
    return m;
}

bool Compatible(const Vector3<double>& a, const Vector3<double>& b)
{
    return DirectionClassD(a) == DirectionClassD(b) || AxisCodeD(a) == AxisCodeD(b);
}

// Every pair of corners at vertex v: corner kc of face A against every
// corner there of each face listed.
void SmoothCorner(const std::vector<Around>& list, int kc, const Vector3<double>& nA, const std::vector<Vector3<double>>& unit,
                  double limit, std::vector<Vector3<double>>& acc)
{
    for (size_t e = 0; e < list.size(); ++e) {
        const int g = list[e].face;
        const Vector3<double>& nG = unit[size_t(g)];
        const bool pass = Compatible(nG, nA) && Dot(nG, nA) >= limit;
        // The corners of face g at v lie next to each other in the list.
        size_t r = e;
        while (r > 0 && list[r - 1].face == g)
            --r;
        for (; r < list.size() && list[r].face == g; ++r)
            if (pass) {
                Add(acc[size_t(kc)], nG);
                Add(acc[size_t(list[r].corner)], nA);
            }
    }
}

} // namespace

bool CalcNormal(Gons1& set, uint16_t creaseAngle)
{
    if (set.GetCountPoly() == 0 || set.GetCountPoint() == 0)
        return false;
    const bool flat = creaseAngle == 0 || creaseAngle > 179;
    const double limit = std::cos((creaseAngle + 0.1) * M_PI / 180);
    GonsFaceList faces;
    const Vector3List points = set.GetAll(&faces);
    MessageMFC progress(L"CalcNormal ...", UINT(2 * faces.size()));
    Numbered m = NumberCorners(points, faces, progress);
    std::vector<Vector3<double>> normals;
    if (flat) {
        normals = m.faceNormal;
        for (size_t f = 0; f < faces.size(); ++f) {
            for (GonsCorner& c : faces[f])
                c.y = int(f);
            if (!faces[f].empty())
                progress.Step();
        }
    } else {
        std::vector<Vector3<double>> unit(m.faceNormal.size());
        for (size_t f = 0; f < unit.size(); ++f)
            unit[f] = Vector3<double>::Unit(m.faceNormal[f]);
        normals.assign(size_t(m.corners), Vector3<double>{});
        for (size_t f = 0; f < faces.size(); ++f) {
            if (faces[f].empty())
                continue;
            for (const GonsCorner& c : faces[f]) {
                if (InRange(c.x, points.size()))
                    SmoothCorner(m.around[size_t(c.x)], c.y, unit[f], unit, limit, normals);
                if (IsZero(normals[size_t(c.y)]))
                    normals[size_t(c.y)] = unit[f];
            }
            progress.Step();
        }
    }
    set.SetNormals(NormalizeVector3List(normals));
    set.SetFaces(std::move(faces));
    return true;
}

GonsA GonsA_CalcNormal(const GonsA& model, bool recomputeAll)
{
    GonsA copy = model;
    const int n = int(copy.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        if (!recomputeAll && copy[size_t(i)].GetCountNormal() > 0)
            continue;
        Gons1 one = copy[size_t(i)];
        CalcNormal(one, 30);
        copy[size_t(i)] = std::move(one);
    }
    return copy;
}
