// Metasequoia input on arbitrary file bytes: materials, objects, face
// attributes. Vertex indices outside an object give corners without a
// point, so every index of the vector sets is -1 or inside its list.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/MQO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInBothForms(L"read.mqo", data, size, GonsA_FromMQO, PgonsA_FromMQO);
    return 0;
}
