// The straightforward JPEG decoding that the own decoder must equal: the
// inverse DCT as the full 64-term sum and the Huffman codes searched one
// bit at a time. The yardstick of the differential tests, the fuzz target
// and the image benchmark.
#pragma once

#include <cstdint>

#include "image/ImageBytes.h"
#include "image/ImageJPG.h"

namespace oracle {

class PlainJPG : public ImageJPG {
public:
    void InverseDCT() override
    {
        const JpegIdctTables& t = JpegTables();
        const int64_t shift = P == 8 ? 128 : 2048;
        int64_t a[64];
        for (int k = 0; k < 64; ++k)
            a[k] = int64_t(t.F[size_t(k)]) * Coefficient[size_t(k)];
        for (int n = 0; n < 64; ++n) {
            int64_t s = 0;
            for (int k = 0; k < 64; ++k)
                s += int64_t(t.T[size_t(n * 64 + k)]) * a[k];
            s = s / 4000000 + shift;
            Sample[size_t(n)] = uint8_t(s < 0 ? 0 : s > 255 ? 255 : s);
        }
    }

    // At each length the entries of that length in order; the search ends
    // when the entries run out. An empty table is the decoder's own case.
    int Decode1HuffmanCode(const ImageByteArray& scan, int tableClass, int component) override
    {
        int j = 0;
        while (j < Ns && Cs[size_t(j)] != C[size_t(component)])
            ++j;
        const int destination = j == Ns ? 0 : tableClass == 0 ? Td[size_t(j)] : Ta[size_t(j)];
        const HuffmanTable& table = Huffman[tableClass][destination];
        if (table.Count == 0)
            return ImageJPG::Decode1HuffmanCode(scan, tableClass, component);
        uint32_t code = 0;
        int i = 0;
        for (int len = 1; len <= 16 && i < table.Count; ++len) {
            code = code * 2 + GetBitsMSB(scan, ImageBitPos, ImageLength, 1);
            ++ImageBitPos;
            for (; i < table.Count && table.Length[size_t(i)] == len; ++i)
                if (table.Code[size_t(i)] == code)
                    return table.Value[size_t(i)];
        }
        Notify(L"length", L"Decode1HuffmanCode:length over", 10, true);
        return 0;
    }
};

} // namespace oracle
