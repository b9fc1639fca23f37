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

// The area normal of one face from its corners whose vertex lies in the
// points (corners: scratch).
Vector3<double> AreaNormal(const Vector3List& points, GonsFaceCRef face, std::vector<P3>& corners)
{
    corners.clear();
    for (const GonsCorner& c : face)
        if (InRange(c.x, points.size())) {
            const Vector3<double>& p = points[size_t(c.x)];
            corners.emplace_back(p.x, p.y, p.z);
        }
    const P3 n = PolygonNormalP3(corners.data(), int(corners.size()));
    return {n.x, n.y, n.z};
}

// The area normal of every face.
std::vector<Vector3<double>> AreaNormals(const Vector3List& points, const GonsFaceList& faces, MessageMFC& progress)
{
    std::vector<Vector3<double>> normals(faces.size());
    std::vector<P3> corners;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty())
            continue;
        normals[f] = AreaNormal(points, faces[f], corners);
        progress.Step();
    }
    return normals;
}

// A face's direction class and axis code, packed (only compared for
// equality).
struct FaceCodes {
    uint16_t directionClass = 0;
    uint8_t axisCode = 0;

    static FaceCodes Of(const Vector3<double>& unit)
    {
        return {uint16_t(DirectionClassD(unit)), uint8_t(AxisCodeD(unit))};
    }
    bool Compatible(const FaceCodes& o) const { return directionClass == o.directionClass || axisCode == o.axisCode; }
};

// The place of the face's corner with the largest vertex in the points (the
// first of equal ones); SIZE_MAX when no vertex lies in the points.
size_t LastVisitedCorner(const GonsFaceList& faces, size_t f, size_t pointCount)
{
    size_t best = SIZE_MAX;
    const std::vector<GonsCorner>& corners = faces.Corners();
    for (size_t k = faces.Start(f); k < faces.End(f); ++k)
        if (InRange(corners[k].x, pointCount) && (best == SIZE_MAX || corners[k].x > corners[best].x))
            best = k;
    return best;
}

// The faces around every point: the list of point v runs from first[v] to
// first[v + 1], a face once for each of its corners at v, faces ascending.
// The lists are kept in the normal field of the corners (place i of all
// lists in corner i's normal index), which the caller renumbers afterwards.
struct FacesAround {
    std::vector<uint32_t> first;
    std::vector<GonsCorner>& store;

    FacesAround(size_t pointCount, GonsFaceList& faces) : first(pointCount + 1, 0), store(faces.Corners())
    {
        for (const GonsCorner& c : store)
            if (InRange(c.x, pointCount))
                ++first[size_t(c.x) + 1];
        for (size_t v = 0; v < pointCount; ++v)
            first[v + 1] += first[v];
        // first[v] is the cursor of list v, which ends at the start of list
        // v + 1; the starts are then put back.
        for (size_t f = 0; f < faces.size(); ++f)
            for (size_t k = faces.Start(f); k < faces.End(f); ++k)
                if (InRange(store[k].x, pointCount))
                    store[first[size_t(store[k].x)]++].y = int(f);
        for (size_t v = pointCount; v > 0; --v)
            first[v] = first[v - 1];
        first[0] = 0;
    }
    uint32_t Face(size_t i) const { return uint32_t(store[i].y); }
};
// The corners at one point in the order the faces around it list them
// (faces ascending, corners in face order), each with its face's unit normal
// and codes and the run of the corners of that face at the point.
struct PointCorners {
    struct Corner {
        Vector3<double> unit;
        FaceCodes codes;
        uint32_t corner;
        uint32_t runBegin;
        uint32_t runEnd;
    };
    std::vector<Corner> corners;
    std::vector<Vector3<double>> acc;

    // units: a face's unit normal at the place LastVisitedCorner gives.
    void Collect(int v, const FacesAround& around, const GonsFaceList& faces, const std::vector<Vector3<double>>& units,
                 const std::vector<FaceCodes>& codes, size_t pointCount)
    {
        corners.clear();
        const std::vector<GonsCorner>& all = faces.Corners();
        for (uint32_t i = around.first[size_t(v)]; i < around.first[size_t(v) + 1]; ++i) {
            const uint32_t f = around.Face(i);
            // A face with several corners at v stands there once for each.
            if (i != around.first[size_t(v)] && around.Face(i - 1) == f)
                continue;
            const Vector3<double> unit = units[LastVisitedCorner(faces, f, pointCount)];
            const uint32_t runBegin = uint32_t(corners.size());
            for (size_t k = faces.Start(f); k < faces.End(f); ++k)
                if (all[k].x == v)
                    corners.push_back({unit, codes[f], uint32_t(k), runBegin, 0});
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
void SmoothPoint(PointCorners& pc, double limit)
{
    const size_t n = pc.corners.size();
    for (size_t i = 0; i < n; ++i) {
        const PointCorners::Corner& a = pc.corners[i];
        for (size_t e = 0; e < n; ++e) {
            const PointCorners::Corner& g = pc.corners[e];
            if (!(g.codes.Compatible(a.codes) && Dot(g.unit, a.unit) >= limit))
                continue;
            for (size_t r = g.runBegin; r < g.runEnd; ++r) {
                Add(pc.acc[i], g.unit);
                Add(pc.acc[r], a.unit);
            }
        }
        if (IsZero(pc.acc[i]))
            pc.acc[i] = a.unit;
    }
}

// The unit normal of every face, kept in normals at the place of the corner
// LastVisitedCorner gives (the point loop overwrites that place only when it
// has done with the face), with the codes of every face. Corners outside the
// points get their face's normal.
std::vector<FaceCodes> FaceUnits(const Vector3List& points, const GonsFaceList& faces, std::vector<Vector3<double>>& normals,
                                 MessageMFC& progress)
{
    std::vector<FaceCodes> codes(faces.size());
    std::vector<P3> scratch;
    const std::vector<GonsCorner>& corners = faces.Corners();
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty())
            continue;
        const Vector3<double> unit = Vector3<double>::Unit(AreaNormal(points, faces[f], scratch));
        progress.Step();
        codes[f] = FaceCodes::Of(unit);
        for (size_t k = faces.Start(f); k < faces.End(f); ++k)
            if (!InRange(corners[k].x, points.size()))
                normals[k] = Vector3<double>::Unit(unit);
        const size_t last = LastVisitedCorner(faces, f, points.size());
        if (last != SIZE_MAX)
            normals[last] = unit;
    }
    return codes;
}

// Every corner's own normal (normals: one per corner); corners outside the
// points take their face's normal. The corners' normal indices become their
// places.
void SmoothNormals(const Vector3List& points, GonsFaceList& faces, double limit, MessageMFC& progress,
                   std::vector<Vector3<double>>& normals)
{
    const std::vector<FaceCodes> codes = FaceUnits(points, faces, normals, progress);
    {
        // Every sum gathers only from the corners at its own point.
        const FacesAround around(points.size(), faces);
        PointCorners pc;
        for (size_t v = 0; v < points.size(); ++v) {
            pc.Collect(int(v), around, faces, normals, codes, points.size());
            SmoothPoint(pc, limit);
            for (size_t i = 0; i < pc.corners.size(); ++i)
                normals[pc.corners[i].corner] = Vector3<double>::Unit(pc.acc[i]);
        }
    }
    std::vector<GonsCorner>& corners = faces.Corners();
    for (size_t k = 0; k < corners.size(); ++k)
        corners[k].y = int(k);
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
    // The old normals go first; lists read with room to spare give it back
    // before the normals take theirs.
    set.TakeNormals();
    GonsFaceList faces = set.TakeFaces();
    faces.shrink_to_fit();
    Vector3List shrunk = set.TakePoints();
    shrunk.shrink_to_fit();
    set.SetPoints(std::move(shrunk));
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
        SmoothNormals(points, faces, CreaseLimit(creaseAngle), progress, normals);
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
