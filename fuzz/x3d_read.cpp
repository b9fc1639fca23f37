// X3D input on arbitrary file bytes: XML tree, shapes, normal indices,
// texture lookup beside the file. Every index lies inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/X3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadChecked(L"read.x3d", data, size, GonsA_FromX3D);
    return 0;
}
