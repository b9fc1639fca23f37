// The frames of a turn by mouse in the main view drawn through OpenGL: the
// model's parts drawn by their OpenGL drawing into the view's area, with the
// eye and the mapping the view's CDC painting uses, so that the model does
// not jump between the two kinds of frame.
#pragma once

#include <array>

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/WinGdiTypes.h"
#include "view3d/OpGL.h"

class CWnd;
class PartsA;

// OpenGL's model-view and projection matrices (column-major) that put a
// model point where the eye projects it and the mapping places it, in a
// viewport of the view rectangle (given in the mapping's device
// coordinates). Depth runs from the box's nearest corner to its farthest.
struct ViewMatricesGL {
    std::array<double, 16> modelview{};
    std::array<double, 16> projection{};
};
ViewMatricesGL MakeViewMatricesGL(const EyeM& eye, const Map2D& map, const CRect& view, const Box3& box);

class TurnFramesGL {
public:
    TurnFramesGL() = default;
    ~TurnFramesGL();
    TurnFramesGL(const TurnFramesGL&) = delete;
    TurnFramesGL& operator=(const TurnFramesGL&) = delete;

    // Draws one frame of the model into the window (the whole client area,
    // which the rectangle gives in the mapping's device coordinates) on a
    // white background: lit faces and lines in each part's pen colour.
    // The model's drawing is recorded once per model generation and
    // replayed for later frames. False when OpenGL cannot draw into the
    // window (the caller paints the CDC way then).
    bool Draw(CWnd* wnd, PartsA& model, unsigned generation, const EyeM& eye, const Map2D& map,
              const CRect& view);

private:
    bool Prepare(CWnd* wnd);

    OpGL m_gl;
    CWnd* m_wnd = nullptr;
    bool m_failed = false;
    unsigned m_list = 0;
    unsigned m_generation = 0;
};
