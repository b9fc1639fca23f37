/*
 * Packs 8-bit pixel rows into RLE8 runs, unpacks such data, and builds the matching bitmap header
 * with its palette. Rows keep their stored order in both directions; nothing is flipped.
 */
#include "platform/Rle8.h"

#include <algorithm>
#include <cstring>

#include "platform/EmfRecords.h"
#include "platform/Gdi.h"

std::vector<uint8_t> EncodeRle8(const uint8_t* rows, int width, int height)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            // A run is a count byte and a value byte, hence the limit of 255: 300 equal pixels
            // become runs of 255 and 45. Each row ends with 0 0, the last with 0 1.
            int n = 1;
            while (x + n < width && n < 255 && row[x + n] == row[x])
                ++n;
            out.push_back(uint8_t(n));
            out.push_back(row[x]);
            x += n;
        }
        out.push_back(0);
        out.push_back(y + 1 < height ? 0 : 1);
    }
    return out;
}

bool DecodeRle8(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& indices)
{
    indices.clear();
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > kMetaDibMaxPixels)
        return false;
    // Pixels that the data skips or never reaches keep index 0, and truncated data still returns
    // true.
    indices.assign(size_t(width) * size_t(height), 0);
    // Puts n pixels from the source at (x, y), clipped to the row.
    int64_t x = 0, y = 0;
    const auto put = [&](int n, const uint8_t* from, uint8_t same) {
        for (int k = 0; k < n; ++k, ++x)
            if (x < width && y < height)
                indices[size_t(y) * size_t(width) + size_t(x)] = from ? from[k] : same;
    };
    size_t at = 0;
    while (at + 2 <= size && y < height) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            put(count, nullptr, value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 2 > size)
                break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            // The copy is clamped to the bytes left. A run of 3 advances at by 4, past its padding
            // byte; if that passes size, the loop ends.
            const size_t n = std::min<size_t>(value, size - at);
            put(int(n), data + at, 0);
            // Absolute runs end on a word boundary.
            at += value + (value & 1);
        }
    }
    return true;
}

std::vector<uint32_t> Rle8DibInfo(int width, int height, size_t runBytes, const std::vector<uint32_t>& palette)
{
    const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RLE8, DWORD(runBytes), 0, 0,
                             DWORD(palette.size()), 0};
    // The 40-byte header fills 10 words, and the palette follows directly.
    std::vector<uint32_t> words(sizeof h / 4);
    std::memcpy(words.data(), &h, sizeof h);
    words.insert(words.end(), palette.begin(), palette.end());
    return words;
}
