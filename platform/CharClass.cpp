/*
 * Answers questions of character class and column width from fixed code point ranges, so the
 * result depends on the argument alone.
 */
#include "platform/CharClass.h"

#include <cstdint>

bool IsSpaceW(wchar_t c)
{
    if (c == L' ' || (c >= L'\t' && c <= L'\r'))
        return true;
    switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool IsDigitW(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool IsCntrlW(wchar_t c)
{
    // Where wchar_t is signed, the lower bound keeps negative values from counting as controls.
    return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F);
}

bool IsPrintW(wchar_t c)
{
    if (IsCntrlW(c) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return false;
    return c > 0 && c <= 0x10FFFF;
}

wchar_t ToLowerW(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
}

int CharDisplayWidth(wchar_t c)
{
    // As unsigned, a negative value becomes a large one and takes two columns.
    const auto u = static_cast<uint32_t>(c);
    return (u < 128 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
}
