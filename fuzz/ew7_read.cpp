// ew7 input on arbitrary file bytes: the chunk tree and the model built from
// it. Every set indexes only its own points.
#include <cstddef>
#include <cstdint>

#include "cad/EW7.h"
#include "fuzz/common/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.ew7", data, size);
    if (path.empty())
        return 0;
    // The main chunk takes whatever id its element carries.
    EW7_ReadChunks(path.c_str());
    const GonsA model = GonsA_FromEW7(path.c_str());
    FuzzCheck(model.GetFlag());
    FuzzCheck(GonsA_IndicesInside(model));
    return 0;
}
