/*
 * Encodes and decodes UTF-8 around two primitives, Append for one code point and DecodeOne for one
 * sequence. The wide-text decoders share the Decode loop and differ in what a malformed byte
 * becomes: U+FFFD in Utf8ToWide, a reversible code in the surrogate range in SysBytesToWide.
 * WideToSysBytes turns that code back into the byte.
 */
#include "platform/Utf8.h"

#include "platform/SysBytes.h"

namespace {

void Append(std::string& out, char32_t c)
{
    if (!IsUnicodeScalar(c))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and gives E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one sequence at bytes[i]; returns its length, 0 when malformed.
size_t DecodeOne(std::string_view bytes, size_t i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    // The smallest code point that needs this length; a result below it is an overlong form. C0 AF
    // decodes to 0x2F, below 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or one from 0xF8 up starts no sequence.
        return 0;
    }
    if (i + len > bytes.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates fail here too: ED B2 80 would be 0xDC80, which SysBytesToWide uses for a raw
    // byte.
    if (cp < min || !IsUnicodeScalar(cp))
        return 0;
    return len;
}

} // namespace

size_t Utf8DecodeOne(std::string_view bytes, size_t i, char32_t& cp)
{
    return DecodeOne(bytes, i, cp);
}

namespace {

// Added to a byte from 0x80 to 0xFF, this gives 0xDC80 to 0xDCFF. No valid sequence decodes to a
// surrogate, so these values can stand for raw bytes.
constexpr char32_t kEscapedByte = 0xDC00;

// Bytes below 0x80 decode by themselves and need no escape, so the range starts at 0x80.
bool IsEscapedByte(char32_t c) { return c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF; }

// Utf8ToWide with the text for a byte that starts no sequence.
template <typename Malformed> std::wstring Decode(std::string_view bytes, Malformed malformed)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) {
            out += malformed(static_cast<unsigned char>(bytes[i]));
            // Only one byte is passed over, so a good character after a broken start is still
            // found: E2 41 gives one malformed byte, then the letter A.
            ++i;
        } else {
            out += static_cast<wchar_t>(cp);
            i += len;
        }
    }
    return out;
}

} // namespace

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        Append(out, static_cast<char32_t>(c));
    return out;
}

std::wstring Utf8ToWide(std::string_view bytes)
{
    return Decode(bytes, [](unsigned char) { return L'\xFFFD'; });
}

std::wstring SysBytesToWide(std::string_view bytes)
{
    return Decode(bytes, [](unsigned char b) { return static_cast<wchar_t>(kEscapedByte + b); });
}

std::string WideToSysBytes(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // Tested before Append, which would turn the surrogate into U+FFFD. 0xDCFF gives the byte
        // 0xFF, so bytes read by SysBytesToWide come back unchanged.
        if (IsEscapedByte(static_cast<char32_t>(c)))
            out += static_cast<char>(static_cast<char32_t>(c) - kEscapedByte);
        else
            Append(out, static_cast<char32_t>(c));
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t len = DecodeOne(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}
