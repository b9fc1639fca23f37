// zae input on arbitrary file bytes: the archive unpacked under the import's
// bounds and its first top-level .dae read. Every index lies inside its list;
// the unpacked files of one input are removed before the next.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "import/ZAE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadChecked(L"read.zae", data, size, GonsA_FromZAE);
    RemoveUnpacked();
    return 0;
}
