/*
 * Converts wide text to and from UTF-16 and UTF-32 bytes in either byte order. Whatever is no
 * Unicode scalar value becomes U+FFFD in both directions: Scalar sees to it on the way out, the
 * readers on the way in. The UTF-16 functions size their string first and write through a pointer,
 * while the UTF-32 ones go unit by unit through PutUnit and GetUnit. No byte order mark is added
 * or removed.
 */
#include "platform/UtfBytes.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends the low `size` bytes of the unit in the byte order.
void PutUnit(std::string& out, uint32_t unit, size_t size, ByteOrder order)
{
    for (size_t k = 0; k < size; ++k) {
        // For size 4 the shifts run 0, 8, 16, 24 in little-endian order and 24, 16, 8, 0 in
        // big-endian.
        const size_t shift = 8 * (order == ByteOrder::LittleEndian ? k : size - 1 - k);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

// Reads the unit of `size` bytes at bytes[i] (the caller checks the bounds).
uint32_t GetUnit(std::string_view bytes, size_t i, size_t size, ByteOrder order)
{
    uint32_t unit = 0;
    for (size_t k = 0; k < size; ++k) {
        const size_t shift = 8 * (order == ByteOrder::LittleEndian ? k : size - 1 - k);
        // Without the step through unsigned char, a byte from 0x80 up could be sign-extended and
        // spoil the higher bits.
        unit |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])) << shift;
    }
    return unit;
}

char32_t Scalar(wchar_t w)
{
    const auto c = static_cast<char32_t>(w);
    return IsUnicodeScalar(c) ? c : kReplacement;
}

} // namespace

void AppendUtf16(std::string& out, std::wstring_view text, ByteOrder order)
{
    // Sized once: one unit per character, two above U+FFFF.
    size_t units = text.size();
    // Counts on the same Scalar result as the writing loop below. If the two differed, put would
    // stop short of the resized end or run past it.
    for (wchar_t w : text)
        units += Scalar(w) >= 0x10000 ? 1 : 0;
    const size_t at = out.size();
    out.resize(at + units * 2);
    // Taken after the resize, which may move the storage.
    char* d = out.data() + at;
    // The place of the low byte in each pair; the high byte goes to 1 - low.
    const size_t low = order == ByteOrder::LittleEndian ? 0 : 1;
    const auto put = [&d, low](char32_t unit) {
        d[low] = static_cast<char>(unit & 0xFF);
        d[1 - low] = static_cast<char>(unit >> 8);
        d += 2;
    };
    for (wchar_t w : text) {
        const char32_t c = Scalar(w);
        if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

std::string WideToUtf16(std::wstring_view text, ByteOrder order)
{
    std::string out;
    AppendUtf16(out, text, order);
    return out;
}

std::wstring Utf16ToWide(std::string_view bytes, ByteOrder order)
{
    // At most one character per unit, and one for an odd last byte.
    const size_t units = bytes.size() / 2;
    std::wstring out(units + bytes.size() % 2, L'\0');
    wchar_t* to = out.data();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool little = order == ByteOrder::LittleEndian;
    // Reads unit k without a bounds check, so callers keep k below units.
    const auto unitAt = [b, little](size_t k) -> uint32_t {
        return little ? uint32_t(b[2 * k]) | uint32_t(b[2 * k + 1]) << 8 : uint32_t(b[2 * k]) << 8 | b[2 * k + 1];
    };
    for (size_t k = 0; k < units; ++k) {
        const uint32_t unit = unitAt(k);
        if (unit < 0xD800 || unit > 0xDFFF) {
            *to++ = static_cast<wchar_t>(unit);
            continue;
        }
        // The bound is tested before the second unit is read. 0xD83D and 0xDE00 give 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (IsHighSurrogate(unit) && k + 1 < units && IsLowSurrogate(unitAt(k + 1))) {
            *to++ = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00));
            // Steps over the low half, which would otherwise be read again as a lone surrogate and
            // give U+FFFD.
            ++k;
            continue;
        }
        *to++ = static_cast<wchar_t>(kReplacement);
    }
    if (bytes.size() % 2 != 0)
        *to++ = static_cast<wchar_t>(kReplacement);
    // Each pair took two units but gave one character, so the string is cut to what was written.
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

std::string WideToUtf32(std::wstring_view text, ByteOrder order)
{
    std::string out;
    out.reserve(text.size() * 4);
    for (wchar_t w : text)
        PutUnit(out, Scalar(w), 4, order);
    return out;
}

std::wstring Utf32ToWide(std::string_view bytes, ByteOrder order)
{
    std::wstring out;
    // The extra one is for the U+FFFD of an incomplete last unit.
    out.reserve(bytes.size() / 4 + 1);
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        const uint32_t unit = GetUnit(bytes, i, 4, order);
        out += static_cast<wchar_t>(IsUnicodeScalar(unit) ? unit : kReplacement);
    }
    // One to three bytes left over become a single U+FFFD: 10 bytes give two characters and the
    // replacement.
    if (i < bytes.size())
        out += static_cast<wchar_t>(kReplacement);
    return out;
}
