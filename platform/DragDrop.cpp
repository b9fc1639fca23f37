/*
 * Keeps the names of one drop in a heap object that the handle points to. MakeDropList creates it,
 * DragQueryFileW reads it, and DragFinish ends the handle's life. Local paths are turned into
 * names beforehand, links being resolved before the conversion.
 */
#include "platform/DragDrop.h"

#include <algorithm>
#include <filesystem>

#include "platform/SysPath.h"

struct HDROP__ {
    std::vector<std::wstring> names;
};

HDROP MakeDropList(std::vector<std::wstring> names) { return new HDROP__{std::move(names)}; }

UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return UINT(drop->names.size());
    if (index >= drop->names.size())
        return 0;
    const std::wstring& name = drop->names[index];
    if (!buffer)
        return UINT(name.size());
    if (size == 0)
        return 0;
    // One place is kept for the NUL: "abcdef" with size 4 copies "abc" and returns 3.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = L'\0';
    return UINT(n);
}

void DragFinish(HDROP drop) { delete drop; }

std::wstring DroppedFilePath(const std::string& sysPath)
{
    std::error_code ec;
    std::string path = sysPath;
    if (std::filesystem::is_symlink(path, ec)) {
        // For a dangling link this fails, and the link's own path is converted instead.
        const std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (!ec)
            path = target.string();
    }
    std::wstring out;
    return FromSysPath(path, out) ? out : std::wstring();
}

std::vector<std::wstring> DroppedFilePaths(const std::vector<std::string>& sysPaths)
{
    std::vector<std::wstring> names;
    for (const std::string& path : sysPaths)
        if (std::wstring name = DroppedFilePath(path); !name.empty())
            names.push_back(std::move(name));
    return names;
}
