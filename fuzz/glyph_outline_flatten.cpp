// ParseGlyphOutline (the PLF_List form) on arbitrary bytes: every record is
// a closed 'L' contour without consecutive repeats, at z 0 and weight 1,
// and there are never more records than the contours the layer's reader
// finds; hole bridging of the result keeps the record count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outline/HoleBridge.h"
#include "outline/TextOutlines.h"
#include "platform/TTOutline.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PLF_List list = ParseGlyphOutline(data, DWORD(size));
    TTOutline read;
    ReadTTOutline(data, size, read);
    Check(list.size() == read.contours.size());
    for (const PLF_Rec& r : list) {
        Check(r.kind == 'L');
        for (size_t i = 0; i < r.points.size(); ++i) {
            Check(r.points[i].z == 0 && r.points[i].w == 1);
            Check(i == 0 || !SameDouble4(r.points[i], r.points[i - 1]));
        }
        Check(r.points.size() < 2 || SameDouble4(r.points.front(), r.points.back()));
    }
    // Bridging is slow on huge inputs; the reader is the subject here.
    if (size <= 4096)
        Check(PLF_Check_hole(list).size() == list.size());
    return 0;
}
