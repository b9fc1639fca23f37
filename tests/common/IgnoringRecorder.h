// A recorder that ignores every call: test recorders derive from it and
// override only the calls they look at.
#pragma once

#include "platform/DCRecorder.h"

// Gives the DCRecorder calls listed here an empty body, so a derived recorder receives just the
// ones it overrides and the rest vanish. Nothing is stored, neither drawing nor device state.
// Because each is marked override, a signature that stops matching the base fails to compile.
class IgnoringRecorder : public DCRecorder {
public:
    // Selections are dropped too, so a recorder that needs the current pen, brush or font has to
    // remember it from here.
    void SelectObject(const CGdiObject&) override {}
    void DeleteObject(const CGdiObject&) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Polyline(const POINT*, int) override {}
    void Polygon(const POINT*, int) override {}
    void PolyPolygon(const POINT*, const INT*, int) override {}
    void Rectangle(const RECT&) override {}
    void Ellipse(const RECT&) override {}
    void Arc(const RECT&, POINT, POINT) override {}
    void Chord(const RECT&, POINT, POINT) override {}
    void Pie(const RECT&, POINT, POINT) override {}
    void SetPixel(int, int, COLORREF) override {}
    void FillRect(const RECT&, const LOGBRUSH&) override {}
    void ExtTextOut(int, int, UINT, const RECT*, const wchar_t*, int, const INT*) override {}
    // No path is gathered: a recorder that wants the shape behind FillPath or StrokePath must
    // collect the points itself.
    void BeginPath() override {}
    void EndPath() override {}
    void AbortPath() override {}
    void CloseFigure() override {}
    void FillPath() override {}
    void StrokePath() override {}
    void StrokeAndFillPath() override {}
    void SelectClipPath(int) override {}
    void ClearClip() override {}
    void SetTextColor(COLORREF) override {}
    void SetBkColor(COLORREF) override {}
    void SetBkMode(int) override {}
    void SetROP2(int) override {}
    void SetPolyFillMode(int) override {}
    void SetStretchBltMode(int) override {}
    void SetMapMode(int) override {}
    void SetWindowOrg(int, int) override {}
    void SetWindowExt(int, int) override {}
    void SetViewportOrg(int, int) override {}
    void SetViewportExt(int, int) override {}
    // No state stack is kept; a recorder that tracks colours or modes needs both this and
    // RestoreDC to stay in step.
    void SaveDC() override {}
    void RestoreDC(int) override {}
    // Pictures can arrive through this call, BitBlt or StretchBlt, so overriding one leaves the
    // other two ignored.
    void StretchDIBits(int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*, UINT, DWORD) override {}
    void BitBlt(int, int, int, int, const BITMAPINFO*, const void*, DWORD) override {}
    void StretchBlt(int, int, int, int, const BITMAPINFO*, const void*, int, int, DWORD) override {}
};
