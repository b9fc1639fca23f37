// Bytes of a file with an extension no codec claims through Image's
// dispatch: every header reader probes them in turn, then the text codec.
// No image may hold more pixels than the bound, and a loaded one holds all
// of its pixels.
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    Image image;
    WithInputArchive(data, size, L"in.dat", [&](CArchive& ar) { image.SerializeByExt(ar); });
    FuzzCheck(image.GetDataCount() <= ImagePixelLimit());
    if (image.IsLoaded() && image.GetPixelCount() > 0)
        FuzzCheck(image.GetDataCount() >= image.GetPixelCount());
    return 0;
}
