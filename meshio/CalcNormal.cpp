#include "meshio/CalcNormal.h"

#include <cmath>
#include <vector>

#include "geometry/P3.h"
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
// every point listed (one array, the list of point v from first[v] to
// first[v + 1], faces in ascending order), and the area normal of every face.
struct Numbered {
    std::vector<size_t> first;
    std::vector<Around> around;
    std::vector<Vector3<double>> faceNormal;
    int corners = 0;

    const Around* Begin(int v) const { return around.data() + first[size_t(v)]; }
    const Around* End(int v) const { return around.data() + first[size_t(v) + 1]; }
};

Numbered NumberCorners(const Vector3List& points, GonsFaceList& faces, MessageMFC& progress)
{
    Numbered m;
    m.first.assign(points.size() + 1, 0);
    for (const GonsFace& face : faces)
        for (const GonsCorner& c : face)
            if (InRange(c.x, points.size()))
                ++m.first[size_t(c.x) + 1];
    for (size_t v = 0; v < points.size(); ++v)
        m.first[v + 1] += m.first[v];
    m.around.resize(m.first.back());
    std::vector<size_t> fill(m.first.begin(), m.first.end() - 1);
    m.faceNormal.resize(faces.size());
    std::vector<P3> corners;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty())
            continue;
        corners.clear();
        for (GonsCorner& c : faces[f]) {
            if (InRange(c.x, points.size())) {
                m.around[fill[size_t(c.x)]++] = {int(f), m.corners};
                const Vector3<double>& p = points[size_t(c.x)];
                corners.emplace_back(p.x, p.y, p.z);
            }
            c.y = m.corners++;
        }
        const P3 n = PolygonNormalP3(corners.data(), int(corners.size()));
        m.faceNormal[f] = {n.x, n.y, n.z};
        progress.Step();
    }
    return m;
}

// The unit normal of every face with its direction class and axis code,
// side by side for the pair loop.
struct FaceDirections {
    struct Face {
        Vector3<double> unit;
        int directionClass;
        int axisCode;
    };
    std::vector<Face> face;

    // The area normals are released once read.
    explicit FaceDirections(std::vector<Vector3<double>>&& faceNormal) : face(faceNormal.size())
    {
        for (size_t f = 0; f < face.size(); ++f) {
            const Vector3<double> u = Vector3<double>::Unit(faceNormal[f]);
            face[f] = {u, DirectionClassD(u), AxisCodeD(u)};
        }
        std::vector<Vector3<double>>().swap(faceNormal);
    }

    const Vector3<double>& Unit(size_t f) const { return face[f].unit; }

    bool Compatible(const Face& a, const Face& b) const
    {
        return a.directionClass == b.directionClass || a.axisCode == b.axisCode;
    }
};

// Every pair of corners at vertex v: corner kc of face A against every
// corner there of each face listed.
void SmoothCorner(const Around* begin, const Around* end, int kc, size_t faceA, const FaceDirections& d, double limit,
                  std::vector<Vector3<double>>& acc)
{
    const FaceDirections::Face& a = d.face[faceA];
    const Vector3<double>& nA = a.unit;
    for (const Around* e = begin; e != end; ++e) {
        const int g = e->face;
        const FaceDirections::Face& fg = d.face[size_t(g)];
        const Vector3<double>& nG = fg.unit;
        const bool pass = d.Compatible(fg, a) && Dot(nG, nA) >= limit;
        // The corners of face g at v lie next to each other in the list.
        const Around* r = e;
        while (r != begin && (r - 1)->face == g)
            --r;
        for (; r != end && r->face == g; ++r)
            if (pass) {
                Add(acc[size_t(kc)], nG);
                Add(acc[size_t(r->corner)], nA);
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
    GonsFaceList faces = set.TakeFaces();
    const Vector3List& points = set.Points();
    MessageMFC progress(L"CalcNormal ...", UINT(2 * faces.size()));
    Numbered m = NumberCorners(points, faces, progress);
    std::vector<Vector3<double>> normals;
    if (flat) {
        normals = std::move(m.faceNormal);
        for (size_t f = 0; f < faces.size(); ++f) {
            for (GonsCorner& c : faces[f])
                c.y = int(f);
            if (!faces[f].empty())
                progress.Step();
        }
    } else {
        const FaceDirections d(std::move(m.faceNormal));
        normals.assign(size_t(m.corners), Vector3<double>{});
        for (size_t f = 0; f < faces.size(); ++f) {
            if (faces[f].empty())
                continue;
            for (const GonsCorner& c : faces[f]) {
                if (InRange(c.x, points.size()))
                    SmoothCorner(m.Begin(c.x), m.End(c.x), c.y, f, d, limit, normals);
                if (IsZero(normals[size_t(c.y)]))
                    normals[size_t(c.y)] = d.Unit(f);
            }
            progress.Step();
        }
    }
    for (Vector3<double>& n : normals)
        n = Vector3<double>::Unit(n);
    set.SetNormals(std::move(normals));
    set.SetFaces(std::move(faces));
    return true;
}

GonsA GonsA_CalcNormal(const GonsA& model, bool recomputeAll)
{
    return GonsA_CalcNormal(GonsA(model), recomputeAll);
}

GonsA GonsA_CalcNormal(GonsA&& model, bool recomputeAll)
{
    GonsA sets = std::move(model);
    const int n = int(sets.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i)
        if (recomputeAll || sets[size_t(i)].GetCountNormal() == 0)
            CalcNormal(sets[size_t(i)], 30);
    return sets;
}
