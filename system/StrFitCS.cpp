/*
 * Searches and fits C strings by display columns using the StrTools helpers, returning fitted
 * texts as CString.
 */
#include "system/StrFitCS.h"

#include <string_view>

#include "platform/SzView.h"
#include "system/StrTools.h"

int FindNoCaseCS(const wchar_t* text, const wchar_t* pattern)
{
    return FindNoCase(text ? text : L"", pattern ? pattern : L"", 0);
}

CString FitWidthCS(const wchar_t* text, int width, wchar_t fill)
{
    if (width <= 0)
        return CString();
    std::wstring out = CutToDisplayWidth(text, width);
    // The cut can stop one column short of a double-width character, so the gap is measured in
    // columns.
    if (fill)
        out.append(size_t(width - TextDisplayWidthSz(out.c_str())), fill);
    return CString(std::move(out));
}

CString PadToWidthCS(const wchar_t* text, int width)
{
    if (width <= 0)
        return CString();
    const int textWidth = TextDisplayWidthSz(text);
    if (textWidth >= width)
        return FitWidthCS(text, width, L' ');
    const std::wstring_view v = ViewSz(text);
    // Each double-width character takes one of the blanks "%*s" put in front.
    std::wstring padded = FormatText(L"%*s", width, std::wstring(v));
    // Two double-width characters in width 6 get four blanks; 4 - 2 are erased, leaving 2 + 4
    // columns.
    padded.erase(0, size_t(textWidth) - v.size());
    return CString(std::move(padded));
}
