// The file sniffers the straightforward way: the whole text decoded at once
// and the whole bytes read. Tests compare the part-wise sniffers with them;
// the benchmark times both. `declared` is the declared-encoding scan of a
// whole text.
#pragma once

#include <algorithm>
#include <string>

#include "platform/UtfBytes.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace whole_file {

template <typename Declared> bool IsText(const std::wstring& path, Declared declared)
{
    if (!FileExistsW(path, true) || IsZipFile(path.c_str()))
        return false;
    const std::wstring text = LoadText(path);
    if (text.find(L"<?xml") != std::wstring::npos || declared(text))
        return true;
    if (text.find(L'\0') != std::wstring::npos)
        return false;
    const uint64_t size = F_Stat(path).GetSize();
    if (size == text.size() || size / 4 <= 2 * text.size())
        return true;
    const ByteVec bytes = ReadFileBytes(path);
    return std::find(bytes.begin(), bytes.end(), 0) == bytes.end();
}

inline bool IsXml(const std::wstring& path)
{
    const ByteVec head = FileExistsW(path, true) ? ReadHead(path, 1024) : ByteVec();
    if (head.empty())
        return false;
    if (ToWStrA(reinterpret_cast<const char*>(head.data())).find(L"<?xml") != std::wstring::npos)
        return true;
    const std::wstring u16 = Utf16ToWide(
        std::string_view(reinterpret_cast<const char*>(head.data()), head.size()), ByteOrder::LittleEndian);
    if (std::wstring(u16.c_str()).find(L"<?xml") != std::wstring::npos)
        return true;
    return LoadText(path).find(L"<?xml") != std::wstring::npos;
}

} // namespace whole_file
