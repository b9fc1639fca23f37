// Little-endian byte building and bounded reading for the metafile records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends little-endian values to a byte vector.
class ByteSink {
public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void I16(int v) { U16(uint16_t(int16_t(v))); }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v);
    void Raw(const void* p, size_t n);
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // Zeros up to the next multiple of `unit` bytes.
    void Pad(size_t unit) { Zeros((unit - bytes.size() % unit) % unit); }
    // UTF-16LE code units of text (characters above U+FFFF as pairs).
    void Utf16(const std::wstring& text);
    size_t Size() const { return bytes.size(); }
    // Overwrites 4 bytes at `at`, which must lie inside.
    void PatchU32(size_t at, uint32_t v);
};

// A bounded window on bytes: every read checks that it lies inside, and a
// read outside gives 0 and clears ok(), so a caller checks once at the end.
class ByteView {
public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }
    bool ok() const { return m_ok; }
    // Whether n bytes from offset lie inside (no overflow for any input).
    bool Has(size_t offset, size_t n) const { return offset <= m_size && n <= m_size - offset; }
    // The count n items of `unit` bytes from offset lie inside.
    bool HasItems(size_t offset, uint64_t n, size_t unit) const
    {
        return offset <= m_size && n <= (m_size - offset) / unit;
    }
    uint8_t U8(size_t at) const;
    uint16_t U16(size_t at) const;
    uint32_t U32(size_t at) const;
    int16_t I16(size_t at) const { return int16_t(U16(at)); }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    float F32(size_t at) const;
    // n bytes from offset as a view; an empty view (and !ok()) outside.
    ByteView Sub(size_t offset, size_t n) const;
    // n UTF-16LE code units from offset, pairs joined; empty outside.
    std::wstring Utf16(size_t offset, size_t n) const;

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    mutable bool m_ok = true;
};
