// The moving form of d3D_PgonsA::d3D_PgonsA_Gons.
#pragma once

#include "geometry/d3D_Polygons.h"

class GonsA;

// The sets of the mesh (d3D_PgonsA::d3D_PgonsA_Gons, bit for bit), each of
// its lists let go once converted: the mesh is left empty and never held
// whole beside its sets.
d3D_PgonsA PgonsA_FromMesh(GonsA&& mesh);
