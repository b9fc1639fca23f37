// Raw DIB rows of random bit counts and sizes through i_DIB::FromBits with
// the input's length as the bytes available: an image comes back only when
// its rows fit into them, and trims, crops and flips of it stay inside.
#include <algorithm>
#include <cstring>

#include "fuzz/common/FuzzEnv.h"
#include "image/i_DIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int bitCount = data[0] % 2 ? 24 : (data[0] % 4 == 0 ? 32 : data[0]);
    const int width = int(int16_t(data[1] | data[2] << 8));
    const int height = int(int16_t(data[3] | data[4] << 8));
    const uint8_t* bits = data + 6;
    const size_t available = size - 6;
    const i_DIB dib = i_DIB::FromBits(bits, bitCount, width, height, available);
    if (dib.IsEmpty())
        return 0;
    // Sides above the bound are clamped, as Create does.
    FuzzCheck(dib.Width() == std::min(width, i_DIB::kMaxSide) && dib.Height() == std::min(height, i_DIB::kMaxSide));
    const size_t w = size_t(dib.Width());
    const size_t rowBytes = bitCount == 32 ? w * 4 : w * 3 + w % 4;
    FuzzCheck(rowBytes * size_t(dib.Height()) <= available);
    if (bitCount == 24)
        for (uint32_t p : dib.Pixels())
            FuzzCheck(p >> 24 == 0xFF);
    const RECT box{data[5] % 7 - 2, data[5] / 7 % 7 - 2, width - data[5] % 3, height + 1};
    const i_DIB crop = CropDIB(dib, box);
    FuzzCheck(crop.Pixels().size() <= dib.Pixels().size());
    const i_DIB trimmed = TrimDIB(dib, data[5] % 20);
    FuzzCheck(trimmed.Width() <= width && trimmed.Height() <= height);
    FuzzCheck(FlipDIBVertical(FlipDIBVertical(dib)).Pixels() == dib.Pixels());
    return 0;
}
