// 3DS bytes as a file read by D3dsIn: the walk ends on every input, and
// every corner of every set indexes its own lists or none.
#include <cstddef>
#include <cstdint>

#include "cad/D3dsIn.h"
#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"

namespace {

bool CornersInside(const d3D_PgonsA& sets)
{
    for (int i = 0; i < sets.GetCount(); ++i) {
        const d3D_Pgons1& set = sets.ElementAt(i);
        for (const Pi3A& face : set.Faces())
            for (const Pi3& c : face)
                if (c.v < -1 || c.v >= set.GetVertexCount() || c.t < -1 || c.t >= set.GetTexCoordCount() || c.n < -1 ||
                    c.n >= set.GetNormalCount())
                    return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    const std::wstring path = WriteFuzzInput(L"read.3ds", data, size);
    if (path.empty())
        return 0;
    D3dsIn reader;
    reader.Load(path.c_str());
    FuzzCheck(CornersInside(reader.GetPgonsA()));
    return 0;
}
