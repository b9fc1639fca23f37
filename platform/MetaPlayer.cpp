/*
 * Replays metafile records as calls on a drawing context. PlayEmf and PlayWmf each take one
 * record, sort it by type and read its fields at fixed offsets, and both formats meet in the
 * shared Shape, Poly, Text and Dib. For EMF the player keeps a page mapping of its own and
 * converts points itself, while WMF coordinates go through unchanged and mapping records are set
 * on the context. Created objects live in numbered slots that later records refer to, so records
 * must be played in file order.
 */
#include "platform/MetaPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Rle8.h"

namespace {

enum ShapeKinds { kRectangle, kEllipse, kArc, kChord, kPie };
// The record types of the shapes, in the order of ShapeKinds.
constexpr std::array<uint32_t, 5> kEmfShapes{EMR_RECTANGLE, EMR_ELLIPSE, EMR_ARC, EMR_CHORD, EMR_PIE};
constexpr std::array<uint32_t, 5> kWmfShapes{META_RECTANGLE, META_ELLIPSE, META_ARC, META_CHORD, META_PIE};

// The index found is used as a ShapeKinds value, so both tables must keep that order. A type that
// is not in the table gives 5, for which Shape draws nothing.
int ShapeKind(uint32_t type, const std::array<uint32_t, 5>& types)
{
    return int(std::find(types.begin(), types.end(), type) - types.begin());
}
enum PolyKind { kPolyline, kPolygon, kPolyPolygon };

constexpr size_t kMaxHandles = 65535;

LONG Round(double v)
{
    // Coordinates and widths from a file stay within 2^23 pixels, where
    // the painting below computes sizes without overflow.
    return LONG(std::lround(std::clamp(v, -8388608.0, 8388608.0)));
}

// The result indexes m_original, m_current and m_replaced. Other kinds of object give -1, and
// Select ignores them.
int KindSlot(UINT type) { return type == OBJ_PEN ? 0 : type == OBJ_BRUSH ? 1 : type == OBJ_FONT ? 2 : -1; }

// A zero extent counts as no scaling, which avoids a division by zero.
double Ratio(double num, double den) { return den == 0 ? 1 : num / den; }

} // namespace

namespace {

// The page scale of one axis: MM_ANISOTROPIC as set, MM_ISOTROPIC the
// smaller of the two axes' magnitudes with this axis's sign, else 1.
double AxisScale(int mode, double vp, double win, double vpOther, double winOther)
{
    if (mode == MM_ANISOTROPIC)
        return Ratio(vp, win);
    // With x at 200 / 100 = 2 and y at -300 / 100 = -3, the smaller magnitude is 2, so x scales by
    // 2 and y by -2.
    if (mode == MM_ISOTROPIC)
        return std::copysign(std::min(std::fabs(Ratio(vp, win)), std::fabs(Ratio(vpOther, winOther))),
                             Ratio(vp, win));
    return 1;
}

} // namespace

double MetaPageMap::ScaleX() const { return AxisScale(mode, vpExtX, winExtX, vpExtY, winExtY); }
// The arguments are those of ScaleX with the axes swapped, so that in isotropic mode both come out
// with the same magnitude.
double MetaPageMap::ScaleY() const { return AxisScale(mode, vpExtY, winExtY, vpExtX, winExtX); }

MetaPlayer::MetaPlayer(CDC& dc, const MetaTransform& frame, size_t handles, bool emf)
    : m_dc(dc), m_frame(frame), m_emf(emf)
{
    // The table is sized once from the handle count in the header, capped so that a file cannot
    // claim more than 65535 slots. No record makes it grow.
    m_objects.resize(std::min(handles, kMaxHandles));
    // Taken before the first record is played, so it holds the caller's settings.
    m_state = TargetState{dc.GetTextColor(), dc.GetBkColor(), dc.GetBkMode(), dc.GetPolyFillMode(),
                          dc.GetROP2(),      dc.GetStretchBltMode()};
}

MetaPlayer::~MetaPlayer()
{
    // An EMF leaves the context as it found it; a WMF's settings stay, as
    // the caller's mapping around PlayMetaFile relies on.
    if (m_emf) {
        // Levels the file saved but did not restore are undone first. Done later, the restore
        // could overwrite the settings and objects put back below.
        if (!m_saved.empty())
            m_dc.RestoreDC(-int(m_saved.size()));
        RestoreState();
    }
    // The context must let go of the player's objects before the members that own them are
    // destroyed. This runs for WMF as well, and kinds that were never replaced are skipped.
    for (int k = 0; k < 3; ++k)
        if (m_replaced[k] && m_original[k] != nullptr && m_current[k] != m_original[k])
            m_dc.SelectObject(m_original[k]);
}

void MetaPlayer::RestoreState()
{
    // Only what changed is set again, so that a recording target records
    // nothing more than the file did.
    const TargetState& s = m_state;
    if (m_dc.GetTextColor() != s.textColor)
        m_dc.SetTextColor(s.textColor);
    if (m_dc.GetBkColor() != s.bkColor)
        m_dc.SetBkColor(s.bkColor);
    if (m_dc.GetBkMode() != s.bkMode)
        m_dc.SetBkMode(s.bkMode);
    if (m_dc.GetPolyFillMode() != s.fillMode)
        m_dc.SetPolyFillMode(s.fillMode);
    if (m_dc.GetROP2() != s.rop2)
        m_dc.SetROP2(s.rop2);
    if (m_dc.GetStretchBltMode() != s.stretchMode)
        m_dc.SetStretchBltMode(s.stretchMode);
}

// EMF points go from window to viewport by the page map, then to the target by the frame. With
// window origin 10, page scale 2, viewport origin 5, frame scale 0.5 and shift 100, x = 30 gives
// (30 - 10) * 2 + 5 = 45, then 45 * 0.5 + 100 = 122.5, rounded to 123.
POINT MetaPlayer::Pt(double x, double y) const
{
    if (!m_emf)
        return POINT{Round(x), Round(y)};
    const double px = (x - m_page.winOrgX) * m_page.ScaleX() + m_page.vpOrgX;
    const double py = (y - m_page.winOrgY) * m_page.ScaleY() + m_page.vpOrgY;
    return POINT{Round(px * m_frame.sx + m_frame.dx), Round(py * m_frame.sy + m_frame.dy)};
}

// The corners are mapped one by one and not sorted, so in a mirrored picture right can be smaller
// than left.
RECT MetaPlayer::Box(double l, double t, double r, double b) const
{
    const POINT a = Pt(l, t);
    const POINT z = Pt(r, b);
    return RECT{a.x, a.y, z.x, z.y};
}

// Pen widths and font sizes need a factor without a sign; mirroring shows only in the mapped
// points. WMF sizes stay as they are.
double MetaPlayer::ScaleX() const { return m_emf ? std::fabs(m_page.ScaleX() * m_frame.sx) : 1; }
double MetaPlayer::ScaleY() const { return m_emf ? std::fabs(m_page.ScaleY() * m_frame.sy) : 1; }

CGdiObject* MetaPlayer::Slot(size_t index) const
{
    // Null stands for an empty slot and for an index past the table alike, and Select takes null
    // as nothing to do.
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
}

void MetaPlayer::Store(size_t index, std::unique_ptr<CGdiObject> obj)
{
    // Index 0 of an EMF handle table stands for the metafile itself, so no object may go there.
    // WMF counts from 0 and therefore fills its slots without this method.
    if (index == 0 || index >= m_objects.size())
        return;
    Delete(index);
    m_objects[index] = std::move(obj);
}

void MetaPlayer::Select(CGdiObject* obj)
{
    const int k = obj ? KindSlot(obj->GetObjectType()) : -1;
    if (k < 0)
        return;
    CGdiObject* before = m_dc.SelectObject(obj);
    // The object replaced first is the caller's, which the destructor selects again, so later
    // selections must not overwrite it.
    if (!m_replaced[k]) {
        m_original[k] = before;
        m_replaced[k] = true;
    }
    m_current[k] = obj;
}

void MetaPlayer::Delete(size_t index)
{
    CGdiObject* obj = Slot(index);
    if (obj == nullptr)
        return;
    // The dc still names a selected object: it lives on until playing ends.
    if (std::find(std::begin(m_current), std::end(m_current), obj) != std::end(m_current))
        m_retired.push_back(std::move(m_objects[index]));
    // After the move into m_retired the slot is already empty and this does nothing; otherwise it
    // frees the object.
    m_objects[index].reset();
}

LOGPEN MetaPlayer::ScaledPen(LOGPEN pen) const
{
    // A pen has a single width, so uneven scales are averaged: width 3 at scales 2 and 4 gives 3 *
    // 6 / 2 = 9. The sign in the file is dropped.
    pen.lopnWidth.x = Round(std::fabs(double(pen.lopnWidth.x)) * (ScaleX() + ScaleY()) / 2);
    pen.lopnWidth.y = 0;
    return pen;
}

LOGFONTW MetaPlayer::ScaledFont(LOGFONTW font) const
{
    // The factor has no sign, so a negative height, which asks for character height and not cell
    // height, keeps its meaning: -12 at scale 1.5 gives -18.
    font.lfHeight = Round(font.lfHeight * ScaleY());
    font.lfWidth = Round(font.lfWidth * ScaleX());
    // Weights run from 0 to 1000 and angles (tenths of degrees) repeat
    // every 3600; a file may hold any number.
    font.lfWeight = std::clamp<LONG>(font.lfWeight, 0, 1000);
    font.lfEscapement %= 3600;
    font.lfOrientation %= 3600;
    return font;
}

// ---- shared drawing

void MetaPlayer::Shape(int kind, const RECT& b, const POINT* ends)
{
    // Arc, chord and pie take ends[0] as the start and ends[1] as the end of the curve; rectangle
    // and ellipse do not look at ends.
    switch (kind) {
    case kRectangle:
        m_dc.Rectangle(b.left, b.top, b.right, b.bottom);
        break;
    case kEllipse:
        m_dc.Ellipse(b.left, b.top, b.right, b.bottom);
        break;
    case kArc:
        m_dc.Arc(b.left, b.top, b.right, b.bottom, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
        break;
    case kChord:
        m_dc.Chord(b.left, b.top, b.right, b.bottom, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
        break;
    case kPie:
        m_dc.Pie(b.left, b.top, b.right, b.bottom, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
        break;
    }
}

void MetaPlayer::Poly(int kind, std::vector<POINT>& pts, const std::vector<INT>& counts)
{
    // The points are converted in place, so pts holds target units afterwards. Only the
    // polypolygon uses counts, and both callers leave it empty for the other kinds.
    for (POINT& p : pts)
        p = Pt(p.x, p.y);
    if (kind == kPolyline)
        m_dc.Polyline(pts.data(), int(pts.size()));
    else if (kind == kPolygon)
        m_dc.Polygon(pts.data(), int(pts.size()));
    else
        m_dc.PolyPolygon(pts.data(), counts.data(), int(counts.size()));
}

void MetaPlayer::Text(double x, double y, const std::wstring& text)
{
    // The context spaces text by its font (scaled with the picture), so the
    // file's advances are not needed.
    const POINT at = Pt(x, y);
    m_dc.TextOut(at.x, at.y, text.c_str(), int(text.size()));
}

// Checks that a bitmap's header, colour table and pixel bytes agree before a drawing call reads by
// that header. Width and height are held in 64 bits, so that negating the height and multiplying
// the two cannot overflow. A header cut short reads as zeros and fails at the ok() test.
bool CheckMetaDib(const ByteView& bmi, const ByteView& bits)
{
    const uint32_t size = bmi.U32(0);
    const int64_t w = bmi.I32(4);
    const int64_t h = bmi.I32(8);
    const uint16_t planes = bmi.U16(12);
    const uint16_t bitCount = bmi.U16(14);
    const uint32_t compression = bmi.U32(16);
    const uint32_t used = bmi.U32(32);
    // Run-length data is accepted only with 8 bits and a positive height, that is, with rows
    // stored bottom-up. Any other compression except BI_RGB is refused.
    const bool rle = compression == BI_RLE8 && bitCount == 8 && h > 0;
    if (!bmi.ok() || size < 40 || size > bmi.size() || w <= 0 || h == 0 || planes != 1 ||
        (compression != BI_RGB && !rle))
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    const uint64_t rows = uint64_t(h < 0 ? -h : h);
    if (uint64_t(w) * rows > kMetaDibMaxPixels)
        return false;
    // Up to 8 bits a count of zero means a full table, 16 entries for 4 bits and 256 for 8; with
    // more bits it means no table. The entries take 4 bytes each and follow the header, which is
    // where they are tested below.
    const uint64_t colours = bitCount <= 8 ? (used ? used : 1u << bitCount) : used;
    if (colours > (uint64_t(1) << bitCount) && bitCount <= 8)
        return false;
    if (!bmi.HasItems(size, colours, 4))
        return false;
    // A pair of bytes paints at most 255 pixels: a picture the runs cannot
    // fill is refused rather than allocated.
    if (rle)
        return bmi.U32(20) <= bits.size() && uint64_t(w) * rows <= 128 * uint64_t(bmi.U32(20));
    // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes.
    const uint64_t stride = (uint64_t(w) * bitCount + 31) / 32 * 4;
    return stride * rows <= bits.size();
}

void MetaPlayer::Dib(const RECT& dest, int xSrc, int ySrc, int cxSrc, int cySrc, const ByteView& bmi,
                     const ByteView& bits, UINT usage, DWORD rop)
{
    if (!CheckMetaDib(bmi, bits))
        return;
    // An aligned copy: the header is read as a structure.
    std::vector<uint32_t> info((bmi.size() + 3) / 4 + 1, 0);
    // The buffer is rounded up and has a spare word: 42 bytes of header get (42 + 3) / 4 + 1 = 12
    // words, and what lies behind the copied bytes stays zero.
    std::memcpy(info.data(), bmi.data(), bmi.size());
    // The size is the difference of two mapped corners, so a mirrored destination passes on a
    // negative width or height.
    m_dc.StretchDIBits(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, xSrc, ySrc, cxSrc,
                       cySrc, bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), usage, rop);
}

// ---- EMF

void MetaPlayer::PlayEmf(const EmfRecord& rec)
{
    const ByteView& v = rec.bytes;
    // Fields outside a short record read as 0, so each case has to test ok() or the size before it
    // acts; otherwise a cut record would draw at made-up places.
    switch (rec.type) {
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
        EmfShape(rec.type, v);
        return;
    case EMR_POLYLINE:
    case EMR_POLYGON:
    case EMR_POLYPOLYGON:
        EmfPoly(rec.type, v);
        return;
    case EMR_EXTTEXTOUTW:
        EmfText(v);
        return;
    case EMR_EXTCREATEFONTINDIRECTW:
        EmfFont(v);
        return;
    case EMR_CREATEPEN: {
        LOGPEN pen{v.U32(12), POINT{v.I32(16), v.I32(20)}, v.U32(24)};
        auto obj = std::make_unique<CPen>();
        const LOGPEN scaled = ScaledPen(pen);
        // The slot number at 8 needs no test of its own, since the read at 24 has already shown
        // that the record is long enough.
        if (v.ok() && obj->CreatePenIndirect(&scaled))
            Store(v.U32(8), std::move(obj));
        return;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH brush{v.U32(12), v.U32(16), v.U32(20)};
        auto obj = std::make_unique<CBrush>();
        if (v.ok() && obj->CreateBrushIndirect(&brush))
            Store(v.U32(8), std::move(obj));
        return;
    }
    case EMR_SELECTOBJECT: {
        const uint32_t index = v.U32(8);
        // The high bit marks a stock object, so 0x80000007 asks for stock number 7. Without that
        // bit the number is a slot of this player.
        if (v.ok())
            Select(index & ENHMETA_STOCK_OBJECT ? GetStockObject(int(index & 0x7FFFFFFF)) : Slot(index));
        return;
    }
    case EMR_DELETEOBJECT:
        if (v.size() >= 12)
            Delete(v.U32(8));
        return;
    case EMR_MOVETOEX:
    case EMR_LINETO: {
        const POINT p = Pt(v.I32(8), v.I32(12));
        if (!v.ok())
            return;
        if (rec.type == EMR_MOVETOEX)
            m_dc.MoveTo(p.x, p.y);
        else
            m_dc.LineTo(p.x, p.y);
        return;
    }
    case EMR_SETPIXELV: {
        const POINT p = Pt(v.I32(8), v.I32(12));
        const COLORREF c = v.U32(16);
        if (v.ok())
            m_dc.SetPixel(p.x, p.y, c);
        return;
    }
    case EMR_STRETCHDIBITS:
        EmfStretchDib(v);
        return;
    case EMR_BITBLT:
        EmfBitBlt(v);
        return;
    case EMR_ALPHABLEND:
        EmfAlphaBlend(v);
        return;
    default:
        break;
    }
    // EmfState reports whether the type was one of its own. If not, the other two both look at it,
    // and each passes over types it does not know, so an unknown record changes nothing.
    if (!EmfState(rec.type, v)) {
        EmfMapping(rec.type, v);
        EmfPath(rec.type, v);
    }
}

void MetaPlayer::EmfShape(DWORD type, const ByteView& v)
{
    const RECT box = Box(v.I32(8), v.I32(12), v.I32(16), v.I32(20));
    POINT ends[2] = {};
    // Only curved shapes carry the two points at 24 to 39. Reading them for a rectangle, which
    // ends at 24, would clear ok() and lose the shape.
    const bool arc = type != EMR_RECTANGLE && type != EMR_ELLIPSE;
    if (arc) {
        ends[0] = Pt(v.I32(24), v.I32(28));
        ends[1] = Pt(v.I32(32), v.I32(36));
    }
    if (!v.ok())
        return;
    Shape(ShapeKind(type, kEmfShapes), box, ends);
}

void MetaPlayer::EmfPoly(DWORD type, const ByteView& v)
{
    // A single poly has its point count at 24 and its points from 28. A polypolygon has the number
    // of polygons at 24, the number of points at 28, then one length per polygon from 32, and the
    // points behind those.
    const bool multi = type == EMR_POLYPOLYGON;
    const uint32_t polys = multi ? v.U32(24) : 1;
    const uint32_t count = v.U32(multi ? 28 : 24);
    const size_t countsAt = multi ? 32 : 28;
    if (!v.ok() || !v.HasItems(countsAt, multi ? polys : 0, 4))
        return;
    const size_t ptsAt = countsAt + (multi ? size_t(polys) * 4 : 0);
    // The count comes from the file, so it is held against the bytes present before a vector of
    // that size is made.
    if (!v.HasItems(ptsAt, count, 8))
        return;
    std::vector<INT> counts;
    uint64_t total = 0;
    for (uint32_t i = 0; multi && i < polys; ++i) {
        counts.push_back(v.I32(countsAt + 4 * i));
        if (counts.back() < 0)
            return;
        total += uint32_t(counts.back());
    }
    // PolyPolygon walks pts by these lengths, so their sum must not exceed the points read: with
    // count 7, lengths 3 and 4 pass while 3 and 5 are refused. The sum is kept in 64 bits so that
    // it cannot wrap.
    if (multi && total > count)
        return;
    std::vector<POINT> pts(count);
    for (uint32_t i = 0; i < count; ++i)
        pts[i] = POINT{v.I32(ptsAt + 8 * i), v.I32(ptsAt + 8 * i + 4)};
    Poly(multi ? kPolyPolygon : type == EMR_POLYLINE ? kPolyline : kPolygon, pts, counts);
}

void MetaPlayer::EmfText(const ByteView& v)
{
    const int32_t x = v.I32(36), y = v.I32(40);
    const uint32_t n = v.U32(44), offString = v.U32(48);
    // offString counts bytes from the start of the record, while n counts 16-bit units. The range
    // is tested before a string is built.
    if (!v.ok() || !v.HasItems(offString, n, 2))
        return;
    Text(x, y, v.Utf16(offString, n));
}

void MetaPlayer::EmfFont(const ByteView& v)
{
    LOGFONTW f;
    f.lfHeight = v.I32(12);
    f.lfWidth = v.I32(16);
    f.lfEscapement = v.I32(20);
    f.lfOrientation = v.I32(24);
    f.lfWeight = v.I32(28);
    f.lfItalic = v.U8(32);
    f.lfUnderline = v.U8(33);
    f.lfStrikeOut = v.U8(34);
    f.lfCharSet = v.U8(35);
    f.lfOutPrecision = v.U8(36);
    f.lfClipPrecision = v.U8(37);
    f.lfQuality = v.U8(38);
    f.lfPitchAndFamily = v.U8(39);
    const std::wstring face = v.Utf16(40, LF_FACESIZE);
    if (!v.ok())
        return;
    // The name ends at its first zero. If there is none, find returns npos and the min brings that
    // down to the full field, which the copy then cuts by one character.
    const size_t n = std::min<size_t>(face.find(L'\0'), face.size());
    std::copy_n(face.begin(), std::min<size_t>(n, LF_FACESIZE - 1), f.lfFaceName);
    const LOGFONTW scaled = ScaledFont(f);
    auto obj = std::make_unique<CFont>();
    if (obj->CreateFontIndirect(&scaled))
        Store(v.U32(8), std::move(obj));
}

bool MetaPlayer::EmfState(DWORD type, const ByteView& v)
{
    if (type == EMR_SAVEDC) {
        // The page map belongs to the player and not to the context, so SaveDC does not cover it
        // and it needs a stack of its own.
        if (m_saved.size() < kMaxHandles)
            m_saved.push_back(m_page);
        m_dc.SaveDC();
        return true;
    }
    if (type != EMR_SETTEXTCOLOR && type != EMR_SETBKCOLOR && type != EMR_SETBKMODE &&
        type != EMR_SETPOLYFILLMODE && type != EMR_SETROP2 && type != EMR_SETSTRETCHBLTMODE &&
        type != EMR_SETTEXTALIGN && type != EMR_RESTOREDC)
        return false;
    // The type is known but the record is too short to use. True still tells the caller that no
    // other helper need look at it.
    if (!v.Has(8, 4))
        return true;
    const uint32_t value = v.U32(8);
    switch (type) {
    case EMR_SETTEXTCOLOR:
        m_dc.SetTextColor(value);
        break;
    case EMR_SETBKCOLOR:
        m_dc.SetBkColor(value);
        break;
    case EMR_SETBKMODE:
        m_dc.SetBkMode(int(value));
        break;
    case EMR_SETPOLYFILLMODE:
        m_dc.SetPolyFillMode(int(value));
        break;
    case EMR_SETROP2:
        m_dc.SetROP2(int(value));
        break;
    case EMR_SETSTRETCHBLTMODE:
        m_dc.SetStretchBltMode(int(value));
        break;
    case EMR_SETTEXTALIGN: // text is placed by its top left only
        break;
    default: { // EMR_RESTOREDC: only a relative level inside what was saved
        // A value of -1 gives back = 1, the newest save; -2 drops two levels at once and takes the
        // map of the older one. Zero, positive values and levels deeper than the stack change
        // neither the map nor the context.
        const int64_t back = -int64_t(int32_t(value));
        if (back > 0 && uint64_t(back) <= m_saved.size()) {
            m_page = m_saved[m_saved.size() - size_t(back)];
            m_saved.resize(m_saved.size() - size_t(back));
            m_dc.RestoreDC(int(-back));
        }
        break;
    }
    }
    return true;
}

// These records change only how Pt maps the points that follow; the context's own mapping is not
// touched. Extents are stored in any mode, but AxisScale uses them only in the isotropic and
// anisotropic ones.
void MetaPlayer::EmfMapping(DWORD type, const ByteView& v)
{
    if (type == EMR_SETMAPMODE) {
        if (v.Has(8, 4))
            m_page.mode = v.I32(8);
        return;
    }
    if (!v.Has(8, 8))
        return;
    const double a = v.I32(8), b = v.I32(12);
    switch (type) {
    case EMR_SETWINDOWEXTEX:
        m_page.winExtX = a;
        m_page.winExtY = b;
        break;
    case EMR_SETWINDOWORGEX:
        m_page.winOrgX = a;
        m_page.winOrgY = b;
        break;
    case EMR_SETVIEWPORTEXTEX:
        m_page.vpExtX = a;
        m_page.vpExtY = b;
        break;
    case EMR_SETVIEWPORTORGEX:
        m_page.vpOrgX = a;
        m_page.vpOrgY = b;
        break;
    default:
        break;
    }
}

// Most of these calls need nothing from the record. The outline itself arrives through the
// ordinary drawing records between begin and end, which the context gathers into its path.
void MetaPlayer::EmfPath(DWORD type, const ByteView& v)
{
    switch (type) {
    case EMR_BEGINPATH:
        m_dc.BeginPath();
        break;
    case EMR_ENDPATH:
        m_dc.EndPath();
        break;
    case EMR_CLOSEFIGURE:
        m_dc.CloseFigure();
        break;
    case EMR_ABORTPATH:
        m_dc.AbortPath();
        break;
    case EMR_FILLPATH:
        m_dc.FillPath();
        break;
    case EMR_STROKEPATH:
        m_dc.StrokePath();
        break;
    case EMR_STROKEANDFILLPATH:
        m_dc.StrokeAndFillPath();
        break;
    case EMR_SELECTCLIPPATH:
        if (v.size() >= 12)
            m_dc.SelectClipPath(v.I32(8));
        break;
    case EMR_EXTSELECTCLIPRGN:
        // Only the reset (no region data, RGN_COPY) is played.
        if (v.size() >= 16 && v.U32(8) == 0 && v.U32(12) == RGN_COPY)
            m_dc.SelectClipRgn(nullptr);
        break;
    default:
        break;
    }
}

void MetaPlayer::EmfStretchDib(const ByteView& v)
{
    const int32_t x = v.I32(24), y = v.I32(28), xs = v.I32(32), ys = v.I32(36), cxs = v.I32(40), cys = v.I32(44);
    const uint32_t offBmi = v.U32(48), cbBmi = v.U32(52), offBits = v.U32(56), cbBits = v.U32(60);
    const uint32_t usage = v.U32(64), rop = v.U32(68);
    const int32_t cx = v.I32(72), cy = v.I32(76);
    if (!v.ok() || !v.Has(offBmi, cbBmi) || !v.Has(offBits, cbBits))
        return;
    // The far corner is summed in double, because x + cx could overflow 32 bits. Mapping both
    // corners, and not the size, keeps neighbouring pictures joined after rounding.
    Dib(Box(x, y, double(x) + cx, double(y) + cy), xs, ys, cxs, cys, v.Sub(offBmi, cbBmi), v.Sub(offBits, cbBits),
        usage, rop);
}

void MetaPlayer::EmfBitBlt(const ByteView& v)
{
    const int32_t x = v.I32(24), y = v.I32(28), cx = v.I32(32), cy = v.I32(36);
    const uint32_t rop = v.U32(40);
    const int32_t xs = v.I32(44), ys = v.I32(48);
    const uint32_t usage = v.U32(80), offBmi = v.U32(84), cbBmi = v.U32(88), offBits = v.U32(92),
                   cbBits = v.U32(96);
    if (!v.ok() || !v.Has(offBmi, cbBmi) || !v.Has(offBits, cbBits))
        return;
    const RECT dest = Box(x, y, double(x) + cx, double(y) + cy);
    // A record without a bitmap holds a raster operation that needs only the brush and the target.
    if (cbBmi == 0) {
        m_dc.PatBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, rop);
        return;
    }
    // The record has one size for source and destination, so cx and cy serve as the source size
    // too. The picture may still be stretched, as dest has been through the page and frame scales.
    Dib(dest, xs, ys, cx, cy, v.Sub(offBmi, cbBmi), v.Sub(offBits, cbBits), usage, rop);
}

void MetaPlayer::EmfAlphaBlend(const ByteView& v)
{
    const int32_t x = v.I32(24), y = v.I32(28), cx = v.I32(32), cy = v.I32(36);
    const BLENDFUNCTION blend{v.U8(40), v.U8(41), v.U8(42), v.U8(43)};
    const int32_t xs = v.I32(44), ys = v.I32(48);
    const uint32_t usage = v.U32(80), offBmi = v.U32(84), cbBmi = v.U32(88), offBits = v.U32(92),
                   cbBits = v.U32(96);
    const int32_t cxs = v.I32(100), cys = v.I32(104);
    if (!v.ok() || cbBmi == 0 || !v.Has(offBmi, cbBmi) || !v.Has(offBits, cbBits))
        return;
    const ByteView bmi = v.Sub(offBmi, cbBmi), bits = v.Sub(offBits, cbBits);
    // This must pass before the header is read as a structure below, since it also makes sure that
    // at least 40 bytes are there.
    if (!CheckMetaDib(bmi, bits))
        return;
    std::vector<uint32_t> infoWords((bmi.size() + 3) / 4 + 1, 0);
    std::memcpy(infoWords.data(), bmi.data(), bmi.size());
    const auto* info = reinterpret_cast<const BITMAPINFO*>(infoWords.data());
    const RECT dest = Box(x, y, double(x) + cx, double(y) + cy);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB) {
        // Other sources are drawn opaque.
        Dib(dest, xs, ys, cxs, cys, bmi, bits, usage, SRCCOPY);
        return;
    }
    // AlphaBlend reads from a context, so the pixels are put into a bitmap section that is
    // selected into a temporary one.
    CDC source;
    source.CreateCompatibleDC(&m_dc);
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(&source, info, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section)
        return;
    // The section keeps its rows top-down.
    const int rows = std::abs(h.biHeight);
    // At 32 bits a row needs no padding, so this is also the distance between rows in the file.
    const size_t rowBytes = size_t(h.biWidth) * 4;
    // With a positive height the file begins with the bottom row, so of 3 rows section row 0 takes
    // file row 2. With a negative height the order is already the same.
    for (int r = 0; r < rows; ++r)
        std::memcpy(GetDIBSectionRow(section, r), bits.data() + size_t(h.biHeight > 0 ? rows - 1 - r : r) * rowBytes,
                    rowBytes);
    CBitmap* previous = source.SelectObject(section);
    m_dc.AlphaBlend(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, &source, xs, ys, cxs, cys,
                    blend);
    // The section has to leave the context before it is deleted.
    source.SelectObject(previous);
    source.DeleteDC();
    DeleteObject(section);
}

// ---- WMF

void MetaPlayer::PlayWmf(const WmfRecord& rec)
{
    // Parameters begin at byte 6, after a 4-byte size and the 2-byte function number. They stand
    // in the reverse order of the drawing call's arguments, which is why y comes before x and
    // height before width.
    const ByteView& v = rec.bytes;
    switch (rec.function) {
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ARC:
    case META_CHORD:
    case META_PIE:
        WmfShape(rec.function, v);
        return;
    case META_POLYLINE:
    case META_POLYGON:
    case META_POLYPOLYGON:
        WmfPoly(rec.function, v);
        return;
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
        WmfText(rec.function, v);
        return;
    case META_MOVETO:
    case META_LINETO: {
        const int y = v.I16(6), x = v.I16(8);
        if (v.ok())
            rec.function == META_MOVETO ? void(m_dc.MoveTo(x, y)) : void(m_dc.LineTo(x, y));
        return;
    }
    case META_SETPIXEL: {
        const COLORREF c = v.U32(6);
        const int y = v.I16(10), x = v.I16(12);
        if (v.ok())
            m_dc.SetPixel(x, y, c);
        return;
    }
    case META_STRETCHDIB:
        WmfStretchDib(v);
        return;
    case META_PATBLT: {
        const DWORD rop = v.U32(6);
        const int h = v.I16(10), w = v.I16(12), y = v.I16(14), x = v.I16(16);
        if (v.ok())
            m_dc.PatBlt(x, y, w, h, rop);
        return;
    }
    default:
        break;
    }
    // WmfState returns true for the types it knows, so only the remaining ones are tried as object
    // records.
    if (!WmfState(rec.function, v))
        WmfObject(rec.function, v);
}

void MetaPlayer::WmfShape(WORD fn, const ByteView& v)
{
    const bool arc = fn != META_RECTANGLE && fn != META_ELLIPSE;
    const size_t at = arc ? 14 : 6;
    // The box is stored as bottom, right, top, left. Curved shapes have the end point at 6 and the
    // start point at 10 in front of it, which moves the box to 14.
    const RECT box{v.I16(at + 6), v.I16(at + 4), v.I16(at + 2), v.I16(at)};
    POINT ends[2] = {};
    if (arc) {
        ends[0] = POINT{v.I16(12), v.I16(10)};
        ends[1] = POINT{v.I16(8), v.I16(6)};
    }
    if (!v.ok())
        return;
    Shape(ShapeKind(fn, kWmfShapes), box, ends);
}

void MetaPlayer::WmfPoly(WORD fn, const ByteView& v)
{
    const bool multi = fn == META_POLYPOLYGON;
    // A single poly is read as a list of one length, which stands at 6, where a polypolygon has
    // its number of polygons. Its points therefore start at 8.
    const uint16_t polys = multi ? v.U16(6) : 1;
    std::vector<INT> counts;
    uint64_t total = 0;
    const size_t countsAt = multi ? 8 : 6;
    if (!v.HasItems(countsAt, polys, 2))
        return;
    for (uint16_t i = 0; i < polys; ++i) {
        counts.push_back(v.U16(countsAt + 2 * i));
        total += uint32_t(counts.back());
    }
    const size_t ptsAt = countsAt + 2 * size_t(polys);
    // The record has no point total as an EMF one has, so the sum of the lengths is tested against
    // the bytes left before pts is sized.
    if (!v.HasItems(ptsAt, total, 4))
        return;
    std::vector<POINT> pts(total);
    for (size_t i = 0; i < total; ++i)
        pts[i] = POINT{v.I16(ptsAt + 4 * i), v.I16(ptsAt + 4 * i + 2)};
    if (!multi)
        counts.clear();
    Poly(multi ? kPolyPolygon : fn == META_POLYLINE ? kPolyline : kPolygon, pts, counts);
}

void MetaPlayer::WmfText(WORD fn, const ByteView& v)
{
    const bool ext = fn == META_EXTTEXTOUT;
    const uint16_t len = v.U16(ext ? 10 : 6);
    const uint16_t options = ext ? v.U16(12) : 0;
    // A rectangle of 8 bytes stands before the text only if one of the two options is set, which
    // moves the text from 14 to 22.
    const size_t textAt = ext ? (options & (ETO_OPAQUE | ETO_CLIPPED) ? 22 : 14) : 8;
    if (!v.ok() || !v.Has(textAt, len))
        return;
    const ByteView bytes = v.Sub(textAt, len);
    const std::string narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int x = 0, y = 0;
    if (ext) {
        y = v.I16(6);
        x = v.I16(8);
    } else {
        // In the plain form the position follows the text, which is padded to an even length: 5
        // bytes from 8 put y at 8 + 5 + 1 = 14 and x at 16.
        const size_t after = textAt + len + len % 2;
        y = v.I16(after);
        x = v.I16(after + 2);
    }
    if (v.ok())
        Text(x, y, AnsiToWide(narrow));
}

void MetaPlayer::WmfObject(WORD fn, const ByteView& v)
{
    if (fn == META_SELECTOBJECT || fn == META_DELETEOBJECT) {
        const uint16_t index = v.U16(6);
        if (!v.ok() || index >= m_objects.size())
            return;
        if (fn == META_SELECTOBJECT)
            Select(m_objects[index].get());
        else
            Delete(index);
        // Whether a slot is free is told by m_wmfUsed and not by a null pointer, since a slot can
        // be taken without holding an object. Only a delete record frees it again.
        m_wmfUsed.resize(m_objects.size());
        if (fn == META_DELETEOBJECT)
            m_wmfUsed[index] = false;
        return;
    }
    // This stays null if the record is short or its kind is not played. The slot is taken even so,
    // because the indexes in later records count such objects too.
    std::unique_ptr<CGdiObject> obj;
    if (fn == META_CREATEPENINDIRECT) {
        const LOGPEN pen = ScaledPen(LOGPEN{v.U16(6), POINT{v.I16(8), v.I16(10)}, v.U32(12)});
        auto p = std::make_unique<CPen>();
        if (v.ok() && p->CreatePenIndirect(&pen))
            obj = std::move(p);
    } else if (fn == META_CREATEBRUSHINDIRECT) {
        const LOGBRUSH brush{v.U16(6), v.U32(8), v.U16(12)};
        auto b = std::make_unique<CBrush>();
        if (v.ok() && b->CreateBrushIndirect(&brush))
            obj = std::move(b);
    } else if (fn == META_CREATEFONTINDIRECT) {
        LOGFONTW f;
        f.lfHeight = v.I16(6);
        f.lfWidth = v.I16(8);
        f.lfEscapement = v.I16(10);
        f.lfOrientation = v.I16(12);
        f.lfWeight = v.I16(14);
        f.lfItalic = v.U8(16);
        f.lfUnderline = v.U8(17);
        f.lfStrikeOut = v.U8(18);
        f.lfCharSet = v.U8(19);
        f.lfQuality = v.U8(22);
        f.lfPitchAndFamily = v.U8(23);
        std::string face;
        // The name ends at its first zero, at the end of the record or after 32 bytes. Bounding
        // the loop by the size lets a record stop right after a short name without clearing ok().
        for (size_t i = 24; i < std::min<size_t>(v.size(), 24 + 32) && v.U8(i) != 0; ++i)
            face.push_back(char(v.U8(i)));
        const std::wstring wide = AnsiToWide(face);
        std::copy_n(wide.begin(), std::min<size_t>(wide.size(), LF_FACESIZE - 1), f.lfFaceName);
        const LOGFONTW scaled = ScaledFont(f);
        auto font = std::make_unique<CFont>();
        if (v.ok() && font->CreateFontIndirect(&scaled))
            obj = std::move(font);
    } else if (fn != 0x00F7 && fn != 0x06FF && fn != 0x0142 && fn != 0x01F9) {
        return; // not an object record
    }
    // Every object record, played or not, takes the lowest free slot.
    m_wmfUsed.resize(m_objects.size());
    const auto free = std::find(m_wmfUsed.begin(), m_wmfUsed.end(), false);
    // With no free slot the new object is dropped, and the table stays as it was.
    if (free == m_wmfUsed.end())
        return;
    *free = true;
    const size_t index = size_t(free - m_wmfUsed.begin());
    Delete(index);
    m_objects[index] = std::move(obj);
}

// Puts settings and mapping straight on the context. A known type returns true even if its record
// is too short to apply: the comma expressions make the call, drop its result and yield true.
bool MetaPlayer::WmfState(WORD fn, const ByteView& v)
{
    // Records of one 16-bit value, of two (y before x) and of a colour.
    const bool one = v.Has(6, 2), two = v.Has(6, 4);
    const uint16_t word = one ? v.U16(6) : 0;
    const int a = one ? v.I16(6) : 0, b = two ? v.I16(8) : 0;
    switch (fn) {
    case META_SETTEXTCOLOR:
    case META_SETBKCOLOR:
        if (two)
            fn == META_SETTEXTCOLOR ? m_dc.SetTextColor(v.U32(6)) : m_dc.SetBkColor(v.U32(6));
        return true;
    case META_SETBKMODE:
        return !one || (m_dc.SetBkMode(word), true);
    case META_SETMAPMODE:
        return !one || (m_dc.SetMapMode(word), true);
    case META_SETROP2:
        return !one || (m_dc.SetROP2(word), true);
    case META_SETPOLYFILLMODE:
        return !one || (m_dc.SetPolyFillMode(word), true);
    case META_SETSTRETCHBLTMODE:
        return !one || (m_dc.SetStretchBltMode(word), true);
    case META_SETTEXTALIGN: // text is placed by its top left only
        return true;
    case META_SETWINDOWORG:
        // The first value is y and the second x, so b goes before a.
        return !two || (m_dc.SetWindowOrg(b, a), true);
    case META_SETWINDOWEXT:
        return !two || (m_dc.SetWindowExt(b, a), true);
    case META_SETVIEWPORTORG:
        return !two || (m_dc.SetViewportOrg(b, a), true);
    case META_SETVIEWPORTEXT:
        return !two || (m_dc.SetViewportExt(b, a), true);
    case META_SAVEDC:
        m_dc.SaveDC();
        return true;
    case META_RESTOREDC:
        return !one || (m_dc.RestoreDC(a), true);
    default:
        return false;
    }
}

void MetaPlayer::WmfStretchDib(const ByteView& v)
{
    const DWORD rop = v.U32(6);
    const UINT usage = v.U16(10);
    const int cys = v.I16(12), cxs = v.I16(14), ys = v.I16(16), xs = v.I16(18);
    const int cy = v.I16(20), cx = v.I16(22), y = v.I16(24), x = v.I16(26);
    // The bitmap starts at 28 and must have room for a 40-byte header.
    if (!v.ok() || v.size() < 28 + 40)
        return;
    const ByteView dib = v.Sub(28, v.size() - 28);
    const uint32_t headerSize = dib.U32(0);
    const uint16_t bitCount = dib.U16(14);
    const uint32_t used = dib.U32(32);
    // The record has no offsets for the bitmap's parts, so the start of the pixels is worked out:
    // a 40-byte header with 8 bits and a count of zero has 256 colours, and 40 + 256 * 4 = 1064.
    // The mask keeps the shift in range.
    const uint64_t colours = bitCount <= 8 ? (used ? used : 1u << (bitCount & 15)) : used;
    const uint64_t bmiSize = uint64_t(headerSize) + colours * 4;
    // The sum was made in 64 bits and cannot wrap, so this test holds for any header size and
    // colour count, and the two parts below stay inside the bitmap.
    if (!dib.ok() || bmiSize > dib.size())
        return;
    Dib(RECT{x, y, x + cx, y + cy}, xs, ys, cxs, cys, dib.Sub(0, size_t(bmiSize)),
        dib.Sub(size_t(bmiSize), dib.size() - size_t(bmiSize)), usage, rop);
}
