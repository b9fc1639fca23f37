// ParseGlyphOutline on arbitrary bytes: every complete contour is closed,
// the counts cover the points exactly, and the records read write back to
// bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/GlyphOutline.h"
#include "platform/TTOutline.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool SameRaw(const POINTFX& a, const POINTFX& b)
{
    return FixedRaw(a.x) == FixedRaw(b.x) && FixedRaw(a.y) == FixedRaw(b.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CUIntArray counts;
    P2A points;
    const int n = ParseGlyphOutline(data, DWORD(size), counts, points);
    Check(n == int(counts.GetSize()));
    int at = 0;
    for (int c = 0; c < n; ++c) {
        Check(counts[c] >= 2 && counts[c] <= UINT(points.GetSize() - at));
        Check(points.GetAt(at).IsEqual(points.GetAt(at + int(counts[c]) - 1)));
        at += int(counts[c]);
    }
    Check(at == points.GetSize());

    TTOutline read, again;
    ReadTTOutline(data, size, read);
    std::vector<BYTE> bytes(TTOutlineSize(read));
    WriteTTOutline(read, bytes.data());
    ReadTTOutline(bytes.data(), bytes.size(), again);
    Check(again.contours.size() == read.contours.size() && again.points.size() == read.points.size());
    for (size_t i = 0; i < read.points.size(); ++i)
        Check(SameRaw(read.points[i], again.points[i]));
    return 0;
}
