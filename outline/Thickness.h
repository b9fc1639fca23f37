// A flat polyline set made solid: caps and side walls as 'F' records,
// extruded towards +z.
#pragma once

#include <array>
#include <vector>

#include "geometry/PLF.h"

using WallQuad = std::array<Vector3<double>, 4>;

// Top and bottom cap of every list (when all outlines turn one way, after
// turning them counter-clockwise), then the walls of every non-empty list.
// A set lying in a plane z = c is thickened in that plane: walls from c to
// c + h, the top cap at c + h, the bottom cap at c.
PLF_Sets ThickenOutlineSets(const PLF_Sets& sets, double h);
// SideWallsOfPLFList of every list that has a record.
PLF_Sets SideWallsOfSets(const PLF_Sets& sets, double h, uint16_t kind);
// One record of the kind per wall quad of each record; 'P' records and
// records of one point or two equal points give none; with kind 'F'
// records of three or more points are closed first.
PLF_List SideWallsOfPLFList(const PLF_List& list, double h, uint16_t kind);
// A quad for every segment whose reverse does not occur in the points.
std::vector<WallQuad> SegmentWalls(const Vector3List& points, double h);
// The same walls found by scanning every segment for its reverse.
std::vector<WallQuad> SegmentWallsByScan(const Vector3List& points, double h);
// A, B, B + (0, 0, h), A + (0, 0, h); h 0 means the length of AB.
WallQuad SegmentWallQuad(const Vector3<double>& a, const Vector3<double>& b, double h);
// The first point appended when the last differs from it.
Vector3List CloseOutline3(const Vector3List& points);
