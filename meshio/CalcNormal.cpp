#include "meshio/CalcNormal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/P3.h"
#include "geometry/PointList.h"
#include "system/Message.h"

namespace {

bool IsZero(const Vector3<double>& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

double Dot(const Vector3<double>& a, const Vector3<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Add(Vector3<double>& a, const Vector3<double>& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

bool InRange(int v, size_t n) { return v >= 0 && size_t(v) < n; }

// The area normal of every face, from its corners whose vertex lies in the
// points.
std::vector<Vector3<double>> AreaNormals(const Vector3List& points, const GonsFaceList& faces, MessageMFC& progress)
{
    std::vector<Vector3<double>> normals(faces.size());
    std::vector<P3> corners;
    for (size_t f = 0; f < faces.size(); ++f) {
        const GonsFaceCRef face = faces[f];
        if (face.empty())
            continue;
        corners.clear();
        for (const GonsCorner& c : face)
            if (InRange(c.x, points.size())) {
                const Vector3<double>& p = points[size_t(c.x)];
                corners.emplace_back(p.x, p.y, p.z);
            }
        const P3 n = PolygonNormalP3(corners.data(), int(corners.size()));
        normals[f] = {n.x, n.y, n.z};
        progress.Step();
    }
    return normals;
}

// The unit normal of every face with its direction class and axis code.
struct FaceDirection {
    Vector3<double> unit;
    int directionClass;
    int axisCode;

    bool Compatible(const FaceDirection& o) const { return directionClass == o.directionClass || axisCode == o.axisCode; }
};

std::vector<FaceDirection> FaceDirections(const Vector3List& points, const GonsFaceList& faces, MessageMFC& progress)
{
    std::vector<Vector3<double>> area = AreaNormals(points, faces, progress);
    std::vector<FaceDirection> d(area.size());
    for (size_t f = 0; f < d.size(); ++f) {
        const Vector3<double> u = Vector3<double>::Unit(area[f]);
        d[f] = {u, DirectionClassD(u), AxisCodeD(u)};
    }
    return d;
}

// The faces around every point: the list of point v runs from first[v] to
// first[v + 1], a face once for each of its corners at v, faces ascending.
struct FacesAround {
    std::vector<uint32_t> first;
    std::vector<uint32_t> face;

    FacesAround(size_t pointCount, const GonsFaceList& faces) : first(pointCount + 1, 0)
    {
        for (const GonsCorner& c : faces.Corners())
            if (InRange(c.x, pointCount))
                ++first[size_t(c.x) + 1];
        for (size_t v = 0; v < pointCount; ++v)
            first[v + 1] += first[v];
        face.resize(first.back());
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (size_t f = 0; f < faces.size(); ++f)
            for (const GonsCorner& c : faces[f])
                if (InRange(c.x, pointCount))
                    face[fill[size_t(c.x)]++] = uint32_t(f);
    }
};

// The corners at one point in the order the faces around it list them
// (faces ascending, corners in face order), each with its face and the run
// of the corners of that face at the point.
struct PointCorners {
    struct Corner {
        uint32_t corner;
        uint32_t face;
        uint32_t runBegin;
        uint32_t runEnd;
    };
    std::vector<Corner> corners;
    std::vector<Vector3<double>> acc;

    void Collect(int v, const FacesAround& around, const GonsFaceList& faces)
    {
        corners.clear();
        const uint32_t* begin = around.face.data() + around.first[size_t(v)];
        const uint32_t* end = around.face.data() + around.first[size_t(v) + 1];
        for (const uint32_t* e = begin; e != end; ++e) {
            // A face with several corners at v stands there once for each.
            if (e != begin && e[-1] == *e)
                continue;
            const uint32_t runBegin = uint32_t(corners.size());
            for (size_t k = faces.Start(*e); k < faces.End(*e); ++k)
                if (faces.Corners()[k].x == v)
                    corners.push_back({uint32_t(k), *e, runBegin, 0});
            for (size_t k = runBegin; k < corners.size(); ++k)
                corners[k].runEnd = uint32_t(corners.size());
        }
        acc.assign(corners.size(), Vector3<double>{});
    }
};

// The normals of the corners at one point: every pair of corners there,
// corner i against each corner of the face of every corner listed, in the
// order the corners are visited, so each sum takes its terms in the order of
// the whole-model loop. A sum still zero after its own corner's turn takes
// its face's normal.
void SmoothPoint(PointCorners& pc, const std::vector<FaceDirection>& d, double limit)
{
    const size_t n = pc.corners.size();
    for (size_t i = 0; i < n; ++i) {
        const FaceDirection& a = d[pc.corners[i].face];
        for (size_t e = 0; e < n; ++e) {
            const FaceDirection& g = d[pc.corners[e].face];
            if (!(g.Compatible(a) && Dot(g.unit, a.unit) >= limit))
                continue;
            for (size_t r = pc.corners[e].runBegin; r < pc.corners[e].runEnd; ++r) {
                Add(pc.acc[i], g.unit);
                Add(pc.acc[r], a.unit);
            }
        }
        if (IsZero(pc.acc[i]))
            pc.acc[i] = a.unit;
    }
}

// The normals of every point's corners: emit(corner, normal) for each
// corner, the corners of one point one after another; corners outside the
// points take their face's normal.
template <typename Emit> void SmoothNormals(const Vector3List& points, GonsFaceList& faces, double limit, MessageMFC& progress, Emit emit)
{
    const std::vector<FaceDirection> d = FaceDirections(points, faces, progress);
    std::vector<GonsCorner>& corners = faces.Corners();
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = faces.Start(f); k < faces.End(f); ++k)
            if (!InRange(corners[k].x, points.size()))
                emit(k, Vector3<double>::Unit(d[f].unit));
    // Every sum gathers only from the corners at its own point.
    const FacesAround around(points.size(), faces);
    PointCorners pc;
    for (size_t v = 0; v < points.size(); ++v) {
        pc.Collect(int(v), around, faces);
        SmoothPoint(pc, d, limit);
        for (size_t i = 0; i < pc.corners.size(); ++i)
            emit(pc.corners[i].corner, Vector3<double>::Unit(pc.acc[i]));
    }
    progress.SetPos(UINT(2 * faces.size()));
}

bool CanCalc(const Gons1& set) { return set.GetCountPoly() > 0 && set.GetCountPoint() > 0; }

bool IsFlat(uint16_t creaseAngle) { return creaseAngle == 0 || creaseAngle > 179; }

double CreaseLimit(uint16_t creaseAngle) { return std::cos((creaseAngle + 0.1) * M_PI / 180); }

} // namespace

bool CalcNormal(Gons1& set, uint16_t creaseAngle)
{
    if (!CanCalc(set))
        return false;
    GonsFaceList faces = set.TakeFaces();
    const Vector3List& points = set.Points();
    MessageMFC progress(L"CalcNormal ...", UINT(2 * faces.size()));
    std::vector<Vector3<double>> normals;
    if (IsFlat(creaseAngle)) {
        normals = AreaNormals(points, faces, progress);
        for (size_t f = 0; f < faces.size(); ++f) {
            for (GonsCorner& c : faces[f])
                c.y = int(f);
            if (!faces[f].empty())
                progress.Step();
        }
        for (Vector3<double>& n : normals)
            n = Vector3<double>::Unit(n);
    } else {
        // Corners are numbered in order: a corner's normal index is its place.
        normals.resize(faces.CornerCount());
        std::vector<GonsCorner>& corners = faces.Corners();
        SmoothNormals(points, faces, CreaseLimit(creaseAngle), progress, [&](size_t k, const Vector3<double>& n) {
            corners[k].y = int(k);
            normals[k] = n;
        });
    }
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
