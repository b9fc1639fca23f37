#include "platform/SysPath.h"

#include "platform/Utf8.h"

std::string ToSysPath(std::wstring_view path)
{
    std::string out = WideToUtf8(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

bool FromSysPath(std::string_view sysPath, std::wstring& out)
{
    out.clear();
    if (sysPath.find('\\') != std::string_view::npos)
        return false;
    out = Utf8ToWide(sysPath);
    for (wchar_t& c : out)
        if (c == L'/')
            c = L'\\';
    return true;
}

std::wstring FromSysPath(std::string_view sysPath)
{
    std::wstring out;
    FromSysPath(sysPath, out);
    return out;
}
