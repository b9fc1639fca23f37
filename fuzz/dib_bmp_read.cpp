// BMP file bytes through the light image's reader: an image comes back only
// with every pixel backed by the file, so it never holds more pixels than
// the file has bytes, and a 32-bit one matches the file's bytes.
#include <cstring>

#include "fuzz/common/ImageFuzz.h"
#include "fuzz/common/MeshFuzz.h"
#include "image/i_DIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageFuzzSetUp();
    const std::wstring path = WriteFuzzInput(L"in.bmp", data, size);
    if (path.empty())
        return 0;
    const i_DIB dib = ReadDIB_BMP(path);
    FuzzCheck(dib.Pixels().size() <= size / 3 + 1);
    if (dib.IsEmpty())
        return 0;
    FuzzCheck(size_t(dib.PixelCount()) == dib.Pixels().size());
    FuzzCheck(dib.Width() <= i_DIB::kMaxSide && dib.Height() <= i_DIB::kMaxSide);
    uint32_t offBits = 0;
    std::memcpy(&offBits, data + 10, 4);
    if (data[28] == 32)
        FuzzCheck(std::memcmp(dib.Pixels().data(), data + offBits, dib.Pixels().size() * 4) == 0);
    return 0;
}
