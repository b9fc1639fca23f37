/*
 * Turns text into polygons from the font's glyph outlines, and separately draws or measures text
 * with a rotated font. For outlines, GlyphOutlinePoints selects a font, GlyphRunOutline walks the
 * characters, GlyphOutline fetches each glyph and ParseGlyphOutline flattens its curves. The
 * results travel as one flat point list plus a list of counts, one per contour, which must stay in
 * step. Angles are applied to the points on the outline path, but on the box path they go into
 * both the font (MakeLogFont) and the box (TextBoxPolygon).
 */
#include "geometry/GlyphOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "geometry/GetTextSize.h"
#include "platform/CString.h"
#include "platform/IntCast.h"
#include "platform/TTOutline.h"
#include "system/LogMessage.h"
#include "system/Profile.h"
#include "system/TextConv.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * kPi / 180.0; }

// A device coordinate: truncated toward zero, pinned to 32 bits.
LONG DeviceCoord(double v)
{
    // Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return LONG(v);
}

P2 PointOf(const POINTFX& p) { return {FixedToDouble(p.x), FixedToDouble(p.y)}; }

MAT2 IdentityMat()
{
    MAT2 m;
    // 0x10000 is 1.0 in 16.16 fixed point.
    m.eM11 = m.eM22 = FixedFromRaw(0x10000);
    return m;
}

// The stock system font's description with weight and face (31 characters).
LOGFONTW StockFont(const std::wstring& face, int weight)
{
    LOGFONTW lf;
    GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfWeight = weight;
    // Clearing the whole name first guarantees the terminator: wcsncpy writes none when the face
    // has 31 characters or more.
    std::wmemset(lf.lfFaceName, 0, LF_FACESIZE);
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

// The flattening point count of a segment whose largest coordinate
// difference is t.
int SegmentPoints(int t)
{
    // A third of the size, with a jump at the top: 5 gives 2, 45 gives 15, 62 gives 20, and from
    // 63 on it is 30.
    const int n = t / 3;
    return n < 2 ? 2 : n > 20 ? 30 : n;
}

// The largest |trunc(a - b)| over the coordinates of successive pairs of
// pts, the last paired with the first.
int LargestDifference(const P2* pts, int n)
{
    int t = 0;
    for (int i = 0; i < n; ++i) {
        const P2& a = pts[i];
        const P2& b = pts[(i + 1) % n];
        t = std::max({t, std::abs(int(b.x - a.x)), std::abs(int(b.y - a.y))});
    }
    return t;
}

POINTFX Midpoint(const POINTFX& a, const POINTFX& b)
{
    // On the raw values, truncated toward zero, without overflow.
    POINTFX m;
    m.x = FixedFromRaw(int32_t((int64_t(FixedRaw(a.x)) + FixedRaw(b.x)) / 2));
    m.y = FixedFromRaw(int32_t((int64_t(FixedRaw(a.y)) + FixedRaw(b.y)) / 2));
    return m;
}

// Flattens one curve record from start; returns the curve's last point.
POINTFX FlattenCurve(const TTCurve& curve, const POINTFX* pts, POINTFX start, P2A& points)
{
    uint32_t j = 0;
    if (curve.type == TT_PRIM_QSPLINE && curve.count >= 2) {
        // A spline record is a run of control points closed by one end point. Between two
        // neighbouring controls the curve passes through their midpoint, so a record of 3 points
        // gives two curves: pts[0] to the midpoint of pts[0] and pts[1], then pts[1] to pts[2].
        // The last curve consumes two points, the others one.
        while (j + 1 < curve.count) {
            const bool last = j + 2 == curve.count;
            const POINTFX end = last ? pts[j + 1] : Midpoint(pts[j], pts[j + 1]);
            QSplineSegmentCount(points, start, pts[j], end);
            start = end;
            j += last ? 2 : 1;
        }
    } else if (curve.type == TT_PRIM_CSPLINE) {
        for (; j + 2 < curve.count; j += 3) {
            CSplineSegmentCount(points, start, pts[j], pts[j + 1], pts[j + 2]);
            start = pts[j + 2];
        }
    }
    // Lines, and points a malformed spline record leaves over.
    for (; j < curve.count; ++j) {
        points.Add(PointOf(pts[j]));
        start = pts[j];
    }
    return start;
}

// Appends the contours with their counts (a count running past the points
// takes those that exist) as device points.
void AppendDevicePoints(const P2A& points, const CUIntArray& counts, std::vector<POINT>& out, std::vector<INT>& outCounts)
{
    int at = 0;
    for (INT_PTR c = 0; c < counts.GetSize(); ++c) {
        // The 64-bit minimum keeps a large unsigned count from turning negative. The first contour
        // with nothing to take ends the loop.
        const int n = int(std::min<int64_t>(counts[c], points.GetSize() - at));
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            const P2 p = points.GetAt(at + i);
            out.push_back({DeviceCoord(p.x), DeviceCoord(p.y)});
        }
        outCounts.push_back(n);
        at += n;
    }
}

} // namespace

int QSplineSegmentCount(P2A& out, const POINTFX& p0, const POINTFX& p1, const POINTFX& p2)
{
    const P2 a = PointOf(p0), b = PointOf(p1), c = PointOf(p2);
    const P2 pts[] = {a, b, c};
    const int n = SegmentPoints(LargestDifference(pts, 3));
    // Starts at 1 because p0 is the end of the previous segment or the contour's start, which
    // ParseGlyphOutline adds itself. With a = 0, b = 10, c = 0 the middle (w = 0.5) is -5 + 10 + 0
    // = 5.
    for (int i = 1; i <= n; ++i) {
        const double w = double(i) / n;
        out.Add({((a.x - 2 * b.x + c.x) * w) * w + (2 * b.x - 2 * a.x) * w + a.x,
                 ((a.y - 2 * b.y + c.y) * w) * w + (2 * b.y - 2 * a.y) * w + a.y});
    }
    return n;
}

int CSplineSegmentCount(P2A& out, const POINTFX& p0, const POINTFX& p1, const POINTFX& p2, const POINTFX& p3)
{
    const P2 pts[] = {PointOf(p0), PointOf(p1), PointOf(p2), PointOf(p3)};
    const int n = SegmentPoints(LargestDifference(pts, 4));
    // p0 is left out as in the quadratic case; at i = n the weights are 0, 0, 0, 1, so the segment
    // ends on p3.
    for (int i = 1; i <= n; ++i) {
        const double w = double(i) / n, v = 1 - w;
        const double k0 = v * v * v, k1 = 3 * v * v * w, k2 = 3 * v * w * w, k3 = w * w * w;
        out.Add({k0 * pts[0].x + k1 * pts[1].x + k2 * pts[2].x + k3 * pts[3].x,
                 k0 * pts[0].y + k1 * pts[1].y + k2 * pts[2].y + k3 * pts[3].y});
    }
    return n;
}

int ParseGlyphOutline(const BYTE* buffer, DWORD size, CUIntArray& counts, P2A& points)
{
    points.RemoveAll();
    points.SetSize(0, 100);
    counts.RemoveAll();
    counts.SetSize(0, 10);
    TTOutline outline;
    ReadTTOutline(buffer, size, outline);
    for (const TTContour& c : outline.contours) {
        const int s = points.GetSize();
        // Each record starts where the one before ended, so the current point is handed from curve
        // to curve.
        POINTFX at = c.start;
        for (uint32_t k = 0; k < c.curveCount; ++k) {
            const TTCurve& curve = outline.curves[c.firstCurve + k];
            at = FlattenCurve(curve, outline.points.data() + curve.first, at, points);
        }
        // The start was not stored before the curves, so it is added now and the first stored
        // point repeated to close the ring: start S with lines to A and B is stored as A, B, S, A,
        // count 4. A contour without curves still gets two points.
        points.Add(PointOf(c.start));
        points.Add(points.GetAt(s));
        counts.Add(UINT(points.GetSize() - s));
    }
    return int(outline.contours.size());
}

int GlyphOutline(CDC* dc, UINT ch, GLYPHMETRICS& gm, CUIntArray& counts, P2A& points)
{
    points.RemoveAll();
    counts.RemoveAll();
    gm = GLYPHMETRICS();
    const MAT2 identity = IdentityMat();
    // Called without a buffer, GetGlyphOutline returns the size needed; the second call fills the
    // buffer. A null dc takes the error path.
    const DWORD size = dc ? dc->GetGlyphOutline(ch, GGO_NATIVE, &gm, 0, nullptr, &identity) : GDI_ERROR;
    if (size == GDI_ERROR) {
        // Zeroed metrics keep a failed character from moving the pen in GlyphRunOutline.
        gm = GLYPHMETRICS();
        CString line;
        line.Format(L"GDI_ERROR: GetGlyphOutline U+%04X", ch);
        LogMessage(line);
        return 0;
    }
    // A glyph with no outline, such as a space, keeps its metrics so that the pen still advances.
    if (size == 0)
        return 0;
    std::vector<BYTE> buffer(size);
    if (dc->GetGlyphOutline(ch, GGO_NATIVE, &gm, size, buffer.data(), &identity) != size)
        return 0;
    return ParseGlyphOutline(buffer.data(), size, counts, points);
}

int GlyphRunOutline(CDC* dc, const std::wstring& text, int vertical, CUIntArray& counts, P2A& points)
{
    points.RemoveAll();
    points.SetSize(0, 100);
    counts.RemoveAll();
    counts.SetSize(0, 10);
    TEXTMETRICW tm;
    if (dc)
        dc->GetTextMetrics(&tm);
    int x = 0, y = 0, total = 0;
    for (const wchar_t ch : text) {
        // The pen moves in glyph coordinates, y up, so a new line lowers y. A lone line feed keeps
        // x; the carriage return is what brings it back to 0.
        if (ch == L'\r') {
            x = 0;
        } else if (ch == L'\n') {
            y -= tm.tmHeight;
        } else if (ch == L'\t') {
            x += tm.tmAveCharWidth;
        } else {
            GLYPHMETRICS gm;
            CUIntArray glyphCounts;
            P2A glyphPoints;
            total += GlyphOutline(dc, UINT(ch), gm, glyphCounts, glyphPoints);
            counts.Append(glyphCounts);
            // Vertical text moves down before the glyph is placed, horizontal text moves right
            // after it. An advance of 20 with a black box 30 high steps down by 25.
            if (vertical)
                y -= (int(gm.gmCellIncX) + int(gm.gmBlackBoxY)) / 2;
            for (int i = 0; i < glyphPoints.GetSize(); ++i)
                points.Add(glyphPoints.GetAt(i) + P2(x, y));
            if (!vertical)
                x += gm.gmCellIncX;
        }
    }
    return total;
}

int GlyphOutlinePoints(CDC* dc, const P2& anchor, int vertical, const std::wstring& text, const std::wstring& face,
                       CUIntArray& counts, P2A& points, int height, int width, double lineAngle, double charAngle,
                       int weight)
{
    LOGFONTW lf = StockFont(face, weight);
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfCharSet = DEFAULT_CHARSET;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc ? dc->SelectObject(&font) : nullptr;
    const int total = GlyphRunOutline(dc, text, vertical, counts, points);
    // The old font goes back first, as GDI must not delete a font that is still selected.
    if (old)
        dc->SelectObject(old);
    font.DeleteObject();

    // The extent always holds the origin, the first character's pen start.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < points.GetSize(); ++i) {
        const P2 p = points.GetAt(i);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double charA = Radians(charAngle), lineA = Radians(lineAngle);
    const P2 centre(cx, cy);
    for (int i = 0; i < points.GetSize(); ++i) {
        P2& p = points.At(i);
        // Each point turns about the point of the middle line at its own x, which slants the text
        // instead of turning each letter: at 30 degrees a point 10 from the line ends 8.66 from it
        // and 5 sideways. The line angle then turns the whole text about its centre.
        p = P2(p.x, cy).Rotate(p, charA);
        p = centre.Rotate(p, lineA);
        // Flips y from up to down after the turns and puts the centre of the extent on the anchor:
        // y = cy gives -cy + anchor.y + cy.
        p = P2(p.x + anchor.x - cx, -p.y + anchor.y + cy);
    }
    return total;
}

int GlyphOutlinePolylines(std::vector<P2A>& out, CDC* dc, const P2& anchor, int vertical, const std::wstring& text,
                          const std::wstring& face, int height, int width, double lineAngle, double charAngle,
                          int weight)
{
    CUIntArray counts;
    P2A points;
    const int total = GlyphOutlinePoints(dc, anchor, vertical, text, face, counts, points, height, width, lineAngle,
                                         charAngle, weight);
    out.clear();
    int at = 0;
    for (INT_PTR c = 0; c < counts.GetSize(); ++c) {
        P2A line;
        // at runs on across the contours, since the points lie end to end in one list.
        for (UINT i = 0; i < counts[c] && at < points.GetSize(); ++i)
            line.Add(points.GetAt(at++));
        out.push_back(std::move(line));
    }
    return total;
}

int DrawTextOutline(CDC* dc, const TextOutlineParams& t)
{
    if (!dc || !dc->GetSafeHdc())
        return 0;
    std::vector<POINT> devicePoints;
    std::vector<INT> deviceCounts;
    if (GetProductInt(L"Debug\\DrawTTOutline", L"UseP2A_Ary", 0)) {
        std::vector<P2A> lines;
        GlyphOutlinePolylines(lines, dc, t.anchor, t.vertical, t.text, t.face, t.height, t.width, t.lineAngle,
                              t.charAngle, t.weight);
        for (const P2A& line : lines) {
            CUIntArray one;
            one.Add(UINT(line.GetSize()));
            AppendDevicePoints(line, one, devicePoints, deviceCounts);
        }
    } else {
        CUIntArray counts;
        P2A points;
        GlyphOutlinePoints(dc, t.anchor, t.vertical, t.text, t.face, counts, points, t.height, t.width, t.lineAngle,
                           t.charAngle, t.weight);
        AppendDevicePoints(points, counts, devicePoints, deviceCounts);
    }

    LOGPEN lp;
    GetObject(dc->GetCurrentObject(OBJ_PEN), sizeof lp, &lp);
    lp.lopnWidth = {1, 1};
    LOGBRUSH lb;
    // These values hold if GetObject below does not fill lb; otherwise the current brush replaces
    // them.
    lb.lbStyle = BS_SOLID;
    lb.lbColor = lp.lopnColor;
    lb.lbHatch = 0;
    GetObject(dc->GetCurrentObject(OBJ_BRUSH), sizeof lb, &lb);
    if (dc->GetDeviceCaps(TECHNOLOGY) == DT_PLOTTER)
        lb.lbStyle = BS_HOLLOW;
    CPen pen;
    pen.CreatePenIndirect(&lp);
    CBrush brush;
    brush.CreateBrushIndirect(&lb);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // All contours go into one call so that the fill mode can leave holes open, as inside an o;
    // polygons drawn singly would fill them.
    if (!deviceCounts.empty())
        dc->PolyPolygon(devicePoints.data(), deviceCounts.data(), int(deviceCounts.size()));
    // The old objects must be back before pen and brush are destroyed on return.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return 1;
}

int MakeLogFont(int vertical, int height, int width, double lineAngle, double charAngle, const std::wstring& face,
                int weight, LOGFONTW& out)
{
    out = StockFont(face, weight);
    // Angles are in tenths of a degree, and vertical text runs a quarter turn clockwise. Height
    // 20, width 0 and both angles 0 give a font of height 20, width 10, with escapement and
    // orientation -900. Here the character angle also turns the escapement, unlike in the
    // horizontal case.
    if (vertical) {
        out.lfHeight = width != 0 ? width : height;
        out.lfWidth = height / 2;
        out.lfEscapement = TruncToInt32((lineAngle + charAngle - 90) * 10);
        out.lfOrientation = TruncToInt32((charAngle - 90) * 10);
    } else {
        out.lfHeight = height;
        out.lfWidth = width;
        out.lfEscapement = TruncToInt32(lineAngle * 10);
        out.lfOrientation = TruncToInt32(charAngle * 10);
    }
    return 1;
}

int TextBoxPolygon(const P2& anchor, int vertical, double sx, double sy, double lineAngle, double charAngle,
                   P2A& out)
{
    // sx is the length along the text, so vertical text has it as the box's height.
    const double w = vertical ? sy : sx, h = vertical ? sx : sy;
    out.RemoveAll();
    for (const P2& p : {P2(0, 0), P2(w, 0), P2(w, h), P2(0, h), P2(0, 0)})
        out.Add(p);
    const double cx = (std::min(0.0, w) + std::max(0.0, w)) / 2, cy = (std::min(0.0, h) + std::max(0.0, h)) / 2;
    // The box is in device coordinates, y down, and is not flipped later; the negated angles make
    // it turn the same way as the outlines of GlyphOutlinePoints.
    const double charA = -Radians(charAngle), lineA = -Radians(lineAngle);
    const P2 centre(cx, cy);
    for (int i = 0; i < out.GetSize(); ++i) {
        P2& p = out.At(i);
        p = P2(p.x, cy).Rotate(p, charA);
        p = centre.Rotate(p, lineA);
        p = P2(p.x + anchor.x - cx, p.y + anchor.y - cy);
    }
    return 1;
}

namespace {

// The font of the text's parameters, selected while it lives.
class TextFontScope {
public:
    TextFontScope(CDC* dc, const TextOutlineParams& t) : m_dc(dc)
    {
        LOGFONTW lf;
        MakeLogFont(t.vertical, t.height, t.width, t.lineAngle, t.charAngle, t.face, t.weight, lf);
        m_font.CreateFontIndirect(&lf);
        m_old = dc->SelectObject(&m_font);
    }
    ~TextFontScope()
    {
        // Runs before the member m_font is destroyed, so the font is no longer selected when it
        // goes.
        if (m_old)
            m_dc->SelectObject(m_old);
    }
    TextFontScope(const TextFontScope&) = delete;
    TextFontScope& operator=(const TextFontScope&) = delete;

private:
    CDC* m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};

CSize EstimatedTextSize(const TextOutlineParams& t)
{
    // A column counts as half the height unless a width is given: 5 columns at height 20 and width
    // 0 make 50 by 20. For vertical text the first value is still the length along the text, which
    // TextBoxPolygon swaps.
    const int columns = TextDisplayWidth(CString(t.text));
    if (t.vertical)
        return CSize(columns * (t.height / 2), t.width != 0 ? t.width : t.height);
    return CSize(columns * (t.width != 0 ? t.width : t.height / 2), t.height);
}

} // namespace

int TextBoxCorners(CDC* dc, const TextOutlineParams& t, P2A& out)
{
    CSize size;
    // From 5000 up in height or width, or without a usable context, the size is estimated instead.
    // GetTextExtent ignores the font's angles, which is why TextBoxPolygon turns the box itself.
    if (dc && dc->GetSafeHdc() && t.height < 5000 && t.width < 5000) {
        TextFontScope font(dc, t);
        size = GetTextSize(dc, t.text);
    } else {
        size = EstimatedTextSize(t);
    }
    return TextBoxPolygon(t.anchor, t.vertical, size.cx, size.cy, t.lineAngle, t.charAngle, out);
}

int DrawTextBox(CDC* dc, const TextOutlineParams& t)
{
    if (!dc)
        return 0;
    // TextBoxCorners may select its own font on top, but restores this one before it returns, so
    // TextOut draws with it.
    TextFontScope font(dc, t);
    P2A frame;
    TextBoxCorners(dc, t, frame);
    POINT pts[5];
    for (int i = 0; i < 5; ++i)
        pts[i] = {DeviceCoord(frame.GetAt(i).x), DeviceCoord(frame.GetAt(i).y)};
    // Vertical text is turned clockwise, so its starting corner is the box's second point, the top
    // right one before any turn.
    const POINT& at = pts[t.vertical ? 1 : 0];
    dc->TextOut(at.x, at.y, t.text.c_str(), int(t.text.size()));
    if (t.charAngle != 0 || t.height > 20)
        dc->Polyline(pts, 5);
    return 1;
}
