/*
 * Cuts paths into folder, file name, base name and extension, and puts them together again with
 * another extension or separator. Nearly all cuts go through CutPos and SplitName, so the wide and
 * framework sets agree on where a name starts and where its extension begins. They differ when
 * there is no usable name: the wide set gives empty text, while the framework set gives
 * question-mark masks, also for a path without a separator. These are text operations; only the
 * long-path, special-folder and module calls go to the platform layer.
 */
#include "system/Paths.h"

#include "platform/SpecialFolders.h"
#include "platform/SzView.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"

namespace {

const std::wstring kNameMask = L"????????.???";
const std::wstring kBaseMask = L"????????";


// Position of the separator the folder and file name are cut at: the last
// backslash, else the last slash; npos for a bare name.
size_t CutPos(const std::wstring& path)
{
    // A slash counts only when there is no backslash at all: "C:\a/b.txt" is cut after "C:",
    // leaving the name "a/b.txt".
    const size_t back = path.rfind(L'\\');
    return back != std::wstring::npos ? back : path.rfind(L'/');
}

// The folder ready for a name to follow: empty for a bare name, the
// separator itself for a name directly below the root.
std::wstring FolderWithSep(const std::wstring& path)
{
    const size_t cut = CutPos(path);
    if (cut == std::wstring::npos)
        return std::wstring();
    // Without this case the folder text would be empty and "\a.txt" would lose its root.
    if (cut == 0)
        return path.substr(0, 1);
    return AddLastSep(path.substr(0, cut), L'\\');
}

// The extension and base name of a file name, split at its last dot.
struct NameParts {
    std::wstring base;
    // Held without the dot, so "a." and "a" both give an empty extension.
    std::wstring ext;
};

NameParts SplitName(const std::wstring& name)
{
    // Only the last dot counts: "a.tar.gz" splits into "a.tar" and "gz", and ".x" has an empty
    // base.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return {name, std::wstring()};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

NameParts WideNameParts(const std::wstring& path)
{
    const std::wstring name = GetFileName(path);
    // A name with a question mark is taken as a mask and yields neither base nor extension.
    if (name.empty() || name == L" " || name.find(L'?') != std::wstring::npos)
        return {};
    return SplitName(name);
}

bool IsPlaceholderName(const std::wstring& name) { return name.empty() || name == L" " || name == kNameMask; }

} // namespace

// ---- wide set ----

std::wstring AddLastSep(const std::wstring& path, wchar_t sep) { return AddLastSepCS(path.c_str(), sep).Std(); }
std::wstring DelLastSep(const std::wstring& path) { return DelLastSepCS(path.c_str()).Std(); }

std::wstring DelLastSepSz(const wchar_t* path) { return DelLastSep(FromSz(path)); }

std::wstring GetFolder(const std::wstring& path)
{
    // The separator is not part of the result: "C:\a.txt" gives "C:" and "\a.txt" gives empty
    // text, the same as a bare name.
    const size_t cut = CutPos(path);
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

std::wstring GetFolderSz(const wchar_t* path) { return GetFolder(FromSz(path)); }

std::wstring GetFileName(const std::wstring& path)
{
    const size_t cut = CutPos(path);
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring GetFileNameSz(const wchar_t* path) { return GetFileName(FromSz(path)); }

std::wstring GetExt(const std::wstring& path) { return WideNameParts(path).ext; }
std::wstring GetExtSz(const wchar_t* path) { return GetExt(FromSz(path)); }
std::wstring GetExtLower(const std::wstring& path) { return ToLower(GetExt(path)); }
std::wstring GetExtLowerSz(const wchar_t* path) { return GetExtLower(FromSz(path)); }
std::wstring GetBaseName(const std::wstring& path) { return WideNameParts(path).base; }
std::wstring GetBaseNameSz(const wchar_t* path) { return GetBaseName(FromSz(path)); }

// When the name is empty or a mask, only the folder with its separator remains, because
// GetBaseName is then empty.
std::wstring DelExt(const std::wstring& path) { return FolderWithSep(path) + GetBaseName(path); }

std::wstring ChangeExt(const std::wstring& path, const std::wstring& ext)
{
    std::wstring out = DelExt(path);
    // The extension may come with or without its dot: "a.txt" becomes "a.bak" for "bak" and for
    // ".bak". An empty one adds no dot, so the old extension is just removed.
    if (!ext.empty() && ext[0] != L'.')
        out += L'.';
    return out + ext;
}

std::wstring ChangeExtSz(const wchar_t* path, const wchar_t* ext) { return ChangeExt(FromSz(path), FromSz(ext)); }

std::wstring UnifyPathSep(const std::wstring& path, wchar_t sep)
{
    // Both separators are brought to backslashes first, so that one split finds the parts of a
    // mixed path.
    const std::wstring backslashed = JoinByChar(SplitByChar(path, L'\\'), L'\\');
    const WStrVec parts = SplitByChar(JoinByChar(SplitByChar(backslashed, L'/'), L'\\'), L'\\');
    WStrVec kept;
    // The first two parts stay even when empty, since they stand for the double separator that
    // opens a network path. Later empty parts come from doubled or trailing separators and are
    // dropped: "C:/a//b" with a backslash becomes "C:\a\b".
    for (size_t i = 0; i < parts.size(); ++i)
        if (i < 2 || !parts[i].empty())
            kept.push_back(parts[i]);
    return JoinByChar(kept, sep);
}

std::wstring UnifyPathSeparators(const wchar_t* path, wchar_t sep) { return UnifyPathSep(FromSz(path), sep); }

std::wstring GetLongPath(const std::wstring& path) { return GetLongPathNameW(path); }

std::wstring GetSpecialFolder(int csidl) { return GetSpecialFolderPath(csidl); }

// The result depends on csidl alone; window, token and flags have no effect.
std::wstring GetSpecialFolder(HWND, int csidl, HANDLE, DWORD) { return GetSpecialFolderPath(csidl); }

// ---- framework set ----

CString GetFolderCS(const wchar_t* path) { return CString(GetFolderSz(path)); }

CString GetFileNameCS(const wchar_t* path)
{
    const std::wstring p = FromSz(path);
    return CString(CutPos(p) == std::wstring::npos ? kNameMask : GetFileName(p));
}

CString GetExtCS(const wchar_t* path)
{
    const CString name = GetFileNameCS(path);
    // A placeholder comes back whole, so a caller may receive the full mask or a blank instead of
    // an extension.
    return IsPlaceholderName(name.Std()) ? name : CString(SplitName(name.Std()).ext);
}

CString GetExtLowerCS(const wchar_t* path) { return GetExtCS(path).MakeLower(); }

CString GetBaseNameCS(const wchar_t* path)
{
    const CString name = GetFileNameCS(path);
    return CString(IsPlaceholderName(name.Std()) ? kBaseMask : SplitName(name.Std()).base);
}

CString PathWithoutExt(const wchar_t* path)
{
    const std::wstring p = FromSz(path);
    // A bare name has no folder to join, and its base name is then the eight-character mask.
    if (CutPos(p) == std::wstring::npos)
        return GetBaseNameCS(path);
    // The joint is a backslash whatever the path used: "C:/a/b.txt" gives "C:/a\b".
    return GetFolderCS(path) + L"\\" + GetBaseNameCS(path);
}

CString GetLongPathCS(const wchar_t* path) { return CString(GetLongPath(FromSz(path))); }

// The handle is ignored, so the same path is returned for any module.
CString GetModulePath(HMODULE) { return CString(GetModuleFileNameW()); }

CString GetShellFolder(int csidl) { return CString(GetSpecialFolder(csidl)); }

CString GetShellFolder(HWND owner, int csidl, HANDLE token, DWORD flags)
{
    return CString(GetSpecialFolder(owner, csidl, token, flags));
}
