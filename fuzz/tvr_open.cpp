// Layout files of any bytes through the layout's loader, both forms: the
// load ends with its messages, never with a crash, a hang or an allocation
// a count from the file sized. The layout read then goes through the
// operations that follow its references and codes: the reference check and
// repair, the display data, the look-up of the parts' patterns, the
// drawing of the join lines and the placing of every part on its references.
#include <cstddef>
#include <cstdint>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/CDC.h"
#include "fuzz/common/FuzzEnv.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"fuzz.tvr");
    if (!WriteFileBytes(path, ByteVec(data, data + size)))
        return 0;
    BlockLay layout;
    if (layout.Open(path.c_str()))
        layout.CheckFileInf();
    FuzzCheck(layout.GetPartCount() >= 0);
    const int checked = layout.CheckVertices();
    FuzzCheck(checked == 0 || checked == 1);
    FuzzCheck(layout.MakeDisplayData() == 1);
    // Codes from the file are looked up as patterns, never used as paths.
    CStringArray missing;
    FuzzCheck(layout.GetMissingPatterns(missing) == 1);

    // The join lines on a small picture, viewed from above over the parts.
    Box3 box{{0, 0, 0}, {1, 1, 1}};
    for (int i = 0; i < layout.GetPartCount(); ++i)
        box = Box3::Union(box, layout.GetPartExtent(i));
    const EyeM eye = EyeM::EyeM_PresetCenter('n', (box.min + box.max) * 0.5);
    Box2 projected{};
    eye.ProjectBox(box.min, box.max, projected);
    Map2D map;
    map.SetRects(64, 64, projected);
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 64, 64);
    dc.SelectObject(&bitmap);
    BlockLyL layers;
    FuzzCheck(layout.DrawLinks(&dc, eye, map, layers) == 1);

    // Every part placed again on its references, cycles and all.
    FuzzCheck(layout.CalcPositions() == 1);
    return 0;
}
