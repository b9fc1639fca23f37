// OBJ input with an MTL library beside it: the bytes up to the first NUL are
// the OBJ file, the rest the MTL file "read.mtl" (which the OBJ bytes may
// name with "mtllib read.mtl"). Both readers run; the vector reader's packed
// parts index only their own lists, and its two roads agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "meshio/OBJ.h"
#include "system/ReadFailure.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    static const std::wstring obj = FuzzInputPath(L"read.obj");
    static const std::wstring mtl = FuzzInputPath(L"read.mtl");
    const uint8_t* cut = std::find(data, data + size, uint8_t(0));
    if (!WriteFileBytes(obj, ByteVec(data, cut)) ||
        !WriteFileBytes(mtl, cut == data + size ? ByteVec() : ByteVec(cut + 1, data + size)))
        return 0;
    const GonsA model = [] {
        // As a drop reads it: a failure's reason is looked for.
        ReadFailureScope why;
        return GonsA_FromOBJ(obj.c_str());
    }();
    FuzzCheck(GonsA_IndicesInside(model));
    // Cut into pieces of a few lines, the same model as read line by line.
    FuzzCheck(SameModel(OBJ_ReadGonsA(obj.c_str(), ObjRoad::Pieces, 24), OBJ_ReadGonsA(obj.c_str(), ObjRoad::Lines)));
    PgonsA_FromOBJ(obj.c_str());
    return 0;
}
