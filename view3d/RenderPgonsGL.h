// Shaded pictures of polygon sets through the off-screen renderer: the
// thumbnails and previews of models.
#pragma once

#include "geometry/Eye.h"
#include "geometry/d3D_Polygons.h"
#include "platform/CDC.h"

class OpGL;

// The sets seen through the eye, drawn into the rectangle of the target on
// the clear colour (a COLORREF), back faces culled. 1; 0 when the picture
// cannot be made (nothing is drawn then).
int RenderPgonsGL(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye, COLORREF clearColour);

// Sends every set's faces and edges to OpenGL in its material colour (dark
// and bright colours clamped into 0.2 .. 0.8), palette colour 15 before and
// after. Each set goes as one vertex array of triangle fans and one of line
// segments. With the interactive flag, faces turned away from the eye are
// skipped and, once the mouse moves, each set stops after 8 faces. 1.
int PgonsA_Draw(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive);
// The same pictures with one glBegin/glEnd per face and per edge (the
// reference form the batched one is compared with).
int PgonsA_DrawImmediate(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive);

// The material colour as drawn: r, g, b = bytes / 255; a sum below 0.6
// raises channels below 0.2 to 0.2, a sum above 2.4 lowers channels above
// 0.8 to 0.8.
void PgonsDrawColour(int colour, float out[3]);
