// Parts to polygon sets and back (the polygon-set statics that read parts,
// d3D_Polygons::d3D_Polygons_Parts and d3D_PgonsA::d3D_PgonsA_Parts, are
// declared with their classes and defined here).
#pragma once

#include "geometry/d3D_Polygons.h"
#include "parts/PartsA.h"

// One default Parts1 per set that gives a vertex: each face of three or more
// corners added with attribute 0 (a corner index outside the vertices is the
// zero point), each edge as a line; named after the set's material, pen
// colour its colour. The list is named after the array.
PartsA PgonsA_ToPartsA(const d3D_PgonsA& sets);
// The same, each set let go as its part is made (sets is left empty): the
// model is not held twice.
PartsA PgonsA_ToPartsA(d3D_PgonsA&& sets);
