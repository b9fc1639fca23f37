// Polygon sets as polyline records: the lines, face outlines and faces of
// each set, for the polyline writers.
#pragma once

#include <cstdint>

#include "geometry/Gons.h"
#include "geometry/PLF.h"

// For every set in order, Gons1_ToPLF(set, withOutlines), kept as one list
// when it holds a record. The model is not changed.
PLF_Sets GonsA_ToPLF(const GonsA& model, bool withOutlines);

// Lines_ToPLF of the set's points and lines, then (withOutlines) its faces
// as 'L' records, then its faces as 'F' records.
PLF_List Gons1_ToPLF(const Gons1& set, bool withOutlines);

// One record of the kind per face, in face order: the points of the corners
// whose vertex index names a point, in corner order (a corner naming none is
// left out); for 'L' the list closed (ClosePolyline3). A face giving no
// point still gives a record without points. Weights are 1.
PLF_List Faces_ToPLF(const Vector3List& points, const GonsFaceList& faces, uint16_t kind);

// For every line of at least one index an 'L' record of its points (an
// index outside the list reads the zero point); a line of exactly two equal
// indices is followed by a 'P' record of that one point.
PLF_List Lines_ToPLF(const Vector3List& points, const GonsLineList& lines);
