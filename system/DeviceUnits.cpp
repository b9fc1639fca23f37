/*
 * Scales millimetres to device pixels per axis, and averages both axes where a caller needs one
 * whole number.
 */
#include "system/DeviceUnits.h"

#include "platform/CDC.h"
#include "platform/Monitors.h"
#include "system/DeviceCaps.h"

namespace {

// Millimetres per inch / 1000, as the program has it (not 0.0254).
constexpr double kInchPerMil = 0.0253996;

} // namespace

P2 MillimeterToPixel(CDC* dc, double millimetres)
{
    double dpiX, dpiY;
    if (HasAttribute(dc)) {
        dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    } else {
        dpiX = dpiY = GetDpiForWindow(nullptr);
    }
    const double inches = millimetres / kInchPerMil / 1000;
    return P2(dpiX * inches, dpiY * inches);
}

int MillimeterToPixelMean(CDC* dc, double millimetres)
{
    const P2 px = MillimeterToPixel(dc, millimetres);
    // The cast cuts the fraction off: 10 mm at 96 dpi on both axes is 37.796, so 37.
    return int((px.x + px.y) / 2);
}
