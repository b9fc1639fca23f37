/*
 * Extrudes outlines along z by h, building wall quads from their segments and, when the input
 * passes IsSingleOrientationSets, a face list for either end. Outlines sharing one z are first
 * shifted to z = 0 and the result is shifted back, because the end faces are made by a move and a
 * mirror. Walls are worked out record by record: points are closed into a ring if needed, then
 * segments that the same record also runs backwards are dropped.
 */
#include "app/Thickness.h"

#include <cmath>
#include <cstring>

#include "app/OutlineSets.h"
#include "geometry/FlatMap.h"

namespace {

struct DirectedSegment {
    double v[6];
    bool operator==(const DirectedSegment& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (v[i] != o.v[i])
                return false;
        return true;
    }
};

// Equal segments must hash alike, so the sign of zero is removed before the raw bits are mixed in.
struct SegmentHash {
    uint64_t operator()(const DirectedSegment& s) const
    {
        uint64_t h = 0xcbf29ce484222325ull;
        for (double d : s.v) {
            if (d == 0)
                d = 0; // -0 and +0 are equal
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 0x100000001b3ull;
        }
        return h;
    }
};

DirectedSegment Seg(const Vector3<double>& a, const Vector3<double>& b) { return {{a.x, a.y, a.z, b.x, b.y, b.z}}; }

bool Same3(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A NaN never compares equal, so such a segment could not be found again as a key.
bool HasNaN(const DirectedSegment& s)
{
    for (double d : s.v)
        if (std::isnan(d))
            return true;
    return false;
}

// The common z of every point, when there is one.
bool CommonZ(const PLF_Sets& sets, double& z)
{
    bool any = false;
    for (const PLF_List& l : sets)
        for (const PLF_Rec& r : l)
            for (const auto& p : r.points) {
                if (any && p.z != z)
                    return false;
                z = p.z;
                any = true;
            }
    return any;
}

PLF_Sets ThickenAtZeroPlane(const PLF_Sets& input, double h)
{
    const bool caps = IsSingleOrientationSets(input);
    // Oriented before the walls are built, so that walls and end faces come from the same point
    // order.
    const PLF_Sets sets = caps ? OrientOutlineSetsCCW(input) : input;
    const PLF_Sets walls = SideWallsOfSets(sets, h, 'F');
    PLF_Sets out;
    if (caps) {
        for (const auto& lists : OutlineSetsPointLists(sets)) {
            const PLF_List faces = PointLists_ToPLF(lists, 'F');
            out.push_back(MovePLFList(faces, {0, 0, h}));
            out.push_back(MirrorPLFList(faces, 0, 0, 1, true));
        }
    }
    out.insert(out.end(), walls.begin(), walls.end());
    return out;
}

} // namespace

PLF_Sets ThickenOutlineSets(const PLF_Sets& sets, double h)
{
    double c = 0;
    // An infinite z is left unshifted, since subtracting it from itself would give NaN.
    if (!CommonZ(sets, c) || c == 0 || !std::isfinite(c))
        return ThickenAtZeroPlane(sets, h);
    // With z = 5 and h = 2 the walls are built from 0 to 2 and end up from 5 to 7.
    return MoveOutlineSets(ThickenAtZeroPlane(MoveOutlineSets(sets, {0, 0, -c}), h), {0, 0, c});
}

PLF_Sets SideWallsOfSets(const PLF_Sets& sets, double h, uint16_t kind)
{
    PLF_Sets out;
    for (const PLF_List& l : sets)
        if (!l.empty())
            out.push_back(SideWallsOfPLFList(l, h, kind));
    return out;
}

PLF_List SideWallsOfPLFList(const PLF_List& list, double h, uint16_t kind)
{
    PLF_List out;
    for (const PLF_Rec& r : list) {
        if (r.points.size() < 2 || r.kind == 'P')
            continue;
        if (r.points.size() == 2 && SameDouble4(r.points[0], r.points[1]))
            continue;
        Vector3List pts = Vector3ListFromDouble4(r.points);
        // The requested kind decides the closing, not the record's own: four distinct corners
        // become five points and so four segments.
        if (pts.size() >= 3 && kind == 'F')
            pts = CloseOutline3(pts);
        for (const WallQuad& q : SegmentWalls(pts, h))
            out.emplace_back(kind, Double4ListFromVector3(Vector3List(q.begin(), q.end())));
    }
    return out;
}

// Points A, B, C, B give a wall for AB only, as BC and CB cancel. A zero-length segment is its own
// reverse and gets none, while a repeat in the same direction keeps its wall.
std::vector<WallQuad> SegmentWalls(const Vector3List& p, double h)
{
    FlatMap<DirectedSegment, char, SegmentHash> segments;
    segments.Reserve(p.size());
    for (size_t i = 1; i < p.size(); ++i) {
        const DirectedSegment s = Seg(p[i - 1], p[i]);
        if (!HasNaN(s))
            segments.TryEmplace(s, 1);
    }
    std::vector<WallQuad> out;
    for (size_t i = 1; i < p.size(); ++i) {
        const DirectedSegment back = Seg(p[i], p[i - 1]);
        if (HasNaN(back) || !segments.Find(back))
            out.push_back(SegmentWallQuad(p[i - 1], p[i], h));
    }
    return out;
}

// Gives the same walls in the same order as SegmentWalls without a hash table, in time quadratic
// in the points.
std::vector<WallQuad> SegmentWallsByScan(const Vector3List& p, double h)
{
    std::vector<WallQuad> out;
    for (size_t i = 1; i < p.size(); ++i) {
        bool reversed = false;
        for (size_t j = 1; j < p.size() && !reversed; ++j)
            reversed = Same3(p[j - 1], p[i]) && Same3(p[j], p[i - 1]);
        if (!reversed)
            out.push_back(SegmentWallQuad(p[i - 1], p[i], h));
    }
    return out;
}

WallQuad SegmentWallQuad(const Vector3<double>& a, const Vector3<double>& b, double h)
{
    // Zero height means as high as the segment is long: (0, 0, 0) to (3, 4, 0) gives 5.
    if (h == 0)
        h = Length3(b.x - a.x, b.y - a.y, b.z - a.z);
    return {a, b, Vector3<double>{b.x, b.y, b.z + h}, Vector3<double>{a.x, a.y, a.z + h}};
}

Vector3List CloseOutline3(const Vector3List& points)
{
    Vector3List out = points;
    if (!out.empty() && !Same3(out.back(), out.front()))
        out.push_back(out.front());
    return out;
}
