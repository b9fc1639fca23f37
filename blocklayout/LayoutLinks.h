// What the link drawing of a layout draws: the routes from each placed part
// to the parts its two join points are placed on, sorted by how the join
// stands, the lines between the members of a symmetry group, and the marks
// at incomplete joins.
#pragma once

#include "blocklayout/LayoutPoints.h"
#include "parts/Parts.h"
#include "parts/PartsA.h"

class BlockLay;
class Layer;

// The route geometries: joins whose target point lies at the join position
// (normal), joins that do not match or join a part to itself (error), and
// joins of linked copies (compo).
struct LinkRoutes {
    Parts normal;
    Parts error;
    Parts compo;
};

// For every valid placed part whose colour layer is on, its two routes
// (from the centre of the target part's box, or from the join position
// when the target is missing or not valid, to the centre of its own box,
// along x, then y, then z), each into the geometry its join decides. A
// hidden target gets its name at its centre. A part joined to itself puts
// its whole geometry into the error geometry. point gives the join
// targets' positions (part -1: the drawing geometry).
LinkRoutes MakeLinkRoutes(const BlockLay& layout, Layer& layers, const LayoutPointLookup& point);

// For every valid placed part whose colour layer is on and whose symmetry
// group number is set, a line from the centre of its box to the centre of
// every valid part of its group (itself included), in part order. The
// groups are found once.
Parts MakeSymmetryLines(const BlockLay& layout, Layer& layers);

// Two marked parts for every valid placed part whose four join numbers are
// not all set: with an own join vertex unset, the join positions as points
// with lines to the part's centre (pen RGB(160, 64, 64), brushes
// RGB(127, 0, 0) and RGB(0, 127, 0)); else, a target point unset, the
// join positions alone (pen RGB(128, 128, 128), brushes RGB(255, 0, 0) and
// RGB(255, 255, 0)). Pens solid 0.6 mm, brushes solid, points shown; the
// second join's mark is listed first.
PartsA MakeLinkErrorMarks(const BlockLay& layout);
