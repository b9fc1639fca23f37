// 
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/ImageTXT.h"

// Arbitrary bytes as a text image, read once for the header and once in full: both stay within the
// pixel bound, and a loaded image has data for every pixel.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    ImageTXT header;
    WithInputArchive(data, size, L"in.txt", [&](CArchive& ar) { header.ReadHeader(ar); });
    FuzzCheck(header.GetDataCount() <= ImagePixelLimit());
    // A second object, so nothing the header read left can satisfy the checks below.
    ImageTXT image;
    WithInputArchive(data, size, L"in.txt", [&](CArchive& ar) { image.Serialize(ar); });
    FuzzCheck(image.GetDataCount() <= ImagePixelLimit());
    if (image.IsLoaded() && image.GetPixelCount() > 0)
        FuzzCheck(image.GetDataCount() >= image.GetPixelCount());
    return 0;
}
