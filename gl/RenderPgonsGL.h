// Shaded pictures of polygon sets through the off-screen renderer: the
// thumbnails and previews of models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Eye.h"
#include "geometry/d3D_Polygons.h"
#include "platform/CDC.h"

class OpGL;

// The sets seen through the eye, drawn into the rectangle of the target on
// the clear colour (a COLORREF), back faces culled. 1; 0 when the picture
// cannot be made (nothing is drawn then).
int RenderPgonsGL(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye, COLORREF clearColour);
// The same pixels, drawn without texture coordinates, and which of them the
// drawing reached (one byte per pixel of the rectangle, rows top-down, 1
// where a fragment was drawn): a pixel not reached shows the clear colour,
// any other is the same on every clear colour. Reached is left empty when
// the renderer's state cannot tell.
int RenderPgonsGLReached(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye,
                         COLORREF clearColour, std::vector<uint8_t>& reached);

// Sends every set's faces and edges to OpenGL in its material colour (dark
// and bright colours clamped into 0.2 .. 0.8), palette colour 15 before and
// after. Each set is laid out first, then goes as one run of triangles (the
// faces' fans) and one of line segments. With the interactive flag, faces turned away from the eye are
// skipped and, once the mouse moves, each set stops after 8 faces. 1.
int PgonsA_Draw(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive);
// The same pictures with one glBegin/glEnd per face and per edge (the
// reference form the batched one is compared with).
int PgonsA_DrawImmediate(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive);

// The material colour as drawn: r, g, b = bytes / 255; a sum below 0.6
// raises channels below 0.2 to 0.2, a sum above 2.4 lowers channels above
// 0.8 to 0.8.
void PgonsDrawColour(int colour, float out[3]);

// Polygon sets laid out once for drawing many frames (a turning view): each
// set's triangle fans and edge segments in float arrays, so a frame only
// streams them. Lay the sets out again when they change.
class PgonsBatch {
public:
    explicit PgonsBatch(const d3D_PgonsA& sets);
    ~PgonsBatch();
    PgonsBatch(const PgonsBatch&) = delete;
    PgonsBatch& operator=(const PgonsBatch&) = delete;

    // The pixels of PgonsA_Draw(sets, gl, eye, 0) for the sets laid out, the
    // current shade model choosing corner or face normals; no progress
    // counter. 1.
    int Draw(OpGL& gl);
    // The triangles laid out.
    size_t Triangles() const;

private:
    struct Laid;
    std::unique_ptr<Laid> m_laid;
};
