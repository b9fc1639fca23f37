// Text helpers of the layout tests: a string list's items, and text as the
// UTF-16 little-endian bytes the layout files hold.
#pragma once

#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/UtfBytes.h"

inline std::vector<std::wstring> Items(const CStringArray& list)
{
    std::vector<std::wstring> items;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        items.push_back(list[i].Std());
    return items;
}

inline std::string Utf16(const std::wstring& text) { return WideToUtf16(text, ByteOrder::LittleEndian); }
