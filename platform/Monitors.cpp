/*
 * Answers Win32-style monitor and metric queries from a replaceable source. The free functions get
 * their monitor data through Service(), which picks the registered service or falls back to one
 * that reads Qt's screens. The monitor list is fetched anew on each query and nothing is cached,
 * so a monitor handle is just a position looked up in whatever list is current at that moment.
 */
#include "platform/Monitors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <atomic>
#include <cmath>

#include "platform/QtWnd.h"

namespace {

// Right and bottom are built from x + width and y + height because QRect::right() is inclusive: a
// 1920 wide screen at 0 gives 1920 here, not 1919.
CRect ToRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

UINT RoundDpi(double dpi) { return static_cast<UINT>(std::lround(dpi)); }

// The toolkit's screens; none without an application object.
class ScreenService : public MonitorService {
public:
    std::vector<MonitorDesc> Monitors() override
    {
        std::vector<MonitorDesc> result;
        if (!QGuiApplication::instance())
            return result;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* s : QGuiApplication::screens())
            result.push_back(MonitorDesc{ToRect(s->geometry()), ToRect(s->availableGeometry()), s == primary,
                                         s->logicalDotsPerInch()});
        return result;
    }
    UINT DpiForWindow(HWND hwnd) override
    {
        if (!QGuiApplication::instance())
            return 96;
        QWidget* w = WidgetFromHandle(hwnd);
        const QScreen* screen = w ? w->screen() : QGuiApplication::primaryScreen();
        return screen ? RoundDpi(screen->logicalDotsPerInch()) : 96;
    }
};

ScreenService g_screens;
// Null means that g_screens answers. The pointer is not owned, and the atomic covers only the
// swap, not the lifetime of the service.
std::atomic<MonitorService*> g_service{nullptr};

MonitorService& Service()
{
    MonitorService* s = g_service.load();
    return s ? *s : g_screens;
}

// Monitor handles are the position in the list plus one.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// Zero exactly when the point is inside, with right and bottom excluded. The + 1 makes both sides
// count alike: for 0..1920, x = -1 and x = 1920 each give 1. Without it, x = 1920 would count as
// inside and could hide a neighbour starting there. The squares need 64 bits, as a gap of 50000
// already gives 2500000000.
long long DistanceSquared(const CRect& r, POINT p)
{
    const long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

} // namespace

void SetMonitorService(MonitorService* service)
{
    g_service.store(service);
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CMONITORS: return static_cast<int>(Service().Monitors().size());
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXVSCROLL:
        if (QApplication::instance())
            return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return 17;
    default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT)
{
    if (action != SPI_GETWORKAREA || !param)
        return FALSE;
    for (const MonitorDesc& m : Service().Monitors())
        if (m.primary) {
            *static_cast<RECT*>(param) = m.work;
            return TRUE;
        }
    return FALSE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const std::vector<MonitorDesc> monitors = Service().Monitors();
    size_t nearest = monitors.size();
    long long best = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long long d = DistanceSquared(monitors[i].monitor, point);
        if (d == 0)
            return HandleOf(i);
        // An index equal to the list's size marks that no candidate exists yet. The strict
        // comparison keeps the earlier monitor on a tie.
        if (nearest == monitors.size() || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (flags == MONITOR_DEFAULTTONEAREST && nearest < monitors.size())
        return HandleOf(nearest);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        for (size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].primary)
                return HandleOf(i);
    return nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    const std::vector<MonitorDesc> monitors = Service().Monitors();
    const size_t index = reinterpret_cast<size_t>(monitor);
    // Handles start at 1, so index 0 is the null handle and an index equal to the size is still
    // valid.
    if (!info || index == 0 || index > monitors.size())
        return FALSE;
    const MonitorDesc& m = monitors[index - 1];
    info->rcMonitor = m.monitor;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

UINT GetDpiForWindow(HWND hwnd)
{
    return Service().DpiForWindow(hwnd);
}

CPoint WorkspaceOrigin()
{
    CRect work;
    return SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ? work.TopLeft() : CPoint();
}
