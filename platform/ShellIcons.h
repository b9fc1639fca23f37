// The shell's icon and type name of a file (SHGetFileInfoW with SHGFI_ICON,
// SHGFI_TYPENAME), from a replaceable source: by default Qt's file icon
// provider (generic icons under the offscreen platform, none without an
// application object) and the MIME database's comment of the file's type.
#pragma once

#include <string>

#include "platform/Icons.h"
#include "platform/WinTypes.h"

constexpr UINT SHGFI_SMALLICON = 0x1;
constexpr UINT SHGFI_LARGEICON = 0x0;
constexpr UINT SHGFI_ICON = 0x100;
constexpr UINT SHGFI_TYPENAME = 0x400;

struct SHFILEINFOW {
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    wchar_t szDisplayName[260] = {};
    wchar_t szTypeName[80] = {};
};

class ShellIconSource {
public:
    virtual ~ShellIconSource() = default;
    // A new icon of the file (16 pixels when small, else 32); null when
    // there is none.
    virtual HICON IconOf(const std::wstring& path, bool small) = 0;
    // The type name of the existing file; empty when there is none.
    virtual std::wstring TypeNameOf(const std::wstring& path);
};

// The source asked from now on (null: the default one); not owned.
void SetShellIconSource(ShellIconSource* source);

// With SHGFI_ICON: info->hIcon gets a new icon of the path (the caller
// destroys it). With SHGFI_TYPENAME: info->szTypeName gets the type name
// (cut to 79 characters). 1 when every asked part was had, else 0.
DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
