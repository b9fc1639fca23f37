// TIFF bytes through the header read and the full read of every page (the
// library's pages included), then each page selected: never more pixels
// than the bound in the image or in all pages together, and a loaded page
// holds all of its pixels.
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/ImageTIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    ImageTIF header;
    WithInputArchive(data, size, L"in.tif", [&](CArchive& ar) { header.ReadHeader(ar); });
    FuzzCheck(header.GetDataCount() == 0);
    ImageTIF image;
    WithInputArchive(data, size, L"in.tif", [&](CArchive& ar) { image.Serialize(ar); });
    int64_t total = 0;
    for (const ImageRoot& page : image.Pages)
        total += page.GetDataCount();
    FuzzCheck(total <= ImagePixelLimit());
    FuzzCheck(image.GetPageCount() <= UINT(ImageTIF::kMaxIFDs));
    for (UINT i = 0; i < image.GetPageCount(); ++i)
        if (image.SelectPage(int(i))) {
            FuzzCheck(image.GetDataCount() <= ImagePixelLimit());
            if (image.IsLoaded() && image.GetPixelCount() > 0)
                FuzzCheck(image.GetDataCount() >= image.GetPixelCount());
        }
    return 0;
}
