// ZIP archives built in memory with stored (not deflated) entries, so that a
// target packs its input without running a compressor on every run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/TextEncoding.h"

struct StoredEntry {
    std::string name;
    const uint8_t* data;
    size_t size;
};

namespace stored_zip {

inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline void Put(ByteVec& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(BYTE(value >> (8 * i)));
}

// The fields a local header and a central record share, from the version
// needed on: method 0, no time, the CRC and both sizes, the name's length
// and no extra field.
inline void PutCommon(ByteVec& out, const StoredEntry& e, uint32_t crc)
{
    Put(out, 20, 2);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, 0, 4);
    Put(out, crc, 4);
    Put(out, uint32_t(e.size), 4);
    Put(out, uint32_t(e.size), 4);
    Put(out, uint32_t(e.name.size()), 2);
    Put(out, 0, 2);
}

} // namespace stored_zip

// The archive of the entries in order (each under 4 GB, fewer than 65,536).
inline ByteVec StoredZip(const std::vector<StoredEntry>& entries)
{
    using namespace stored_zip;
    ByteVec out;
    ByteVec central;
    for (const StoredEntry& e : entries) {
        const uint32_t crc = Crc32(e.data, e.size);
        const uint32_t offset = uint32_t(out.size());
        Put(out, 0x04034B50, 4);
        PutCommon(out, e, crc);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data, e.data + e.size);
        Put(central, 0x02014B50, 4);
        Put(central, 20, 2);
        PutCommon(central, e, crc);
        // Comment length, disk, internal and external attributes, offset.
        Put(central, 0, 2);
        Put(central, 0, 2);
        Put(central, 0, 2);
        Put(central, 0, 4);
        Put(central, offset, 4);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint32_t at = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put(out, 0x06054B50, 4);
    Put(out, 0, 4);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(central.size()), 4);
    Put(out, at, 4);
    Put(out, 0, 2);
    return out;
}
