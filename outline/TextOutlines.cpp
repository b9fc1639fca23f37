/*
 * Turns text into polyline outlines, one list per drawn character. TextGlyphOutlines walks a pen
 * through the text and takes each glyph from the cache or from GDI, whose buffer is parsed into
 * line and curve pieces, flattened to points, closed into contours and moved to the pen.
 * PlaceOutlineSets then slants and turns the whole text. Cached lists already include the pen
 * position, and UseFont must run before the cache is searched for another font.
 */
#include "outline/TextOutlines.h"

#include <cmath>

#include "geometry/GlyphOutline.h"
#include "geometry/Triangulation.h"
#include "outline/HoleBridge.h"
#include "platform/GdiObjects.h"
#include "platform/TTOutline.h"

namespace {

constexpr double kPi = 3.141592653589793;

MAT2 IdentityMat2()
{
    MAT2 m;
    m.eM11 = m.eM22 = FixedFromRaw(0x10000);
    return m;
}

// The factor is 1/65536, for 16.16 fixed point: raw 98304 becomes 1.5.
P2 PointOf(const POINTFX& p) { return {FixedRaw(p.x) * 1.52587890625e-05, FixedRaw(p.y) * 1.52587890625e-05}; }

P2 Mid(const P2& a, const P2& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

void AppendPoints(std::vector<P2>& out, const std::vector<P2>& more) { out.insert(out.end(), more.begin(), more.end()); }

Vector4<double> Point4(const P2& p) { return {p.x, p.y, 0, 1}; }

// Contour points closed and without consecutive repeats, as an 'L' record.
PLF_Rec ContourRecord(std::vector<P2> pts)
{
    if (pts.size() >= 2 && pts.front().IsDifferent(pts.back()))
        pts.push_back(pts.front());
    PLF_Rec rec;
    rec.kind = 'L';
    // Neighbouring pieces share their joint, which therefore arrives twice: A B, B C is closed to
    // A B B C A and stored as A B C A.
    for (size_t i = 0; i < pts.size(); ++i)
        if (i == 0 || pts[i].IsDifferent(pts[i - 1]))
            rec.points.push_back(Point4(pts[i]));
    return rec;
}

// The glyph's contours moved to the pen, kind 'L', holes bridged.
PLF_List PlacedGlyph(const PLF_List& glyph, double x, double y)
{
    PLF_List placed;
    placed.reserve(glyph.size());
    for (const PLF_Rec& r : glyph) {
        PLF_Rec moved;
        moved.kind = 'L';
        moved.points.reserve(r.points.size());
        for (const auto& p : r.points)
            moved.points.push_back({p.x + x, p.y + y, 0, 1});
        placed.push_back(std::move(moved));
    }
    return PLF_Check_hole(placed);
}

bool Near(double a, double b) { return a == b || std::fabs(a - b) < 1e-7; }

bool NearAny(double m, std::initializer_list<double> values)
{
    for (double v : values)
        if (Near(m, v))
            return true;
    return false;
}

} // namespace

// A key holds only the character and the pen position, so font fields, the vertical flag and the
// format are compared here, and one difference empties the cache. Pointers from Find are then
// dead.
void GlyphListCache::UseFont(const LOGFONTW& lf, int vertical, UINT format)
{
    const std::vector<int32_t> font = {lf.lfHeight, lf.lfWidth,  lf.lfWeight,     lf.lfItalic, lf.lfCharSet,
                                       lf.lfEscapement, lf.lfOrientation, vertical, int32_t(format)};
    const std::wstring face(lf.lfFaceName);
    if (font != m_font || face != m_face) {
        Clear();
        m_font = font;
        m_face = face;
    }
}

void GlyphListCache::Clear() { m_glyphs.clear(); }

const GlyphListCache::Glyph* GlyphListCache::Find(const Key& key) const
{
    const auto it = m_glyphs.find(key);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

void GlyphListCache::Store(const Key& key, Glyph glyph) { m_glyphs[key] = std::move(glyph); }

PLF_Sets TextToOutlines(CDC* dc, const std::wstring& text, int vertical, const std::wstring& face, int height,
                        int width, double escapement, double orientation, int weight, GlyphListCache* cache)
{
    LOGFONTW lf;
    MakeLogFont(vertical, height, width, escapement, orientation, face, weight, lf);
    // PlaceOutlineSets applies both angles later; zeros here also keep a change of angle from
    // emptying the cache through these fields.
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (cache)
        cache->UseFont(lf, vertical, GGO_NATIVE);
    PLF_Sets sets;
    if (dc) {
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&font);
        sets = TextGlyphOutlines(dc, text, vertical, GGO_NATIVE, cache);
        // The old font goes back first, since GDI must not delete a font still selected in a
        // device context.
        if (old)
            dc->SelectObject(old);
        font.DeleteObject();
    }
    return PlaceOutlineSets(sets, escapement, orientation);
}

PLF_Sets TextGlyphOutlines(CDC* dc, const std::wstring& text, int vertical, UINT format, GlyphListCache* cache)
{
    TEXTMETRICW tm{};
    if (dc)
        dc->GetTextMetrics(&tm);
    double x = 0, y = 0;
    PLF_Sets out;
    for (const wchar_t c : text) {
        // '\r' only returns the pen to x = 0 and '\n' only lowers it, so a new line starting at
        // the left needs both.
        if (c == L'\r') {
            x = 0;
            continue;
        }
        if (c == L'\n') {
            y -= tm.tmHeight;
            continue;
        }
        if (c == L'\t') {
            x += tm.tmAveCharWidth;
            continue;
        }
        const GlyphListCache::Key key{uint32_t(c), x, y};
        const GlyphListCache::Glyph* known = cache ? cache->Find(key) : nullptr;
        GlyphListCache::Glyph made;
        if (!known) {
            GLYPHMETRICS gm{};
            const PLF_List glyph = GlyphOutline(dc, UINT(c), gm, format);
            made.cellIncX = gm.gmCellIncX;
            made.blackBoxY = int(gm.gmBlackBoxY);
            // A vertical glyph is set at the height the pen moves to below: advance 10 and box
            // height 14 put it 12 under y, and the pen follows by the same 12.
            const double gy = vertical ? y - (made.cellIncX + made.blackBoxY) * 0.5 : y;
            made.list = PlacedGlyph(glyph, x, gy);
            if (cache)
                cache->Store(key, made);
        }
        const GlyphListCache::Glyph& g = known ? *known : made;
        if (vertical)
            y -= (g.cellIncX + g.blackBoxY) * 0.5;
        else
            x += g.cellIncX;
        out.push_back(g.list);
    }
    return out;
}

PLF_List GlyphOutline(CDC* dc, UINT ch, GLYPHMETRICS& gm, UINT format)
{
    if (!dc)
        return {};
    const MAT2 identity = IdentityMat2();
    // Without a buffer the call returns the byte count and fills gm, so the caller has the advance
    // even if the second call fails.
    const DWORD size = dc->GetGlyphOutlineW(ch, format, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR)
        return {};
    std::vector<BYTE> buffer(size_t(size) + 10);
    GLYPHMETRICS local{};
    if (dc->GetGlyphOutlineW(ch, format, &local, size, buffer.data(), &identity) == GDI_ERROR)
        return {};
    return ParseGlyphOutline(buffer.data(), size);
}

PLF_List ParseGlyphOutline(const BYTE* buffer, DWORD size) { return FlattenPolygons(ParseTTPolygons(buffer, size)); }

std::vector<TTPolygon> ParseTTPolygons(const BYTE* buffer, DWORD size)
{
    TTOutline outline;
    ReadTTOutline(buffer, size, outline);
    std::vector<TTPolygon> polygons;
    polygons.reserve(outline.contours.size());
    for (const TTContour& contour : outline.contours) {
        TTPolygon polygon;
        // Curve records leave out their start point, so each piece is given the last point of the
        // one before, and the first piece the contour's start. The flatteners count on it: a cubic
        // needs four points.
        P2 current = PointOf(contour.start);
        for (uint32_t i = 0; i < contour.curveCount; ++i) {
            const TTCurve& curve = outline.curves[contour.firstCurve + i];
            TTPiece piece;
            piece.type = curve.type;
            piece.points.reserve(curve.count + 1);
            piece.points.push_back(current);
            for (uint32_t k = 0; k < curve.count; ++k)
                piece.points.push_back(PointOf(outline.points[curve.first + k]));
            current = piece.points.back();
            polygon.push_back(std::move(piece));
        }
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

PLF_List FlattenPolygons(const std::vector<TTPolygon>& polygons)
{
    PLF_List out;
    out.reserve(polygons.size());
    for (const TTPolygon& polygon : polygons) {
        std::vector<P2> pts;
        for (const TTPiece& piece : polygon)
            AppendPoints(pts, FlattenCurve(piece));
        out.push_back(ContourRecord(std::move(pts)));
    }
    return out;
}

std::vector<P2> FlattenCurve(const TTPiece& piece)
{
    if (piece.points.empty())
        return {};
    switch (piece.type) {
    case TT_PRIM_LINE:
        return CopyLinePoints(piece.points);
    case TT_PRIM_QSPLINE:
        return FlattenQSpline(piece.points);
    case TT_PRIM_CSPLINE:
        return FlattenCubic(piece.points);
    default:
        return {};
    }
}

std::vector<P2> CopyLinePoints(const std::vector<P2>& points) { return points; }

// Points between the first and last are controls, and the curve passes through the midpoint of
// each neighbouring pair of them. A, B, C, D gives two curves: A to Mid(B, C) by way of B, then on
// to D by way of C. Fewer than three points give nothing.
std::vector<P2> FlattenQSpline(const std::vector<P2>& p)
{
    std::vector<P2> out;
    if (p.size() < 3)
        return out;
    const size_t m = p.size() - 1;
    P2 a = p[0];
    for (size_t i = 0; i + 2 <= m; ++i) {
        const P2 c = i + 2 == m ? p[i + 2] : Mid(p[i + 1], p[i + 2]);
        AppendPoints(out, SampleQuadAuto(a, p[i + 1], c));
        a = c;
    }
    return out;
}

// Curves share their end points: seven points make two, from points 0 to 3 and 3 to 6. Points left
// over after the last full group of three are not used.
std::vector<P2> FlattenCubic(const std::vector<P2>& p)
{
    std::vector<P2> out;
    if (p.size() < 4)
        return out;
    const size_t m = p.size() - 1;
    P2 a = p[0];
    for (size_t k = 0; 3 * k + 3 <= m; ++k) {
        AppendPoints(out, SampleCubicAuto(a, p[3 * k + 1], p[3 * k + 2], p[3 * k + 3]));
        a = p[3 * k + 3];
    }
    return out;
}

std::vector<P2> SampleQuadAuto(const P2& a, const P2& b, const P2& c)
{
    return QuadBezierPoints(a, b, c, CurveStepCount(a, b, c));
}

std::vector<P2> SampleCubicAuto(const P2& a, const P2& b, const P2& c, const P2& d)
{
    return CubicBezierPoints(a, b, c, d, CurveStepCount(a, Mid(b, c), d));
}

// Takes the angle at b between the arms to a and c; a sharper bend gets more steps, up to 20. An
// angle of 100 degrees gives 1.8, cut to 1, so 2 steps; 50 gives 3.6, so 6.
int CurveStepCount(const P2& a, const P2& b, const P2& c)
{
    const auto unit = [](P2 v) {
        const double len = std::sqrt(v.x * v.x + v.y * v.y);
        return len > 0 ? P2(v.x / len, v.y / len) : v;
    };
    const P2 u = unit(a - b), v = unit(c - b);
    const double angle = std::acos(u.x * v.x + u.y * v.y) * 180 / 3.141592653589793;
    // Written as a negation to catch NaN too, which acos returns when rounding takes the dot
    // product just past 1 or -1.
    if (!(angle > 0))
        return 2;
    const double steps = 180 / angle;
    // The cap comes before the cast, as a tiny angle gives a quotient too large for int.
    if (steps >= 10)
        return 20;
    const int n = 2 * int(steps);
    return n < 2 ? 2 : n;
}

// Returns n + 1 points with both ends included; n = 0 gives a alone, a negative n nothing. With n
// = 2 the middle point weighs a, b and c by 1/4, 1/2 and 1/4.
std::vector<P2> QuadBezierPoints(const P2& a, const P2& b, const P2& c, int n)
{
    std::vector<P2> out;
    if (n < 0)
        return out;
    const double step = n > 0 ? 1.0 / n : 0;
    out.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = i * step, s = 1 - t;
        out.emplace_back(s * s * a.x + 2 * t * s * b.x + t * t * c.x, s * s * a.y + 2 * t * s * b.y + t * t * c.y);
    }
    return out;
}

std::vector<P2> CubicBezierPoints(const P2& a, const P2& b, const P2& c, const P2& d, int n)
{
    std::vector<P2> out;
    if (n < 0)
        return out;
    const double step = n > 0 ? 1.0 / n : 0;
    out.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = i * step, s = 1 - t;
        const double k0 = s * s * s, k1 = 3 * t * s * s, k2 = 3 * t * t * s, k3 = t * t * t;
        out.emplace_back(k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y);
    }
    return out;
}

// Slants by b degrees about the level line through the box centre, moves by minus that centre,
// then turns by a degrees. With b = 30 a point 10 above the centre goes 5 left and ends 8.66 above
// it, while level strokes stay level. The slant leaves the centre in place, so measuring it
// beforehand is enough.
PLF_Sets PlaceOutlineSets(const PLF_Sets& sets, double a, double b)
{
    const Box3 box = BoundsOfOutlineSets(sets);
    const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    const auto [s, k] = ExactSinCosDegTol(b, std::sin(b * kPi / 180), std::cos(b * kPi / 180));
    PLF_Sets slanted = sets;
    for (PLF_List& list : slanted)
        for (PLF_Rec& r : list)
            for (auto& p : r.points)
                p = {p.x - (p.y - cy) * s, cy + (p.y - cy) * k, 0, 1};
    return RotateOutlineSets(MoveOutlineSets(slanted, {-cx, -cy, 0}), {0, 0, a * kPi / 180});
}

// Near multiples of 30 degrees exact values replace the passed ones, so that a residue such as
// 1.2e-16 for the sine of 180 cannot creep in. fmod keeps the sign, hence both 90 and -270 in the
// lists; 450 becomes 90 and gives {1, 0}. The sine and cosine passed must belong to this angle,
// since at 30 or 60 degrees one of them is returned, and at 45 both.
std::pair<double, double> ExactSinCosDegTol(double angle, double sine, double cosine)
{
    const double m = std::fmod(angle, 360.0);
    if (NearAny(m, {0, 360, -360}))
        return {0, 1};
    if (NearAny(m, {90, -270}))
        return {1, 0};
    if (NearAny(m, {180, -180}))
        return {0, -1};
    if (NearAny(m, {270, -90}))
        return {-1, 0};
    if (NearAny(m, {30, 150, -210, -330}))
        return {0.5, cosine};
    if (NearAny(m, {210, 330, -30, -150}))
        return {-0.5, cosine};
    if (NearAny(m, {60, 300, -60, -300}))
        return {sine, 0.5};
    if (NearAny(m, {120, 240, -120, -240}))
        return {sine, -0.5};
    return {sine, cosine};
}
