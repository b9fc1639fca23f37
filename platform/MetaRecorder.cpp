/*
 * Turns drawing calls into EMF or WMF records and, beside each drawing record, widens a box of the
 * device area it touches. The shared base maps GDI objects to file indexes, remembers the selected
 * pen, brush and font, and gathers the box; the two recorders supply the record layouts through
 * CreateRecord, StockRecord, SelectRecord and DeleteRecord. A drawing call writes the caller's
 * coordinates between Begin and End, then hands the same geometry to the box code. That code reads
 * the mapping and pen from m_dc, so the dc must already be in the state the call draws with.
 */
#include "platform/MetaRecorder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/MetaPlayer.h"
#include "platform/Rle8.h"

namespace {

// The result indexes kDefaultStock, m_selected and m_hasSelected, and both FillRect methods pass 1
// for the brush, so the numbers must stay in step. Other object types give -1, which SelectObject
// ignores.
int KindOf(UINT type) { return type == OBJ_PEN ? 0 : type == OBJ_BRUSH ? 1 : type == OBJ_FONT ? 2 : -1; }

// Ordered as KindOf numbers the kinds. These are the objects a new device context starts with, so
// Selected falls back on them when the caller has selected nothing.
constexpr int kDefaultStock[3] = {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT};

// Boxes here are inclusive on all four sides, so a pad of 0 leaves the box unchanged, and {0, 0,
// 10, 10} with a pad of 2 becomes {-2, -2, 12, 12}.
RECT Grow(RECT box, int pad)
{
    return RECT{box.left - pad, box.top - pad, box.right + pad, box.bottom + pad};
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The inclusive box of points as they stand.
RECT PointsBox(const POINT* pts, int n)
{
    // Needs n of at least 1, because the first point seeds the box; the callers return early on an
    // empty list. Starting from a zero box instead would pull the origin into every result.
    RECT box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i)
        box = Union(box, RECT{pts[i].x, pts[i].y, pts[i].x, pts[i].y});
    return box;
}

// Clamps instead of wrapping: 40000 is stored as 32767, where a plain cast would give -25536 and
// throw the point to the other side of the drawing.
int16_t Short(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

} // namespace

// Splits a DIB into its header with colour table and its pixel rows. The caller passes no lengths,
// so both sizes are worked out from the header fields alone; the two views are meant for use only
// when the result is true.
bool MetaDibParts(const BITMAPINFO* info, const void* bits, ByteView& header, ByteView& rows)
{
    if (info == nullptr || bits == nullptr)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // These limits come before the arithmetic below: a bit count from 1 to 32 and a positive width
    // keep the stride calculation meaningful. A negative height passes, as it marks a top-down
    // bitmap.
    if (h.biSize < 40 || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount == 0 ||
        h.biBitCount > 32)
        return false;
    // With 8 bits or fewer, a biClrUsed of 0 means the full table, so 4 bits give 16 entries.
    // Above 8 bits only an explicit count adds entries, so a 24-bit header with 0 has no table.
    const uint64_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : h.biClrUsed;
    if (colours > 256)
        return false;
    // Widened before taking the absolute value, since the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const uint64_t rowsCount = uint64_t(std::llabs(int64_t(h.biHeight)));
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 words, so the row takes 16 bytes.
    const uint64_t stride = (uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    if (uint64_t(h.biWidth) * rowsCount > kMetaDibMaxPixels)
        return false;
    header = ByteView(reinterpret_cast<const uint8_t*>(info), size_t(h.biSize + colours * 4));
    // Run-length rows have no fixed stride, so their length can only come from biSizeImage. For
    // other formats that field is ignored and the length is computed.
    const uint64_t stored = h.biCompression == BI_RLE8 ? h.biSizeImage : stride * rowsCount;
    rows = ByteView(static_cast<const uint8_t*>(bits), size_t(stored));
    return CheckMetaDib(header, rows);
}

// ---- shared bookkeeping

MetaRecorder::MetaRecorder(CDC& dc) : m_dc(dc) {}

// Writes the create record the first time an object is selected and only a select record after
// that. Objects are known by address, so DeleteObject has to run before another object can live at
// the same address; otherwise the new one would be taken for the old.
void MetaRecorder::SelectObject(const CGdiObject& obj)
{
    const int kind = KindOf(obj.GetObjectType());
    if (kind < 0)
        return;
    DWORD index = 0;
    if (obj.StockIndex() >= 0) {
        index = StockRecord(obj.StockIndex(), obj);
    } else {
        auto it = m_handles.find(&obj);
        if (it == m_handles.end())
            it = m_handles.emplace(&obj, CreateRecord(obj)).first;
        index = it->second;
    }
    SelectRecord(index);
    m_selected[kind] = index;
    m_hasSelected[kind] = true;
}

void MetaRecorder::DeleteObject(const CGdiObject& obj)
{
    // An object that was never selected has no create record, so there is nothing to delete in the
    // file. Stock objects are not entered in this map either.
    const auto it = m_handles.find(&obj);
    if (it == m_handles.end())
        return;
    DeleteRecord(it->second);
    m_handles.erase(it);
}

// Gives the index to select again after a temporary object. On first use without a selection it
// resolves the default stock object, which in a WMF can write a create record, so it must not be
// called between Begin and End.
DWORD MetaRecorder::Selected(int kind)
{
    if (!m_hasSelected[kind]) {
        const CGdiObject* stock = GetStockObject(kDefaultStock[kind]);
        m_selected[kind] = StockRecord(kDefaultStock[kind], *stock);
        m_hasSelected[kind] = true;
    }
    return m_selected[kind];
}

// Writes create and select records for a brush that is deliberately left out of m_handles, since
// the local object's address is free again on return. The caller must select the former brush
// again and then delete the returned index.
DWORD MetaRecorder::TempBrush(const LOGBRUSH& brush)
{
    CBrush temp;
    temp.CreateBrushIndirect(&brush);
    const DWORD index = CreateRecord(temp);
    SelectRecord(index);
    return index;
}

void MetaRecorder::AddPoints(const POINT* pts, int n, bool outlined)
{
    if (n < 1)
        return;
    // LPtoDP converts in place, so it works on a copy and the caller's points stay logical.
    std::vector<POINT> dev(pts, pts + n);
    m_dc.LPtoDP(dev.data(), n);
    const RECT box = PointsBox(dev.data(), n);
    int pad = 0;
    const LOGPEN& pen = m_dc.GetCurrentPen()->Desc();
    if (outlined && (pen.lopnStyle & PS_STYLE_MASK) != PS_NULL) {
        // The pen width is measured as the distance between two mapped points, so the origin
        // cancels out and a mirrored axis does no harm. Half of it lies on each side of the line:
        // width 10 at a scale of 2 is 20 device pixels, a pad of 10.
        POINT w[2] = {{0, 0}, {pen.lopnWidth.x, 0}};
        m_dc.LPtoDP(w, 2);
        pad = std::abs(w[1].x - w[0].x) / 2;
    }
    // Points inside a path draw nothing yet. They collect in a box of their own with the widest
    // pad seen, because whether the outline is drawn is known only when the path is used.
    if (m_inPath) {
        m_pathBox = m_hasPathBox ? Union(m_pathBox, box) : box;
        m_hasPathBox = true;
        m_pathPad = std::max(m_pathPad, pad);
        return;
    }
    AddDeviceBox(Grow(box, pad));
}

// Takes a box whose right and bottom edges are exclusive, as GDI shapes do, and turns it into the
// inclusive form that AddPoints works with.
void MetaRecorder::AddBox(const RECT& b, bool outlined)
{
    POINT c[2] = {{b.left, b.top}, {b.right, b.bottom}};
    m_dc.LPtoDP(c, 2);
    // The mapping may flip an axis, so left and right, and top and bottom, are sorted again after
    // the conversion.
    const LONG l = std::min(c[0].x, c[1].x), r = std::max(c[0].x, c[1].x);
    const LONG t = std::min(c[0].y, c[1].y), bt = std::max(c[0].y, c[1].y);
    // An empty box covers no pixel. Without this test the r - 1 below would lie to the left of l
    // and the box would still grow the bounds.
    if (r == l || bt == t)
        return;
    // Device corners again: the pen pad comes from AddPoints.
    POINT corners[2] = {{l, t}, {r - 1, bt - 1}};
    // AddPoints maps logical points itself, so the corners go back through the inverse first. At a
    // scale of 1, a box from 10 to 20 arrives there as 10 to 19.
    m_dc.DPtoLP(corners, 2);
    AddPoints(corners, 2, outlined);
}

// Forgets the box and pad of any earlier path, so that only points added from here on count
// towards the new one.
void MetaRecorder::PathStarted()
{
    m_inPath = true;
    m_hasPathBox = false;
    m_pathPad = 0;
}

// Ends the gathering and moves the path's box into the overall bounds. The pad is applied only
// when the path is stroked, since a fill does not use the pen.
void MetaRecorder::PathUsed(bool outlined)
{
    if (m_hasPathBox)
        AddDeviceBox(Grow(m_pathBox, outlined ? m_pathPad : 0));
    m_inPath = false;
    m_hasPathBox = false;
}

// Characters without given advances are measured one at a time, so the result has one entry per
// wchar_t. A negative n gives an empty list.
std::vector<INT> MetaRecorder::Advances(const wchar_t* text, int n, const INT* dx) const
{
    std::vector<INT> out(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = dx ? dx[i] : m_dc.GetTextExtent(text + i, 1).cx;
    return out;
}

// ---- EMF

EmfRecorder::EmfRecorder(CDC& dc) : MetaRecorder(dc) {}

std::vector<uint8_t> EmfRecorder::Finish(const RECTL& frame, SIZEL device, SIZEL millimeters,
                                         const std::wstring& description)
{
    return m_w.Finish(frame, device, millimeters, description);
}

// Takes the handle first because the index is the leading field of each create record. Whatever is
// neither pen nor brush is cast to a font, so only the three kinds KindOf knows may come here.
DWORD EmfRecorder::CreateRecord(const CGdiObject& obj)
{
    const DWORD index = m_w.NewHandle();
    if (obj.GetObjectType() == OBJ_PEN) {
        const LOGPEN& p = static_cast<const CPen&>(obj).Desc();
        m_w.Words(EMR_CREATEPEN, {int32_t(index), int32_t(p.lopnStyle), p.lopnWidth.x, p.lopnWidth.y,
                                  int32_t(p.lopnColor)});
    } else if (obj.GetObjectType() == OBJ_BRUSH) {
        const LOGBRUSH& b = static_cast<const CBrush&>(obj).Desc();
        m_w.Words(EMR_CREATEBRUSHINDIRECT,
                  {int32_t(index), int32_t(b.lbStyle), int32_t(b.lbColor), int32_t(b.lbHatch)});
    } else {
        const LOGFONTW& f = static_cast<const CFont&>(obj).Desc();
        ByteSink& s = m_w.Begin(EMR_EXTCREATEFONTINDIRECTW);
        s.U32(index);
        for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            s.I32(v);
        for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                       f.lfQuality, f.lfPitchAndFamily})
            s.U8(v);
        // The face name field has a fixed 64 bytes, 32 UTF-16 units. "Arial" takes 10 bytes and
        // gets 54 zeros; a name that encodes to more than 64 bytes is cut by the resize, and the
        // std::min keeps the unsigned subtraction from wrapping in that case.
        const size_t at = s.Size();
        s.Utf16(std::wstring(f.lfFaceName, std::find(f.lfFaceName, f.lfFaceName + LF_FACESIZE, L'\0')));
        s.Zeros(at + 2 * LF_FACESIZE - std::min(s.Size(), at + 2 * LF_FACESIZE));
        s.bytes.resize(at + 2 * LF_FACESIZE);
        m_w.End();
    }
    return index;
}

// An EMF names stock objects by a flag bit plus their number, so no create record is written and
// no handle is taken.
DWORD EmfRecorder::StockRecord(int stockIndex, const CGdiObject&) { return ENHMETA_STOCK_OBJECT | DWORD(stockIndex); }

void EmfRecorder::SelectRecord(DWORD index) { m_w.Words(EMR_SELECTOBJECT, {int32_t(index)}); }

void EmfRecorder::DeleteRecord(DWORD index)
{
    m_w.Words(EMR_DELETEOBJECT, {int32_t(index)});
    m_w.FreeHandle(index);
}

void EmfRecorder::MoveTo(int x, int y)
{
    m_w.Words(EMR_MOVETOEX, {x, y});
    // The line record stores only its end point, so the start has to be remembered here for
    // LineTo's bounds. Moving alone draws nothing and adds no box.
    m_pos = POINT{x, y};
}

void EmfRecorder::LineTo(int x, int y)
{
    m_w.Words(EMR_LINETO, {x, y});
    const POINT line[2] = {m_pos, POINT{x, y}};
    AddPoints(line, 2, true);
    m_pos = line[1];
}

void EmfRecorder::Points(DWORD type, const POINT* pts, int n, bool outlined)
{
    if (n < 1)
        return;
    ByteSink& s = m_w.Begin(type);
    const RECT box = PointsBox(pts, n);
    for (LONG v : {box.left, box.top, box.right, box.bottom})
        s.I32(v);
    s.I32(n);
    for (int i = 0; i < n; ++i) {
        s.I32(pts[i].x);
        s.I32(pts[i].y);
    }
    m_w.End();
    AddPoints(pts, n, outlined);
}

void EmfRecorder::Polyline(const POINT* pts, int n) { Points(EMR_POLYLINE, pts, n, true); }
void EmfRecorder::Polygon(const POINT* pts, int n) { Points(EMR_POLYGON, pts, n, true); }

void EmfRecorder::PolyPolygon(const POINT* pts, const INT* counts, int n)
{
    // Summed in 64 bits so that large counts do not overflow. The points of all polygons lie one
    // after another in pts: counts of 3 and 4 mean 7 points.
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += counts[i];
    if (n < 1 || total < 1)
        return;
    ByteSink& s = m_w.Begin(EMR_POLYPOLYGON);
    const RECT box = PointsBox(pts, int(total));
    for (LONG v : {box.left, box.top, box.right, box.bottom})
        s.I32(v);
    s.I32(n);
    s.I32(int32_t(total));
    for (int i = 0; i < n; ++i)
        s.I32(counts[i]);
    for (int64_t i = 0; i < total; ++i) {
        s.I32(pts[i].x);
        s.I32(pts[i].y);
    }
    m_w.End();
    AddPoints(pts, int(total), true);
}

// Without ends the record holds just the box; with them the start and end points follow it. For
// arcs, chords and pies the whole box is added to the bounds, which can be larger than the part
// actually drawn.
void EmfRecorder::BoxRecord(DWORD type, const RECT& b, const POINT* ends)
{
    if (ends)
        m_w.Words(type, {b.left, b.top, b.right, b.bottom, ends[0].x, ends[0].y, ends[1].x, ends[1].y});
    else
        m_w.Words(type, {b.left, b.top, b.right, b.bottom});
    AddBox(b, true);
}

void EmfRecorder::Rectangle(const RECT& box) { BoxRecord(EMR_RECTANGLE, box, nullptr); }
void EmfRecorder::Ellipse(const RECT& box) { BoxRecord(EMR_ELLIPSE, box, nullptr); }

void EmfRecorder::Arc(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(EMR_ARC, box, ends);
}

void EmfRecorder::Chord(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(EMR_CHORD, box, ends);
}

void EmfRecorder::Pie(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(EMR_PIE, box, ends);
}

void EmfRecorder::SetPixel(int x, int y, COLORREF color)
{
    m_w.Words(EMR_SETPIXELV, {x, y, int32_t(color)});
    const POINT p{x, y};
    // The pen plays no part in setting a pixel, so no pad is wanted.
    AddPoints(&p, 1, false);
}

// Gives an inclusive device box: x 10 and width 5 at a scale of 1 cover 10 to 14. The corners are
// sorted, so flipped axes and negative sizes work too, but a zero size leaves right one below
// left.
RECT EmfRecorder::DeviceBox(int x, int y, int w, int h) const
{
    POINT c[2] = {{x, y}, {x + w, y + h}};
    m_dc.LPtoDP(c, 2);
    return RECT{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x) - 1,
                std::max(c[0].y, c[1].y) - 1};
}

// The fill is recorded as a source-less BitBlt with PATCOPY, which paints with the selected brush.
// The former brush is selected again before the temporary one is deleted, so the file never
// deletes a brush while it is selected.
void EmfRecorder::FillRect(const RECT& box, const LOGBRUSH& brush)
{
    const DWORD temp = TempBrush(brush);
    const int w = box.right - box.left, h = box.bottom - box.top;
    BitBlt(box.left, box.top, w, h, nullptr, nullptr, PATCOPY);
    SelectRecord(Selected(1));
    DeleteRecord(temp);
}

void EmfRecorder::ExtTextOut(int x, int y, UINT options, const RECT* rect, const wchar_t* text, int n,
                             const INT* dx)
{
    if (n < 0)
        return;
    const std::vector<INT> adv = Advances(text, n, dx);
    // UTF-16 units and their advances: a pair's second unit advances by 0.
    std::wstring chars(text, size_t(n));
    std::vector<INT> unitDx;
    // Where wchar_t has 32 bits, one character can become two UTF-16 units, and the record needs
    // an advance for each unit. An A, an emoji and a B with advances 7, 12 and 7 give 7, 12, 0, 7,
    // so the total width is unchanged.
    for (int i = 0; i < n; ++i) {
        unitDx.push_back(adv[size_t(i)]);
        if (uint32_t(text[i]) > 0xFFFF)
            unitDx.push_back(0);
    }
    INT width = 0;
    for (INT a : adv)
        width += a;
    const int height = m_dc.GetTextExtent(text, n).cy;
    const RECT dev = DeviceBox(x, y, width, height);
    // With right and bottom below left and top, this stands for an empty rectangle when the caller
    // gives none.
    const RECT clip = rect ? *rect : RECT{0, 0, -1, -1};
    ByteSink& s = m_w.Begin(EMR_EXTTEXTOUTW);
    for (LONG v : {dev.left, dev.top, dev.right, dev.bottom})
        s.I32(v);
    s.U32(1); // GM_COMPATIBLE
    s.F32(0);
    s.F32(0);
    s.I32(x);
    s.I32(y);
    s.U32(uint32_t(unitDx.size()));
    // Counted from the start of the record: 8 bytes of type and size, then 68 bytes of fields up
    // to and including the advance offset, so the string follows directly.
    const size_t offString = 76;
    s.U32(offString);
    s.U32(options);
    for (LONG v : {clip.left, clip.top, clip.right, clip.bottom})
        s.I32(v);
    const size_t offDxAt = s.Size();
    // Holds the place of the advance offset, which depends on the string's length and padding.
    // Three units take 6 bytes, are padded to 8, and put the advances at 76 + 8 = 84.
    s.U32(0);
    s.Utf16(chars);
    s.Pad(4);
    // The sink can already hold earlier records while offsets count from this record's start. The
    // patched field sits 72 bytes into the record, which gives the start back.
    const size_t recordStart = offDxAt - 72;
    s.PatchU32(offDxAt, uint32_t(s.Size() - recordStart));
    for (INT d : unitDx)
        s.I32(d);
    m_w.End();
    // Text without extent, such as an empty string, would give a reversed box from DeviceBox, so
    // it is recorded but leaves the bounds alone.
    if (width > 0 && height > 0)
        AddDeviceBox(dev);
}

void EmfRecorder::BeginPath()
{
    m_w.Words(EMR_BEGINPATH, {});
    PathStarted();
}

// Only writes the record. The gathered box waits for the call that consumes the path, since that
// call decides whether the pen pad counts.
void EmfRecorder::EndPath() { m_w.Words(EMR_ENDPATH, {}); }

void EmfRecorder::AbortPath()
{
    m_w.Words(EMR_ABORTPATH, {});
    PathUsed(false);
}

void EmfRecorder::CloseFigure() { m_w.Words(EMR_CLOSEFIGURE, {}); }

void EmfRecorder::PathBounds(DWORD type, bool outlined)
{
    // Has to come first, so that the bounds written into the record already include this path.
    // They are the bounds of everything drawn so far, not of the path alone.
    PathUsed(outlined);
    const RECT b = HasBounds() ? Bounds() : RECT{0, 0, -1, -1};
    m_w.Words(type, {b.left, b.top, b.right, b.bottom});
}

void EmfRecorder::FillPath() { PathBounds(EMR_FILLPATH, false); }
void EmfRecorder::StrokePath() { PathBounds(EMR_STROKEPATH, true); }
void EmfRecorder::StrokeAndFillPath() { PathBounds(EMR_STROKEANDFILLPATH, true); }

void EmfRecorder::SelectClipPath(int mode)
{
    m_w.Words(EMR_SELECTCLIPPATH, {mode});
    PathUsed(false);
}

// A region size of 0 together with RGN_COPY removes the clipping instead of setting a region.
void EmfRecorder::ClearClip() { m_w.Words(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY}); }
void EmfRecorder::SetTextColor(COLORREF color) { m_w.Words(EMR_SETTEXTCOLOR, {int32_t(color)}); }
void EmfRecorder::SetBkColor(COLORREF color) { m_w.Words(EMR_SETBKCOLOR, {int32_t(color)}); }
void EmfRecorder::SetBkMode(int mode) { m_w.Words(EMR_SETBKMODE, {mode}); }
void EmfRecorder::SetROP2(int mode) { m_w.Words(EMR_SETROP2, {mode}); }
void EmfRecorder::SetPolyFillMode(int mode) { m_w.Words(EMR_SETPOLYFILLMODE, {mode}); }
void EmfRecorder::SetStretchBltMode(int mode) { m_w.Words(EMR_SETSTRETCHBLTMODE, {mode}); }
void EmfRecorder::SetMapMode(int mode) { m_w.Words(EMR_SETMAPMODE, {mode}); }
void EmfRecorder::SetWindowOrg(int x, int y) { m_w.Words(EMR_SETWINDOWORGEX, {x, y}); }
void EmfRecorder::SetWindowExt(int cx, int cy) { m_w.Words(EMR_SETWINDOWEXTEX, {cx, cy}); }
void EmfRecorder::SetViewportOrg(int x, int y) { m_w.Words(EMR_SETVIEWPORTORGEX, {x, y}); }
void EmfRecorder::SetViewportExt(int cx, int cy) { m_w.Words(EMR_SETVIEWPORTEXTEX, {cx, cy}); }

void EmfRecorder::SaveDC()
{
    m_w.Words(EMR_SAVEDC, {});
    ++m_depth;
}

void EmfRecorder::RestoreDC(int level)
{
    // The file holds relative levels only.
    const int rel = level < 0 ? level : level - m_depth - 1;
    // With three saved states, level 2 becomes 2 - 3 - 1 = -2, which pops two and leaves a depth
    // of 1. A level that is not on the stack is dropped, so m_depth never falls below zero and the
    // file never pops more than it saved.
    if (rel >= 0 || -rel > m_depth)
        return;
    m_w.Words(EMR_RESTOREDC, {rel});
    m_depth += rel;
}

void EmfRecorder::StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                                const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    ByteView header, rows;
    // A bitmap that fails the check leaves neither a record nor a trace in the bounds. It has to
    // be tested before Begin, as a begun record must be finished.
    if (!MetaDibParts(info, bits, header, rows))
        return;
    const RECT dev = DeviceBox(x, y, w, h);
    ByteSink& s = m_w.Begin(EMR_STRETCHDIBITS);
    for (LONG v : {dev.left, dev.top, dev.right, dev.bottom, x, y, xSrc, ySrc, wSrc, hSrc})
        s.I32(v);
    // The fixed part is 80 bytes: 8 of type and size, ten fields before this one and eight from
    // here on. The header follows at once and the rows after it, so a 40-byte header without a
    // colour table puts the rows at 120.
    s.U32(80);
    s.U32(uint32_t(header.size()));
    s.U32(uint32_t(80 + header.size()));
    s.U32(uint32_t(rows.size()));
    s.U32(usage);
    s.U32(rop);
    s.I32(w);
    s.I32(h);
    s.Raw(header.data(), header.size());
    s.Raw(rows.data(), rows.size());
    m_w.End();
    AddDeviceBox(dev);
}

namespace {

// The source fields the bit-block records share: origin (0, 0), the
// identity transform, background colour 0 and DIB_RGB_COLORS.
void PutSourceTransform(ByteSink& s)
{
    s.I32(0);
    s.I32(0);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        s.F32(f);
    s.U32(0); // background colour
    s.U32(DIB_RGB_COLORS);
}

} // namespace

void EmfRecorder::BitBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, DWORD rop)
{
    ByteView header, rows;
    const bool source = srcInfo != nullptr;
    if (source && !MetaDibParts(srcInfo, srcBits, header, rows))
        return;
    const RECT dev = DeviceBox(x, y, w, h);
    ByteSink& s = m_w.Begin(EMR_BITBLT);
    for (LONG v : {dev.left, dev.top, dev.right, dev.bottom, x, y, w, h})
        s.I32(v);
    s.U32(rop);
    PutSourceTransform(s);
    // The fixed part takes 100 bytes: 40 up to the destination size, 4 for rop, 40 from
    // PutSourceTransform and 16 for these four fields. Without a source both offsets and both
    // lengths are 0, since the views stay empty.
    s.U32(source ? 100 : 0);
    s.U32(uint32_t(header.size()));
    s.U32(source ? uint32_t(100 + header.size()) : 0);
    s.U32(uint32_t(rows.size()));
    if (source) {
        s.Raw(header.data(), header.size());
        s.Raw(rows.data(), rows.size());
    }
    m_w.End();
    AddDeviceBox(dev);
}

void EmfRecorder::StretchBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc,
                             int hSrc, DWORD rop)
{
    if (srcInfo == nullptr) {
        BitBlt(x, y, w, h, nullptr, nullptr, rop);
        return;
    }
    StretchDIBits(x, y, w, h, 0, 0, wSrc, hSrc, srcBits, srcInfo, DIB_RGB_COLORS, rop);
}

// Accepts only a 32-bit source that is used in its full size, because the rows are copied whole
// and nothing is cropped. Otherwise it returns false with nothing written.
bool EmfRecorder::AlphaBlend(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc,
                             int hSrc, BLENDFUNCTION blend)
{
    if (!srcInfo || !srcBits || srcInfo->bmiHeader.biBitCount != 32 || srcInfo->bmiHeader.biWidth != wSrc
        || std::abs(srcInfo->bmiHeader.biHeight) != hSrc || wSrc < 1 || hSrc < 1)
        return false;
    // Windows tools expect the bottom-up form of the source.
    const size_t rowBytes = size_t(wSrc) * 4;
    const bool topDown = srcInfo->bmiHeader.biHeight < 0;
    // A fresh header with a positive height replaces the caller's, so the record is bottom-up
    // whatever the order of the source.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = wSrc;
    header.biHeight = hSrc;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(rowBytes * size_t(hSrc));
    // BitBlt's 100 bytes, with the blend settings in place of rop, plus 8 for the source width and
    // height at the end. With the 40-byte header the pixels start at 148.
    constexpr uint32_t kFixed = 108;
    const RECT dev = DeviceBox(x, y, w, h);
    ByteSink& s = m_w.Begin(EMR_ALPHABLEND);
    for (LONG v : {dev.left, dev.top, dev.right, dev.bottom, x, y, w, h})
        s.I32(v);
    for (BYTE b : {blend.BlendOp, blend.BlendFlags, blend.SourceConstantAlpha, blend.AlphaFormat})
        s.U8(b);
    PutSourceTransform(s);
    s.U32(kFixed);
    s.U32(uint32_t(sizeof header));
    s.U32(uint32_t(kFixed + sizeof header));
    s.U32(header.biSizeImage);
    s.I32(wSrc);
    s.I32(hSrc);
    s.Raw(&header, sizeof header);
    const auto* rows = static_cast<const uint8_t*>(srcBits);
    // Rows of a top-down source are written last to first: for three rows the order is 2, 1, 0. At
    // 32 bits per pixel a row is already a multiple of 4 bytes and needs no padding.
    for (int r = 0; r < hSrc; ++r)
        s.Raw(rows + size_t(topDown ? hSrc - 1 - r : r) * rowBytes, rowBytes);
    m_w.End();
    AddDeviceBox(dev);
    return true;
}

// ---- WMF

WmfRecorder::WmfRecorder(CDC& dc) : MetaRecorder(dc) {}

void WmfRecorder::AddDeviceBox(const RECT& box)
{
    // The first box is taken as it is; a union with the empty starting value would stretch the
    // bounds to the origin.
    m_bounds = m_hasBounds ? Union(m_bounds, box) : box;
    m_hasBounds = true;
}

DWORD WmfRecorder::CreateRecord(const CGdiObject& obj)
{
    const WORD index = m_w.NewObject();
    if (obj.GetObjectType() == OBJ_PEN) {
        const LOGPEN& p = static_cast<const CPen&>(obj).Desc();
        ByteSink& s = m_w.Begin(META_CREATEPENINDIRECT);
        s.U16(uint16_t(p.lopnStyle));
        s.I16(Short(p.lopnWidth.x));
        s.I16(Short(p.lopnWidth.y));
        s.U32(p.lopnColor);
    } else if (obj.GetObjectType() == OBJ_BRUSH) {
        const LOGBRUSH& b = static_cast<const CBrush&>(obj).Desc();
        ByteSink& s = m_w.Begin(META_CREATEBRUSHINDIRECT);
        s.U16(uint16_t(b.lbStyle));
        s.U32(b.lbColor);
        s.U16(uint16_t(b.lbHatch));
    } else {
        const LOGFONTW& f = static_cast<const CFont&>(obj).Desc();
        ByteSink& s = m_w.Begin(META_CREATEFONTINDIRECT);
        for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            s.I16(Short(v));
        for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                       f.lfQuality, f.lfPitchAndFamily})
            s.U8(v);
        std::string face =
            WideToAnsi(std::wstring(f.lfFaceName, std::find(f.lfFaceName, f.lfFaceName + LF_FACESIZE, L'\0')));
        // The field has 32 bytes including the terminator written below. The resize does both
        // jobs: it cuts longer names to 31 bytes and fills shorter ones with zeros.
        face.resize(31);
        s.Raw(face.data(), face.size());
        s.U8(0);
    }
    m_w.End();
    return index;
}

DWORD WmfRecorder::StockRecord(int stockIndex, const CGdiObject& obj)
{
    // A WMF has no stock objects: each is made once and kept.
    const auto it = m_stock.find(stockIndex);
    if (it != m_stock.end())
        return it->second;
    const DWORD index = CreateRecord(obj);
    m_stock.emplace(stockIndex, index);
    return index;
}

void WmfRecorder::SelectRecord(DWORD index) { m_w.Words(META_SELECTOBJECT, {int(index)}); }

void WmfRecorder::DeleteRecord(DWORD index)
{
    m_w.Words(META_DELETEOBJECT, {int(index)});
    m_w.FreeObject(WORD(index));
}

void WmfRecorder::MoveTo(int x, int y)
{
    // WMF parameters run in reverse order, so y comes before x here and in the other records. The
    // position is kept unclamped for the bounds, though the file holds only 16 bits.
    m_w.Words(META_MOVETO, {Short(y), Short(x)});
    m_pos = POINT{x, y};
}

void WmfRecorder::LineTo(int x, int y)
{
    m_w.Words(META_LINETO, {Short(y), Short(x)});
    const POINT line[2] = {m_pos, POINT{x, y}};
    AddPoints(line, 2, true);
    m_pos = line[1];
}

void WmfRecorder::Points(WORD fn, const POINT* pts, int n, bool outlined)
{
    // The count is a signed 16-bit field, so a list of more than 32,767 points is left out
    // entirely rather than recorded with a wrong count.
    if (n < 1 || n > 0x7FFF)
        return;
    ByteSink& s = m_w.Begin(fn);
    s.I16(n);
    for (int i = 0; i < n; ++i) {
        s.I16(Short(pts[i].x));
        s.I16(Short(pts[i].y));
    }
    m_w.End();
    AddPoints(pts, n, outlined);
}

void WmfRecorder::Polyline(const POINT* pts, int n) { Points(META_POLYLINE, pts, n, true); }
void WmfRecorder::Polygon(const POINT* pts, int n) { Points(META_POLYGON, pts, n, true); }

void WmfRecorder::PolyPolygon(const POINT* pts, const INT* counts, int n)
{
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += counts[i];
    // Both the number of polygons and the total of their points must fit 16 bits. With no count
    // negative, the limit on the total also keeps each single count in range.
    if (n < 1 || n > 0x7FFF || total < 1 || total > 0x7FFF)
        return;
    ByteSink& s = m_w.Begin(META_POLYPOLYGON);
    s.I16(n);
    for (int i = 0; i < n; ++i)
        s.I16(counts[i]);
    for (int64_t i = 0; i < total; ++i) {
        s.I16(Short(pts[i].x));
        s.I16(Short(pts[i].y));
    }
    m_w.End();
    AddPoints(pts, int(total), true);
}

void WmfRecorder::BoxRecord(WORD fn, const RECT& b, const POINT* ends)
{
    // The exact reverse of the EMF layout: end point, start point, then bottom, right, top and
    // left.
    if (ends)
        m_w.Words(fn, {Short(ends[1].y), Short(ends[1].x), Short(ends[0].y), Short(ends[0].x), Short(b.bottom),
                       Short(b.right), Short(b.top), Short(b.left)});
    else
        m_w.Words(fn, {Short(b.bottom), Short(b.right), Short(b.top), Short(b.left)});
    AddBox(b, true);
}

void WmfRecorder::Rectangle(const RECT& box) { BoxRecord(META_RECTANGLE, box, nullptr); }
void WmfRecorder::Ellipse(const RECT& box) { BoxRecord(META_ELLIPSE, box, nullptr); }

void WmfRecorder::Arc(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(META_ARC, box, ends);
}

void WmfRecorder::Chord(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(META_CHORD, box, ends);
}

void WmfRecorder::Pie(const RECT& box, POINT start, POINT end)
{
    const POINT ends[2] = {start, end};
    BoxRecord(META_PIE, box, ends);
}

void WmfRecorder::SetPixel(int x, int y, COLORREF color)
{
    ByteSink& s = m_w.Begin(META_SETPIXEL);
    // The colour takes 32 bits, so the record is put together field by field instead of as a list
    // of 16-bit words.
    s.U32(color);
    s.I16(Short(y));
    s.I16(Short(x));
    m_w.End();
    const POINT p{x, y};
    AddPoints(&p, 1, false);
}

void WmfRecorder::FillRect(const RECT& box, const LOGBRUSH& brush)
{
    const DWORD temp = TempBrush(brush);
    BitBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, nullptr, nullptr, PATCOPY);
    // If no brush was ever selected, Selected may first write the create record of the stock
    // brush. That happens while the argument is evaluated, so the record stands complete before
    // the select record that uses it.
    SelectRecord(Selected(1));
    DeleteRecord(temp);
}

void WmfRecorder::ExtTextOut(int x, int y, UINT options, const RECT* rect, const wchar_t* text, int n, const INT*)
{
    if (n < 0)
        return;
    // The file stores code page bytes, so the count written below is that of the converted bytes,
    // which can differ from n. Anything past 32,767 bytes is cut to fit the 16-bit count.
    std::string bytes = WideToAnsi(std::wstring_view(text, size_t(n)));
    if (bytes.size() > 0x7FFF)
        bytes.resize(0x7FFF);
    // The rectangle is present only when the options ask for an opaque or clipped box, and a
    // reader tells from those flags whether to expect it. Without it the options are written as 0,
    // so the two cannot disagree.
    const bool boxed = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    ByteSink& s = m_w.Begin(META_EXTTEXTOUT);
    s.I16(Short(y));
    s.I16(Short(x));
    s.I16(int(bytes.size()));
    s.U16(uint16_t(boxed ? options : 0));
    if (boxed)
        for (LONG v : {rect->left, rect->top, rect->right, rect->bottom})
            s.I16(Short(v));
    s.Raw(bytes.data(), bytes.size());
    m_w.End();
    // The caller's advances are not recorded, so the box uses the measured width of the text
    // rather than their sum.
    const CSize ext = m_dc.GetTextExtent(text, n);
    AddBox(RECT{x, y, x + ext.cx, y + ext.cy}, false);
}

void WmfRecorder::SetTextColor(COLORREF color)
{
    ByteSink& s = m_w.Begin(META_SETTEXTCOLOR);
    s.U32(color);
    m_w.End();
}

void WmfRecorder::SetBkColor(COLORREF color)
{
    ByteSink& s = m_w.Begin(META_SETBKCOLOR);
    s.U32(color);
    m_w.End();
}

void WmfRecorder::SetBkMode(int mode) { m_w.Words(META_SETBKMODE, {mode}); }
void WmfRecorder::SetROP2(int mode) { m_w.Words(META_SETROP2, {mode}); }
void WmfRecorder::SetPolyFillMode(int mode) { m_w.Words(META_SETPOLYFILLMODE, {mode}); }
void WmfRecorder::SetStretchBltMode(int mode) { m_w.Words(META_SETSTRETCHBLTMODE, {mode}); }
void WmfRecorder::SetMapMode(int mode) { m_w.Words(META_SETMAPMODE, {mode}); }
void WmfRecorder::SetWindowOrg(int x, int y) { m_w.Words(META_SETWINDOWORG, {Short(y), Short(x)}); }
void WmfRecorder::SetWindowExt(int cx, int cy) { m_w.Words(META_SETWINDOWEXT, {Short(cy), Short(cx)}); }
void WmfRecorder::SetViewportOrg(int x, int y) { m_w.Words(META_SETVIEWPORTORG, {Short(y), Short(x)}); }
void WmfRecorder::SetViewportExt(int cx, int cy) { m_w.Words(META_SETVIEWPORTEXT, {Short(cy), Short(cx)}); }
void WmfRecorder::SaveDC() { m_w.Words(META_SAVEDC, {}); }
void WmfRecorder::RestoreDC(int level) { m_w.Words(META_RESTOREDC, {Short(level)}); }

void WmfRecorder::StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                                const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    ByteView header, rows;
    if (!MetaDibParts(info, bits, header, rows))
        return;
    ByteSink& s = m_w.Begin(META_STRETCHDIB);
    s.U32(rop);
    s.U16(uint16_t(usage));
    // Reversed order again, source before destination. The record has no offset fields: header,
    // colour table and rows simply follow, so a reader must work out from the header where the
    // rows begin.
    for (int v : {hSrc, wSrc, ySrc, xSrc, h, w, y, x})
        s.I16(Short(v));
    s.Raw(header.data(), header.size());
    s.Raw(rows.data(), rows.size());
    m_w.End();
    AddBox(RECT{x, y, x + w, y + h}, false);
}

void WmfRecorder::BitBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, DWORD rop)
{
    // With a source this is a stretch from (0, 0) at equal source and destination sizes. Only the
    // source-less case, which FillRect relies on, gets the pattern record below.
    if (srcInfo != nullptr) {
        StretchDIBits(x, y, w, h, 0, 0, w, h, srcBits, srcInfo, DIB_RGB_COLORS, rop);
        return;
    }
    ByteSink& s = m_w.Begin(META_PATBLT);
    s.U32(rop);
    for (int v : {h, w, y, x})
        s.I16(Short(v));
    m_w.End();
    AddBox(RECT{x, y, x + w, y + h}, false);
}

void WmfRecorder::StretchBlt(int x, int y, int w, int h, const BITMAPINFO* srcInfo, const void* srcBits, int wSrc,
                             int hSrc, DWORD rop)
{
    // Without a source there is nothing to scale, so wSrc and hSrc are ignored and the call
    // becomes a pattern fill.
    if (srcInfo == nullptr) {
        BitBlt(x, y, w, h, nullptr, nullptr, rop);
        return;
    }
    StretchDIBits(x, y, w, h, 0, 0, wSrc, hSrc, srcBits, srcInfo, DIB_RGB_COLORS, rop);
}
