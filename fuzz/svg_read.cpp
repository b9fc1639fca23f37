// SVG input on arbitrary file bytes: the whole road of SVG_ToPartsA (XML
// reader, DOCTYPE edit copy, element walk, path data, grouping, placement).
// No coordinate that reaches the parts may be infinite or NaN. The bytes
// decoded as text also go through the path-data reader on their own.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "parts/P_A_SVG.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

bool AllFinite(const Parts& part)
{
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"read.svg");
    if (WriteFileBytes(path, ByteVec(data, data + size))) {
        const PartsA list = SVG_ToPartsA(path.c_str());
        for (int i = 0; i < list.GetSize(); ++i)
            FuzzCheck(AllFinite(list.GetAt(i)));
    }
    Parts1 part;
    SVG_ReadPathData(part, DecodeText(ByteVec(data, data + size)));
    FuzzCheck(AllFinite(part));
    return 0;
}
