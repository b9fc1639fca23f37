// ASCII PLY input on arbitrary file bytes: header, element order, columns
// and lists. Corners naming no vertex are dropped, so every index of the
// vector sets lies inside its list; the bytes of an ASCII file give the
// model its decoded text gives.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "meshio/PLY.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    ReadInBothForms(L"read.ply", data, size, GonsA_FromPLY, PgonsA_FromPLY);
    const std::wstring path = FuzzInputPath(L"read.ply");
    FuzzCheck(SameModel(PLY_ReadGonsA(path.c_str(), TextRoad::Auto), PLY_ReadGonsA(path.c_str(), TextRoad::Decoded)));
    return 0;
}
