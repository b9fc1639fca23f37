// Lines made from the filled outline faces of a model before it is written
// as a pattern, and the model as triangulated polygon sets for the web page.
#pragma once

#include "geometry/Gons.h"

class Parts1;
class PartsA;

// When no part of the model has a line and some part has a face in its
// first face list: every side p[k-1]-p[k] (k from 1) of every such face
// becomes a line of its part (vertices reused, lines not merged; the last
// point is not joined back to the first). The parts are done in a parallel
// loop, each copied, changed and written back once. Always 1.
int RegisterFaceLines(PartsA& model);

// One Gons1 per part in order (Parts1_ToGons1 of a copy), its colour the
// part's pen colour; named after the model, flag set.
GonsA PartsA_ToGonsA(const PartsA& model);
// The part's vertices in order as points; lines: each line element's two
// vertices, then each first-list face's vertices as an open line; faces:
// each 3D face of three vertices or more, corners (vertex, -1, -1), cut
// into triangles (Gons1_Triangulate). Colour 0xC0C0C0. Second face list,
// circles, texts, edges and point elements are not taken.
Gons1 Parts1_ToGons1(const Parts1& part);
