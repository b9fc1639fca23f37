// A large model made on the spot: a binary STL of a wavy sheet, for the
// tests that need a read long enough to draw progress.
#pragma once

#include <cstdint>
#include <string>

// The bytes of a binary STL of `facets` triangles (an even count): squares
// of 1, 1000 a row, each split in two, at heights that keep the sheet from
// being flat.
inline std::string SheetStlBytes(uint32_t facets)
{
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* p, size_t size) { bytes.append(static_cast<const char*>(p), size); };
    put(&facets, 4);
    auto height = [](int x, int y) { return float((x * 7 + y * 13) % 11) * 0.25f; };
    const int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    for (uint32_t t = 0; t < facets; ++t) {
        const int square = int(t / 2), x = square % 1000, y = square / 1000;
        const float normal[3] = {0, 0, 1};
        put(normal, sizeof normal);
        for (const auto& c : corners[t % 2]) {
            const float v[3] = {float(x + c[0]), float(y + c[1]), height(x + c[0], y + c[1])};
            put(v, sizeof v);
        }
        const uint16_t attribute = 0;
        put(&attribute, 2);
    }
    return bytes;
}
