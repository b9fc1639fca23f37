// The part of GDI+ the program paints panels with: start-up tokens, a
// drawing surface on a device context, solid and linear-gradient brushes,
// filled rectangles and pies. The surface paints antialiased through the
// context's picture; on a context without pixels (a recording one) it
// paints nothing and its fills answer GenericError.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

class CDC;

namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2 };
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Nothing to start here: a new non-zero token and Ok for version 1, else
// InvalidParameter.
Status GdiplusStartup(UINT_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(UINT_PTR token);

// 0xAARRGGBB.
class Color {
public:
    Color() = default;
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb((DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | b) {}
    DWORD GetValue() const { return m_argb; }
    // From a COLORREF (0x00BBGGRR), opaque.
    static Color FromCOLORREF(COLORREF c) { return Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

private:
    DWORD m_argb = 0xFF000000;
};

struct Point {
    int X = 0;
    int Y = 0;
};

class Brush {
public:
    virtual ~Brush() = default;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& c) : m_color(c) {}
    Color GetColor() const { return m_color; }

private:
    Color m_color;
};

// Colours from p1 to p2, repeated past p2 by the wrap mode (tiled at first).
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
        : m_p1(p1), m_p2(p2), m_c1(c1), m_c2(c2)
    {
    }
    Status SetWrapMode(WrapMode mode)
    {
        m_wrap = mode;
        return Ok;
    }
    WrapMode GetWrapMode() const { return m_wrap; }
    Point P1() const { return m_p1; }
    Point P2() const { return m_p2; }
    Color C1() const { return m_c1; }
    Color C2() const { return m_c2; }

private:
    Point m_p1, m_p2;
    Color m_c1, m_c2;
    WrapMode m_wrap = WrapModeTile;
};

// A drawing surface on a context's picture, in the context's logical units.
class Graphics {
public:
    explicit Graphics(CDC* dc) : m_dc(dc) {}
    Status SetSmoothingMode(SmoothingMode mode)
    {
        m_smooth = mode == SmoothingModeAntiAlias;
        return Ok;
    }
    Status FillRectangle(const Brush* brush, int x, int y, int width, int height);
    // The pie of the ellipse in the box from startAngle, sweeping sweepAngle
    // degrees clockwise on the screen.
    Status FillPie(const Brush* brush, int x, int y, int width, int height, float startAngle, float sweepAngle);

private:
    CDC* m_dc;
    bool m_smooth = false;
};

} // namespace Gdiplus
