// Metafile bytes from other programs played into a small memory picture:
// as EMF, and as WMF (after a placeable header when one is there); EMF
// bytes are also played into a recording context, whose file must read
// back as EMF.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "platform/CDC.h"
#include "platform/EmfRecords.h"
#include "platform/MetaFileDC.h"
#include "platform/WmfRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteView bytes(data, size);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 32, 32);
    dc.SelectObject(&bitmap);
    const RECT rect{0, 0, 32, 32};
    PlayEnhMetaFileBytes(dc, bytes, rect);
    PlaceableHeader placeable;
    if (ReadPlaceableHeader(bytes, placeable))
        PlayMetaFileBytes(dc, ByteView(data + kPlaceableHeaderSize, size - kPlaceableHeaderSize));
    else
        PlayMetaFileBytes(dc, bytes);

    CMetaFileDC recorder;
    recorder.CreateEnhanced(nullptr, nullptr, nullptr, nullptr);
    PlayEnhMetaFileBytes(recorder, bytes, rect);
    HENHMETAFILE again = recorder.CloseEnhanced();
    EmfReader reader;
    FuzzCheck(again != nullptr && reader.Open(ByteView(again->bytes.data(), again->bytes.size())));
    DeleteEnhMetaFile(again);
    return 0;
}
