// X3D input on arbitrary file bytes: XML tree, shapes, normal indices,
// texture lookup beside the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/X3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.x3d", data, size);
    if (!path.empty())
        GonsA_FromX3D(path.c_str());
    return 0;
}
