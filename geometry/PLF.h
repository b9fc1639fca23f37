// Polyline records, lists and sets: glyph outlines, polyline-file groups and
// the main dialog's shape travel in them. Values throughout: copied deeply,
// returned by value.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/PointList.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

// Three-way order of x, then y, then z, then weight (-1, 0, 1); a NaN
// makes two points differ (1).
int Double4Compare(const Vector4<double>& a, const Vector4<double>& b);
inline bool SameDouble4(const Vector4<double>& a, const Vector4<double>& b) { return Double4Compare(a, b) == 0; }

// One record: points (x, y, z, weight) and a kind letter: 'L' outline or
// polyline, 'F' face, 'P' points, 0 a record emptied by a hole join.
struct PLF_Rec {
    Double4List points;
    uint16_t kind = 0;

    PLF_Rec() = default;
    PLF_Rec(uint16_t kind_, const Double4List& points_) : points(points_), kind(kind_) {}
    bool operator==(const PLF_Rec& o) const;
};

using PLF_List = std::vector<PLF_Rec>;
using PLF_Sets = std::vector<PLF_List>;

// The eight-colour cycle of lists and parts by index; 0x808080 below 0.
COLORREF IndexToColor8(int index);

// Every point turned about X, then Y, then Z (radians), weight 1; kinds kept.
PLF_List RotatePLFList(const PLF_List& list, const Vector3<double>& angles);
PLF_Sets RotateOutlineSets(const PLF_Sets& sets, const Vector3<double>& angles);
// The box of the sets' points (BoundsOfCurveSets, each list one curve set).
Box3 BoundsOfOutlineSets(const PLF_Sets& sets);
// Every point moved by the offset, weight 1; kinds kept.
PLF_List MovePLFList(const PLF_List& list, const Vector3<double>& offset);
PLF_Sets MoveOutlineSets(const PLF_Sets& sets, const Vector3<double>& offset);

// The point list of each record, in order.
std::vector<Double4List> PLFPointLists(const PLF_List& list);
// One record of the kind per point list, in order.
PLF_List PointLists_ToPLF(const std::vector<Double4List>& lists, uint16_t kind);
