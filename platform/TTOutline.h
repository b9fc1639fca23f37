// Native glyph outlines as records: the reader of the byte buffer that
// GetGlyphOutline gives with GGO_NATIVE, and its writer. The buffer is a
// run of contours; each is a TTPOLYGONHEADER (cb: bytes of the contour with
// its header, dwType TT_POLYGON_TYPE, pfxStart) followed by TTPOLYCURVE
// records (wType, cpfx, cpfx points), all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"

// One curve record; its points are outline.points[first .. first + count).
struct TTCurve {
    WORD type = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

// One contour; its curves are outline.curves[firstCurve .. + curveCount).
struct TTContour {
    POINTFX start;
    uint32_t firstCurve = 0;
    uint32_t curveCount = 0;
};

struct TTOutline {
    std::vector<TTContour> contours;
    std::vector<TTCurve> curves;
    std::vector<POINTFX> points;

    void Clear();
    // Opens a contour at start; curves added next belong to it.
    void BeginContour(const POINTFX& start);
    // Adds a curve of the given points to the open contour.
    void AddCurve(WORD type, const POINTFX* pts, size_t n);
};

// The complete contours of the buffer, in order. Reading ends, dropping the
// contour in progress, at a header whose type is not TT_POLYGON_TYPE, whose
// cb is below the header's size or runs past the buffer, at a curve whose
// points run past its contour, and at a curve type other than TT_PRIM_LINE,
// TT_PRIM_QSPLINE and TT_PRIM_CSPLINE. Bytes too few for a header or a curve
// record at the end of the buffer or a contour are ignored.
void ReadTTOutline(const BYTE* buffer, size_t size, TTOutline& out);

// The byte size of the buffer WriteTTOutline gives.
size_t TTOutlineSize(const TTOutline& outline);
// Writes the records into buffer, which holds TTOutlineSize bytes. A curve
// of more than 65,535 points is written as several records of its type,
// which keeps lines and cubic segments whole; makers of quadratic runs keep
// them shorter.
void WriteTTOutline(const TTOutline& outline, BYTE* buffer);
