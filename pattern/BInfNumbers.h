// Number helpers of the part-information formulas.
#pragma once

#include <cmath>
#include <string>

#include "platform/CString.h"
#include "platform/CrtNumbers.h"

// x snapped to the grid of step w, halves up for positive x and towards
// zero for negative x (fmod keeps the sign).
inline double SnapToStep(double x, double w)
{
    const double r = std::fmod(x, w);
    return r >= w / 2 ? (x + w) - std::fmod(x + w, w) : x - r;
}

// The whole text (blanks around allowed) is one number, stored in value.
inline bool IsPlainNumber(const CString& text, double& value)
{
    std::wstring s = text.Std();
    const auto first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(L" \t") - first + 1);
    wchar_t* end = nullptr;
    value = WinWcstod(s.c_str(), &end);
    return end && end != s.c_str() && *end == 0;
}
