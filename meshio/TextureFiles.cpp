#include "meshio/TextureFiles.h"

#include "geometry/TexturePath.h"
#include "system/DelFiles.h"
#include "system/ExtProgram.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/StrTools.h"

namespace {

constexpr int kSearchDepth = 4;
constexpr int kSearchEntries = 10000;

std::wstring Unified(const std::wstring& path) { return UnifyPathSep(path, L'\\'); }

bool Exists(const std::wstring& path) { return FileExistsW(path); }

// The name as written, taken only when it lies below the model's folder.
bool WrittenBelow(const std::wstring& name, const std::wstring& folder)
{
    return !TextureNameHasDots(name) && name.size() > folder.size() && ToLower(Unified(name)).rfind(ToLower(Unified(folder)) + L"\\", 0) == 0;
}

} // namespace

const TextureFinder::Listing& TextureFinder::TreeOf(const std::wstring& folder)
{
    auto [it, added] = m_trees.try_emplace(folder);
    if (added)
        for (const std::wstring& path : ListFilesMatchBounded(folder, L"*", kSearchDepth, kSearchEntries))
            it->second.try_emplace(ToLower(GetFileName(path)), path);
    return it->second;
}

std::wstring TextureFinder::Find(const wchar_t* modelPath, const wchar_t* nameSz)
{
    const std::wstring name = nameSz ? nameSz : L"";
    const std::wstring folder = AddLastSep(GetFolderSz(modelPath ? modelPath : L""), L'\\');
    const std::wstring file = GetFileName(name);
    const bool fileInside = file != L"." && file != L"..";
    if (file == name ? fileInside : WrittenBelow(name, folder)) {
        const std::wstring first = file == name ? folder + name : name;
        if (Exists(first))
            return first;
    }
    if (fileInside) {
        if (Exists(folder + file))
            return folder + file;
        if (Exists(Unified(folder + file)))
            return Unified(folder + file);
    }
    const std::wstring last = Unified(folder + (TextureNameStaysInside(name) ? name : fileInside ? file : std::wstring()));
    if (TextureNameStaysInside(name) && Exists(last))
        return last;
    if (fileInside && !file.empty()) {
        const Listing& tree = TreeOf(folder);
        const auto hit = tree.find(ToLower(file));
        if (hit != tree.end())
            return hit->second;
    }
    return last;
}

std::wstring FindTextureFile(const wchar_t* modelPath, const wchar_t* name)
{
    TextureFinder finder;
    return finder.Find(modelPath, name);
}

bool CopyTextureImage(const std::wstring& source, const std::wstring& target, int size)
{
    if (Exists(source)) {
        const std::wstring folder = GetFolder(target);
        if (folder.empty() || FolderExistsW(folder) || CreateFolders(folder))
            CopyFileMkDir(source, target, false);
    }
    const std::wstring bmp = ConvertImageToBmp(source, size);
    const bool converted = ConvertImage(bmp, target);
    DelFF_E_DeleteShared(bmp);
    return converted;
}

bool RescueCopyExisting(const std::wstring& path, bool numbered)
{
    return Exists(path) && !CopyToRescue(path, numbered).empty();
}

bool GonsA_ResolveTexturesInPlace(GonsA& model)
{
    const std::wstring modelPath = model.GetName();
    if (modelPath.empty())
        return true;
    TextureFinder finder;
    for (Gons1& set : model)
        if (!set.GetTexture().empty())
            set.SetTexture(finder.Find(modelPath.c_str(), set.GetTexture().c_str()));
    return true;
}

GonsA GonsA_ResolveTextures(GonsA model)
{
    GonsA_ResolveTexturesInPlace(model);
    return model;
}
