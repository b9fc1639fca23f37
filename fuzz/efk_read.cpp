// efk input on arbitrary file bytes: both passes, and the polygon sets with
// and without fill. Counts in the file must not size anything.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/EFK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.efk", data, size);
    if (path.empty())
        return 0;
    const PLF_Sets sets = EFK_Read(path);
    for (const PLF_List& list : sets)
        for (const PLF_Rec& rec : list)
            FuzzCheck(rec.kind == 'F' || rec.kind == 'L' || rec.kind == 'P');
    for (bool fill : {false, true}) {
        const GonsA model = GonsA_FromEFK(path.c_str(), fill);
        FuzzCheck(model.size() <= sets.size());
        FuzzCheck(GonsA_IndicesInside(model));
    }
    return 0;
}
