// The drawing of a whole parts list into a window or a device context.
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "parts/PartsA.h"
#include "platform/CDC.h"
#include "platform/Wnd.h"

namespace {

// The client rectangle of the window and a client context drawn into by draw.
bool DrawInClient(CWnd* wnd, const std::function<void(CDC*, const RECT&)>& draw)
{
    if (!wnd)
        return true;
    CClientDC dc(wnd);
    RECT rect{};
    wnd->GetClientRect(&rect);
    draw(&dc, rect);
    return true;
}

} // namespace

bool PartsA::DrawFit(CWnd* wnd)
{
    return DrawInClient(wnd, [this](CDC* dc, const RECT& rect) { DrawDefaultEye(dc, rect); });
}

bool PartsA::DrawInWnd(CWnd* wnd, const EyeM& eye)
{
    return DrawInClient(wnd, [this, &eye](CDC* dc, const RECT& rect) { DrawWithEye(dc, rect, eye); });
}

int PartsA::DefaultEyeCode() const
{
    const Box3 box = GetExtent();
    return box.max.z - box.min.z == 0 ? 'n' : 'R';
}

bool PartsA::DrawDefaultEye(CDC* dc, const RECT& rect)
{
    EyeM eye;
    eye.SetPresetCode(DefaultEyeCode());
    return DrawWithEye(dc, rect, eye);
}

bool PartsA::DrawWithEye(CDC* dc, const RECT& rect, const EyeM& eye)
{
    if (!dc)
        return true;
    const Box3 box = GetExtent();
    Box2 extent;
    eye.ProjectBox(box.min, box.max, extent);
    Map2D map;
    map.SetRects(int(rect.left), int(rect.bottom), int(rect.right), int(rect.top), extent.minX, extent.minY,
                 extent.maxX, extent.maxY);
    return MakeDisplayData(dc, eye, map);
}
