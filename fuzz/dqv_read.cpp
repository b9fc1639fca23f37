// DQV input on arbitrary file bytes: XML tree, geometry walk, normals.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "meshio/DQV.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"read.dqv");
    if (WriteFileBytes(path, ByteVec(data, data + size)))
        GonsA_FromDQV(path.c_str());
    return 0;
}
