// Joining drawing-side polygon sets: the merge of two indexed sets behind
// d3D_Pgons1::Append (declared with the class).
#pragma once

#include "geometry/d3D_Polygons.h"

// Both sets taken through GetAll (texture coordinates made for a set whose
// first corner has none), the first set's items first; the second set's
// non-negative indices move up by the first set's counts of their kind. A
// corner or edge index outside its own set's list becomes -1 (none), so no
// index of the result points outside it.
d3D_Polygons d3D_Polygons_Merge(const d3D_Polygons& first, const d3D_Polygons& second);
