/*
 * Turns outline files read by the EFK and EUD readers into part models. The EFK path converts the
 * sets it reads directly, while the EUD path builds one part per non-empty list: a single row
 * becomes an outline face, several rows become a grid with loft faces. Smoothing happens on the
 * way, through cardinal splines here or the curve conversion from elsewhere, and both paths end in
 * the same conditional clean-up.
 */
#include "outline/PLFFileParts.h"

#include "conversion/PartsA_C3D.h"
#include "geometry/Gons.h"
#include "geometry/PLF.h"
#include "geometry/PointList.h"
#include "meshio/EFK.h"
#include "meshio/EUD.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "parts/Parts1.h"

namespace {

using V3 = Vector3<double>;

// Cubic Hermite blend: s = 0 gives p1 and s = 1 gives p2, with t1 and t2 as the end tangents. At s
// = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
V3 Combine(const V3& p1, const V3& p2, const V3& t1, const V3& t2, double s)
{
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h01 = 3 * s2 - 2 * s3, h10 = s3 - 2 * s2 + s, h11 = s3 - s2;
    return {p1.x * h00 + p2.x * h01 + t1.x * h10 + t2.x * h11, p1.y * h00 + p2.y * h01 + t1.y * h10 + t2.y * h11,
            p1.z * h00 + p2.z * h01 + t1.z * h10 + t2.z * h11};
}

V3 Tangent(const V3& from, const V3& to, double tension)
{
    return {tension * (to.x - from.x), tension * (to.y - from.y), tension * (to.z - from.z)};
}

void AppendAll(Vector3List& out, const Vector3List& piece) { out.insert(out.end(), piece.begin(), piece.end()); }

Vector3Lists SplineEach(const Vector3Lists& lists, int samples)
{
    Vector3Lists out;
    out.reserve(lists.size());
    for (const Vector3List& l : lists)
        out.push_back(CardinalSpline(l, samples, 0.5));
    return out;
}

// One list of several rows: every point, the smoothed grid's edges and its
// loft faces.
void AddSurfaceRows(const std::vector<Double4List>& rows, int mode, int samples, Parts& parts)
{
    // The points added are the rows as read; smoothing below changes only the edges and faces.
    parts.AddPoints(P3AFromVector3List(Vector3ListFromDouble4(JoinPLFPoints(rows))));
    Vector3Lists grid = Vector3ListsFromDouble4(rows);
    if (mode == 1)
        grid = CardinalSurface(grid, samples);
    else if (mode == 2)
        grid = Vector3ListsFromDouble4(CurvesToPolylines(rows, 3, 3, samples));
    AddGridEdges(grid, parts);
    AddLoftToParts(grid, 0, 0, parts);
}

// One row: its points and the smoothed outline as a face of the first list.
void AddSingleRow(const Double4List& row, int mode, int samples, Parts& parts)
{
    const Vector3List points = Vector3ListFromDouble4(row);
    parts.AddPoints(P3AFromVector3List(points));
    Vector3List outline = points;
    if (mode == 1)
        outline = CardinalSpline(points, samples, 0.5);
    else if (mode == 2)
        outline = Vector3ListFromDouble4(CurveToPolyline(row, 4, samples));
    parts.AddFace0(P3AFromVector3List(outline), 0);
}

} // namespace

PartsA efk_To_PartsA(const std::wstring& path)
{
    PartsA model = OutlineSetsToPartsA(EFK_Read(path));
    model.SetName(path.c_str());
    // The import clean-up runs for a solid model with 3D faces and no edges.
    CleanUpSolidPartsA(model, false);
    return model;
}

PartsA eud_To_PartsA(const std::wstring& path, int mode, int samples)
{
    PartsA model;
    const std::vector<std::vector<Double4List>> lists = OutlineSetsPointLists(eud_To_PLF(path));
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::vector<Double4List>& rows = lists[i];
        if (rows.empty())
            continue;
        // A negative mode is settled by the first non-empty list and then holds for the later
        // ones. The size is rows times the first row's length: 9 rows of 11 (99) give mode 2, 10
        // rows of 10 give 0.
        if (mode < 0)
            mode = rows.size() * rows[0].size() < 100 ? 2 : 0;
        Parts1 part;
        part.SetPenStyle(0);
        part.SetPenColor(IndexToColor8(int(i)));
        if (rows.size() == 1)
            AddSingleRow(rows[0], mode, samples, part);
        else
            AddSurfaceRows(rows, mode, samples, part);
        model.Add(part);
    }
    CleanUpSolidPartsA(model, false);
    return model;
}

// Returns 0 only when an unforced call finds an uncleaned solid without faces; a model that needs
// no cleaning also gives 1.
int CleanUpSolidPartsA(PartsA& model, bool force)
{
    if (!force) {
        if (!IsUncleanedSolid(model))
            return 1;
        if (model.GetFaceCount() == 0)
            return 0;
    }
    PartsA_CleanSolid(model);
    return 1;
}

Vector3List CardinalSegment(const V3& p0, const V3& p1, const V3& p2, const V3& p3, int samples, double tension)
{
    const int n = samples < 2 ? 2 : samples;
    // Coinciding ends still yield n + 1 points, so the point count depends on samples alone and
    // smoothed rows keep equal lengths.
    if (V3::IsNear(p1, p2, 1e-7))
        return Vector3List(size_t(n) + 1, p1);
    const V3 t1 = Tangent(p0, p2, tension), t2 = Tangent(p1, p3, tension);
    Vector3List out;
    out.reserve(size_t(n) + 1);
    for (int k = 0; k <= n; ++k)
        out.push_back(Combine(p1, p2, t1, t2, double(k) / n));
    return out;
}

Vector3List CardinalSpline(const Vector3List& p, int samples, double tension)
{
    const size_t c = p.size();
    if (c < 3)
        return p;
    // A closed row repeats its first point at the end, so the neighbour across the seam is p[c -
    // 2] or p[1]. An open row doubles its end point instead.
    const bool closed = p[0].x == p[c - 1].x && p[0].y == p[c - 1].y && p[0].z == p[c - 1].z;
    Vector3List out;
    AppendAll(out, CardinalSegment(closed ? p[c - 2] : p[0], p[0], p[1], p[2], samples, tension));
    // Each segment brings both its ends, so inner points appear twice: 4 points with 8 samples
    // give 3 * 9 = 27.
    for (size_t i = 3; i < c; ++i)
        AppendAll(out, CardinalSegment(p[i - 3], p[i - 2], p[i - 1], p[i], samples, tension));
    AppendAll(out, CardinalSegment(p[c - 3], p[c - 2], p[c - 1], closed ? p[1] : p[c - 1], samples, tension));
    return out;
}

Vector3Lists CardinalSurface(const Vector3Lists& rows, int samples)
{
    // Smooths across the rows first, then along each resulting row.
    return SplineEach(TransposePointLists(SplineEach(TransposePointLists(rows), samples)), samples);
}
