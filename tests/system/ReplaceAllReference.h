// The straightforward form of ReplaceAll: the text is rebuilt at every hit.
// Tests compare the library's ReplaceAll with it; benchmarks time both.
#pragma once

#include <string>

#include "system/StrTools.h"

inline std::wstring ReplaceAllReference(std::wstring text, const std::wstring& pat, const std::wstring& rep)
{
    int pos = 0;
    while (pos < int(text.size())) {
        const int at = FindNoCase(text, pat, pos);
        if (at < 0)
            break;
        text = text.substr(0, size_t(at)) + rep + text.substr(size_t(at) + pat.size());
        pos = rep.size() < pat.size() ? at : at + int(rep.size() - pat.size()) + 1;
    }
    return text;
}
