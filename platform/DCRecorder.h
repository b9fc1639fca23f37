// What a device context hands a recorder (a metafile writer) instead of
// painting. A context with a recorder set (CDC::SetRecorder) keeps its own
// state as usual (selections, colours, modes, mapping, current position,
// path) and calls the recorder once for each operation below, with the
// arguments as the caller gave them (logical coordinates); it paints
// nothing. The recorder may ask the context for its transform (LPtoDP) and
// selections. Calls come in the order the program makes them.
#pragma once

#include "platform/Gdi.h"
#include "platform/GdiObjects.h"

class DCRecorder {
public:
    virtual ~DCRecorder() = default;

    // Objects. obj is a pen, brush or font that was selected (its address
    // is its identity, StockIndex() tells a stock object; Desc() its
    // description). A recorder creates its record of the object on first
    // selection and again after the object was deleted.
    virtual void SelectObject(const CGdiObject& obj) = 0;
    // An object the program deleted (or destroyed) while it held a
    // description; any object, recorded or not.
    virtual void DeleteObject(const CGdiObject& obj) = 0;

    // Lines and figures, in logical coordinates.
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const POINT* pts, int n) = 0;
    virtual void Polygon(const POINT* pts, int n) = 0;
    virtual void PolyPolygon(const POINT* pts, const INT* counts, int n) = 0;
    virtual void Rectangle(const RECT& box) = 0;
    virtual void Ellipse(const RECT& box) = 0;
    // Arc, chord and pie of the ellipse in box, counter-clockwise from the
    // ray through start to the ray through end.
    virtual void Arc(const RECT& box, POINT start, POINT end) = 0;
    virtual void Chord(const RECT& box, POINT start, POINT end) = 0;
    virtual void Pie(const RECT& box, POINT start, POINT end) = 0;
    virtual void SetPixel(int x, int y, COLORREF color) = 0;
    // A rectangle filled with a brush (not the selected one; no outline).
    virtual void FillRect(const RECT& box, const LOGBRUSH& brush) = 0;
    // Text with the selected font, the reference point at (x, y) (top left
    // of the cell); options ETO_OPAQUE / ETO_CLIPPED with rect; dx the
    // advances of the characters (null: the font's).
    virtual void ExtTextOut(int x, int y, UINT options, const RECT* rect, const wchar_t* text, int n,
                            const INT* dx) = 0;

    // Paths and clipping.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    virtual void AbortPath() = 0;
    virtual void CloseFigure() = 0;
    virtual void FillPath() = 0;
    virtual void StrokePath() = 0;
    virtual void StrokeAndFillPath() = 0;
    virtual void SelectClipPath(int mode) = 0;
    // The clip is cleared (SelectClipRgn with no region).
    virtual void ClearClip() = 0;

    // Colours and modes.
    virtual void SetTextColor(COLORREF color) = 0;
    virtual void SetBkColor(COLORREF color) = 0;
    virtual void SetBkMode(int mode) = 0;
    virtual void SetROP2(int mode) = 0;
    virtual void SetPolyFillMode(int mode) = 0;
    virtual void SetStretchBltMode(int mode) = 0;

    // Mapping.
    virtual void SetMapMode(int mode) = 0;
    virtual void SetWindowOrg(int x, int y) = 0;
    virtual void SetWindowExt(int cx, int cy) = 0;
    virtual void SetViewportOrg(int x, int y) = 0;
    virtual void SetViewportExt(int cx, int cy) = 0;

    // Saving and restoring the state; level as RestoreDC got it.
    virtual void SaveDC() = 0;
    virtual void RestoreDC(int level) = 0;

    // Pixels. info and bits are a DIB as StretchDIBits takes them (bits in
    // the header's row order). For BitBlt and StretchBlt the source is
    // given as a 32-bit top-down DIB of exactly the source rectangle, or
    // null info and bits for an operation without a source.
    virtual void StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                               const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) = 0;
    virtual void BitBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, DWORD rop) = 0;
    virtual void StretchBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc,
                            int hSrc, DWORD rop) = 0;
    // A blend whose source is a 32-bit top-down DIB of exactly the source
    // rectangle, premultiplied when the blend has AC_SRC_ALPHA. False when
    // the recorder has no record for it (the context then records the blend
    // over white as a stretched copy).
    virtual bool AlphaBlend(int, int, int, int, const BITMAPINFO*, const void*, int, int, BLENDFUNCTION)
    {
        return false;
    }
};
