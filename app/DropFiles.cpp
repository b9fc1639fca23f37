#include "app/DropFiles.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>

#include "draw2d/FileKinds.h"
#include "platform/Wnd.h"
#include "platform/MessageBox.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "web/PathServices.h"

namespace {

bool ExtIn(const std::wstring& path, std::initializer_list<const wchar_t*> list)
{
    const std::wstring ext = GetExtLower(path);
    return std::any_of(list.begin(), list.end(), [&](const wchar_t* e) { return ext == e; });
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::wstring WithoutEnclosingQuotes(std::wstring path)
{
    while (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    return path;
}

} // namespace

bool IsImageFileExt(const std::wstring& path)
{
    return ExtIn(path, {L"bmp", L"tga", L"ajp", L"prw", L"jpg", L"pcx", L"ppm", L"pgm", L"pbm", L"png", L"tif",
                        L"epx", L"epp", L"itx"});
}

bool Is3DFileExt(const std::wstring& path)
{
    return ExtIn(path, {L"3ds", L"3mf", L"ac", L"amf", L"dae", L"ey7", L"eqa", L"efk", L"ew7", L"model", L"mqo",
                        L"mtl", L"obj", L"ply", L"stl", L"wrl", L"x3d", L"zae"});
}

std::wstring PreviewKindFolder(const std::wstring& path)
{
    if (IsImageFileExt(path))
        return L"DIB";
    if (IsMetafileExt(path.c_str()))
        return L"_MF";
    if (Is3DFileExt(path))
        return L"_3D";
    return L"Ohter";
}

std::wstring ToUpperText(const std::wstring& text)
{
    std::wstring upper = text;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(wint_t(c)));
    return upper;
}

std::wstring ToNetworkPath(const std::wstring& path) { return path; }

std::wstring GetPreviewCacheName(const std::wstring& original)
{
    const std::wstring path = ToNetworkPath(WithoutEnclosingQuotes(original));
    const std::wstring ext = GetExt(path);
    const std::wstring folder = GetTempFolder() + L"\\Cache.tmp\\" + PreviewKindFolder(path) + L"\\" +
                                (ext.empty() ? L"___" : ToUpperText(ext));
    std::wstring name = AbbreviatePath(path, 100);
    ReplaceAll(name, L"\\...\\", L"_---/");
    ReplaceAll(name, L":\\", L"/");
    ReplaceAll(name, L"\\\\", L"/_");
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return UnifyPathSep(folder + L"\\" + name + L".emf", L'\\');
}

std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner)
{
    if (GetExtLower(path) != L"lnk")
        return path;
    return ResolveShortcutPath(owner, path);
}

std::wstring ResolveDroppedPath(const std::wstring& path)
{
    CWnd* main = AfxGetMainWnd();
    return ResolveIfShortcut(path, main ? main->GetSafeHwnd() : nullptr);
}
