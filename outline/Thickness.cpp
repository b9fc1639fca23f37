/*
 * Extrudes flat outlines along z into side walls and, when all outlines turn one way, caps. A set
 * lying in one plane is first shifted to z 0, where caps and walls are built from the same
 * oriented outlines, and then shifted back. Walls come from the directed segments of each point
 * list; a segment the list also runs backwards, like a bridge to a hole, gets no wall on either
 * pass. The reverse lookup uses a hash table built afresh for each list.
 */
#include "outline/Thickness.h"

#include <cmath>
#include <cstring>

#include "geometry/FlatTable.h"
#include "outline/OutlineSets.h"

namespace {

// Exact comparison: -0 equals +0 and NaN equals nothing. The hash must agree with this, or equal
// segments would miss each other.
bool Same3(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool HasNaN(const Vector3<double>& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

uint64_t Mix(uint64_t h, double d)
{
    if (d == 0)
        d = 0; // -0 and +0 are one coordinate
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// The mixing depends on order, so a -> b and b -> a generally hash apart; Matches settles
// collisions.
uint64_t SegmentHash(const Vector3<double>& a, const Vector3<double>& b)
{
    uint64_t h = 0;
    for (const double d : {a.x, a.y, a.z, b.x, b.y, b.z})
        h = Mix(h, d);
    return h;
}

// The directed segments p[i-1] -> p[i] of a point list, as indices i in a
// table placed by their hash; segments with a NaN are left out (no point
// equals them, so their reverse never occurs).
class DirectedSegments {
    // The test of a slot for the segment a -> b.
    auto Matches(const Vector3<double>& a, const Vector3<double>& b) const
    {
        // Stored indices start at 1, so s.at - 1 stays within the list. The lambda holds
        // references to a and b and must not outlive them.
        return [this, &a, &b](const IndexSlot& s) { return Same3(m_p[s.at - 1], a) && Same3(m_p[s.at], b); };
    }

public:
    explicit DirectedSegments(const Vector3List& p) : m_p(p)
    {
        m_table.Reset(p.size());
        for (size_t i = 1; i < p.size(); ++i)
            if (!HasNaN(p[i - 1]) && !HasNaN(p[i])) {
                IndexSlot& s = m_table.Probe(SegmentHash(p[i - 1], p[i]), Matches(p[i - 1], p[i]));
                // A repeated segment keeps its first index, since only its presence is asked for.
                if (!s.Used()) {
                    s.at = uint32_t(i);
                    m_table.Added();
                }
            }
    }
    bool Contains(const Vector3<double>& a, const Vector3<double>& b) const
    {
        return m_table.Find(SegmentHash(a, b), Matches(a, b)) != nullptr;
    }

private:
    // A reference, not a copy: the list must outlive the table and stay unchanged.
    const Vector3List& m_p;
    FlatTable<IndexSlot> m_table;
};

// The common z of every point, when there is one.
bool CommonZ(const PLF_Sets& sets, double& z)
{
    bool any = false;
    for (const PLF_List& l : sets)
        for (const PLF_Rec& r : l)
            for (const auto& p : r.points) {
                // Exact comparison, so the slightest difference in z means no common plane. z may
                // already be overwritten when this returns false.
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
    const PLF_Sets sets = caps ? OrientOutlineSetsCCW(input) : input;
    const PLF_Sets walls = SideWallsOfSets(sets, h, 'F');
    PLF_Sets out;
    if (caps) {
        for (const auto& lists : OutlineSetsPointLists(sets)) {
            const PLF_List faces = PointLists_ToPLF(lists, 'F');
            out.push_back(MovePLFList(faces, {0, 0, h}));
            // Mirroring in z leaves the points in place only at z 0, which is why the caller
            // shifts the set there first.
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
    // No points, mixed heights or a non-finite z skip the shift. Otherwise, with z 5 and h 2, the
    // solid is built from 0 to 2 and moved to 5 to 7.
    if (!CommonZ(sets, c) || c == 0 || !std::isfinite(c))
        return ThickenAtZeroPlane(sets, h);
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
        // Two points stay open: closing them would add the reverse segment, and both walls would
        // vanish. Four corners of an unclosed square give four walls for 'F', three for another
        // kind.
        if (pts.size() >= 3 && kind == 'F')
            pts = CloseOutline3(pts);
        for (const WallQuad& q : SegmentWalls(pts, h))
            out.emplace_back(kind, Double4ListFromVector3(Vector3List(q.begin(), q.end())));
    }
    return out;
}

std::vector<WallQuad> SegmentWalls(const Vector3List& p, double h)
{
    const DirectedSegments segments(p);
    std::vector<WallQuad> out;
    // A repeated point forms a segment that is its own reverse, so it gives no wall. A segment
    // with a NaN finds no reverse and keeps its wall.
    for (size_t i = 1; i < p.size(); ++i)
        if (!segments.Contains(p[i], p[i - 1]))
            out.push_back(SegmentWallQuad(p[i - 1], p[i], h));
    return out;
}

// Quadratic in the number of points, but independent of the hash table.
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
    if (h == 0)
        h = Length3(b.x - a.x, b.y - a.y, b.z - a.z);
    // With h above 0 this order turns the quad's normal outwards for a counter-clockwise outline.
    return {a, b, Vector3<double>{b.x, b.y, b.z + h}, Vector3<double>{a.x, a.y, a.z + h}};
}

Vector3List CloseOutline3(const Vector3List& points)
{
    Vector3List out = points;
    if (!out.empty() && !Same3(out.back(), out.front()))
        out.push_back(out.front());
    return out;
}
