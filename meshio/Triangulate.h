// Faces of vector polygon sets cut into triangles that keep the faces' own
// corners (vertex, normal and texture-coordinate indices): no point, normal
// or texture coordinate is added or changed.
#pragma once

#include "geometry/Gons.h"
#include "geometry/PointIndex.h"

// The triangles of one face. Fewer than three corners: none. Three corners,
// or four whose fourth equals the first in all three indices (an explicit
// triangle): the face itself. Otherwise each corner stands on the first
// point of the list exactly equal to its point (an index outside the list
// reads the zero point; a corner whose point is in no entry, a NaN one, is
// left out), the outline of those points is cut by TriangulatePolygon, and
// each triangle's points become the corners last standing on them, in the
// outline's winding. An outline that ear cutting stalls on still gives
// triangles over its whole area. index, when given, is the caller's search
// index over points, kept across the faces of one list; without it the
// call indexes the list itself (one pass over the points).
GonsFaceList Face_Triangulate(const Vector3List& points, GonsFaceCRef face,
                              EndsIndex<Vector3<double>>* index = nullptr);
GonsFaceList Face_Triangulate(const Vector3List& points, const GonsFace& face,
                              EndsIndex<Vector3<double>>* index = nullptr);

// A copy of the set whose faces are all triangles or explicit triangles:
// faces of fewer than three corners dropped, the others replaced in order
// by their Face_Triangulate triangles. Points, normals, texture coordinates,
// lines and material stay; a set without faces or points comes back as it
// is.
Gons1 Gons1_Triangulate(const Gons1& set);
Gons1 Gons1_Triangulate(Gons1&& set);

// A copy of the model with every set through Gons1_Triangulate, the sets
// shared out to the threads. Progress "To_Triangulate ...".
GonsA To_Triangulate(const GonsA& model);
GonsA To_Triangulate(GonsA&& model);
