/*
 * Finds the file for a texture name that comes with a model. The name is first judged by its text,
 * then tried at a few places in and below the model's folder, and last looked up by a bounded
 * search of that folder. The result is a path even when no file was found, or an empty text when
 * the file name itself is refused.
 */
#include <vector>

#include "geometry/Material.h"
#include "geometry/TexturePath.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"

namespace {

constexpr int kSearchDepth = 4;
constexpr int kSearchEntries = 10000;

std::wstring Unified(const std::wstring& path) { return UnifyPathSeparators(path.c_str(), L'\\'); }

bool IsSepChar(wchar_t c) { return c == L'\\' || c == L'/'; }

} // namespace

bool IsAbsoluteTextureName(const std::wstring& t)
{
    return (!t.empty() && IsSepChar(t[0])) || (t.size() >= 2 && t[1] == L':');
}

// Whole components are compared, so "a/../b" has dots while "a..b" does not.
bool TextureNameHasDots(const std::wstring& t)
{
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = start;
        while (end < t.size() && !IsSepChar(t[end]))
            ++end;
        const std::wstring part = t.substr(start, end - start);
        if (part == L".." || part == L".")
            return true;
        start = end + 1;
    }
    return false;
}

bool TextureNameStaysInside(const std::wstring& t) { return !IsAbsoluteTextureName(t) && !TextureNameHasDots(t); }


std::wstring ResolveTexturePath(const std::wstring& modelPath, const std::wstring& textureName)
{
    const std::wstring folder = AddLastSepCS(GetFolderCS(modelPath.c_str())).Std();
    const bool bare = textureName.find_first_of(L"\\/") == std::wstring::npos;
    const std::wstring name = bare ? textureName : GetFileNameCS(textureName.c_str()).Std();
    // A name without separators can still be ".." or start with a drive, so it is tested too.
    if (!TextureNameStaysInside(name))
        return L"";
    // A name with a folder is never taken as it stands: it could reach any file.
    std::vector<std::wstring> candidates;
    if (bare)
        candidates.push_back(folder + textureName);
    candidates.push_back(folder + name);
    candidates.push_back(Unified(folder + name));
    if (TextureNameStaysInside(textureName))
        candidates.push_back(Unified(folder + textureName));
    for (const std::wstring& c : candidates)
        if (FileExists(c.c_str()))
            return c;
    // A search hit counts only when it is the only one. With none or several, the last candidate
    // is returned although no file was found there.
    const WStrVec hits = ListFilesMatchBounded(folder, name, kSearchDepth, kSearchEntries);
    return hits.size() == 1 ? hits[0] : candidates.back();
}
