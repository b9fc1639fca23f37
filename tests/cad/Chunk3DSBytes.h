// Hand-written 3DS bytes for the tests: chunk headers, words, floats and
// names, little-endian, and a small model of every kind the readers take.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace chunk3ds_bytes {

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

// Two materials (the first with a texture), two objects and a keyframer:
// "box" has five faces in a group "red" listing face 7 and an unnamed group
// listing face 1 twice, then smoothing groups; "tri" has no 0x4140.
inline const Bytes kModel = Cat({
    H(0x4D4D, 423),
    H(0x0002, 10), {3, 0, 0, 0},
    H(0x3D3D, 379),
    H(0xAFFF, 49),
    H(0xA000, 10), S("red"),
    H(0xA020, 15), H(0x0011, 9), {255, 0, 0},
    H(0xA200, 18), H(0xA300, 12), S("a.png"),
    H(0xAFFF, 32),
    H(0xA000, 11), S("blue"),
    H(0xA020, 15), H(0x0011, 9), {0, 0, 255},
    H(0x4000, 201), S("box"),
    H(0x4100, 191),
    H(0x4110, 56), W({4}), F({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
    H(0x4140, 40), W({4}), F({0, 0, 1, 0, 1, 1, 0, 1}),
    H(0x4120, 89), W({5, 0, 1, 2, 0, 0, 2, 3, 0, 0, 1, 3, 0, 1, 2, 3, 0, 0, 3, 2, 7}),
    H(0x4130, 16), S("red"), W({2, 0, 7}),
    H(0x4130, 15), S(""), W({3, 1, 1, 2}),
    H(0x4150, 10), {1, 0, 0, 0},
    H(0x4000, 91), S("tri"),
    H(0x4100, 81),
    H(0x4110, 44), W({3}), F({0, 0, 0, 2, 0, 0, 0, 2, 0}),
    H(0x4120, 31), W({1, 0, 1, 2, 0}),
    H(0x4130, 15), S("blue"), W({1, 0}),
    H(0xB000, 28), H(0xB002, 22), H(0xB010, 16), S("box"), W({0, 0, 0xFFFF}),
});

} // namespace chunk3ds_bytes
