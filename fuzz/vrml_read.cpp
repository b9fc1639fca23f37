// VRML (wrl, x3dv) input on arbitrary file bytes: header and marker words,
// comments, the bracket tree, every walker and both result types. Every
// index of the vector sets lies inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/WRL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInBothForms(L"read.wrl", data, size, GonsA_FromWRL, PgonsA_FromWRL);
    return 0;
}
