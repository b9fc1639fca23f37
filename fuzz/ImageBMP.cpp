// BMP bytes through the header read, the full read and, taken as an
// information header and rows, the DIB read: no image may hold more pixels
// than the bound, and a full read that loaded holds all of its pixels.
#include <cstring>

#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/ImageBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    ImageBMP header;
    WithInputArchive(data, size, L"in.bmp", [&](CArchive& ar) { header.ReadHeader(ar); });
    FuzzCheck(header.GetDataCount() == 0);
    ImageBMP image;
    WithInputArchive(data, size, L"in.bmp", [&](CArchive& ar) { image.Serialize(ar); });
    FuzzCheck(image.GetDataCount() <= ImagePixelLimit());
    if (image.IsLoaded() && image.GetDataCount() > 0)
        FuzzCheck(image.GetDataCount() == image.GetPixelCount());
    if (size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, data, sizeof info);
        ImageBMP dib;
        dib.SetFromDIB(&info, data + sizeof info, size - sizeof info);
        FuzzCheck(dib.GetDataCount() <= ImagePixelLimit());
    }
    return 0;
}
