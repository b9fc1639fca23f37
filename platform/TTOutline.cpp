/*
 * Reads and writes glyph outlines as TrueType polygon records: contour headers, each followed by
 * curve records. In memory an outline is flat arrays, where a contour names a run of curves by
 * first index and count, and a curve a run of points. The runs must stay contiguous, so curves are
 * only appended to the last contour. WriteTTOutline checks no bounds: its buffer must hold
 * TTOutlineSize bytes.
 */
#include "platform/TTOutline.h"

#include <algorithm>
#include <cstring>

namespace {

// Size, type and start point: 4 + 4 + 8 bytes.
constexpr size_t kHeaderSize = 16;
constexpr size_t kCurveHeadSize = 4;
constexpr size_t kPointSize = 8;
// The largest point count of one written record: a multiple of 3, so cubic
// segments are never split.
constexpr size_t kMaxRecordPoints = 65535;

// Assembled byte by byte, so neither alignment nor the host's byte order matters.
uint32_t ReadU32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }

void WriteU32(BYTE*& p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *p++ = BYTE(v >> (8 * i));
}
void WriteU16(BYTE*& p, uint16_t v)
{
    *p++ = BYTE(v);
    *p++ = BYTE(v >> 8);
}

POINTFX ReadPoint(const BYTE* p)
{
    POINTFX pt;
    pt.x = FixedFromRaw(int32_t(ReadU32(p)));
    pt.y = FixedFromRaw(int32_t(ReadU32(p + 4)));
    return pt;
}
void WritePoint(BYTE*& p, const POINTFX& pt)
{
    WriteU32(p, uint32_t(FixedRaw(pt.x)));
    WriteU32(p, uint32_t(FixedRaw(pt.y)));
}

bool KnownCurveType(WORD type) { return type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE || type == TT_PRIM_CSPLINE; }

// Reads the curves of one contour in [p, end); false when one is bad.
bool ReadCurves(const BYTE* p, const BYTE* end, TTOutline& out)
{
    // A tail of one to three bytes cannot hold a curve head and is ignored, not treated as bad.
    while (size_t(end - p) >= kCurveHeadSize) {
        const WORD type = ReadU16(p);
        const size_t n = ReadU16(p + 2);
        p += kCurveHeadSize;
        // Checked before any point is read, and by division so that nothing can overflow: 20 bytes
        // left allow 2 points.
        if (!KnownCurveType(type) || n > size_t(end - p) / kPointSize)
            return false;
        TTCurve c;
        c.type = type;
        c.first = uint32_t(out.points.size());
        c.count = uint32_t(n);
        for (size_t i = 0; i < n; ++i, p += kPointSize)
            out.points.push_back(ReadPoint(p));
        out.curves.push_back(c);
        ++out.contours.back().curveCount;
    }
    return true;
}

// Piece sizes of one curve's records.
size_t RecordPieces(size_t count) { return count == 0 ? 1 : (count + kMaxRecordPoints - 1) / kMaxRecordPoints; }

// Must match what WriteTTOutline emits, as the result also goes into the header. A lone curve of
// 70000 points needs two records: 16 + 2 * 4 + 70000 * 8 = 560024 bytes.
size_t ContourSize(const TTOutline& o, const TTContour& c)
{
    size_t size = kHeaderSize;
    for (uint32_t i = 0; i < c.curveCount; ++i) {
        const TTCurve& curve = o.curves[c.firstCurve + i];
        size += RecordPieces(curve.count) * kCurveHeadSize + curve.count * kPointSize;
    }
    return size;
}

} // namespace

void TTOutline::Clear()
{
    contours.clear();
    curves.clear();
    points.clear();
}

void TTOutline::BeginContour(const POINTFX& start)
{
    TTContour c;
    c.start = start;
    c.firstCurve = uint32_t(curves.size());
    contours.push_back(c);
}

// Needs an earlier BeginContour, since the curve is counted on the last contour.
void TTOutline::AddCurve(WORD type, const POINTFX* pts, size_t n)
{
    TTCurve c;
    c.type = type;
    c.first = uint32_t(points.size());
    c.count = uint32_t(n);
    points.insert(points.end(), pts, pts + n);
    curves.push_back(c);
    ++contours.back().curveCount;
}

void ReadTTOutline(const BYTE* buffer, size_t size, TTOutline& out)
{
    out.Clear();
    size_t at = 0;
    // at never exceeds size, so the subtraction cannot wrap.
    while (buffer && size - at >= kHeaderSize) {
        const BYTE* h = buffer + at;
        const size_t cb = ReadU32(h);
        // A size below the header's would put the end of the curves before their start. Contours
        // already read stay in out.
        if (ReadU32(h + 4) != TT_POLYGON_TYPE || cb < kHeaderSize || cb > size - at)
            return;
        // Marks for undoing a contour that turns out bad halfway.
        const size_t keepCurves = out.curves.size(), keepPoints = out.points.size();
        out.BeginContour(ReadPoint(h + 8));
        if (!ReadCurves(h + kHeaderSize, h + cb, out)) {
            out.contours.pop_back();
            out.curves.resize(keepCurves);
            out.points.resize(keepPoints);
            return;
        }
        at += cb;
    }
}

size_t TTOutlineSize(const TTOutline& outline)
{
    size_t size = 0;
    for (const TTContour& c : outline.contours)
        size += ContourSize(outline, c);
    return size;
}

void WriteTTOutline(const TTOutline& outline, BYTE* buffer)
{
    BYTE* p = buffer;
    for (const TTContour& c : outline.contours) {
        WriteU32(p, uint32_t(ContourSize(outline, c)));
        WriteU32(p, TT_POLYGON_TYPE);
        WritePoint(p, c.start);
        for (uint32_t i = 0; i < c.curveCount; ++i) {
            const TTCurve& curve = outline.curves[c.firstCurve + i];
            size_t done = 0;
            // Runs once even for an empty curve, which RecordPieces also counts as one record;
            // 70000 points go out as 65535 and 4465.
            do {
                const size_t n = std::min<size_t>(curve.count - done, kMaxRecordPoints);
                WriteU16(p, curve.type);
                WriteU16(p, uint16_t(n));
                for (size_t k = 0; k < n; ++k)
                    WritePoint(p, outline.points[curve.first + done + k]);
                done += n;
            } while (done < curve.count);
        }
    }
}
