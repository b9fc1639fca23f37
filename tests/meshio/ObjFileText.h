// The bytes of an exported text file: lines as the writer stores them (UTF-8
// with a byte-order mark, CRLF), and a written file's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "tests/common/Scratch.h"

inline std::string Bytes(const std::vector<std::wstring>& lines)
{
    std::string out = "\xEF\xBB\xBF";
    for (const std::wstring& line : lines)
        out += WideToUtf8(line) + "\r\n";
    return out;
}

// The file's bytes, "<missing>" when it does not open.
inline std::string FileText(const std::wstring& path)
{
    const std::string sys = ToSysPath(path);
    return SysFileExists(sys) ? ReadSysFile(sys) : "<missing>";
}
