// DQV input on arbitrary file bytes: XML tree, geometry walk, normals.
// Every index lies inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/DQV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadChecked(L"read.dqv", data, size, GonsA_FromDQV);
    return 0;
}
