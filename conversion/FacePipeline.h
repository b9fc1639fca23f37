// The face clean-up of a parts model: degenerate faces dropped, faces ordered
// by the direction class of their normals, coplanar neighbours joined into
// convex polygons; and the grouping of flat parts.
#pragma once

#include "geometry/P3A.h"
#include "parts/Parts.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "platform/Collections.h"
#include "system/P3.h"

using P3AArray = CArray<P3A, const P3A&>;

// Removes a last point equal to the first (exact). 0 for fewer than 2 points, else 1.
int OpenP3A(P3A& points);

// Finds the smallest k >= 1 with bc[k] == p and bc[k - 1] == q (exact); bc
// then becomes b rotated to start at b[k] (so it ends at q). The index, or
// -1 with bc unchanged.
int P3A_RotateToEdge(P3A& bc, const P3A& b, const P3& p, const P3& q);

// Joins a and b along the first side of a (walking from a's first corner,
// closing side included) that b runs the other way: out follows a up to
// that side, goes round b and continues along a, consecutive repeats and a
// closing corner removed. 0 when joined; 1 when no side is shared (out then
// holds a's corners).
int P3A_JoinAtSharedEdge(const P3A& a, const P3A& b, P3A& out);

// One polygon and its unit normal (zero without area) per 3D face, index for
// index. 0 when the part has no faces, else 1.
int Parts_GetFacePolygons(const Parts& part, P3AArray& polygons, P3A& normals);
// Adds every polygon as a 3D face with attribute 0. 1.
int Parts_AddFaces(Parts& part, const P3AArray& polygons);

// Each step rebuilds the part from its kept 3D faces and its first text
// list (everything else of the part is gone, vertices renumbered in face
// order); 1.
// Drops faces of fewer than 3 corners and triangles with two equal corners
// (a quadrilateral closed on its first corner counts as a triangle).
int Parts_DropDegenerateFaces(Parts& part);
// Orders the faces by the direction class of their normals (-Z, +Z, -X, +X,
// -Y, +Y, the plane classes, the general classes, other), stable within a class.
int Parts_SortFacesByDirection(Parts& part);
// One pass over the neighbour pairs in face order: a pair with equal normals
// (within 1e-7) sharing a side the other way whose joined outline is planar
// and convex becomes one face (attribute 1 above four corners, else 0).
// 1 when a pair joined; 0 when none did or the part has fewer than 2 faces
// (then unchanged).
int Parts_JoinFacesPass(Parts1& part);
// Two runs of passes, each ending at the first pass that joins nothing or
// after as many passes as the part has faces. The same faces, order,
// attributes and vertex numbering as running Parts_JoinFacesPass so, but a
// pass after the first only tests the pairs that hold a face the pass
// before made (whether a pair joins depends on the two outlines alone), and
// the part is rebuilt once at the end. 1.
int Parts_JoinCoplanarFaces(Parts1& part);
// The three steps on every part, the parts in parallel. 1.
int PartsA_JoinFaces(PartsA& model);

// Whether the vertex search sees whole tables ("Parts"/"P3A::Search__MaxSearch"
// below 0, the default): then the joining of a part, and the edges made
// after it, depend on its 3D faces' corner positions and its first text list
// alone (a limited window can keep equal vertices apart).
bool FaceCleanupReadsCornersAlone();
// Whether the two parts read the same to the clean-up: as many 3D faces,
// each with as many corners at the same positions (as GetFacePolygon reads
// them, every coordinate bit for bit), and the same first text list
// (anchors bit for bit, texts).
bool Parts_SameCleanupInput(const Parts& a, const Parts& b);

// Parts of zero extent volume merged into parts of up to 100 source parts
// (default name and pen), the others kept in place; the last accumulator is
// appended also when empty.
PartsA PartsA_Pack(const PartsA& model);

// Whether a and b (with their unit normals) join: normals within 1e-7, a
// shared side, and a planar, convex outline; joined receives it, opened.
bool JoinFacePair(const P3A& a, const P3& na, const P3A& b, const P3& nb, P3A& joined);
// The unit normal of a polygon's area vector.
P3 PolygonNormal(const P3A& polygon);
// The part rebuilt from the polygons with their attributes, then its first
// text list.
void RebuildFromFaces(Parts& part, const P3AArray& polygons, const CArray<int, int>& attrs);
