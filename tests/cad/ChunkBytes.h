// Chunk bytes written by hand for the 3DS fixtures: headers, words,
// floats and names, little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A chunk header: id and length, little-endian.
inline Bytes H(uint16_t id, uint32_t length)
{
    return {uint8_t(id), uint8_t(id >> 8), uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
            uint8_t(length >> 24)};
}

inline Bytes W(std::initializer_list<uint16_t> words)
{
    Bytes b;
    for (uint16_t w : words)
        b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8)});
    return b;
}

inline Bytes F(std::initializer_list<float> values)
{
    Bytes b;
    for (float v : values) {
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        b.insert(b.end(), bytes, bytes + 4);
    }
    return b;
}

// The name's bytes and its zero.
inline Bytes S(const char* name)
{
    return Bytes(name, name + std::strlen(name) + 1);
}
