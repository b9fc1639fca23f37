// The recorders a metafile-recording device context hands its operations
// to: EmfRecorder writes EMF records, WmfRecorder WMF records. Both keep the
// program's objects as records (created on first selection, deleted when the
// program deletes them) and the picture's bounds in device pixels.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/CDC.h"
#include "platform/DCRecorder.h"
#include "platform/EmfRecords.h"
#include "platform/WmfRecords.h"

// What both recorders share: the object table of the file and the bounds
// of what was drawn, as the recording context maps it.
class MetaRecorder : public DCRecorder {
public:
    // dc is the recording context (its mapping, pen and font are read).
    explicit MetaRecorder(CDC& dc);

    void SelectObject(const CGdiObject& obj) override;
    void DeleteObject(const CGdiObject& obj) override;

    // The inclusive device box of everything drawn; valid when HasBounds.
    virtual const RECT& Bounds() const = 0;
    virtual bool HasBounds() const = 0;

protected:
    // The file's record for a new object; its index.
    virtual DWORD CreateRecord(const CGdiObject& obj) = 0;
    // The index standing for a stock object (EMF: a reserved value).
    virtual DWORD StockRecord(int stockIndex, const CGdiObject& obj) = 0;
    virtual void SelectRecord(DWORD index) = 0;
    virtual void DeleteRecord(DWORD index) = 0;
    virtual void AddDeviceBox(const RECT& box) = 0;

    // Widens the bounds by logical points, by the pen's half width when
    // `outlined`; inside a path only the path's box grows.
    void AddPoints(const POINT* pts, int n, bool outlined);
    // A box of logical corners covering l..r-1 and t..b-1.
    void AddBox(const RECT& box, bool outlined);
    // Text at (x, y) of the given advances (the font's when dx is null).
    std::vector<INT> Advances(const wchar_t* text, int n, const INT* dx) const;
    // The index of the selected object of a kind (0 pen, 1 brush, 2 font).
    // Before any selection, the kind's default stock object.
    DWORD Selected(int kind);
    // A temporary brush record for a fill, selected; the caller selects
    // Selected(1) back and deletes it.
    DWORD TempBrush(const LOGBRUSH& brush);
    void PathStarted();
    // The box of the path's figures; the path ends.
    void PathUsed(bool outlined);

    CDC& m_dc;
    POINT m_pos{};

private:
    std::unordered_map<const CGdiObject*, DWORD> m_handles;
    DWORD m_selected[3] = {};
    bool m_hasSelected[3] = {};
    bool m_inPath = false;
    bool m_hasPathBox = false;
    RECT m_pathBox{};
    int m_pathPad = 0;
};

class EmfRecorder : public MetaRecorder {
public:
    explicit EmfRecorder(CDC& dc);
    // The file's bytes; EMR_EOF is added. Bounds of nothing: (0, 0, -1, -1).
    std::vector<uint8_t> Finish(const RECTL& frame, SIZEL device, SIZEL millimeters,
                                const std::wstring& description);
    const RECT& Bounds() const override { return m_w.Bounds(); }
    bool HasBounds() const override { return m_w.HasBounds(); }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const POINT* pts, int n) override;
    void Polygon(const POINT* pts, int n) override;
    void PolyPolygon(const POINT* pts, const INT* counts, int n) override;
    void Rectangle(const RECT& box) override;
    void Ellipse(const RECT& box) override;
    void Arc(const RECT& box, POINT start, POINT end) override;
    void Chord(const RECT& box, POINT start, POINT end) override;
    void Pie(const RECT& box, POINT start, POINT end) override;
    void SetPixel(int x, int y, COLORREF color) override;
    void FillRect(const RECT& box, const LOGBRUSH& brush) override;
    void ExtTextOut(int x, int y, UINT options, const RECT* rect, const wchar_t* text, int n,
                    const INT* dx) override;
    void BeginPath() override;
    void EndPath() override;
    void AbortPath() override;
    void CloseFigure() override;
    void FillPath() override;
    void StrokePath() override;
    void StrokeAndFillPath() override;
    void SelectClipPath(int mode) override;
    void ClearClip() override;
    void SetTextColor(COLORREF color) override;
    void SetBkColor(COLORREF color) override;
    void SetBkMode(int mode) override;
    void SetROP2(int mode) override;
    void SetPolyFillMode(int mode) override;
    void SetStretchBltMode(int mode) override;
    void SetMapMode(int mode) override;
    void SetWindowOrg(int x, int y) override;
    void SetWindowExt(int cx, int cy) override;
    void SetViewportOrg(int x, int y) override;
    void SetViewportExt(int cx, int cy) override;
    void SaveDC() override;
    void RestoreDC(int level) override;
    void StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop) override;
    void BitBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, DWORD rop) override;
    void StretchBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc, int hSrc,
                    DWORD rop) override;
    // EMR_ALPHABLEND with the source as a bottom-up 32-bit DIB.
    bool AlphaBlend(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc, int hSrc,
                    BLENDFUNCTION blend) override;

protected:
    DWORD CreateRecord(const CGdiObject& obj) override;
    DWORD StockRecord(int stockIndex, const CGdiObject& obj) override;
    void SelectRecord(DWORD index) override;
    void DeleteRecord(DWORD index) override;
    void AddDeviceBox(const RECT& box) override { m_w.AddBounds(box); }

private:
    void Points(DWORD type, const POINT* pts, int n, bool outlined);
    void BoxRecord(DWORD type, const RECT& box, const POINT* ends);
    void PathBounds(DWORD type, bool outlined);
    // The device box of a logical rectangle, right and bottom excluded.
    RECT DeviceBox(int x, int y, int w, int h) const;

    EmfWriter m_w;
    int m_depth = 0;
};

class WmfRecorder : public MetaRecorder {
public:
    explicit WmfRecorder(CDC& dc);
    // The file's bytes; META_EOF is added.
    std::vector<uint8_t> Finish() { return m_w.Finish(); }
    const RECT& Bounds() const override { return m_bounds; }
    bool HasBounds() const override { return m_hasBounds; }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const POINT* pts, int n) override;
    void Polygon(const POINT* pts, int n) override;
    void PolyPolygon(const POINT* pts, const INT* counts, int n) override;
    void Rectangle(const RECT& box) override;
    void Ellipse(const RECT& box) override;
    void Arc(const RECT& box, POINT start, POINT end) override;
    void Chord(const RECT& box, POINT start, POINT end) override;
    void Pie(const RECT& box, POINT start, POINT end) override;
    void SetPixel(int x, int y, COLORREF color) override;
    void FillRect(const RECT& box, const LOGBRUSH& brush) override;
    void ExtTextOut(int x, int y, UINT options, const RECT* rect, const wchar_t* text, int n,
                    const INT* dx) override;
    // A WMF holds no paths: these record nothing.
    void BeginPath() override {}
    void EndPath() override {}
    void AbortPath() override {}
    void CloseFigure() override {}
    void FillPath() override {}
    void StrokePath() override {}
    void StrokeAndFillPath() override {}
    void SelectClipPath(int) override {}
    void ClearClip() override {}
    void SetTextColor(COLORREF color) override;
    void SetBkColor(COLORREF color) override;
    void SetBkMode(int mode) override;
    void SetROP2(int mode) override;
    void SetPolyFillMode(int mode) override;
    void SetStretchBltMode(int mode) override;
    void SetMapMode(int mode) override;
    void SetWindowOrg(int x, int y) override;
    void SetWindowExt(int cx, int cy) override;
    void SetViewportOrg(int x, int y) override;
    void SetViewportExt(int cx, int cy) override;
    void SaveDC() override;
    void RestoreDC(int level) override;
    void StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop) override;
    void BitBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, DWORD rop) override;
    void StretchBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc, int hSrc,
                    DWORD rop) override;

protected:
    DWORD CreateRecord(const CGdiObject& obj) override;
    DWORD StockRecord(int stockIndex, const CGdiObject& obj) override;
    void SelectRecord(DWORD index) override;
    void DeleteRecord(DWORD index) override;
    void AddDeviceBox(const RECT& box) override;

private:
    void Points(WORD fn, const POINT* pts, int n, bool outlined);
    void BoxRecord(WORD fn, const RECT& box, const POINT* ends);

    WmfWriter m_w;
    RECT m_bounds{0, 0, -1, -1};
    bool m_hasBounds = false;
    std::unordered_map<int, DWORD> m_stock;
};

// The bytes of a packed DIB's header with its colour table, and of its
// rows; false when the DIB is refused (CheckMetaDib).
bool MetaDibParts(const BITMAPINFO* info, const void* bits, ByteView& header, ByteView& rows);
