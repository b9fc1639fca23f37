// Smooth vertex normals with a crease angle for the array polygon sets.
// d3D_Pgons1::CalcVertexNormals (declared with the class) gives every face
// corner its own normal: the sum of the area vectors of its face and of the
// faces around its vertex that meet it at no more than the crease angle
// (plus 0.1 degree) and share its direction class or axis code, normalised.
// A crease angle <= 0 or >= 180 gives one flat normal per face instead.
// Vertex indices are read with bounds checks: one outside the vertices reads
// as the zero point.
#pragma once

#include "geometry/d3D_Polygons.h"

// A copy of the array in which every set with at least one face went through
// d3D_Pgons1::CalcVertexNormals, with a progress counter over the sets.
d3D_PgonsA PgonsA_CalcVertexNormal(const d3D_PgonsA& sets, double creaseAngle);
