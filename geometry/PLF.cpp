/*
 * Compares, turns, moves and converts polyline records held in lists and in sets of lists. The
 * transforms share two helpers: one rebuilds each record of a list through a function on its
 * points, the other applies a list function to each list of a set, so rotating and moving differ
 * only in the function passed in. Results are new values, and the inputs stay unchanged.
 */
#include "geometry/PLF.h"

#include "geometry/Triangulation.h"

// A NaN is neither below nor above a number yet unequal to it, so when the coordinates before it
// agree the result is 1 in both directions. A record holding a NaN is not even equal to itself.
int Double4Compare(const Vector4<double>& a, const Vector4<double>& b)
{
    const double pa[4] = {a.x, a.y, a.z, a.w}, pb[4] = {b.x, b.y, b.z, b.w};
    for (int i = 0; i < 4; ++i) {
        if (pa[i] < pb[i])
            return -1;
        if (pa[i] > pb[i])
            return 1;
        if (pa[i] != pb[i])
            return 1;
    }
    return 0;
}

bool PLF_Rec::operator==(const PLF_Rec& o) const
{
    if (kind != o.kind || points.size() != o.points.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (!SameDouble4(points[i], o.points[i]))
            return false;
    return true;
}

COLORREF IndexToColor8(int index)
{
    static const COLORREF colors[8] = {0x606060, 0x0000C0, 0x00C000, 0xC00000,
                                       0x00C0C0, 0xC000C0, 0xC0C000, 0x808080};
    // Negative values are sorted out first because % keeps the sign and would index before the
    // array; 9 gives 9 % 8 = 1, the second colour.
    return index < 0 ? 0x808080 : colors[index % 8];
}

namespace {

template <typename F> PLF_List MapPoints(const PLF_List& list, F f)
{
    PLF_List out;
    out.reserve(list.size());
    for (const PLF_Rec& r : list)
        out.emplace_back(r.kind, Double4ListFromVector3(f(Vector3ListFromDouble4(r.points))));
    return out;
}

template <typename F> PLF_Sets MapSets(const PLF_Sets& sets, F f)
{
    PLF_Sets out;
    out.reserve(sets.size());
    for (const PLF_List& l : sets)
        out.push_back(f(l));
    return out;
}

} // namespace

PLF_List RotatePLFList(const PLF_List& list, const Vector3<double>& angles)
{
    return MapPoints(list, [&](const Vector3List& p) { return RotateVector3List(p, angles); });
}

PLF_Sets RotateOutlineSets(const PLF_Sets& sets, const Vector3<double>& angles)
{
    return MapSets(sets, [&](const PLF_List& l) { return RotatePLFList(l, angles); });
}

PLF_List MovePLFList(const PLF_List& list, const Vector3<double>& offset)
{
    return MapPoints(list, [&](const Vector3List& p) { return Vector3ListOffset(p, offset); });
}

PLF_Sets MoveOutlineSets(const PLF_Sets& sets, const Vector3<double>& offset)
{
    return MapSets(sets, [&](const PLF_List& l) { return MovePLFList(l, offset); });
}

std::vector<Double4List> PLFPointLists(const PLF_List& list)
{
    std::vector<Double4List> out;
    out.reserve(list.size());
    for (const PLF_Rec& r : list)
        out.push_back(r.points);
    return out;
}

PLF_List PointLists_ToPLF(const std::vector<Double4List>& lists, uint16_t kind)
{
    PLF_List out;
    out.reserve(lists.size());
    for (const Double4List& l : lists)
        out.emplace_back(kind, l);
    return out;
}

Box3 BoundsOfOutlineSets(const PLF_Sets& sets)
{
    std::vector<CurveSet> curveSets;
    for (const PLF_List& list : sets) {
        if (list.empty())
            continue;
        CurveSet curves;
        // The entries here take points before kind, the reverse of PLF_Rec's constructor.
        for (const PLF_Rec& r : list)
            curves.push_back({r.points, r.kind});
        curveSets.push_back(std::move(curves));
    }
    return BoundsOfCurveSets(curveSets);
}
