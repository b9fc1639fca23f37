// Glyph outlines of a typed text: one PLF_List per character, its closed
// contours flattened from the native outline records (curves in as many
// straight pieces as their bend asks), holes bridged into their enclosing
// contour, laid out along the line and centred on the origin.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/PLF.h"
#include "platform/CDC.h"
#include "platform/Gdi.h"
#include "system/P3.h"

// One curve of a native contour: the point where the previous curve ended
// (the contour's start for the first) and the curve's own points.
struct TTPiece {
    std::vector<P2> points;
    int type = 0;
};
using TTPolygon = std::vector<TTPiece>;

// Finished glyphs of earlier rebuilds (placed, flattened, hole-bridged), by
// character and pen position, for one font. A glyph's list depends on
// nothing else, so a rebuild after a keystroke outlines only new glyphs.
class GlyphListCache {
public:
    // Empties the cache when the font differs from the one it was filled for.
    void UseFont(const LOGFONTW& lf, int vertical, UINT format);
    void Clear();
    size_t Size() const { return m_glyphs.size(); }

    struct Glyph {
        PLF_List list;
        int cellIncX = 0;
        int blackBoxY = 0;
    };
    using Key = std::tuple<uint32_t, double, double>;
    const Glyph* Find(const Key& key) const;
    void Store(const Key& key, Glyph glyph);

private:
    std::wstring m_face;
    std::vector<int32_t> m_font;
    std::map<Key, Glyph> m_glyphs;
};

// The outlines of text in the face: the font of MakeLogFont with the
// escapement and orientation set to 0 and DEFAULT_CHARSET, then placed by
// PlaceOutlineSets with the escapement and orientation angles (degrees).
// One entry per character other than CR, LF and TAB. cache (may be null)
// serves glyphs outlined before for the same font and pen position.
PLF_Sets TextToOutlines(CDC* dc, const std::wstring& text, int vertical, const std::wstring& face, int height,
                        int width, double escapement, double orientation, int weight,
                        GlyphListCache* cache = nullptr);

// The unplaced outlines (y up) in the selected font: CR sets x to 0, LF
// lowers y by tmHeight, TAB advances x by tmAveCharWidth; every other
// character gives one entry (empty for a blank or a character without an
// outline), its contours moved to the pen, kind 'L', holes bridged.
// Horizontal text advances x by gmCellIncX; vertical text lowers y by half
// of gmCellIncX + gmBlackBoxY before placing.
PLF_Sets TextGlyphOutlines(CDC* dc, const std::wstring& text, int vertical, UINT format,
                           GlyphListCache* cache = nullptr);

// The contours of one character at the pen origin, with the metrics of the
// size query in gm; empty for GDI_ERROR (gm then stays as it was).
PLF_List GlyphOutline(CDC* dc, UINT ch, GLYPHMETRICS& gm, UINT format);

// FlattenPolygons of ParseTTPolygons.
PLF_List ParseGlyphOutline(const BYTE* buffer, DWORD size);
// The contours of a native buffer as polygons of pieces. Reading stays in
// the buffer: a cb below 16 or past the end, a curve past its contour, a
// header of another type or a curve type other than line, quadratic and
// cubic ends the glyph (the contour in progress is dropped).
std::vector<TTPolygon> ParseTTPolygons(const BYTE* buffer, DWORD size);
// Each polygon as one closed 'L' record (z 0, weight 1) without
// consecutive repeats; a polygon without points gives an empty 'L' record.
PLF_List FlattenPolygons(const std::vector<TTPolygon>& polygons);
// The piece as straight points: lines unchanged, quadratic runs and cubic
// segments sampled; nothing for another type or no points.
std::vector<P2> FlattenCurve(const TTPiece& piece);
std::vector<P2> CopyLinePoints(const std::vector<P2>& points);
std::vector<P2> FlattenQSpline(const std::vector<P2>& points);
std::vector<P2> FlattenCubic(const std::vector<P2>& points);
std::vector<P2> SampleQuadAuto(const P2& a, const P2& b, const P2& c);
std::vector<P2> SampleCubicAuto(const P2& a, const P2& b, const P2& c, const P2& d);
// Pieces for a curve bending at b between a and c: 2 x (180 / angle),
// within 2..20; 2 for an angle of 0 or not a number.
int CurveStepCount(const P2& a, const P2& b, const P2& c);
// The n + 1 points at t = i / n; none for n < 0.
std::vector<P2> QuadBezierPoints(const P2& a, const P2& b, const P2& c, int n);
std::vector<P2> CubicBezierPoints(const P2& a, const P2& b, const P2& c, const P2& d, int n);

// The sets slanted by b degrees about the horizontal line through the
// centre of their box, centred on the origin in x and y, turned by a
// degrees about z. With a = b = 0 only centred.
PLF_Sets PlaceOutlineSets(const PLF_Sets& sets, double a, double b);
// The computed sine and cosine of the angle (degrees), with the exact value
// where the angle is within 1e-7 of a multiple of 90 or of a 30/60 angle.
std::pair<double, double> ExactSinCosDegTol(double angle, double sine, double cosine);
