/*
 * Reads integers, bit groups and strings from a byte array without going past its end. The integer
 * readers test the whole range first and give 0 when it does not fit, while the bit, string and
 * unstuffing code fetches byte by byte and sees 0xFF beyond the data. Both work with the smaller
 * of the caller's bound and the array size.
 */
#include "image/ImageBytes.h"

#include <algorithm>

namespace {

int64_t Valid(const ImageByteArray& a, int64_t limit)
{
    return std::min<int64_t>(limit, int64_t(a.size()));
}

// The byte at pos, or fill when it is absent.
uint8_t ByteOr(const ImageByteArray& a, int64_t pos, int64_t valid, uint8_t fill)
{
    return pos >= 0 && pos < valid ? a[size_t(pos)] : fill;
}

// Tests the last byte of the value: with 14 valid bytes, two bytes fit at 12 but not at 13.
bool Inside(const ImageByteArray& a, int64_t pos, int64_t limit, int64_t bytes)
{
    return pos >= 0 && pos + bytes - 1 < Valid(a, limit);
}

} // namespace

uint32_t GetUInt16BE(const ImageByteArray& a, int64_t pos, int64_t limit)
{
    if (!Inside(a, pos, limit, 2))
        return 0;
    return uint32_t(a[size_t(pos)]) << 8 | a[size_t(pos) + 1];
}

uint32_t GetUInt16LE(const ImageByteArray& a, int64_t pos, int64_t limit)
{
    if (!Inside(a, pos, limit, 2))
        return 0;
    return uint32_t(a[size_t(pos) + 1]) << 8 | a[size_t(pos)];
}

uint32_t GetUInt32BE(const ImageByteArray& a, int64_t pos, int64_t limit)
{
    if (!Inside(a, pos, limit, 4))
        return 0;
    const uint8_t* p = &a[size_t(pos)];
    // The casts precede the shifts because a byte would otherwise be promoted to signed int, where
    // a shift by 24 can reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t GetUInt32LE(const ImageByteArray& a, int64_t pos, int64_t limit)
{
    if (!Inside(a, pos, limit, 4))
        return 0;
    const uint8_t* p = &a[size_t(pos)];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint32_t GetBitsMSB(const ImageByteArray& a, int64_t bitPos, int64_t limit, int n)
{
    if (n < 1 || n > 16 || bitPos < 0)
        return 0;
    const int64_t valid = Valid(a, limit);
    const int64_t byte = bitPos >> 3;
    // Three bytes hold any 16 bits from any bit offset.
    const uint32_t window = uint32_t(ByteOr(a, byte, valid, 0xFF)) << 16 | uint32_t(ByteOr(a, byte + 1, valid, 0xFF)) << 8
                            | ByteOr(a, byte + 2, valid, 0xFF);
    // For bitPos 13 and n = 5 the window starts at byte 1 and the offset in it is 5, so 24 - 5 - 5
    // = 14 bits lie to the right of the wanted ones. The extreme case, offset 7 with 16 bits,
    // still leaves a shift of 1.
    const int shift = 24 - int(bitPos & 7) - n;
    return (window >> shift) & ((1u << n) - 1);
}

CString GetStringZ(const ImageByteArray& a, int64_t pos, int64_t limit, int64_t count)
{
    const int64_t valid = Valid(a, limit);
    std::wstring text;
    for (int64_t i = 0; i < count; ++i) {
        // The 0xFF fill does not end the string, so text cut off by the end of the data is padded
        // with that character up to count.
        const uint8_t b = ByteOr(a, pos + i, valid, 0xFF);
        if (b == 0)
            break;
        text += wchar_t(b);
    }
    return CString(text.c_str());
}

CString GetStringTo(const ImageByteArray& a, int64_t pos, int64_t limit, uint8_t stop)
{
    const int64_t valid = Valid(a, limit);
    std::wstring text;
    for (int64_t i = 0; i < limit; ++i) {
        const uint8_t b = ByteOr(a, pos + i, valid, 0xFF);
        if (b == stop)
            break;
        text += wchar_t(b);
    }
    return CString(text.c_str());
}

// The bytes 12 FF 00 34 FF D9 in hex give 12 FF 34 FF in out and the answer 4, the offset of the
// marker's 0xFF. The array a must not also be out, which is cleared first.
int64_t CopyUnstuffed(const ImageByteArray& a, int64_t start, int64_t end, ImageByteArray& out)
{
    out.clear();
    const int64_t valid = std::min<int64_t>(end, int64_t(a.size()));
    if (start < 0 || start >= end)
        return 0;
    out.reserve(size_t(std::max<int64_t>(0, valid - start)));
    // Runs to end, not to valid: where the array is shorter, the fill reads as 0xFF 0xFF and ends
    // the copy like a marker.
    for (int64_t i = start; i < end;) {
        const uint8_t b = ByteOr(a, i, valid, 0xFF);
        out.push_back(b);
        if (b != 0xFF) {
            ++i;
            continue;
        }
        if (ByteOr(a, i + 1, valid, 0xFF) != 0)
            return i - start;
        i += 2;
    }
    return 0;
}
