// Plays metafile records as calls on a device context. Nothing is read
// beyond a record; a record whose counts, offsets or object index do not
// fit is skipped.
#pragma once

#include <memory>
#include <vector>

#include "platform/CDC.h"
#include "platform/EmfRecords.h"
#include "platform/WmfRecords.h"

// Maps the records' device coordinates onto the target's logical ones.
struct MetaTransform {
    double sx = 1;
    double sy = 1;
    double dx = 0;
    double dy = 0;
};

// The page mapping an EMF's own records set up (MM_ISOTROPIC and
// MM_ANISOTROPIC; every other mode maps as MM_TEXT).
struct MetaPageMap {
    int mode = 1;
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    double ScaleX() const;
    double ScaleY() const;
};

class MetaPlayer {
public:
    // An EMF player (emf true) maps through its own page mapping and then
    // `frame`; a WMF player hands the mapping records to dc and draws with
    // the records' coordinates as they stand. `handles` is the size of the
    // object table (capped at 65,535).
    MetaPlayer(CDC& dc, const MetaTransform& frame, size_t handles, bool emf);
    // Selects back the dc's objects it replaced and frees the objects it
    // made; an EMF player also restores the dc's colours and modes and
    // pops the states the file saved and did not restore.
    ~MetaPlayer();
    MetaPlayer(const MetaPlayer&) = delete;
    MetaPlayer& operator=(const MetaPlayer&) = delete;

    void PlayEmf(const EmfRecord& rec);
    void PlayWmf(const WmfRecord& rec);

private:
    POINT Pt(double x, double y) const;
    RECT Box(double l, double t, double r, double b) const;
    double ScaleX() const;
    double ScaleY() const;
    void EmfShape(DWORD type, const ByteView& v);
    void EmfPoly(DWORD type, const ByteView& v);
    void EmfText(const ByteView& v);
    void EmfFont(const ByteView& v);
    void EmfMapping(DWORD type, const ByteView& v);
    void EmfPath(DWORD type, const ByteView& v);
    void EmfStretchDib(const ByteView& v);
    void EmfBitBlt(const ByteView& v);
    void EmfAlphaBlend(const ByteView& v);
    bool EmfState(DWORD type, const ByteView& v);
    void WmfShape(WORD fn, const ByteView& v);
    void WmfPoly(WORD fn, const ByteView& v);
    void WmfText(WORD fn, const ByteView& v);
    void WmfObject(WORD fn, const ByteView& v);
    bool WmfState(WORD fn, const ByteView& v);
    void WmfStretchDib(const ByteView& v);

    void Shape(int kind, const RECT& box, const POINT* ends);
    void Poly(int kind, std::vector<POINT>& pts, const std::vector<INT>& counts);
    void Text(double x, double y, const std::wstring& text);
    void Dib(const RECT& dest, int xSrc, int ySrc, int cxSrc, int cySrc, const ByteView& bmi,
             const ByteView& bits, UINT usage, DWORD rop);
    void Store(size_t index, std::unique_ptr<CGdiObject> obj);
    void Select(CGdiObject* obj);
    void Delete(size_t index);
    CGdiObject* Slot(size_t index) const;
    LOGPEN ScaledPen(LOGPEN pen) const;
    LOGFONTW ScaledFont(LOGFONTW font) const;

    void RestoreState();

    struct TargetState {
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        int fillMode;
        int rop2;
        int stretchMode;
    };

    CDC& m_dc;
    TargetState m_state{};
    MetaTransform m_frame;
    bool m_emf;
    MetaPageMap m_page;
    std::vector<MetaPageMap> m_saved;
    std::vector<std::unique_ptr<CGdiObject>> m_objects;
    // The dc's objects the playback replaced, by kind (pen, brush, font).
    CGdiObject* m_original[3] = {};
    bool m_replaced[3] = {};
    CGdiObject* m_current[3] = {};
    // Deleted while selected: kept until playing ends.
    std::vector<std::unique_ptr<CGdiObject>> m_retired;
    // The WMF object table's taken slots (unplayed kinds included).
    std::vector<bool> m_wmfUsed;
};

// Validates a packed DIB: a BITMAPINFOHEADER of 40 bytes or more inside
// bmi, a width and height of at most 2^28 pixels together, bit counts 1, 4,
// 8, 16, 24 or 32, BI_RGB (or bottom-up BI_RLE8 of 8 bits whose
// biSizeImage bytes, inside bits, hold a run for every 128 pixels at least),
// a colour table inside bmi and rows inside bits.
bool CheckMetaDib(const ByteView& bmi, const ByteView& bits);
