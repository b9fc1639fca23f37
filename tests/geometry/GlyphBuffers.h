// A native outline buffer written byte by byte: two contours of 56 bytes.
// Contour 1: pfxStart (0, 0); a line to (10, 0); a quadratic run with the
// controls (10, 5) and (5 + 1/65536, 11 + 1/65536), whose raw sums are odd,
// ending at (0, 10). Contour 2: pfxStart (20, 0); a cubic segment
// (20, 3) (23, 3) (23, 0); a line to (20, -1.5). The same bytes are the
// seed fuzz/seeds/glyph_outline/two_contours.bin.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

inline std::vector<BYTE> HandBuiltOutline()
{
    std::vector<BYTE> b;
    auto u16 = [&](uint32_t v) { b.insert(b.end(), {BYTE(v), BYTE(v >> 8)}); };
    auto u32 = [&](uint32_t v) { b.insert(b.end(), {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}); };
    auto pt = [&](int32_t x, int32_t y) { u32(uint32_t(x)); u32(uint32_t(y)); };

    u32(56); u32(24); pt(0, 0);               // header: cb, TT_POLYGON_TYPE, pfxStart
    u16(1); u16(1); pt(0xA0000, 0);           // TT_PRIM_LINE, 1 point
    u16(2); u16(3);                           // TT_PRIM_QSPLINE, 3 points
    pt(0xA0000, 0x50000); pt(0x50001, 0xB0001); pt(0, 0xA0000);

    u32(56); u32(24); pt(0x140000, 0);
    u16(3); u16(3);                           // TT_PRIM_CSPLINE, 3 points
    pt(0x140000, 0x30000); pt(0x170000, 0x30000); pt(0x170000, 0);
    u16(1); u16(1); pt(0x140000, -0x18000);
    return b;
}

inline size_t HandBuiltFirstContourSize() { return 56; }
