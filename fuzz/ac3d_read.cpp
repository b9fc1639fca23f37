// AC3D input on arbitrary file bytes, read into both result types. Every
// index of the vector sets lies inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/AC3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"read.ac", data, size);
    if (path.empty())
        return 0;
    const GonsA model = GonsA_FromAC3D(path.c_str());
    FuzzCheck(GonsA_IndicesInside(model));
    const d3D_PgonsA sets = PgonsA_FromAC3D(path.c_str());
    FuzzCheck(int(model.size()) == sets.GetCount());
    return 0;
}
