// 
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/ImagePNM.h"

// PNM bytes through the header read and the full read, each into a fresh image: neither may pass
// the pixel bound, and a loaded image holds all its pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    ImagePNM header;
    WithInputArchive(data, size, L"in.ppm", [&](CArchive& ar) { header.ReadHeader(ar); });
    // Pixels may remain after a header read, but only within the bound.
    FuzzCheck(header.GetDataCount() <= ImagePixelLimit());
    ImagePNM image;
    WithInputArchive(data, size, L"in.ppm", [&](CArchive& ar) { image.Serialize(ar); });
    FuzzCheck(image.GetDataCount() <= ImagePixelLimit());
    if (image.IsLoaded() && image.GetPixelCount() > 0)
        FuzzCheck(image.GetDataCount() >= image.GetPixelCount());
    return 0;
}
