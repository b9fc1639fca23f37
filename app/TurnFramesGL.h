// The frames of a turn by mouse in the main view drawn through OpenGL: the
// model's parts drawn by their OpenGL drawing into the view's area, with the
// eye and the mapping the view's CDC painting uses, so that the model does
// not jump between the two kinds of frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "gl/OpGL.h"
#include "platform/WinGdiTypes.h"
#include "view3d/ModelExtent.h"

class Abort;
class CWnd;
class GLContext;
class PartsA;
class PartsGLArrays;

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
    TurnFramesGL();
    ~TurnFramesGL();
    TurnFramesGL(const TurnFramesGL&) = delete;
    TurnFramesGL& operator=(const TurnFramesGL&) = delete;

    // Draws one frame of the model into the window (the whole client area,
    // which the rectangle gives in the mapping's device coordinates) on a
    // white background: lit faces and lines in each part's pen colour.
    // The model's drawing is recorded once per model generation and
    // replayed for later frames. In shares (SetShares), each share is drawn
    // in a context of its own on its own thread and the shares are joined by
    // depth into the frame: the pixels of one context drawing it all. The crash guard of
    // the window's swap is held from the first frame to EndTurn. False when
    // OpenGL cannot draw into the window (the caller paints the CDC way
    // then).
    bool Draw(CWnd* wnd, PartsA& model, unsigned generation, const EyeM& eye, const Map2D& map,
              const CRect& view);
    // The turn is over: the swap's crash guard is released, and the light's
    // settings are read again at the next frame.
    void EndTurn();

    // How many shares a frame is drawn in (at most 8): 1, the default, draws
    // in the window's context only. With every processor busy more shares
    // were slower (100k to 1M triangles), so they are chosen, not automatic.
    void SetShares(int shares) { m_sharesWanted = shares < 1 ? 1 : shares; }
    // The first road, kept to compare with: the parts' own immediate
    // drawing recorded, in the window's context, the crash guard per frame.
    void SetImmediate(bool on) { m_immediate = on; }

private:
    struct Share;

    bool Prepare(CWnd* wnd);
    int SharesFor(bool blends) const;
    // Records the model when its generation or the road changed.
    bool Record(PartsA& model, unsigned generation);
    // Clears and sets the matrices; sets the light from the settings when
    // asked.
    void BeginFrame(OpGL& gl, const ViewMatricesGL& m, int width, int height, bool light);
    bool DrawShares(const ViewMatricesGL& m, int width, int height);
    void JoinShares(int width, int height);

    OpGL m_gl;
    CWnd* m_wnd = nullptr;
    bool m_failed = false;
    bool m_immediate = false;
    int m_sharesWanted = 1;
    unsigned m_list = 0;
    unsigned m_generation = 0;
    bool m_recorded = false;
    bool m_recordedImmediate = false;
    size_t m_primitives = 0;
    bool m_blends = false;
    // The recorded road: 1 the window's list, more the shares' lists.
    int m_shares = 1;
    std::unique_ptr<PartsGLArrays> m_arrays;  // while shares still record
    std::vector<std::unique_ptr<Share>> m_shareContexts;
    std::vector<uint32_t> m_frame;  // the joined frame, rows bottom-up
    std::unique_ptr<Abort> m_guard;
    bool m_lit = false;  // the window context's light set in this turn
    ModelExtent m_extent;
};
