// AC3D input on arbitrary file bytes, read into both result types.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "meshio/AC3D.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"read.ac");
    if (!WriteFileBytes(path, ByteVec(data, data + size)))
        return 0;
    const GonsA model = GonsA_FromAC3D(path.c_str());
    const d3D_PgonsA sets = PgonsA_FromAC3D(path.c_str());
    FuzzCheck(int(model.size()) == sets.GetCount());
    return 0;
}
