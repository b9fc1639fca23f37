// What the OpenGL drawing of a pattern and of a legacy pattern share: the
// drawing switches, line styles, the size-line label and the face
// tessellator.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "geometry/P3A.h"
#include "system/P3.h"

class OpGL;
class EyeV;
class GLUtesselator;

// The switches of one drawing section ("MaPat\DrawFlags" or
// "BAPat\DrawFlags" of the application's profile).
struct PatDrawFlags {
    int lighting, faceA, faceTess, faceEdge, mejiA, sizPA, vertA, lineA, lineW, lineH, lineN, lineSmooth;
};
// The pattern switches read now (every drawing reads them again).
PatDrawFlags MaPatDrawFlags();
// The legacy switches, whose defaults show faces, joints, size lines and
// vertices.
PatDrawFlags BAPatDrawFlags();

// The edge line width of the flags: 2 with lines and faces, 1 with lines
// alone or neither; 0 (draw no edge) with faces but no lines. Smoothing
// follows the flags.
float EdgeLineWidth(const PatDrawFlags& flags);
void SetLineSmooth(const PatDrawFlags& flags);

// Palette colour and a 16-bit stipple of factor 1, stippling on.
void SetStipple(OpGL& gl, int palette, unsigned short pattern);

// The label point of the size line s-e: its middle moved by o across the
// line, by the direction of the line (and, with coordinateRules, by the
// coordinate the two ends share).
P3 SizeLabelPoint(const P3& s, const P3& e, double o, bool coordinateRules);
// The name at the label point L (height o along the line) and the line
// strip s, s + (L - M), e + (L - M), e with M the middle, width 1. The
// colours are the caller's.
struct SizeLineColours {
    P3 text, line;
    int textPalette, linePalette; // -1: colour only
};
void DrawSizeLine(OpGL& gl, const P3& s, const P3& e, const wchar_t* name, double o, bool coordinateRules,
                  const SizeLineColours& colours);

// Point i drawn (size 5) and numbered i (height h along X); the first in
// its own colour.
struct PointColours {
    P3 first, others;
    int firstPalette, othersPalette; // -1: colour only
};
void DrawNumberedPoint(OpGL& gl, int i, const P3& p, double h, const PointColours& colours);

// A GLU tessellator whose triangles go straight to glBegin, glVertex3dv
// and glEnd. One serves every face of a scene.
class PatTess {
public:
    PatTess();
    ~PatTess();
    PatTess(const PatTess&) = delete;
    PatTess& operator=(const PatTess&) = delete;
    // One polygon of one contour (type GLU_UNKNOWN) with the normal of the
    // points' polygon as the current normal.
    void Polygon(const P3A& points);

private:
    GLUtesselator* m_tess;
    std::vector<std::array<double, 3>> m_coords;
};

// The element slots of a pattern's scene.
struct PatSceneSlots {
    std::function<void()> faces, joints, lines, sizes, verts, extra;
};
// The eye set on box (and, with lighting, light 0 at the eye with its z
// doubled); faces in palette colour 7, joints in 2; the current normal the
// unit eye vector and lighting off; edges in 7, size lines in 12, vertices
// in 10, extra in 0; one flush.
void DrawPatternScene(OpGL& gl, const EyeV& eye, const Box3& box, bool lighting, const PatSceneSlots& slots);

// The box's diagonal length.
double BoxDiagonal(const Box3& box);
