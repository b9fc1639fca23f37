// Joining drawing-side polygon sets: the merge of indexed sets behind
// d3D_Pgons1::Append (declared with the class).
#pragma once

#include <vector>

#include "geometry/d3D_Polygons.h"

// The sets taken through GetAll (texture coordinates made for a set whose
// first corner has none), in order; each set's non-negative indices move up
// by the counts of their kind of the sets before it. A corner or edge index
// outside its own set's list becomes -1 (none), so no index of the result
// points outside it. Costs what the sets hold, whatever their number.
d3D_Polygons d3D_Polygons_MergeAll(const std::vector<const d3D_Polygons*>& sets);
d3D_Polygons d3D_Polygons_Merge(const d3D_Polygons& first, const d3D_Polygons& second);
// The arrays of set and then of each of others merged into set's; the
// material stays set's.
void d3D_Pgons1_AppendAll(d3D_Pgons1& set, const std::vector<d3D_Pgons1>& others);
