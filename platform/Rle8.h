// Run-length coding of 8-bit DIB rows (BI_RLE8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The compression code of run-length coded 8-bit DIBs.
constexpr uint32_t BI_RLE8 = 1;

// The rows (width bytes each, in the order given) as encoded runs: a pair
// (count, index) per run of at most 255 equal indices, an end of line after
// each row but the last, an end of bitmap after it.
std::vector<uint8_t> EncodeRle8(const uint8_t* rows, int width, int height);

// Decodes runs, absolute runs, deltas, ends of line and the end of bitmap
// into width x height indices in the stored row order; what the data does
// not reach keeps index 0, and what runs past a row's end or the last row is
// dropped. False (indices cleared) for sides below 1 or more than 2^28
// pixels; data that stops early is taken as far as it goes.
bool DecodeRle8(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& indices);

// The BITMAPINFO of a bottom-up BI_RLE8 DIB of runBytes coded bytes with the
// palette (0x00RRGGBB values), as 32-bit words: the header, then the colours.
std::vector<uint32_t> Rle8DibInfo(int width, int height, size_t runBytes, const std::vector<uint32_t>& palette);
