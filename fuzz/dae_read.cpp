// COLLADA input on arbitrary file bytes: the walk, the mesh reader, node
// transforms and instance_node nesting, the placement. Every index lies
// inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "xmlformats/DAEToGons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    ReadChecked(L"read.dae", data, size, GonsA_FromDAE);
    return 0;
}
