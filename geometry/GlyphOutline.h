// Glyph outlines: a text in a font as filled outlines, laid out
// horizontally or vertically, turned by the character angle and the line
// angle and placed on an anchor. Device units of the given context; angles
// in degrees, counter-clockwise on the screen.
//
// Outline points are one P2A holding every contour in turn, each closed
// (its last point equals its first), with one count per contour.
#pragma once

#include <string>
#include <vector>

#include "geometry/P3A.h"
#include "platform/CDC.h"
#include "platform/Collections.h"
#include "platform/Gdi.h"

// The text parameters shared by the drawing and frame functions.
struct TextOutlineParams {
    P2 anchor;
    int vertical = 0;
    std::wstring text;
    // The font's cell height and character width in device units.
    int height = 0;
    int width = 0;
    double lineAngle = 0;
    double charAngle = 0;
    std::wstring face;
    int weight = 0;
};

// Fills the outlines of the text on dc with a one-pixel pen of the current
// pen's colour and the current brush (hollow on a plotter), by the
// context's fill mode. The outlines come from GlyphOutlinePolylines when
// the product setting "Debug\DrawTTOutline"/"UseP2A_Ary" is on, else from
// GlyphOutlinePoints; any number of points and contours is drawn. 1; 0
// without a context with a handle. Characters without an outline are left
// out (and logged), never drawn as text.
int DrawTextOutline(CDC* dc, const TextOutlineParams& params);

// The outlines of the text in a font of the stock system font's
// description with lfHeight height, lfWidth width, the weight, charset
// DEFAULT_CHARSET and the first 31 characters of face: the middle of their
// extent (which always holds the origin) placed on anchor, characters
// turned by charAngle about their own x, the whole by lineAngle, y turned
// down. Returns the contour count.
int GlyphOutlinePoints(CDC* dc, const P2& anchor, int vertical, const std::wstring& text, const std::wstring& face,
                       CUIntArray& counts, P2A& points, int height, int width, double lineAngle, double charAngle,
                       int weight);

// GlyphOutlinePoints split into one list per contour (a count running past
// the points takes those that exist). Returns the contour count.
int GlyphOutlinePolylines(std::vector<P2A>& out, CDC* dc, const P2& anchor, int vertical, const std::wstring& text,
                          const std::wstring& face, int height, int width, double lineAngle, double charAngle,
                          int weight);

// The unplaced outlines of the whole text in the selected font (y up): CR
// returns x to 0, LF lowers y by the cell height, TAB advances x by the
// average character width; horizontal text advances x by each cell,
// vertical text keeps x and lowers each character by half its cell advance
// plus black-box height before placing it. Returns the contour count.
int GlyphRunOutline(CDC* dc, const std::wstring& text, int vertical, CUIntArray& counts, P2A& points);

// The outline of one character (pen origin at 0, y up) and its metrics.
// A blank gives no contours with its metrics; a character the font cannot
// give is logged ("GDI_ERROR") and gets no contours and zero metrics, so it
// takes no room. Returns the contour count.
int GlyphOutline(CDC* dc, UINT ch, GLYPHMETRICS& gm, CUIntArray& counts, P2A& points);

// Reads a native outline buffer of size bytes: each complete contour's
// curves flattened (quadratic runs with their implied midpoints, cubic
// segments), then pfxStart, then the contour's first point again. Reading
// stops as ReadTTOutline does, keeping the contours completed before.
// Returns the contour count.
int ParseGlyphOutline(const BYTE* buffer, DWORD size, CUIntArray& counts, P2A& points);

// Appends n points of the quadratic segment start-control-end (16.16
// values), the start left out and the end exact: n = the largest
// coordinate difference of the three points' pairs over 3, at least 2,
// and 30 when above 20. Returns n.
int QSplineSegmentCount(P2A& out, const POINTFX& p0, const POINTFX& p1, const POINTFX& p2);
// The same for a cubic segment, n from the differences of successive
// points and of the end and the start.
int CSplineSegmentCount(P2A& out, const POINTFX& p0, const POINTFX& p1, const POINTFX& p2, const POINTFX& p3);

// The font of a text element: the stock system font's description with the
// weight and the first 31 characters of face; horizontal text lfHeight
// height, lfWidth width, lfEscapement line angle x 10, lfOrientation
// character angle x 10; vertical text lfHeight width (height when width is
// 0), lfWidth height / 2, lfEscapement (line + character angle - 90) x 10,
// lfOrientation (character angle - 90) x 10, truncated. Returns 1.
int MakeLogFont(int vertical, int height, int width, double lineAngle, double charAngle, const std::wstring& face,
                int weight, LOGFONTW& out);

// The closed five-point frame of the text (TextBoxPolygon). Its extent is
// measured (GetTextSize) in the font of MakeLogFont when dc has a handle and
// height and width are both below 5000; otherwise estimated from the
// display width L (TextDisplayWidth): horizontal (L x (width, or height / 2
// when width is 0), height), vertical (L x (height / 2), width, or height
// when width is 0), in integers. The selected font is restored. Returns 1.
int TextBoxCorners(CDC* dc, const TextOutlineParams& params, P2A& out);

// Writes the text in a font of MakeLogFont at the frame's point 0
// (horizontal) or point 1 (vertical), the frame's points truncated; draws
// the frame with the current pen when the character angle is not 0 or the
// height is above 20. The selected font is restored. Returns 1; 0 for a
// null context.
int DrawTextBox(CDC* dc, const TextOutlineParams& params);

// The closed five-point frame of a text of extent (sx, sy) (its sides
// exchanged for vertical text), turned by minus the character angle and
// minus the line angle (y down) and centred on anchor. Returns 1.
int TextBoxPolygon(const P2& anchor, int vertical, double sx, double sy, double lineAngle, double charAngle,
                   P2A& out);
