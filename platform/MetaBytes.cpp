/*
 * Moves numbers, raw bytes and UTF-16 text into and out of byte buffers, with numbers stored
 * lowest byte first. The sink grows its vector; the view tests the range before it touches memory,
 * and a failed test leaves a mark that no later read clears, so a caller can read a whole record
 * and ask once.
 */
#include "platform/MetaBytes.h"

#include <cstring>

#include "platform/UtfBytes.h"

void ByteSink::F32(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteSink::Raw(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
}

void ByteSink::Utf16(const std::wstring& text)
{
    const std::string units = WideToUtf16(text, ByteOrder::LittleEndian);
    Raw(units.data(), units.size());
}

void ByteSink::PatchU32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(v >> (8 * i));
}

uint8_t ByteView::U8(size_t at) const
{
    if (!Has(at, 1)) {
        m_ok = false;
        return 0;
    }
    return m_data[at];
}

uint16_t ByteView::U16(size_t at) const
{
    if (!Has(at, 2)) {
        m_ok = false;
        return 0;
    }
    return uint16_t(m_data[at] | m_data[at + 1] << 8);
}

uint32_t ByteView::U32(size_t at) const
{
    if (!Has(at, 4)) {
        m_ok = false;
        return 0;
    }
    return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16;
}

float ByteView::F32(size_t at) const
{
    const uint32_t bits = U32(at);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
}

ByteView ByteView::Sub(size_t offset, size_t n) const
{
    // The failure marks this view, not the empty one returned, whose own ok() is still true.
    if (!Has(offset, n)) {
        m_ok = false;
        return {};
    }
    return ByteView(m_data + offset, n);
}

std::wstring ByteView::Utf16(size_t offset, size_t n) const
{
    if (!HasItems(offset, n, 2)) {
        m_ok = false;
        return {};
    }
    // n counts 16-bit units, so 3 units take 6 bytes.
    return Utf16ToWide(std::string_view(reinterpret_cast<const char*>(m_data + offset), n * 2),
                       ByteOrder::LittleEndian);
}
