/*
 * Paints shaded panels, through GDI+ gradients when that is allowed and running, and through
 * layered plain GDI shapes otherwise. Each panel function asks GdiPlusPaints and either goes to
 * DrawGradientRect or draws by itself; DrawGradientRect asks the same question and hands the panel
 * back to them when the answer is no. Both ways take their colours from a table indexed by style
 * and by layer or shape. One GDI+ token is shared by all callers under a named mutex, started on
 * first need and shut down when the static holder is destroyed. The setting that allows GDI+ is
 * read once and kept until ForgetGdiPlusSettings.
 */
#include "draw2d/UseGdiPlus.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/CDC.h"
#include "platform/GdiPlus.h"
#include "platform/SysColors.h"
#include "platform/Wnd.h"
#include "system/MutexS.h"
#include "system/ProgressSink.h"
#include "system/Profile.h"

namespace {

// Guarded by the named mutex.
UINT_PTR g_token = 0;

_MutexS_& TokenMutex()
{
    static _MutexS_ mutex(L"UseGdiPlus::GP_Token");
    return mutex;
}

struct GdiPlusSettings {
    std::mutex lock;
    // Empty means that the profiles have not been read yet.
    std::optional<bool> allowed;
};

GdiPlusSettings& Settings()
{
    static GdiPlusSettings settings;
    return settings;
}

bool SettingsAllow()
{
    GdiPlusSettings& s = Settings();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.allowed) {
        const int product = GetProductInt(L"GDIPlus", L"UseGDIPlus", 1);
        const int app = Profile(L"").GetInt(L"GDIPlus", L"UseGDIPlus", 1);
        // Either profile can allow GDI+; it is off only when both values are 0. A missing entry
        // counts as 1.
        s.allowed = product != 0 || app != 0;
    }
    return *s.allowed;
}

// Each channel through f.
template <typename F> COLORREF PerChannel(COLORREF c, F f)
{
    // f receives 0 to 255 and must return a value in that range, because RGB keeps just the low
    // byte of each channel. The top byte of c is lost on the way.
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

RECT Shrunk(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// The shade codes of the shade tables.
enum Shade { kBase, kHalf, kTwoThirds, kLight15, kLight63 };

COLORREF ShadeOf(COLORREF c, Shade s)
{
    switch (s) {
    case kHalf: return ColorHalf(c);
    case kTwoThirds: return ColorTwoThirds(c);
    case kLight15: return ColorLighter15(c);
    case kLight63: return ColorLighter63(c);
    default: return c & 0xFFFFFF;
    }
}

// Column of a style in the shade tables; -1 for other styles.
int StyleColumn(int style)
{
    switch (style) {
    case 5: return 0;
    case 6: return 1;
    case 9: return 2;
    case 10: return 3;
    default: return -1;
    }
}

// The five shapes of the plain round and oval panels, outside in.
void PaintFiveShapes(CDC* dc, const RECT& r, COLORREF color, int style, int cw, int ch, bool oval)
{
    // Rows are the shapes in drawing order, columns the styles as numbered by StyleColumn.
    static const Shade kShapes[5][4] = {{kHalf, kLight63, kHalf, kLight63},
                                        {kLight63, kHalf, kLight63, kHalf},
                                        {kTwoThirds, kTwoThirds, kLight15, kLight15},
                                        {kLight15, kLight15, kTwoThirds, kTwoThirds},
                                        {kBase, kBase, kBase, kBase}};
    // The second and fourth boxes stop one pixel short at the right and bottom, so the shape
    // beneath stays visible there. In style 5 the dark first shape thus shows at the right and
    // bottom, and the light second one at the left and top, which looks raised.
    const RECT boxes[5] = {r,
                           RECT{r.left, r.top, r.right - 1, r.bottom - 1},
                           Shrunk(r, 1, 1),
                           RECT{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2},
                           Shrunk(r, 2, 2)};
    const auto shape = [&](const RECT& box, Shade s) {
        if (oval)
            FillEllipseGdi(dc, box, ShadeOf(color, s));
        else
            FillRoundRectGdi(dc, box, ShadeOf(color, s), cw, ch);
    };
    const int column = StyleColumn(style);
    if (column < 0) {
        // Styles without a column get three nested shapes, dark to base, with the same edge on all
        // sides.
        shape(r, kTwoThirds);
        shape(Shrunk(r, 1, 1), kLight15);
        shape(Shrunk(r, 2, 2), kBase);
        return;
    }
    // The order matters, since each shape paints over the middle of the one before.
    for (int i = 0; i < 5; ++i)
        shape(boxes[i], kShapes[i][column]);
}

COLORREF SystemColorForStyle(COLORREF color, int style)
{
    // A value with anything in its top byte is no plain RGB colour and is replaced by a system
    // colour.
    if (color <= 0xFFFFFF)
        return color;
    return GetSysColor(style == 10 ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
}

// The context and recorder are tested first, so a null or recording context never causes GDI+ to
// be started.
bool GdiPlusPaints(CDC* dc) { return dc && !dc->GetRecorder() && IsGdiPlusOn(); }

// The plain-GDI hand-over of DrawGradientRect.
void DrawGradientRectGdi(CDC* dc, const RECT& r, COLORREF color, int style, int frameX, int frameY, int cw, int ch)
{
    // No corner means a bevel, equal corners a round panel, unequal corners an oval. The bevel has
    // only two directions, so every style but 5 is drawn sunken.
    if (cw == 0)
        DrawBevelPanel(dc, r, color, style == 5 ? 'U' : 'D', frameX, frameY);
    else if (cw == ch)
        DrawRoundPanel(dc, r, color, style, cw, ch);
    else
        DrawOvalPanel(dc, r, color, style);
}

Gdiplus::Color PlusColor(COLORREF c) { return Gdiplus::Color::FromCOLORREF(c); }

} // namespace

UseGdiPlus::~UseGdiPlus()
{
    _MutexS_& mutex = TokenMutex();
    mutex.Lock(0xFFFFFFFF);
    // The token is shared rather than owned by one object, so destroying any instance ends GDI+
    // for all of them. Clearing it lets a later Startup begin again and keeps a second destructor
    // from shutting down twice.
    if (g_token != 0)
        Gdiplus::GdiplusShutdown(g_token);
    g_token = 0;
    mutex.Unlock();
}

bool UseGdiPlus::Startup()
{
    _MutexS_& mutex = TokenMutex();
    mutex.Lock(0xFFFFFFFF);
    // Tested under the mutex so that two threads cannot both start GDI+; when it already runs the
    // call just reports success.
    bool running = g_token != 0;
    if (!running) {
        Gdiplus::GdiplusStartupInput input;
        running = Gdiplus::GdiplusStartup(&g_token, &input, nullptr) == Gdiplus::Ok;
    }
    mutex.Unlock();
    return running;
}

bool UseGdiPlus::Ensure()
{
    // The mutex first, so that it outlives the holder at exit.
    TokenMutex();
    static UseGdiPlus holder;
    // Runs on every call, while the static holder is built once and serves for its destructor.
    return Startup();
}

// The setting comes first, so GDI+ is not started where it is switched off.
bool IsGdiPlusOn() { return SettingsAllow() && UseGdiPlus::Ensure(); }

void ForgetGdiPlusSettings()
{
    GdiPlusSettings& s = Settings();
    std::lock_guard<std::mutex> hold(s.lock);
    // The next query reads both profiles again; a GDI+ already started keeps running.
    s.allowed.reset();
}

COLORREF ColorHalf(COLORREF c)
{
    return PerChannel(c, [](int v) { return v >> 1; });
}

COLORREF ColorTwoThirds(COLORREF c)
{
    // Multiplying before dividing keeps precision: 200 gives 400 / 3 = 133, where dividing first
    // would give 132.
    return PerChannel(c, [](int v) { return 2 * v / 3; });
}

COLORREF ColorLighter15(COLORREF c)
{
    // 240 is the last value that can take 15 without passing 255.
    return PerChannel(c, [](int v) { return v <= 240 ? v + 15 : 255; });
}

COLORREF ColorLighter63(COLORREF c)
{
    // 192 is the last value that can take 63 without passing 255.
    return PerChannel(c, [](int v) { return v <= 192 ? v + 63 : 255; });
}

COLORREF PanelColor(COLORREF base, int style, int layer)
{
    // Rows are styles and columns are layers 1 to 5. DrawGradientRect runs one gradient from layer
    // 1 to 5, another from 2 to 4, and fills the middle with layer 3, which is the base colour in
    // every row.
    static const Shade kLayers[4][5] = {{kLight63, kLight15, kBase, kTwoThirds, kHalf},
                                        {kHalf, kTwoThirds, kBase, kTwoThirds, kHalf},
                                        {kLight63, kLight15, kBase, kLight15, kLight63},
                                        {kHalf, kTwoThirds, kBase, kLight15, kLight63}};
    const int column = StyleColumn(style);
    if (column < 0 || layer < 1 || layer > 5)
        return base & 0xFFFFFF;
    return ShadeOf(base, kLayers[column][layer - 1]);
}

void GradientLine(const RECT& rect, POINT& p1, POINT& p2)
{
    // Sorting the sides allows for a rectangle given the wrong way round. The extra pixel on each
    // side keeps the edges inside the gradient line, beyond which a tiling brush would start its
    // colours again.
    const int l = std::min(rect.left, rect.right) - 1, r = std::max(rect.left, rect.right) + 1;
    const int t = std::min(rect.top, rect.bottom) - 1, b = std::max(rect.top, rect.bottom) + 1;
    p1 = POINT{l, t};
    p2 = POINT{r, b};
    const double w = double(r) - l, h = double(b) - t;
    // A clearly wide box gets a vertical gradient, a clearly tall one a horizontal one, and a
    // nearly square one the diagonal. For 0, 0, 100, 20 the sizes are 102 and 22; 71.4 exceeds 22,
    // so the line runs from (0, -1) to (0, 21). The shared x of 0 does no harm, as the colour
    // changes only along the line.
    if (w * 0.7 > h)
        p1.x = p2.x = 0;
    else if (h * 0.7 > w)
        p1.y = p2.y = 0;
}

bool DrawGradientRect(CDC* dc, int left, int top, int right, int bottom, COLORREF color, int style, int frameX,
                      int frameY, int cornerW, int cornerH, bool fill)
{
    const RECT rect{left, top, right, bottom};
    if (!GdiPlusPaints(dc)) {
        if (dc)
            DrawGradientRectGdi(dc, rect, color, style, frameX, frameY, cornerW, cornerH);
        return true;
    }
    const int width = std::abs(right - left), height = std::abs(bottom - top);
    int cw = std::min(cornerW, width), ch = std::min(cornerH, height);
    // Equal corners stay equal after the limit, so they remain circular: 20 by 20 on a box 100 by
    // 12 becomes 12 by 12, not 20 by 12.
    if (cornerW == cornerH)
        cw = ch = std::min(cw, ch);
    const RECT r1 = Shrunk(rect, 1, 1);
    POINT p1, p2;
    GradientLine(r1, p1, p2);
    Gdiplus::LinearGradientBrush a({p1.x, p1.y}, {p2.x, p2.y}, PlusColor(PanelColor(color, style, 1)),
                                   PlusColor(PanelColor(color, style, 5)));
    Gdiplus::LinearGradientBrush b({p1.x, p1.y}, {p2.x, p2.y}, PlusColor(PanelColor(color, style, 2)),
                                   PlusColor(PanelColor(color, style, 4)));
    a.SetWrapMode(Gdiplus::WrapModeTile);
    b.SetWrapMode(Gdiplus::WrapModeTile);
    const Gdiplus::SolidBrush c(PlusColor(PanelColor(color, style, 3)));
    const bool framed = frameX != 0 || frameY != 0;
    RECT r2 = r1;
    // The first gradient fills a square-cornered box, and the later shapes cover all but its rim.
    // With a frame of 5 the second gradient starts 2 pixels further in and the solid centre 5,
    // which leaves rims of 2 and 3 pixels.
    if (fill && framed)
        FillRoundRectGdiPlus(dc, r1, &a, 0, 0);
    if (framed) {
        FillRoundRectGdiPlus(dc, Shrunk(r1, frameX / 2, frameY / 2), &b, cw, ch);
        r2 = Shrunk(r1, frameX, frameY);
    }
    if (fill)
        FillRoundRectGdiPlus(dc, r2, &c, cw, ch);
    return true;
}

bool DrawBevelPanel(CDC* dc, const RECT& rect, COLORREF color, int updown, int bevelX, int bevelY)
{
    if (!dc)
        return true;
    if (GdiPlusPaints(dc))
        return DrawGradientRect(dc, rect.left, rect.top, rect.right, rect.bottom, color, updown == 'U' ? 5 : 10,
                                bevelX, bevelY, 0, 0, true);
    dc->FillSolidRect(&rect, color & 0xFFFFFF);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Too narrow for two bevels: the plain filled rectangle stays as the whole panel.
    if (width < 2 * bevelX)
        return true;
    int y = bevelY;
    // A low panel gets a thinner bevel instead of none: height 8 with bevelY 5 gives 8 / 2 - 1 =
    // 3.
    if (height < 2 * bevelY)
        y = std::abs(height) / 2 - 1;
    const int x = bevelX, l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Each polygon is an L-shaped band along two sides, outer corners first and then back along
    // the inner ones. The two meet on the slanted cuts at the bottom left and top right.
    const POINT topLeft[6] = {{l, b}, {l, t}, {r, t}, {r - x, t + y}, {l + x, t + y}, {l + x, b - y}};
    const POINT bottomRight[6] = {{l, b}, {r, b}, {r, t}, {r - x, t + y}, {r - x, b - y}, {l + x, b - y}};
    const bool up = updown == 'U';
    const auto polygon = [&](const POINT* pts, COLORREF c) {
        CBrush brush(c);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
        dc->Polygon(pts, 6);
        // The old objects go back before brush leaves its scope, because GDI does not delete a
        // brush that is still selected.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    };
    polygon(topLeft, up ? ColorLighter63(color) : ColorHalf(color));
    polygon(bottomRight, up ? ColorHalf(color) : ColorLighter63(color));
    return true;
}

bool DrawRoundPanel(CDC* dc, const RECT& rect, COLORREF color, int style, int cornerW, int cornerH)
{
    if (!dc)
        return true;
    // Resolved before the choice of drawing way, so both use the same colour.
    color = SystemColorForStyle(color, style);
    if (GdiPlusPaints(dc))
        return DrawGradientRect(dc, rect.left, rect.top, rect.right, rect.bottom, color, style, 5, 5, cornerW,
                                cornerH, true);
    // The smallest of the corner and box sizes serves both directions, which keeps the corners
    // circular and within the box.
    const int c = std::min(std::min(cornerW, int(rect.right - rect.left)), std::min(cornerH, int(rect.bottom - rect.top)));
    PaintFiveShapes(dc, rect, color, style, c, c, false);
    return true;
}

bool DrawOvalPanel(CDC* dc, const RECT& rect, COLORREF color, int style)
{
    if (!dc)
        return true;
    color = SystemColorForStyle(color, style);
    // The unequal, oversized corners are cut separately to the width and height, which makes the
    // corners meet as a full ellipse on boxes up to 2000 by 1000.
    if (GdiPlusPaints(dc))
        return DrawGradientRect(dc, rect.left, rect.top, rect.right, rect.bottom, color, style, 5, 5, 2000, 1000,
                                true);
    PaintFiveShapes(dc, rect, color, style, 0, 0, true);
    return true;
}

bool FillRoundRectGdiPlus(CDC* dc, const RECT& rect, const Gdiplus::Brush* brush, int cornerW, int cornerH)
{
    if (!dc)
        return true;
    const int l = rect.left, t = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Limited again here because DrawGradientRect passes corners fitted to the outer box together
    // with smaller inner boxes.
    const int cw = std::min(cornerW, w), ch = std::min(cornerH, h);
    Gdiplus::Graphics g(dc);
    if (cw == 0 && ch == 0) {
        g.FillRectangle(brush, l, t, w, h);
        return true;
    }
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // GDI+ counts angles clockwise from the right, so 180 to 270 is the top left quarter; the
    // other three follow in the same way.
    g.FillPie(brush, l, t, cw, ch, 180, 90);
    g.FillPie(brush, l + w - cw, t, cw, ch, 270, 90);
    g.FillPie(brush, l, t + h - ch, cw, ch, 90, 90);
    g.FillPie(brush, l + w - cw, t + h - ch, cw, ch, 0, 90);
    // The two bands overlap the quarters by a pixel to leave no seam. With ch 20 this one starts
    // at t + 9 and ends 9 above the bottom.
    g.FillRectangle(brush, l, t + ch / 2 - 1, w, h - ch + 2);
    g.FillRectangle(brush, l + cw / 2 - 1, t, w - cw + 2, h);
    return true;
}

void FillRoundRectGdi(CDC* dc, const RECT& rect, COLORREF color, int cornerW, int cornerH)
{
    // dc must not be null here or in FillEllipseGdi; the panel functions test it before calling.
    CBrush brush(color & 0xFFFFFF);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // Without a pen the shapes get no outline, so the overlapping parts join into one even area.
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (cornerW <= 0 || cornerH <= 0) {
        dc->Rectangle(l, t, r, b);
    } else {
        // A rounded rectangle: the corner ellipses and the cross between them.
        dc->Ellipse(l, t, l + cornerW, t + cornerH);
        dc->Ellipse(r - cornerW, t, r, t + cornerH);
        dc->Ellipse(l, b - cornerH, l + cornerW, b);
        dc->Ellipse(r - cornerW, b - cornerH, r, b);
        dc->Rectangle(l + cornerW / 2, t, r - cornerW / 2, b);
        dc->Rectangle(l, t + cornerH / 2, r, b - cornerH / 2);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void FillEllipseGdi(CDC* dc, const RECT& rect, COLORREF color)
{
    CBrush brush(color & 0xFFFFFF);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->Ellipse(&rect);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void FillProgressArea(CWnd* statusBar, const RECT& rect, COLORREF color, const GradientStyle& style)
{
    // Without a window there is no device context to paint on, so nothing happens.
    if (!statusBar || !statusBar->GetSafeHwnd())
        return;
    if (color == kNoColor)
        color = GetSysColor(COLOR_BTNFACE);
    CClientDC dc(statusBar);
    // A nonzero style.plain becomes the fill flag; when it is 0 the solid centre is left out on
    // the GDI+ way.
    DrawGradientRect(&dc, rect.left, rect.top, rect.right, rect.bottom, color, style.shading, style.insetX,
                     style.insetY, style.cornerX, style.cornerY, style.plain != 0);
}
