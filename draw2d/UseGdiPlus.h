// Panels painted in shades of one base colour: two gradients and a solid
// fill with rounded corners, antialiased, when GDI+ is allowed ("GDIPlus"/
// "UseGDIPlus" of the product's or the application's settings); otherwise
// bevel polygons, rounded rectangles or ellipses in five fixed shades.
// Colours are COLORREF values; only their low three bytes are painted.
#pragma once

#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class CDC;
namespace Gdiplus {
class Brush;
}

// The process-wide GDI+ start-up: one static holder whose destructor shuts
// GDI+ down at exit; the token lives under the named mutex
// "UseGdiPlus::GP_Token".
class UseGdiPlus {
public:
    UseGdiPlus() = default;
    virtual ~UseGdiPlus();
    UseGdiPlus(const UseGdiPlus&) = delete;
    UseGdiPlus& operator=(const UseGdiPlus&) = delete;

    // Starts GDI+ when the token is 0; true when it runs.
    static bool Startup();
    // Makes the holder on first use; true when GDI+ runs.
    static bool Ensure();
};

// True when either setting is non-zero and GDI+ runs. The settings are read
// once per run.
bool IsGdiPlusOn();
// Tests: the settings are read again at the next IsGdiPlusOn.
void ForgetGdiPlusSettings();

// Shades per channel.
COLORREF ColorHalf(COLORREF c);
COLORREF ColorTwoThirds(COLORREF c);
COLORREF ColorLighter15(COLORREF c);
COLORREF ColorLighter63(COLORREF c);
// The shade of layer 1..5 for style 5, 6, 9 or 10 (the base for any other
// style or layer).
COLORREF PanelColor(COLORREF base, int style, int layer);
// The start and end of a gradient over the rectangle (grown by 1): vertical
// (x both 0) when it is flat, horizontal (y both 0) when it is tall, else
// along the diagonal.
void GradientLine(const RECT& rect, POINT& p1, POINT& p2);

// The panel painter; true. Falls back to the plain-GDI painters when GDI+
// is off or dc records.
bool DrawGradientRect(CDC* dc, int left, int top, int right, int bottom, COLORREF color, int style, int frameX,
                      int frameY, int cornerW, int cornerH, bool fill);
// 'U' raised, 'D' sunken; true.
bool DrawBevelPanel(CDC* dc, const RECT& rect, COLORREF color, int updown, int bevelX, int bevelY);
bool DrawRoundPanel(CDC* dc, const RECT& rect, COLORREF color, int style, int cornerW, int cornerH);
bool DrawOvalPanel(CDC* dc, const RECT& rect, COLORREF color, int style);
// Four quarter pies and two bands (or one rectangle without corners) with
// the brush, antialiased; true.
bool FillRoundRectGdiPlus(CDC* dc, const RECT& rect, const Gdiplus::Brush* brush, int cornerW, int cornerH);
// Solid fills without outline; the selected pen and brush are restored.
void FillRoundRectGdi(CDC* dc, const RECT& rect, COLORREF color, int cornerW, int cornerH);
void FillEllipseGdi(CDC* dc, const RECT& rect, COLORREF color);

class CWnd;
struct GradientStyle;
// The progress display's painter: the area of the status bar in the colour
// (kNoColor: the button face) by the style's shading, insets, corners and
// plain flag (the fill), on a client DC over the bar's backing picture.
void FillProgressArea(CWnd* statusBar, const RECT& rect, COLORREF color, const GradientStyle& style);
