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
    // The model's drawing is recorded once per model generation as flat
    // arrays, which every frame sends again (no display list to compile
    // before the first frame). In shares (SetShares), the first share is
    // drawn in the window's context on the calling thread and each other
    // share in a context of its own on a thread of its own, both kept from
    // frame to frame; the others are joined by depth into the window's
    // picture: the pixels of one context drawing it all. The crash guard of
    // the window's swap is held from the first frame to EndTurn. False when
    // OpenGL cannot draw into the window (the caller paints the CDC way
    // then).
    bool Draw(CWnd* wnd, PartsA& model, unsigned generation, const EyeM& eye, const Map2D& map,
              const CRect& view);
    // The turn is over: the swap's crash guard is released, and the light's
    // settings are read again at the next frame.
    void EndTurn();

    // How many shares a frame is drawn in (at most 8); 1 draws in the
    // window's context only. Unless set, a model of kSharesFrom primitives
    // or more is drawn in up to four shares (AutomaticShares), a smaller one
    // in the window's context.
    void SetShares(int shares) { m_sharesWanted = shares < 1 ? 1 : shares; }
    // Below this many primitives one context draws faster than about 20
    // frames a second on its own, and shares paid little or lost under load.
    static constexpr size_t kSharesFrom = 500000;
    // Four shares drew a 1M-triangle turn 1.45x as fast as three on an idle
    // machine and as fast under load; one a processor lost under load (each
    // share's context keeps threads of its own).
    static constexpr int kAutomaticSharesAtMost = 4;
    // The shares of the road taken unless told, for a model of the given
    // primitives on the given processors: one below kSharesFrom, else one
    // a processor up to kAutomaticSharesAtMost.
    static int AutomaticShares(size_t primitives, unsigned processors);
    // The shares the last recorded model is drawn in.
    int RecordedShares() const { return m_shares; }
    // The first road, kept to compare with: the parts' own immediate
    // drawing recorded, in the window's context, the crash guard per frame.
    void SetImmediate(bool on) { m_immediate = on; }

private:
    struct Share;
    class ShareWorkers;

    bool Prepare(CWnd* wnd);
    int SharesFor(bool blends, size_t primitives) const;
    // Records the model when its generation or the road changed.
    bool Record(PartsA& model, unsigned generation);
    // Clears and sets the matrices; sets the light from the settings when
    // asked.
    void BeginFrame(OpGL& gl, const ViewMatricesGL& m, int width, int height, bool light);
    // Sizes the share contexts and their threads to the recorded road.
    void MakeShares();
    // One share's frame, on its own thread.
    void DrawShare(Share& share, const ViewMatricesGL& m, int width, int height);
    bool DrawShares(const ViewMatricesGL& m, int width, int height);
    // Rows [rowBegin, rowEnd) of the window's picture (top-down) take each
    // pixel from the first share nearest there.
    void JoinShares(uint32_t* picture, const uint32_t* depth, int width, int height, int rowBegin, int rowEnd) const;

    OpGL m_gl;
    CWnd* m_wnd = nullptr;
    bool m_failed = false;
    bool m_immediate = false;
    int m_sharesWanted = 0;  // 0: by the model's size
    unsigned m_list = 0;  // the first road's recorded drawing
    unsigned m_generation = 0;
    bool m_recorded = false;
    bool m_recordedImmediate = false;
    size_t m_primitives = 0;
    bool m_blends = false;
    // The recorded road: 1 the window's context drawing it all, more the
    // window's context drawing the first share and the others theirs.
    int m_shares = 1;
    std::unique_ptr<PartsGLArrays> m_arrays;  // the recorded arrays; none on the first road
    // The shares after the first; their threads end before them.
    std::vector<std::unique_ptr<Share>> m_shareContexts;
    std::unique_ptr<ShareWorkers> m_workers;
    std::unique_ptr<Abort> m_guard;
    bool m_lit = false;  // the window context's light set in this turn
    ModelExtent m_extent;
};
