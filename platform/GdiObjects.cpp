/*
 * Creates, describes and deletes pens, brushes, fonts, bitmaps and regions, either as class
 * objects or through handle functions that put them on the heap. An object takes one description
 * at a time: creation fails while one is held, and DeleteObject has to drop it first. Deletion and
 * destruction report to the registered listeners before the description goes, except for context
 * copies. Bitmap pixels sit in a shared block that outlasts the bitmap while another holder keeps
 * it; regions are Qt painter paths. The listener list and the table of DIB section addresses are
 * process-wide, each under its own mutex.
 */
#include "platform/GdiObjects.h"

#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/BitmapData.h"

namespace {

// Guards the list behind Listeners(). It is not recursive, so it must not be held while a listener
// runs.
std::mutex g_listenersMutex;

// The caller holds g_listenersMutex. The vector is never freed, so a drawing object destroyed
// during static destruction still finds a valid list.
std::vector<GdiDeleteListener*>& Listeners()
{
    static auto* listeners = new std::vector<GdiDeleteListener*>;
    return *listeners;
}

} // namespace

void AddGdiDeleteListener(GdiDeleteListener* listener)
{
    std::lock_guard lock(g_listenersMutex);
    Listeners().push_back(listener);
}

// Drops every entry of the listener, so one that was added twice is gone after a single call; an
// unknown listener changes nothing.
void RemoveGdiDeleteListener(GdiDeleteListener* listener)
{
    std::lock_guard lock(g_listenersMutex);
    auto& all = Listeners();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

void CGdiObject::NotifyDeleted() const
{
    if (m_contextCopy)
        return;
    // The calls go through a copy made under the lock, so a listener may add or remove listeners
    // from its callback without deadlock. Such a change takes effect from the next deletion.
    std::vector<GdiDeleteListener*> copy;
    {
        std::lock_guard lock(g_listenersMutex);
        copy = Listeners();
    }
    for (GdiDeleteListener* l : copy)
        l->OnGdiObjectDeleted(this);
}

// After an explicit DeleteObject m_created is already false, so the destructor that follows does
// not report the same description twice.
void CGdiObject::NotifyDestroyed()
{
    if (m_created)
        NotifyDeleted();
    m_created = false;
}

BOOL CGdiObject::DeleteObject()
{
    // Stock indices start at 0 (WHITE_BRUSH) and -1 marks an ordinary object, hence the test for
    // >= 0.
    if (!m_created || m_stock >= 0)
        return FALSE;
    // Listeners are told while m_created is still set, so they can still read the description.
    NotifyDeleted();
    m_created = false;
    return TRUE;
}

// desc must point to at least n readable bytes. A failed call leaves out untouched.
int CGdiObject::CopyOut(const void* desc, int n, int cb, void* out) const
{
    if (!m_created)
        return 0;
    // Tested before cb, so a size query with a null out works even when cb is 0.
    if (!out)
        return n;
    // The description is copied whole or not at all. A larger cb is accepted, but just n bytes are
    // written.
    if (cb < n)
        return 0;
    std::memcpy(out, desc, size_t(n));
    return n;
}

int CPen::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    LOGPEN desc;
    desc.lopnStyle = UINT(style);
    // The width travels in x alone; y keeps its 0.
    desc.lopnWidth.x = width;
    desc.lopnColor = color;
    return CreatePenIndirect(&desc);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* desc)
{
    // A pen that holds a description refuses a new one, so the description cannot change unnoticed
    // by the listeners.
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    m_created = true;
    return TRUE;
}

int CBrush::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH desc;
    desc.lbColor = color;
    return CreateBrushIndirect(&desc);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* desc)
{
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    m_created = true;
    return TRUE;
}

int CFont::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* desc)
{
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    // The caller's face name may fill all 32 characters without an end; forcing the last one to
    // zero keeps later string reads inside the array.
    m_desc.lfFaceName[LF_FACESIZE - 1] = L'\0';
    m_created = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const wchar_t* face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most 31 characters are copied into a zeroed array, so the name stays ended. A null face
    // leaves it empty.
    if (face)
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

namespace {

// Windows' system font on a Japanese installation: "System", bold, a cell
// of 16 pixels, Shift-JIS.
LOGFONTW SystemFontDesc()
{
    LOGFONTW lf;
    lf.lfHeight = 16;
    lf.lfWidth = 7;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcscpy(lf.lfFaceName, L"System");
    return lf;
}

} // namespace

HGDIOBJ GetStockObject(int index)
{
    // Never destroyed: stock objects may be selected into contexts that
    // outlive static destruction.
    static CPen* const blackPen = new CPen(PS_SOLID, 0, RGB(0, 0, 0));
    static CPen* const whitePen = new CPen(PS_SOLID, 0, RGB(255, 255, 255));
    static CPen* const nullPen = new CPen(PS_NULL, 0, 0);
    static CBrush* const whiteBrush = new CBrush(RGB(255, 255, 255));
    static CBrush* const blackBrush = new CBrush(RGB(0, 0, 0));
    static CBrush* const nullBrush = [] {
        LOGBRUSH lb;
        lb.lbStyle = BS_NULL;
        auto* b = new CBrush;
        b->CreateBrushIndirect(&lb);
        return b;
    }();
    static CFont* const systemFont = [] {
        const LOGFONTW lf = SystemFontDesc();
        auto* f = new CFont;
        f->CreateFontIndirect(&lf);
        return f;
    }();
    static CFont* const guiFont = [] {
        // Starts from the system font, so the Shift-JIS character set carries over. The negative
        // height asks for a character height of 12 instead of a cell height, and width 0 leaves
        // the width to the font.
        LOGFONTW lf = SystemFontDesc();
        lf.lfHeight = -12;
        lf.lfWidth = 0;
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"MS UI Gothic");
        auto* f = new CFont;
        f->CreateFontIndirect(&lf);
        return f;
    }();
    // Runs once, after all the stock objects exist. The index it stores is what makes both forms
    // of DeleteObject refuse them.
    static const bool marked = (guiFont->MakeStock(DEFAULT_GUI_FONT), blackPen->MakeStock(BLACK_PEN), whitePen->MakeStock(WHITE_PEN),
                                nullPen->MakeStock(NULL_PEN), whiteBrush->MakeStock(WHITE_BRUSH),
                                blackBrush->MakeStock(BLACK_BRUSH), nullBrush->MakeStock(NULL_BRUSH),
                                systemFont->MakeStock(SYSTEM_FONT), true);
    (void)marked;
    // HOLLOW_BRUSH has the same value as NULL_BRUSH and so needs no case of its own.
    switch (index) {
    case BLACK_PEN: return blackPen;
    case WHITE_PEN: return whitePen;
    case NULL_PEN: return nullPen;
    case WHITE_BRUSH: return whiteBrush;
    case BLACK_BRUSH: return blackBrush;
    case NULL_BRUSH: return nullBrush;
    case SYSTEM_FONT: return systemFont;
    case DEFAULT_GUI_FONT: return guiFont;
    default: return nullptr;
    }
}

int GetObject(HGDIOBJ obj, int cb, void* out) { return obj ? obj->GetObject(cb, out) : 0; }

// Bitmaps.

namespace {

std::mutex g_sectionsMutex;

// The start addresses of the live DIB sections' pixels. The caller holds g_sectionsMutex; the set
// is never freed, so bitmaps destroyed late in the run can still take their entry out.
std::set<const void*>& SectionBits()
{
    static auto* bits = new std::set<const void*>;
    return *bits;
}

} // namespace

// Matches the first byte of a section's pixels; an address further inside them gives false.
bool IsDIBSectionBits(const void* bits)
{
    std::lock_guard lock(g_sectionsMutex);
    return SectionBits().count(bits) != 0;
}

// The body runs before the bits member frees its memory, so the address leaves the set before a
// new allocation can reuse it. For pixels that were never registered the erase does nothing.
CBitmap::Data::~Data()
{
    std::lock_guard lock(g_sectionsMutex);
    SectionBits().erase(bits.get());
}

std::shared_ptr<CBitmap::Data> CBitmap::Data::Make(int width, int height, int bitCount, bool dibSection)
{
    constexpr int kMaxSide = 16384;
    constexpr int64_t kMaxPixels = int64_t(1) << 28;
    // The product is taken in 64 bits. The largest square, 16384 by 16384, is exactly 2^28 pixels
    // and passes.
    if ((bitCount != 24 && bitCount != 32) || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide
        || int64_t(width) * height > kMaxPixels)
        return nullptr;
    auto data = std::make_shared<Data>();
    data->width = width;
    data->height = height;
    data->bitCount = bitCount;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12
    // bytes for 9 bytes of colour.
    data->stride = DibRowBytes(width, bitCount);
    // The trailing () zeroes the pixels, and nothrow turns a lack of memory into the null tested
    // next.
    data->bits.reset(new (std::nothrow) BYTE[size_t(data->stride) * size_t(height)]());
    if (!data->bits)
        return nullptr;
    // The image wraps the same memory without owning it, so drawing on it changes the bits
    // directly. It must not be used after the bits are freed.
    data->image = QImage(data->bits.get(), width, height, data->stride,
                         bitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
    // The lock is taken just for this step: the failure returns above destroy data, and its
    // destructor takes the same mutex.
    if (dibSection) {
        std::lock_guard lock(g_sectionsMutex);
        SectionBits().insert(data->bits.get());
    }
    return data;
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() { NotifyDestroyed(); }

BOOL CBitmap::Adopt(std::shared_ptr<Data> data, bool dibSection)
{
    if (m_created || !data)
        return FALSE;
    m_data = std::move(data);
    m_dibSection = dibSection;
    m_created = true;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    // The m_created test comes first, so no pixels are allocated for a bitmap that would refuse
    // them. Adopt turns a null from Make into FALSE.
    return !m_created && Adopt(Data::Make(width, height, 32), false);
}

BOOL CBitmap::DeleteObject()
{
    if (!CGdiObject::DeleteObject())
        return FALSE;
    // Comes after the base call, so listeners could still reach the pixels. This drops one share;
    // a context holding another keeps them alive.
    m_data.reset();
    return TRUE;
}

int CBitmap::GetObject(int cb, void* out) const
{
    if (!m_created || !m_data)
        return 0;
    DIBSECTION ds;
    ds.dsBm.bmWidth = m_data->width;
    ds.dsBm.bmHeight = m_data->height;
    ds.dsBm.bmWidthBytes = m_data->stride;
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = WORD(m_data->bitCount);
    ds.dsBm.bmBits = m_data->bits.get();
    // A size query on a DIB section answers with the larger DIBSECTION. A buffer too small for
    // that falls through to the plain BITMAP, which has its own size check.
    if (m_dibSection && (cb >= int(sizeof(DIBSECTION)) || !out)) {
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = m_data->width;
        // Top-down storage.
        ds.dsBmih.biHeight = -m_data->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(m_data->bitCount);
        ds.dsBmih.biSizeImage = DWORD(m_data->stride) * DWORD(m_data->height);
        return CopyOut(&ds, sizeof ds, cb, out);
    }
    return CopyOut(&ds.dsBm, sizeof ds.dsBm, cb, out);
}

CSize CBitmap::GetBitmapDimension() const { return m_data ? CSize(m_data->width, m_data->height) : CSize(); }
BYTE* CBitmap::Bits() const { return m_data ? m_data->bits.get() : nullptr; }
int CBitmap::Stride() const { return m_data ? m_data->stride : 0; }
int CBitmap::BitCount() const { return m_data ? m_data->bitCount : 0; }

// Row 2 of a bitmap with a stride of 12 starts 24 bytes in.
BYTE* CBitmap::Row(int y) const
{
    if (!m_data || y < 0 || y >= m_data->height)
        return nullptr;
    return m_data->bits.get() + size_t(y) * size_t(m_data->stride);
}

// Regions.

CRgn::CRgn() = default;
CRgn::~CRgn() { NotifyDestroyed(); }

BOOL CRgn::DeleteObject()
{
    if (!CGdiObject::DeleteObject())
        return FALSE;
    m_data.reset();
    return TRUE;
}

namespace {

// Regions are pixel sets: an area in pixel coordinates.
BOOL MakeRegion(bool created, std::unique_ptr<CRgn::Data>& data, bool& flag, QPainterPath area)
{
    if (created)
        return FALSE;
    data = std::make_unique<CRgn::Data>();
    data->area = std::move(area);
    flag = true;
    return TRUE;
}

// An ellipse has more than five path elements and so counts as complex; a path without area is a
// null region, though still a created one.
int KindOf(const QPainterPath& area)
{
    if (area.isEmpty() || area.boundingRect().isEmpty())
        return NULLREGION;
    const QPolygonF poly = area.simplified().toFillPolygon();
    return poly.size() <= 5 && poly.boundingRect() == area.boundingRect() && area.elementCount() <= 5
               ? SIMPLEREGION
               : COMPLEXREGION;
}

} // namespace

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    QPainterPath area;
    // Normalizing swaps reversed edges: l = 10 and r = 4 give the area from 4 to 10.
    area.addRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
    return MakeRegion(m_created, m_data, m_created, area);
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b)
{
    QPainterPath area;
    area.addEllipse(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
    return MakeRegion(m_created, m_data, m_created, area);
}

BOOL CRgn::CreatePolygonRgn(const POINT* pts, int n, int fillMode)
{
    if (!pts || n < 3)
        return FALSE;
    QPainterPath area;
    // Any mode other than WINDING fills by the odd-even rule.
    area.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    area.moveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i)
        area.lineTo(pts[i].x, pts[i].y);
    area.closeSubpath();
    return MakeRegion(m_created, m_data, m_created, area);
}

// This region must have been created before, even though its old area is replaced. An unknown op
// leaves it as it was.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int op)
{
    if (!m_created || !a || !a->m_data || (op != RGN_COPY && (!b || !b->m_data)))
        return RGN_ERROR;
    const QPainterPath& pa = a->m_data->area;
    // Built apart from m_data because a or b may be this very region.
    QPainterPath result;
    switch (op) {
    case RGN_COPY: result = pa; break;
    case RGN_AND: result = pa.intersected(b->m_data->area); break;
    case RGN_OR: result = pa.united(b->m_data->area); break;
    case RGN_DIFF: result = pa.subtracted(b->m_data->area); break;
    case RGN_XOR:
        // The union less the overlap: 0..10 with 5..15 gives 0..5 and 10..15.
        result = pa.united(b->m_data->area).subtracted(pa.intersected(b->m_data->area));
        break;
    default: return RGN_ERROR;
    }
    m_data->area = result;
    return KindOf(result);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    // Tests the pixel's centre, which leaves out the right and bottom edges: in a region from 0 to
    // 10, pixel 9 tests 9.5 and is inside, pixel 10 tests 10.5 and is not.
    return m_data && m_data->area.contains(QPointF(x + 0.5, y + 0.5));
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!m_data || !rect)
        return RGN_ERROR;
    // Rounds outwards to whole pixels. The far edges are left + width and top + height, since
    // QRect's own right() and bottom() are one less.
    const QRect box = m_data->area.boundingRect().toAlignedRect();
    *rect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return KindOf(m_data->area);
}

// Handle functions.

namespace {

// Runs create on a new object. On failure the object is freed and null returned; on success the
// caller owns it and gives it back through the global DeleteObject.
template <typename T, typename Create> T* HeapObject(Create create)
{
    auto obj = std::make_unique<T>();
    if (!create(*obj))
        return nullptr;
    obj->MarkHeapHandle();
    return obj.release();
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    return HeapObject<CPen>([&](CPen& p) { return p.CreatePen(style, width, color); });
}
HPEN CreatePenIndirect(const LOGPEN* desc)
{
    return HeapObject<CPen>([&](CPen& p) { return p.CreatePenIndirect(desc); });
}
HBRUSH CreateSolidBrush(COLORREF color)
{
    return HeapObject<CBrush>([&](CBrush& b) { return b.CreateSolidBrush(color); });
}
HBRUSH CreateBrushIndirect(const LOGBRUSH* desc)
{
    return HeapObject<CBrush>([&](CBrush& b) { return b.CreateBrushIndirect(desc); });
}
HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = color;
    lb.lbHatch = uintptr_t(hatch);
    return CreateBrushIndirect(&lb);
}
HFONT CreateFontIndirectW(const LOGFONTW* desc)
{
    return HeapObject<CFont>([&](CFont& f) { return f.CreateFontIndirect(desc); });
}
HRGN CreateRectRgn(int l, int t, int r, int b)
{
    return HeapObject<CRgn>([&](CRgn& g) { return g.CreateRectRgn(l, t, r, b); });
}

HBITMAP CreateDIBSection(CDC*, const BITMAPINFO* info, UINT, void** bits, void*, DWORD)
{
    // Cleared first, so every failure below leaves the caller with null.
    if (bits)
        *bits = nullptr;
    // INT32_MIN is refused because its negation in the next step would overflow.
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biCompression != BI_RGB
        || info->bmiHeader.biHeight == INT32_MIN)
        return nullptr;
    const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    auto data = CBitmap::Data::Make(info->bmiHeader.biWidth, height, info->bmiHeader.biBitCount, true);
    if (!data)
        return nullptr;
    // Read before data is moved into the bitmap, after which data is empty.
    BYTE* pixels = data->bits.get();
    HBITMAP bmp = HeapObject<CBitmap>([&](CBitmap& b) { return b.Adopt(std::move(data), true); });
    if (bmp && bits)
        *bits = pixels;
    return bmp;
}

BYTE* GetDIBSectionRow(HBITMAP bitmap, int y) { return bitmap ? bitmap->Row(y) : nullptr; }

BOOL DeleteObject(HGDIOBJ obj)
{
    if (!obj || !obj->IsCreated() || obj->StockIndex() >= 0)
        return FALSE;
    // Deleting a heap object reports to the listeners through its destructor. Any other object
    // belongs to its holder, so it loses its description but stays usable for a new one.
    if (obj->IsHeapHandle()) {
        delete obj;
        return TRUE;
    }
    return obj->DeleteObject();
}
