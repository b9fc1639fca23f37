// JPEG bytes through the marker walk without decoding and the full decode,
// the fast decoder against the straightforward one: the same pixels, the
// same summary text, never more pixels than the bound, and a loaded image
// holds all of its pixels.
#include "fuzz/common/FuzzEnv.h"
#include "fuzz/common/ImageFuzz.h"
#include "image/ImageJPG.h"
#include "tests/image/JpegOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    ImageFuzzSetUp();
    ImageJPG header;
    WithInputArchive(data, size, L"in.jpg", [&](CArchive& ar) { header.ReadHeader(ar); });
    FuzzCheck(header.GetDataCount() == 0);
    ImageJPG fast;
    oracle::PlainJPG plain;
    WithInputArchive(data, size, L"in.jpg", [&](CArchive& ar) { fast.Serialize(ar); });
    WithInputArchive(data, size, L"in.jpg", [&](CArchive& ar) { plain.Serialize(ar); });
    FuzzCheck(fast.GetDataCount() <= ImagePixelLimit());
    FuzzCheck(fast.Pixels() == plain.Pixels());
    FuzzCheck(fast.GetSummaryText() == plain.GetSummaryText());
    FuzzCheck(fast.IsLoaded() == plain.IsLoaded());
    if (fast.IsLoaded() && fast.GetPixelCount() > 0)
        FuzzCheck(fast.GetDataCount() >= fast.GetPixelCount());
    return 0;
}
