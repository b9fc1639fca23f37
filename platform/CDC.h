// The device context: selected pen, brush and font, fill mode and colours,
// drawing, text measuring and glyph outlines. A context made by the default
// constructor has no handle: it neither draws nor measures. A memory context
// (CreateCompatibleDC) has a handle, 96 DPI and technology DT_RASDISPLAY;
// it measures and gives outlines, and draws once a picture is attached
// (CDCTarget.h), which is also how a window's back buffer is drawn on.
// Coordinates are device pixels, y down. Text and outlines use the font
// files of FontEngine.h, so measuring and outlines need no GUI application.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects.h"

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    const char* GetClassName() const override { return "CDC"; }

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }

    // A memory context (pDC is not read: every memory context is 96 DPI).
    virtual BOOL CreateCompatibleDC(CDC* pDC);
    // Drops the handle and any attached picture; selections stay.
    virtual BOOL DeleteDC();

    // Selects the object and returns the one of its kind selected before
    // (the stock object at first); null for a null or deleted object.
    CGdiObject* SelectObject(CGdiObject* obj);
    CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
    CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
    CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
    CGdiObject* SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
    // The context's own object holding the description now selected
    // (OBJ_PEN, OBJ_BRUSH, OBJ_FONT); null for another type.
    CGdiObject* GetCurrentObject(UINT type);
    CPen* GetCurrentPen() { return &m_pen; }
    CBrush* GetCurrentBrush() { return &m_brush; }
    CFont* GetCurrentFont() { return &m_font; }

    // The previous mode; 0 for a mode other than ALTERNATE and WINDING.
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_fillMode; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // Text with its cell's top left at (x, y), turned about that point by
    // the font's escapement; the background filled first when the mode is
    // OPAQUE. False without a handle or when no font can be had.
    virtual BOOL TextOut(int x, int y, const wchar_t* text, int n);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL TextOutW(int x, int y, const wchar_t* text, int n) { return TextOut(x, y, text, n); }
    // Lines through n points with the current pen; false without a handle
    // or for n below 2.
    virtual BOOL Polyline(const POINT* pts, int n);
    // n closed polygons, counts[i] points each, taken in turn from pts:
    // filled with the current brush by the fill mode, outlined with the
    // current pen. False without a handle, for n below 1 or a count below 2.
    virtual BOOL PolyPolygon(const POINT* pts, const INT* counts, int n);

    // Metrics of the selected font; false without a handle.
    virtual BOOL GetTextMetrics(TEXTMETRICW* tm) const;
    BOOL GetTextMetricsW(TEXTMETRICW* tm) const { return GetTextMetrics(tm); }
    // Sum of the characters' cell advances and the cell height; (0, 0)
    // without a handle.
    virtual CSize GetTextExtent(const wchar_t* text, int n) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextExtentPoint32W(const wchar_t* text, int n, SIZE* size) const;
    // LOGPIXELSX, LOGPIXELSY, TECHNOLOGY, HORZRES, VERTRES; 0 for other
    // indices and without a handle.
    virtual int GetDeviceCaps(int index) const;
    // The selected font's outline as FontGlyphOutline gives it; GDI_ERROR
    // without a handle.
    virtual DWORD GetGlyphOutline(UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer,
                                  const MAT2* mat) const;
    DWORD GetGlyphOutlineW(UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer, const MAT2* mat) const
    {
        return GetGlyphOutline(ch, format, gm, cb, buffer, mat);
    }
    // The colour of a pixel of the attached picture; CLR_INVALID outside
    // it or when the picture cannot be read.
    virtual COLORREF GetPixel(int x, int y) const;

    // The drawing surface behind the handle; defined in CDC.cpp.
    struct Target;

protected:
    // Replaces the context's copy of a selected object's description.
    void TakeDescription(const CGdiObject* obj);

    std::unique_ptr<Target> m_target;
    int m_dpi = 96;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    CGdiObject* m_selected[3] = {};
    int m_fillMode = ALTERNATE;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;

    friend struct CDCTargetAccess;
};
