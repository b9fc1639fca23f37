// Bytes as a DXF file through the reader and the conversion into parts. A
// document read whole converts without fault into no more parts than it
// has entities that make parts.
#include <cstddef>
#include <cstdint>

#include "cad/DxfIn.h"
#include "fuzz/common/FuzzEnv.h"
#include "parts/PartsA.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"read.dxf");
    if (!WriteFileBytes(path, ByteVec(data, data + size)))
        return 0;
    Dxf doc;
    if (!DxfIn().Read(path.c_str(), doc))
        return 0;
    PartsA parts;
    doc.GetPartsA(parts);
    const DxfEntities& e = doc.m_entities;
    const size_t makers = e.m_lines.size() + e.m_circles.size() + e.m_arcs.size() + e.m_texts.size() +
                          e.m_polylines.size() + e.m_3dfaces.size();
    FuzzCheck(size_t(parts.GetCount()) <= makers);
    return 0;
}
