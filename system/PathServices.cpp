#include "system/PathServices.h"

#include "system/Files.h"
#include "system/Paths.h"
#include "system/ShellLink.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// The first backslash from pos, else the first slash from there.
size_t FindSep(const std::wstring& text, size_t pos)
{
    const size_t back = text.find(L'\\', pos);
    return back != std::wstring::npos ? back : text.find(L'/', pos);
}

// The name right of the last backslash, else of the last slash.
std::wstring LastName(const std::wstring& path)
{
    size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos)
        cut = path.rfind(L'/');
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

std::wstring GetPathRoot(const std::wstring& path)
{
    if (path.size() <= 1)
        return {};
    if (path[1] == L':')
        return path.substr(0, 2);
    if ((path[0] == L'\\' && path[1] == L'\\') || (path[0] == L'/' && path[1] == L'/')) {
        const size_t sep = FindSep(path, 2);
        return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
    }
    return {};
}

std::wstring AbbreviatePath(const std::wstring& path, unsigned maxLength)
{
    const size_t m = maxLength;
    if (m >= path.size())
        return path;
    const std::wstring name = LastName(path);
    if (m < name.size())
        return name;
    std::wstring head = GetPathRoot(path);
    if (path.size() - name.size() > 3) {
        const size_t sep = FindSep(path, head.size() + 1);
        if (sep != std::wstring::npos)
            head = path.substr(0, sep);
    }
    // 5: the backslash, "..." and backslash between head and tail.
    if (m < name.size() + head.size() + 5)
        return name;
    std::wstring tail = path.substr(std::min(path.size(), head.size() + 1));
    while (m < tail.size() + head.size() + 5) {
        const size_t sep = FindSep(tail, 0);
        if (sep == std::wstring::npos)
            break;
        tail.erase(0, sep + 1);
    }
    if (head.empty() || !IsSep(head.back()))
        head += L'\\';
    return head + L"...\\" + tail;
}

std::wstring StripLeadingSlash(const std::wstring& path)
{
    return !path.empty() && IsSep(path[0]) ? path.substr(1) : path;
}

std::wstring ResolveShortcutPath(HWND owner, const std::wstring& path)
{
    if (!FileExistsW(path))
        return {};
    wchar_t target[260];
    // There is no component runtime to start, so a second attempt would read
    // the same bytes: one attempt.
    if (ResolveShellLink(owner, path.c_str(), target, 260) < 0)
        return {};
    return GetLongPath(target);
}
