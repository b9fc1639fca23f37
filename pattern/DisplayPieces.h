// Small builders the display geometry of patterns shares: the pieces of a
// divided face, the slab of a joint, the point-list clean-up and the
// switches of the body geometry.
#pragma once

#include <functional>

#include "geometry/P3A.h"
#include "parts/Parts.h"
#include "parts/Pgon.h"
#include "system/P3.h"

// The element kinds the body geometry of a pattern holds: section
// "BAPat\MakeParts" of the product profile, read once per process.
struct MakePartsSwitches {
    int line, vert, meji, size, face;
};
const MakePartsSwitches& GetMakePartsSwitches();

// The body geometry: the builders of the kinds the switches name, merged in
// the order lines, vertices, joints, size labels, faces.
struct BodyBuilders {
    std::function<Parts()> line, vert, meji, size, face;
};
Parts BuildBodyParts(const BodyBuilders& build);

// Removes every point exactly equal to the point before it in the input
// list; false (list unchanged) for fewer than 2 points.
bool RemoveRepeatedPoints(P3A& points);

// The polygon of a face's points (repeats removed) divided into its convex
// pieces.
Pgon ConvexFacePolygon(P3A points);
// The points up to the first later point equal to the first (that point
// and the rest dropped).
void CutAtRepeatedStart(P3A& points);

// The pieces of a divided polygon: quads as they are, triangles with a
// normal of some length (1e-7) as quads with the last point repeated; other
// pieces are left out.
void AddDividedPieces(Parts& parts, const Pgon& polygon);

// The label name of the dimension s-e, moved off the line by a tenth of the
// distance from the origin to the centre of box (+X down, -X up, -Y and -Z
// left, others right); with lines also the dimension line through the label
// and its two extension lines.
Parts SizeLabelParts(const P3& s, const P3& e, const wchar_t* name, const Box3& box, bool withLines);

// A slab of depth w under the triangle a b c (normal n) as eight triangles,
// every corner pushed outwards by 0.01 w along its side quads' normals.
void AddJointSlab(Parts& parts, P3 a, P3 b, P3 c, const P3& n, double w);
