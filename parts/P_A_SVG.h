// SVG output of a parts list and SVG input into one.
//
// Output: every part becomes a group with its pen as attributes and its pen,
// brush and hatch as comments; hatched elements are followed by their hatch
// lines clipped to the element, band-styled lines become groups of pieces.
// The model is mirrored in y, moved to the origin and scaled to a diagonal
// of 1000 document units. Texts and names reach the file through the XML
// writer's escaping.
//
// Input: one part per drawn element with the pen, brush and hatch its paint
// attributes give, grouped by pen, mirrored in y and moved to the origin. A
// useful subset: no units, no transform, cubic segments as their control
// polygons, s, q and t passed over, elliptical arcs as lines, rect radii
// ignored. Nothing a file names is fetched or read, and no entity that a
// DOCTYPE declares is expanded.
#pragma once

#include <string>

#include "draw2d/MetricPBH.h"
#include "geometry/P3A.h"
#include "parts/PartsA.h"
#include "platform/CString.h"
#include "system/P3.h"
#include "system/Xml_E.h"

// ---- Output numbers and texts ----

// The setting "Dec"/"SvgOut::Precision" of the product profile (default 15),
// read again after 10 seconds.
int SvgOut_GetPrecision();
// DoubleToCStr at the precision of SvgOut_GetPrecision.
CString SvgDoubleToCStr(double x);
// "#rrggbb" in lower-case hex.
CString SvgColorText(COLORREF color);
// The dash text of pen styles 1 to 4 with s = trunc(5 w), l = trunc(15 w),
// each number followed by a blank; "0" for any other style.
CString SvgDashArrayText(int penStyle, double width);
// "0 1,0" when the arc from start to end about the centre, taken in the
// document's negative-angle sense, spans more than 180 degrees, else "0 0,0".
CString SvgArcFlagText(const P2& centre, const P2& start, const P2& end);
// "x,y " for every point.
CString SvgPointsText(const P2A& points);

// ---- Output elements: each is passed through SvgHatchWrap with its
// attribute, its box and the element pen ----

Xml_E SvgPolyline(const P2A& points, int attr, const MetricPBH& pen);
Xml_E SvgPolygon(const P2A& points, int attr, const MetricPBH& pen);
Xml_E SvgCircleElement(const P2& centre, double radius, int attr, const MetricPBH& pen);
// The arc path from start to end about the centre; its box is the full circle's.
Xml_E SvgArcElement(const P2& centre, double radius, const P2& start, const P2& end, int attr,
                    const MetricPBH& pen);
// The rectangle of the smaller corner and the size; rx when the radii are
// not both 0, ry only when it differs from rx.
Xml_E SvgRect(const P2& corner, const P2& size, double rx, double ry, int attr, const MetricPBH& pen);
// SvgRect of two opposite corners.
Xml_E SvgRectCorners(const P2& a, const P2& b, double rx, double ry, int attr, const MetricPBH& pen);
Xml_E SvgLineElement(const P2& start, const P2& end, int attr, const MetricPBH& pen);
// One line element, or the band-styled group when the pen style is 10 or
// above, its unit width at least 1 and its width not above the unit width.
Xml_E SvgLine(const P2& start, const P2& end, const MetricPBH& pen);
// A text whose content is the string, with the face mapped to a family;
// rotated or slanted texts are placed by a transform.
Xml_E SvgTextElement(const P2& anchor, const std::wstring& text, bool vertical, double height, double angle,
                     double slant, const std::wstring& faceName);

// ---- Hatches and band-styled lines ----

// The element itself for attribute 0; else a group of the element (stroke
// "none" for pen style 5), a clip path "Clip-Path-NNNN" of a copy of it and
// the hatch group clipped by it. The counter is per thread and starts at 1.
Xml_E SvgHatchWrap(const Xml_E& element, int attr, const Box2& box, const MetricPBH& pen);
// The hatch group of the pen's brush hatch code over the box.
Xml_E SvgHatchGroup(const Box2& box, const MetricPBH& pen);
namespace SvgOut {
// The group of a patterned hatch (codes 21 and above) over the line set.
Xml_E DrawHatch(const P2A& lines, const MetricPBH& pen);
} // namespace SvgOut
// The pieces of a band-styled line, laid out as on a device (in document
// units, not truncated); a segment shorter than one cell gives one of six
// lines in turn, by a per-thread counter.
Xml_E SvgLineStyled(const P2& start, const P2& end, int penStyle, double penWidth, double unitWidth,
                    double unitLength);
Xml_E SvgArcPath(const P2& centre, double radius, const P2& start, const P2& end);

// ---- Writing ----

// The varying texts of the SVG header. Tests fix them.
struct SvgHeaderTexts {
    std::wstring buildTime;   // "%Y/%m/%d %H:%M:%S"
    std::wstring programPath;
    std::wstring now;         // "%Y/%m/%d %H:%M:%S"
};
// Replaces the texts for the calling thread; null restores the program's own.
void SvgOut_SetHeaderTexts(const SvgHeaderTexts* texts);

// Writes the list as an SVG file; the extra header text (may be null)
// follows the header lines. The caller's list is not changed. True when the
// file was written.
bool ExportSVG(const PartsA& list, const wchar_t* path, const wchar_t* extraHeader = nullptr);

// ---- Input ----

// Receives the parts the element readers make, in document order.
class SvgPartSink {
public:
    virtual ~SvgPartSink() = default;
    virtual void Add(Parts1&& part) = 0;
};

// Appends each part to a list.
class SvgListSink : public SvgPartSink {
public:
    explicit SvgListSink(PartsA& list) : m_list(list) {}
    void Add(Parts1&& part) override { m_list.Add(part); }

private:
    PartsA& m_list;
};

// Merges runs of consecutive parts of equal name, pen, brush and hatch into
// one part (Parts::operator+=); parts without vertices disappear.
class PartsGrouper : public SvgPartSink {
public:
    PartsGrouper();
    void Add(Parts1&& part) override;
    // The grouped list; the grouper is empty afterwards.
    PartsA Finish();

private:
    Parts1 m_acc;
    PartsA m_out;
};

// The whole input: read (with the DOCTYPE edit copy when needed), walked,
// grouped by pen while walking, mirrored in y and moved to the origin. An
// unreadable file gives an empty list.
PartsA SVG_ToPartsA(const wchar_t* path);
// The parts of the file in document order, one per element, not grouped.
PartsA SVG_LoadPartsA(const wchar_t* path);
// Walks the element and its descendants into the list with the pen the
// enclosing element hands down; false only for a group skipped for its clip
// path.
bool SVG_WalkElement(PartsA& list, const Xml_E& element, const MetricPBH& pen);
bool SVG_WalkElement(SvgPartSink& sink, const Xml_E& element, const MetricPBH& pen);
// Runs of consecutive parts of equal name, pen, brush and hatch merged.
PartsA PartsA_GroupByPen(const PartsA& list);

// The element readers: one new part with the pen, its geometry added (see
// the reader's definition), appended when the reader keeps it. 1.
int SVG_LineToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_RectToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_CircleToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_EllipseToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_PolylineToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_PolygonToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_TextToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_PathToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);
int SVG_ViewBoxToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen);

// Reads every attribute named "d" of the element as path data into the part
// (a later one continues on the same part with the reading state reset).
void SVG_ReadPathData(Parts1& part, const std::wstring& d);

// A copy of the file that the XML reader accepts: below the temporary
// folder's "Edit_SVG.tmp\20120620\<encoding folder>\" under the file's name,
// a DOCTYPE declaration between the XML declaration and the svg start tag
// wrapped in a comment. UTF-8, Shift-JIS and undetermined files keep their
// own bytes; UTF-16 files are written little endian with a byte-order mark.
// Made afresh on every call; registered for deletion at exit. Empty when no
// copy could be made.
CString SVG_MakeEditCopy(const wchar_t* path);
// Xml_ReadFile of an SVG file; when that gives an empty element, of its edit
// copy, unless the reader refused the file for a bound. An empty element
// when both fail. (Kept beside the edit copy so that
// the XML reader does not call back into the drawing layer.)
Xml_E Xml_ReadSvg(const std::wstring& path);

// ---- Styles and colours ----

// A copy of the element's name and attributes (not its children) with the
// declarations of its style attributes appended as attributes.
Xml_E SVG_ExpandStyle(const Xml_E& element);
// Applies stroke, fill, stroke-width and stroke-dasharray to the pen.
void SVG_ApplyPaint(MetricPBH& pen, const Xml_E& element);
// "none" gives 0xFFFFFFFF; "#rrggbb" (and "#rgb" as "#rrggbb"), "rgb(r,g,b)"
// and the colour keywords give their COLORREF.
COLORREF SVG_ParseColor(const wchar_t* text);
