// eud input on arbitrary file bytes: every list holds records of the reader's
// kinds, each with at least one point.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/EUD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.eud", data, size);
    if (path.empty())
        return 0;
    for (const PLF_List& list : eud_To_PLF(path)) {
        FuzzCheck(!list.empty());
        for (const PLF_Rec& rec : list) {
            FuzzCheck(!rec.points.empty());
            FuzzCheck(rec.kind == 'F' || rec.kind == 'L' || rec.kind == 'P' || rec.kind == 'C' || rec.kind == 'p');
        }
    }
    return 0;
}
