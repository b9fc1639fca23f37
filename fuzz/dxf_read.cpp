// Bytes as a DXF file through the reader and the conversion into parts. A
// document read whole converts without fault into no more parts than it
// has entities that make parts, and draws on a small memory picture, fitted
// to its header's extent.
#include <cstddef>
#include <cstdint>

#include "cad/DxfIn.h"
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/FuzzSettings.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "parts/PartsA.h"
#include "platform/CDC.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    static const std::wstring path = FuzzInputPath(L"read.dxf");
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

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 32, 32);
    dc.SelectObject(&bitmap);
    const P3 min = doc.m_header.GetExtMin(), max = doc.m_header.GetExtMax();
    const Map2D map = Map2D::Map2D_SizeWorld(32, 32, min.x, min.y, max.x, max.y);
    // An oblique eye for odd sizes, so that the eye's matrix is used too.
    const EyeM eye = size % 2 ? EyeM::EyeM_PresetCenter('I', P3{}) : EyeM();
    doc.Draw(&dc, eye, map, int(size % 3 == 0));
    doc.m_blocks.DrawBlocks(&dc, eye, map, 0);
    return 0;
}
