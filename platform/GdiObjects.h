// The drawing objects: pens, brushes and fonts. Each holds its description
// (LOGPEN, LOGBRUSH, LOGFONTW) once created; a device context copies the
// description when the object is selected, so deleting an object never
// leaves a context drawing with freed state.
#pragma once

#include <memory>

#include "platform/CObject.h"
#include "platform/Gdi.h"

class CGdiObject;
class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;
class CDC;
using HGDIOBJ = CGdiObject*;
using HPEN = CPen*;
using HBRUSH = CBrush*;
using HFONT = CFont*;
using HBITMAP = CBitmap*;
using HRGN = CRgn*;

class CGdiObject : public CObject {
public:
    ~CGdiObject() override = default;
    const char* GetClassName() const override { return "CGdiObject"; }

    // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP or OBJ_REGION.
    virtual UINT GetObjectType() const = 0;
    // Copies the description into out when cb is at least its size; the
    // bytes copied, or the size needed when out is null; 0 when the object
    // holds none or cb is too small.
    virtual int GetObject(int cb, void* out) const = 0;
    // True when the object holds a description.
    bool IsCreated() const { return m_created; }
    HGDIOBJ GetSafeHandle() { return m_created ? this : nullptr; }
    // Drops the description and tells the deletion listeners; stock
    // objects keep theirs.
    virtual BOOL DeleteObject();
    // The GetStockObject index of a stock object; -1 for any other.
    int StockIndex() const { return m_stock; }
    // Set on objects that the handle functions (CreatePen, CreateDIBSection
    // ...) made on the heap: the global DeleteObject frees them.
    bool IsHeapHandle() const { return m_heapHandle; }
    void MarkHeapHandle() { m_heapHandle = true; }
    // Set on the copies a context keeps of selected descriptions: their
    // deletions are not reported to the listeners.
    void MarkContextCopy() { m_contextCopy = true; }

protected:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = default;
    CGdiObject& operator=(const CGdiObject&) = default;
    // Copies a description of n bytes after the rules of GetObject.
    int CopyOut(const void* desc, int n, int cb, void* out) const;
    // Each kind's destructor: tells the deletion listeners when the object
    // still holds a description (while its virtuals still answer).
    void NotifyDestroyed();

    bool m_created = false;

private:
    void MakeStock(int index) { m_stock = index; }
    void NotifyDeleted() const;
    int m_stock = -1;
    bool m_heapHandle = false;
    bool m_contextCopy = false;
    friend HGDIOBJ GetStockObject(int);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    ~CPen() override { NotifyDestroyed(); }
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    const char* GetClassName() const override { return "CPen"; }
    UINT GetObjectType() const override { return OBJ_PEN; }
    int GetObject(int cb, void* out) const override;
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* desc);
    BOOL GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out) != 0; }
    const LOGPEN& Desc() const { return m_desc; }

private:
    LOGPEN m_desc;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    ~CBrush() override { NotifyDestroyed(); }
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    const char* GetClassName() const override { return "CBrush"; }
    UINT GetObjectType() const override { return OBJ_BRUSH; }
    int GetObject(int cb, void* out) const override;
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* desc);
    BOOL GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out) != 0; }
    const LOGBRUSH& Desc() const { return m_desc; }

private:
    LOGBRUSH m_desc;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    ~CFont() override { NotifyDestroyed(); }
    const char* GetClassName() const override { return "CFont"; }
    UINT GetObjectType() const override { return OBJ_FONT; }
    int GetObject(int cb, void* out) const override;
    // The face name is cut to 31 characters and ended.
    BOOL CreateFontIndirect(const LOGFONTW* desc);
    BOOL CreateFontIndirectW(const LOGFONTW* desc) { return CreateFontIndirect(desc); }
    // The description from its fields, as CreateFontW takes them.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const wchar_t* face);
    BOOL GetLogFont(LOGFONTW* out) const { return GetObject(sizeof(LOGFONTW), out) != 0; }
    const LOGFONTW& Desc() const { return m_desc; }

private:
    LOGFONTW m_desc;
};

// A bitmap: a device-dependent one (CreateCompatibleBitmap: 32 bits per
// pixel) or a DIB section (CreateDIBSection: 24 or 32 bits). Pixels are
// stored top-down, rows padded to four bytes; 32-bit pixels are B, G, R, A
// bytes. A device context that selects a bitmap draws on its pixels; the
// pixels live while the bitmap or a context holding it does.
class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;
    const char* GetClassName() const override { return "CBitmap"; }
    UINT GetObjectType() const override { return OBJ_BITMAP; }
    // A BITMAP, or for a DIB section a DIBSECTION when cb allows it.
    int GetObject(int cb, void* out) const override;
    BOOL DeleteObject() override;
    // A zeroed 32-bit bitmap of the size; false when one is held already,
    // for a size below 1 or above 16,384 a side, or without memory.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out) != 0; }
    CSize GetBitmapDimension() const;
    // The pixel memory; null when none is held.
    BYTE* Bits() const;
    // Bytes per row (a multiple of 4); 0 without pixels.
    int Stride() const;
    int BitCount() const;
    // Row y counted from the top; null outside the bitmap.
    BYTE* Row(int y) const;

    // Inside the layer: the pixels, shared with the contexts drawing on them.
    struct Data;
    const std::shared_ptr<Data>& GetData() const { return m_data; }
    // Takes pixels (false when one is held already or data is null).
    BOOL Adopt(std::shared_ptr<Data> data, bool dibSection);

private:
    std::shared_ptr<Data> m_data;
    bool m_dibSection = false;
};

// A region in device pixels: rectangles and polygons combined.
class CRgn : public CGdiObject {
public:
    CRgn();
    ~CRgn() override;
    const char* GetClassName() const override { return "CRgn"; }
    UINT GetObjectType() const override { return OBJ_REGION; }
    // The region's data size (its bounding RGNDATA is not kept): 0.
    int GetObject(int, void*) const override { return 0; }
    BOOL DeleteObject() override;
    // The pixels l..r-1, t..b-1.
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    // The pixels whose centres lie inside the polygon by the fill mode.
    BOOL CreatePolygonRgn(const POINT* pts, int n, int fillMode);
    // This region becomes a op b (b ignored for RGN_COPY); the kind of the
    // result, RGN_ERROR when this region or an operand was never created.
    int CombineRgn(const CRgn* a, const CRgn* b, int op);
    BOOL PtInRegion(int x, int y) const;
    // The box of the region's pixels (right and bottom excluded); the kind.
    int GetRgnBox(RECT* rect) const;

    // Inside the layer: the region's area.
    struct Data;
    const Data* GetData() const { return m_data.get(); }

private:
    std::unique_ptr<Data> m_data;
};

// Registers a listener told of every drawing object that is deleted or
// destroyed while it holds a description (metafile recorders forget their
// handles of it). Calls come on the thread that deletes.
class GdiDeleteListener {
public:
    virtual ~GdiDeleteListener() = default;
    virtual void OnGdiObjectDeleted(const CGdiObject* obj) = 0;
};
void AddGdiDeleteListener(GdiDeleteListener* listener);
void RemoveGdiDeleteListener(GdiDeleteListener* listener);

// Handle-style creation: a new object on the heap, freed by DeleteObject;
// null when the description is refused.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* desc);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* desc);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* desc);
HRGN CreateRectRgn(int l, int t, int r, int b);
// A DIB section of 24 or 32 bits per pixel, zeroed, stored top-down
// whatever the header's height sign; *bits gets its pixel memory. Null
// (and *bits null) for another bit count, compression, a width or height of
// 0 or above 16,384, more than 2^28 pixels, or without memory. dc, the
// section and offset are not read.
HBITMAP CreateDIBSection(CDC* dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// Row y (from the top) of a bitmap's pixels; null outside it.
BYTE* GetDIBSectionRow(HBITMAP bitmap, int y);
// Frees a heap object of the handle functions; drops the description of
// any other. FALSE for null, stock objects and what holds nothing.
BOOL DeleteObject(HGDIOBJ obj);

// The process-wide stock object; null for an unknown index. Stock objects
// live for the whole run and cannot be deleted.
HGDIOBJ GetStockObject(int index);
// obj->GetObject; 0 for a null object.
int GetObject(HGDIOBJ obj, int cb, void* out);
inline int GetObjectW(HGDIOBJ obj, int cb, void* out) { return GetObject(obj, cb, out); }
