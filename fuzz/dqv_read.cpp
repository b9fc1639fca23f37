// DQV input on arbitrary file bytes: XML tree, geometry walk, normals.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/DQV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.dqv", data, size);
    if (!path.empty())
        GonsA_FromDQV(path.c_str());
    return 0;
}
