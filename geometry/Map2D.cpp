/*
 * Maps world coordinates to device pixels by a scale, an axis sign and an offset, with an optional
 * turn about the device centre. Setting a rectangle runs Fit, which picks signs and scale and lets
 * SetScale derive the offsets and clear the pan. Panning and zooming at a point change pan and
 * scale, then call Recompute to rebuild the offsets; ToDevice reads the results. The fit margin
 * and zoom factors are shared by all maps.
 */
#include "geometry/Map2D.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "geometry/DeviceCoord.h"

namespace {

// Atomic because every map reads them, on whatever thread. A new value acts from the next Fit or
// zoom; maps already fitted keep their scale.
std::atomic<double> g_fitMargin{0.9};
std::atomic<double> g_zoomIn{1.4};
std::atomic<double> g_zoomOut{0.7};

} // namespace

LONG ToDeviceCoord(double v)
{
    // NaN passes through clamp unchanged, and converting it or an out-of-range double to an
    // integer is undefined, so both are dealt with before the cast. The cast drops the fraction:
    // 12.9 gives 12.
    if (std::isnan(v))
        return 0;
    return static_cast<LONG>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

Map2D::Map2D()
{
    Fit();
}

Map2D Map2D::Map2D_Size(int w, int h)
{
    return Map2D_Rects(0, 0, w, h, 0, 0, 100, 100);
}

Map2D Map2D::Map2D_Device(int x0, int y0, int x1, int y1)
{
    return Map2D_Rects(x0, y0, x1, y1, 0, 0, 100, 100);
}

Map2D Map2D::Map2D_Rects(int x0, int y0, int x1, int y1, double wx0, double wy0, double wx1, double wy1)
{
    Map2D m;
    m.SetRects(x0, y0, x1, y1, wx0, wy0, wx1, wy1);
    return m;
}

Map2D Map2D::Map2D_SizeWorld(int w, int h, double wx0, double wy0, double wx1, double wy1)
{
    return Map2D_Rects(0, 0, w, h, wx0, wy0, wx1, wy1);
}

bool Map2D::SetRects(int x0, int y0, int x1, int y1, double wx0, double wy0, double wx1, double wy1)
{
    // Both rectangles are stored before the single Fit, so no scale is worked out from a new one
    // paired with an old one. Any earlier pan or zoom is lost.
    m_device = {x0, y0, x1, y1};
    m_world = {wx0, wy0, wx1, wy1};
    return Fit();
}

bool Map2D::SetRects(int w, int h, double wx0, double wy0, double wx1, double wy1)
{
    return SetRects(0, 0, w, h, wx0, wy0, wx1, wy1);
}

bool Map2D::SetRects(const RECT& d, double wx0, double wy0, double wx1, double wy1)
{
    return SetRects(d.left, d.top, d.right, d.bottom, wx0, wy0, wx1, wy1);
}

bool Map2D::SetRects(const RECT& d, const Box2& w)
{
    return SetRects(d, w.minX, w.minY, w.maxX, w.maxY);
}

bool Map2D::SetRects(const RECT& d, const P2& w0, const P2& w1)
{
    return SetRects(d, w0.x, w0.y, w1.x, w1.y);
}

bool Map2D::SetRects(int w, int h, const Box2& world)
{
    return SetRects(w, h, world.minX, world.minY, world.maxX, world.maxY);
}

bool Map2D::SetRects(int w, int h, const P2& w0, const P2& w1)
{
    return SetRects(w, h, w0.x, w0.y, w1.x, w1.y);
}

bool Map2D::SetWorld(const Box2& w)
{
    return SetWorld(w.minX, w.minY, w.maxX, w.maxY);
}

bool Map2D::SetWorld(double x0, double y0, double x1, double y1)
{
    m_world = {x0, y0, x1, y1};
    return Fit();
}

bool Map2D::SetDevice(int x0, int y0, int x1, int y1)
{
    m_device = {x0, y0, x1, y1};
    return Fit();
}

bool Map2D::SetDevice(const RECT& d)
{
    return SetDevice(d.left, d.top, d.right, d.bottom);
}

void Map2D::SetScaleOffsets(double scale, double offsetX, double offsetY)
{
    // The pan stays as it was, so the next Recompute replaces these offsets with ones derived from
    // pan, scale and centres.
    m_scale = scale;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

bool Map2D::Fit()
{
    WorldRect& w = m_world;
    // An empty extent is widened by half the other extent (by 1 when both are
    // empty), so the ratios below stay finite.
    const bool flatX = w.x0 == w.x1;
    // Both flags are taken before either axis is widened, so each margin comes from the original
    // extents. World x 5..5 with y 0..10 becomes x 0..10. The widened rectangle stays in m_world.
    const bool flatY = w.y0 == w.y1;
    const double mx = flatY ? 1.0 : std::fabs(w.y1 - w.y0) * 0.5;
    const double my = flatX ? 1.0 : std::fabs(w.x1 - w.x0) * 0.5;
    if (flatX) {
        w.x0 -= mx;
        w.x1 += mx;
    }
    if (flatY) {
        w.y0 -= my;
        w.y1 += my;
    }
    const double rx = (static_cast<double>(m_device.x1) - m_device.x0) / (w.x1 - w.x0);
    const double ry = (static_cast<double>(m_device.y1) - m_device.y0) / (w.y1 - w.y0);
    // Direction is kept apart from size: the signs hold which way each axis runs, and the scale is
    // taken from magnitudes.
    m_signX = rx < 0 ? -1.0 : 1.0;
    m_signY = ry < 0 ? -1.0 : 1.0;
    // The smaller ratio lets both axes fit. Device (0,100)-(200,0) with world (0,0)-(10,10) gives
    // ratios 20 and -10, so with margin 0.9 the scale is 9 and m_signY is -1.
    return SetScale(std::min(std::fabs(rx), std::fabs(ry)) * FitMargin(), 0);
}

bool Map2D::SetScale(double s, int anchor)
{
    m_scale = s;
    const DeviceRect& d = m_device;
    const WorldRect& w = m_world;
    double dx = 0, dy = 0, wx = 0, wy = 0;
    switch (anchor) {
    // The corner anchors pair device y0 with world y1 and device y1 with world y0.
    case 1: dx = d.x0; dy = d.y0; wx = w.x0; wy = w.y1; break;
    case 2: dx = d.x0; dy = d.y1; wx = w.x0; wy = w.y0; break;
    case 3: dx = d.x1; dy = d.y0; wx = w.x1; wy = w.y1; break;
    case 4: dx = d.x1; dy = d.y1; wx = w.x1; wy = w.y0; break;
    default:
        // Truncated as the integer division in DeviceCentre does, so both agree on the centre of
        // an odd width: 0..101 gives 50.
        dx = std::trunc((static_cast<double>(d.x0) + d.x1) * 0.5);
        dy = std::trunc((static_cast<double>(d.y0) + d.y1) * 0.5);
        WorldCentre(wx, wy);
        break;
    }
    m_offsetX = dx - s * wx - d.x0;
    m_offsetY = dy - s * wy - d.y1;
    // The offsets now hold the whole placement; a pan left over would be added again by the next
    // Recompute.
    m_panX = 0;
    m_panY = 0;
    return true;
}

void Map2D::DeviceCentre(int& cx, int& cy) const
{
    // 64-bit sums: two large ints must not overflow.
    cx = static_cast<int>((static_cast<long long>(m_device.x0) + m_device.x1) / 2);
    cy = static_cast<int>((static_cast<long long>(m_device.y0) + m_device.y1) / 2);
}

void Map2D::WorldCentre(double& cx, double& cy) const
{
    cx = (m_world.x0 + m_world.x1) * 0.5;
    cy = (m_world.y0 + m_world.y1) * 0.5;
}

// Rebuilds the offsets from scratch out of pan, scale and both centres, so callers must update pan
// and scale first.
void Map2D::Recompute()
{
    double wcx, wcy;
    int dcx, dcy;
    WorldCentre(wcx, wcy);
    DeviceCentre(dcx, dcy);
    m_offsetX = m_panX * m_signX + dcx - m_scale * wcx;
    m_offsetY = m_panY * m_signY + dcy - m_scale * wcy;
}

void Map2D::PanToCenter(int px, int py)
{
    int dcx, dcy;
    DeviceCentre(dcx, dcy);
    m_prevDevice = m_device;
    // Pan adds up in device pixels: the distance from the picked pixel to the centre is what
    // brings that pixel to the middle.
    m_panX += dcx - px;
    m_panY += dcy - py;
    Recompute();
}

void Map2D::ZoomAt(int px, int py, double f)
{
    int dcx, dcy;
    DeviceCentre(dcx, dcy);
    m_prevDevice = m_device;
    // The picked point ends up in the centre. With centre 100, pixel 150, no pan and f = 1.4, the
    // point's distance of 50 grows to 70 and the pan becomes -70.
    m_panX = (dcx - px + m_panX) * f;
    m_panY = (dcy - py + m_panY) * f;
    m_scale *= f;
    Recompute();
}

void Map2D::ZoomInAt(int px, int py)
{
    ZoomAt(px, py, ZoomInFactor());
}

void Map2D::ZoomOutAt(int px, int py)
{
    ZoomAt(px, py, ZoomOutFactor());
}

void Map2D::ZoomIn()
{
    const double f = ZoomInFactor();
    // The pan is in pixels, so it must grow by the same factor as the scale.
    m_panX *= f;
    m_panY *= f;
    m_scale *= f;
}

void Map2D::ZoomOut()
{
    const double f = ZoomOutFactor();
    m_panX *= f;
    m_panY *= f;
    m_scale *= f;
}

void Map2D::ZoomToRect(int x0, int y0, int x1, int y1)
{
    double w = std::fabs(static_cast<double>(x1) - x0);
    double h = std::fabs(static_cast<double>(y1) - y0);
    // A click without a drag has no extent; 2 pixels stand in to keep the ratios finite.
    if (w == 0)
        w = 2;
    if (h == 0)
        h = 2;
    const double dw = static_cast<double>(m_device.x1) - m_device.x0;
    const double dh = static_cast<double>(m_device.y1) - m_device.y0;
    // Takes the smaller of the two ratios so that the whole rectangle stays visible.
    // Cross-multiplying compares them without dividing: device 200 x 100 and a 50 x 50 rectangle
    // give 4 and 2, so t = 2.
    const double t = dh * m_signY * w > dw * m_signX * h ? dw * m_signX / w : dh * m_signY / h;
    int dcx, dcy;
    DeviceCentre(dcx, dcy);
    m_prevDevice = m_device;
    // The same step as in ZoomAt, with the rectangle's middle as the picked point.
    m_panX = (dcx - (static_cast<double>(x0) + x1) * 0.5 + m_panX) * t;
    m_scale *= t;
    m_panY = (dcy - (static_cast<double>(y0) + y1) * 0.5 + m_panY) * t;
    Recompute();
}

void Map2D::ZoomToRect(const POINT& a, const POINT& b)
{
    ZoomToRect(a.x, a.y, b.x, b.y);
}

void Map2D::ZoomToRect(const RECT& r)
{
    ZoomToRect(r.left, r.top, r.right, r.bottom);
}

bool Map2D::SetRotation(double degrees)
{
    // The y sign is read at this moment and not applied again later, so set the rectangles before
    // the rotation.
    const double angle = m_signY * degrees;
    m_rotation = angle;
    m_rotated = angle != 0;
    // Sine and cosine may keep old values here, because ToDevice skips them while m_rotated is
    // false.
    if (angle == 0)
        return true;
    m_rotationRad = angle * std::numbers::pi / 180;
    m_sin = std::sin(m_rotationRad);
    m_cos = std::cos(m_rotationRad);
    // Takes degrees, with a negative angle raised by one turn: -90 goes in as 270.
    ExactSinCosDeg(angle < 0 ? angle + 360 : angle, &m_sin, &m_cos);
    return true;
}

bool Map2D::IsEqual(const Map2D& o) const
{
    // Sine, cosine and radians are left out, as they follow from m_rotation.
    return m_scale == o.m_scale && m_signX == o.m_signX && m_signY == o.m_signY &&
           m_offsetX == o.m_offsetX && m_offsetY == o.m_offsetY && m_world == o.m_world &&
           m_device == o.m_device && m_prevDevice == o.m_prevDevice && m_panX == o.m_panX &&
           m_panY == o.m_panY && m_rotated == o.m_rotated && m_rotation == o.m_rotation;
}

POINT Map2D::ToDevice(double wx, double wy) const
{
    const double x = m_scale * m_signX * wx + (m_device.x0 + m_offsetX);
    const double y = m_scale * m_signY * wy + (m_device.y0 - m_offsetY);
    POINT p;
    if (!m_rotated) {
        p.x = ToDeviceCoord(x);
        p.y = ToDeviceCoord(y);
        return p;
    }
    int cx, cy;
    DeviceCentre(cx, cy);
    // Turns about the device centre while still in doubles, so the fraction is dropped just once,
    // at the end.
    const double rx = x - cx;
    const double ry = y - cy;
    p.x = ToDeviceCoord(m_cos * rx - m_sin * ry + cx);
    p.y = ToDeviceCoord(m_cos * ry + m_sin * rx + cy);
    return p;
}

bool Map2D::SetZoomFactors(double margin, double zoomIn, double zoomOut)
{
    // Stops at the first value refused; those before it are already stored.
    return SetFitMargin(margin) && SetZoomInFactor(zoomIn) && SetZoomOutFactor(zoomOut);
}

bool Map2D::SetFitMargin(double margin)
{
    // Written as a negated test so that NaN is refused too; the two factor setters do the same.
    if (!(margin < 2))
        return false;
    g_fitMargin = margin;
    return true;
}

bool Map2D::SetZoomInFactor(double factor)
{
    if (!(factor > 1))
        return false;
    g_zoomIn = factor;
    return true;
}

bool Map2D::SetZoomOutFactor(double factor)
{
    if (!(factor < 1))
        return false;
    g_zoomOut = factor;
    return true;
}

double Map2D::FitMargin() { return g_fitMargin; }
double Map2D::ZoomInFactor() { return g_zoomIn; }
double Map2D::ZoomOutFactor() { return g_zoomOut; }
