// The device context: selected pen, brush, font and bitmap, colours and
// modes, mapping, paths and clip, drawing, text measuring and glyph
// outlines. A context made by the default constructor has no handle: it
// neither draws nor measures. A memory context (CreateCompatibleDC) has a
// handle, 96 DPI and technology DT_RASDISPLAY; it measures and gives
// outlines, and draws once a bitmap is selected or a picture is attached
// (CDCTarget.h), which is also how a window's back buffer is drawn on.
// Every context carries a device-capabilities record (SetDeviceCaps) and
// an attribute handle that may be missing; GetDeviceCaps reads the record
// of the attribute context when there is one, else its own.
// Drawing follows GDI's pixel rules without antialiasing: Rectangle and
// Ellipse of (l, t, r, b) cover l..r-1 and t..b-1, a line leaves out its
// end pixel. Coordinates are logical units mapped by the mapping mode onto
// device pixels, y down. Text and outlines use the font files of
// FontEngine.h, so measuring and outlines need no GUI application.
// A context with a recorder (DCRecorder.h) records instead of painting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects.h"

class ClientPicture;
class DCRecorder;
class CWnd;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// What GetDeviceCaps reports of a device.
struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    int logPixelsX = 96;
    int logPixelsY = 96;
    // -1 for more than 256 colours, as true-colour devices report.
    int numColors = -1;
    // Pixels; HORZRES/VERTRES.
    int horzRes = 0;
    int vertRes = 0;
    // Millimetres; HORZSIZE/VERTSIZE.
    int horzSize = 0;
    int vertSize = 0;
    int bitsPixel = 32;
};
// A record for a device of the size at the DPI (sizes in millimetres from
// the pixels).
DeviceCaps DeviceCapsOf(int technology, int width, int height, int dpiX, int dpiY);

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    const char* GetClassName() const override { return "CDC"; }

    // The output handle (where drawing goes) and the attribute handle
    // (whose capabilities are reported); a handle is the context's address.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    // The context behind a handle; null for null.
    static CDC* FromHandle(HDC dc) { return reinterpret_cast<CDC*>(dc); }
    // The attribute handle becomes dc (null: none); the output stays.
    virtual void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }

    // A memory context (pDC is not read: every memory context is 96 DPI,
    // a display of the size of its bitmap).
    virtual BOOL CreateCompatibleDC(CDC* pDC);
    // Drops the handles, the selected bitmap and any attached picture;
    // selections of pens, brushes and fonts stay.
    virtual BOOL DeleteDC();

    // The capabilities record of this context (not of its attribute one).
    const DeviceCaps& GetDeviceCapsRecord() const { return m_caps; }
    // Tests and device kinds: what this context reports from now on.
    void SetDeviceCaps(const DeviceCaps& caps) { m_caps = caps; }

    // Records instead of painting from now on (null: paints again). The
    // recorder is not owned and must outlive its setting; deletions of
    // drawing objects reach it while it is set.
    void SetRecorder(DCRecorder* recorder);
    DCRecorder* GetRecorder() const { return m_recorder; }

    // Selects the object and returns the one of its kind selected before
    // (the stock object at first; for bitmaps the context's default one);
    // null for a null or deleted object.
    CGdiObject* SelectObject(CGdiObject* obj);
    CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
    CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
    CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
    CBitmap* SelectObject(CBitmap* bitmap)
    {
        return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap)));
    }
    CGdiObject* SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
    // The context's own object holding the description now selected
    // (OBJ_PEN, OBJ_BRUSH, OBJ_FONT), or the selected bitmap (OBJ_BITMAP);
    // null for another type.
    CGdiObject* GetCurrentObject(UINT type);
    CPen* GetCurrentPen() { return &m_pen; }
    CBrush* GetCurrentBrush() { return &m_brush; }
    CFont* GetCurrentFont() { return &m_font; }
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }

    // Colours and modes: each returns the previous value; a mode outside
    // its list is refused with 0.
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.fillMode; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    // R2_BLACK .. R2_WHITE.
    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    // BLACKONWHITE .. HALFTONE.
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }

    // Mapping: device = (logical - window origin) * viewport extent /
    // window extent + viewport origin. MM_TEXT ignores the extents (1:1);
    // MM_ISOTROPIC shrinks the viewport extent of the axis with the larger
    // scale so that both scale alike; MM_ANISOTROPIC takes them as set.
    // Extents of 0 are refused. The Set calls return the previous value.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    CSize SetWindowExt(int cx, int cy);
    CSize GetWindowExt() const { return m_state.windowExt; }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    CSize SetViewportExt(int cx, int cy);
    CSize GetViewportExt() const { return m_state.viewportExt; }
    // Logical to device coordinates and back, rounded.
    void LPtoDP(POINT* pts, int n = 1) const;
    void LPtoDP(RECT* rect) const { LPtoDP(reinterpret_cast<POINT*>(rect), 2); }
    void DPtoLP(POINT* pts, int n = 1) const;
    void DPtoLP(RECT* rect) const { DPtoLP(reinterpret_cast<POINT*>(rect), 2); }

    // Pushes the state (selections, colours, modes, mapping, position,
    // clip); the new depth, 0 without a handle.
    int SaveDC();
    // Pops to the given depth (negative: that many back); false for a depth
    // not saved.
    BOOL RestoreDC(int level);

    // Lines with the current pen. LineTo draws from the current position
    // and leaves out the end pixel; the end becomes the current position.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.position; }
    // Lines through n points; false without a handle or for n below 2.
    virtual BOOL Polyline(const POINT* pts, int n);
    // A closed polygon filled by the fill mode and outlined; false for n
    // below 2.
    BOOL Polygon(const POINT* pts, int n);
    // n closed polygons, counts[i] points each, taken in turn from pts:
    // filled with the current brush by the fill mode, outlined with the
    // current pen. False without a handle, for n below 1 or a count below 2.
    virtual BOOL PolyPolygon(const POINT* pts, const INT* counts, int n);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    // Of the ellipse in the box, counter-clockwise (on the screen) from
    // the ray through (x3, y3) to the ray through (x4, y4); the same ray
    // twice is the whole ellipse. An arc is outlined, a chord closed by its
    // chord and a pie by the two radii, both filled.
    BOOL Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    BOOL Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    BOOL Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    // The colour set; CLR_INVALID outside the picture or the clip.
    COLORREF SetPixel(int x, int y, COLORREF color);
    BOOL SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
    // The box with the brush, no outline, right and bottom edges excluded.
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    // Inverts the colours of the box (DSTINVERT), right and bottom edges
    // excluded; inverting twice restores the pixels.
    void InvertRect(const RECT* rect);

    // Text with its cell's top left at (x, y), turned about that point by
    // the font's escapement; the background filled first when the mode is
    // OPAQUE. False without a handle or when no font can be had.
    virtual BOOL TextOut(int x, int y, const wchar_t* text, int n);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL TextOutW(int x, int y, const wchar_t* text, int n) { return TextOut(x, y, text, n); }
    // Text in a rectangle by the DT_ flags (DT_LEFT/CENTER/RIGHT,
    // DT_TOP/VCENTER/BOTTOM with DT_SINGLELINE, DT_WORDBREAK, DT_NOCLIP,
    // DT_CALCRECT, DT_NOPREFIX). n of -1: up to the end.
    // The height of the text; DT_CALCRECT sets the rectangle's right and
    // bottom to the text's extent and draws nothing. 0 on failure.
    int DrawText(const wchar_t* text, int n, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format)
    {
        return DrawText(text, text.GetLength(), rect, format);
    }

    // Paths: between BeginPath and EndPath the figures above build the
    // path instead of drawing. False without an open (or a closed) path.
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL FillPath();
    BOOL StrokePath();
    BOOL StrokeAndFillPath();
    // The closed path combined with the clip by mode (RGN_COPY, RGN_AND,
    // RGN_OR, RGN_XOR, RGN_DIFF); the path is used up.
    BOOL SelectClipPath(int mode);
    // The clip becomes the region (in device pixels); null clears it. The
    // kind of the new clip, RGN_ERROR for a region never created.
    int SelectClipRgn(CRgn* rgn);
    // The box of the clip in logical units (the picture without a clip);
    // the kind.
    int GetClipBox(RECT* rect) const;
    // The clip narrowed to the rectangle (logical units); the kind of the
    // new clip.
    int IntersectClipRect(int left, int top, int right, int bottom);

    // Pixels. A raster operation is any of the 256 ternary ones over the
    // brush pattern, the source and the destination (SRCCOPY, SRCPAINT,
    // MERGECOPY, PATINVERT...). False without a handle or picture, or when
    // the source has no pixels although the operation reads it.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop);
    // A DIB (24 or 32 bits, or bottom-up BI_RLE8 with its palette; rows in
    // the order of the height's sign: a positive height is bottom-up)
    // stretched onto the rectangle; a negative destination size mirrors. The
    // rows copied, GDI_ERROR (as int) for a header or size that is refused
    // or a source rectangle outside the DIB.
    int StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                      const BITMAPINFO* info, UINT usage, DWORD rop);
    // The source rectangle blended onto the destination rectangle, stretched
    // by the stretch mode: with AC_SRC_ALPHA the source's 32-bit pixels are
    // premultiplied (colour already times alpha) and dst = src + (1 - alpha)
    // x dst; without it the source is opaque. SourceConstantAlpha scales the
    // whole source. False without handles or source pixels, for a source
    // rectangle outside the source's picture or sizes below 1. A recording
    // context records the blended source as a stretched copy.
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend);
    // Rows of the bitmap (top-down storage) into bits in the order of the
    // header's height sign, converted to its 24 or 32 bits; with null bits
    // only the header's size fields are filled. The rows copied, 0 on
    // failure.
    int GetDIBits(CBitmap* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) const;

    // Metrics of the selected font; false without a handle.
    virtual BOOL GetTextMetrics(TEXTMETRICW* tm) const;
    BOOL GetTextMetricsW(TEXTMETRICW* tm) const { return GetTextMetrics(tm); }
    // Sum of the characters' cell advances and the cell height; (0, 0)
    // without a handle.
    virtual CSize GetTextExtent(const wchar_t* text, int n) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextExtentPoint32W(const wchar_t* text, int n, SIZE* size) const;
    // The capabilities record of the attribute context (else this one):
    // TECHNOLOGY, LOGPIXELSX/Y, NUMCOLORS, HORZRES/VERTRES, HORZSIZE/
    // VERTSIZE, BITSPIXEL, PLANES; 0 for other indices and without a handle.
    virtual int GetDeviceCaps(int index) const;
    // The selected font's outline as FontGlyphOutline gives it; GDI_ERROR
    // without a handle.
    virtual DWORD GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer,
                                  const MAT2* mat) const;
    DWORD GetGlyphOutlineW(UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer, const MAT2* mat) const
    {
        return GetGlyphOutline(ch, format, gm, cb, buffer, mat);
    }
    // The colour of a pixel (logical coordinates) of the picture;
    // CLR_INVALID outside it or when the picture cannot be read.
    virtual COLORREF GetPixel(int x, int y) const;

    // The drawing surface behind the handle and the state SaveDC keeps;
    // defined in CDC.cpp.
    struct Target;
    // Saved states, the path and the clip.
    struct Extra;
    struct State {
        int fillMode = ALTERNATE;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        int mapMode = MM_TEXT;
        CPoint windowOrg;
        CSize windowExt{1, 1};
        CPoint viewportOrg;
        CSize viewportExt{1, 1};
        CPoint position;
    };

protected:
    // Replaces the context's copy of a selected object's description.
    void TakeDescription(const CGdiObject* obj);

    std::unique_ptr<Target> m_target;
    int m_dpi = 96;
    DeviceCaps m_caps;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    CGdiObject* m_selected[3] = {};
    CBitmap* m_bitmap = nullptr;
    State m_state;

    std::unique_ptr<Extra> m_extra;
    DCRecorder* m_recorder = nullptr;
    std::unique_ptr<GdiDeleteListener> m_recorderLink;

    friend struct CDCTargetAccess;
    friend struct CDCImpl;
};

// The screen's context (hwnd null): the desktop's DPI of GetDpiForWindow,
// the primary monitor's size, HORZSIZE/VERTSIZE from its pixels; it
// measures and draws nothing. A window's handle gives its client DC as
// CWnd::GetDC does. Null when there is nothing to give.
HDC GetDC(HWND hwnd);
// Frees a context GetDC gave; 1, 0 for another handle.
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// A window's client area: drawing lands in the window's backing picture
// and the window repaints the part that drawing changed from it.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    CWnd* m_wnd;
    std::unique_ptr<ClientPicture> m_picture;
};

// The pixels client DCs have asked their windows to repaint since the
// process started (benchmarks and tests read the difference).
uint64_t ClientDCUpdatedPixels();
