// X3D input on arbitrary file bytes: XML tree, shapes, normal indices,
// texture lookup beside the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "meshio/X3D.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"read.x3d");
    if (WriteFileBytes(path, ByteVec(data, data + size)))
        GonsA_FromX3D(path.c_str());
    return 0;
}
