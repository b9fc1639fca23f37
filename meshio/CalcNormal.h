// Vertex normals of the vector polygon sets (Gons1, GonsA) with a crease angle.
#pragma once

#include <cstdint>

#include "geometry/Gons.h"

// Gives every face corner its own normal: the direction of the sum of the
// unit normals of the faces around its vertex that share its face's direction
// class or axis code and meet it within the crease angle (plus 0.1 degree),
// pairs counted corner by corner (cost: the sum of squared valences). A crease
// angle of 0 or above 179 gives one flat normal per face instead. A corner
// whose vertex lies outside the points adds nothing and takes its face's
// normal. False, nothing changed, without faces or points; otherwise the
// normals and faces are replaced and true.
bool CalcNormal(Gons1& set, uint16_t creaseAngle);
// CalcNormal, then Gons1_Pack: the same set and answer, without holding one
// normal per corner on the way.
bool CalcNormalPacked(Gons1& set, uint16_t creaseAngle);

// A copy of the model in which every Gons1 went through CalcNormal with 30
// degrees, except (unless recomputeAll) those that have normals already.
GonsA GonsA_CalcNormal(const GonsA& model, bool recomputeAll);
// The same, changing the sets of the model handed over.
GonsA GonsA_CalcNormal(GonsA&& model, bool recomputeAll);
