/*
 * Measures and cuts text by display columns instead of characters, summing CharDisplayWidth up to
 * the first null character.
 */
#include "system/StrTools.h"

int TextDisplayWidthSz(const wchar_t* text)
{
    int width = 0;
    for (const wchar_t* p = text ? text : L""; *p; ++p)
        width += CharDisplayWidth(*p);
    return width;
}

std::wstring CutToDisplayWidth(const wchar_t* text, int width)
{
    std::wstring out;
    int taken = 0;
    // For width 3 and two double-width characters, taken goes 2, then 4, so the second is dropped
    // and 2 columns remain.
    for (const wchar_t* p = text ? text : L""; *p && taken < width; ++p) {
        taken += CharDisplayWidth(*p);
        out += *p;
    }
    // A double-width character may overshoot the limit by one column.
    if (taken > width)
        out.pop_back();
    return out;
}

std::wstring FitWidthRef(const std::wstring& text, int width)
{
    if (TextDisplayWidthSz(text.c_str()) < width)
        return text;
    return CutToDisplayWidth(text.c_str(), width);
}

std::wstring FitWidth(const std::wstring& text, int width) { return FitWidthRef(text, width); }
