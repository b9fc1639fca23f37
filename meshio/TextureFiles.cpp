/*
 * Resolves a model's texture names to files on disk, copies those files for an export and forms
 * the references written into the output. Lookups go through TextureFinder, which tries direct
 * existence checks first and lists the folder tree only when they fail. An export collects the
 * distinct names, chooses target names that do not collide, copies the files and then renames the
 * sets. The lists of old names, sources and targets run parallel by index through that chain, so
 * no step may drop an entry.
 */
#include "meshio/TextureFiles.h"

#include <algorithm>
#include <unordered_set>

#include "geometry/TexturePath.h"
#include "image/Image.h"
#include "platform/PercentCode.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/DelFiles.h"
#include "system/ExtProgram.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/StrTools.h"

namespace {

// Both bounds keep a single missing texture from walking a whole drive when the model lies in a
// large folder.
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
    // One try_emplace looks the folder up and reserves its entry, so an empty listing is cached as
    // well and files created later are not noticed. The returned reference stays valid while other
    // folders are added, because std::map does not move its elements.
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
    // A bare name is joined to the folder, while a name with a path part is used whole and must
    // pass WrittenBelow. The names "." and ".." are bare too but mean folders, so fileInside keeps
    // them out.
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
    // This is the last direct candidate and also the answer when nothing is found. With the folder
    // "C:\m\", "tex\a.png" gives "C:\m\tex\a.png"; "..\a.png" climbs out and gives "C:\m\a.png";
    // ".." adds nothing and leaves the folder.
    const std::wstring last = Unified(folder + (TextureNameStaysInside(name) ? name : fileInside ? file : std::wstring()));
    if (TextureNameStaysInside(name) && Exists(last))
        return last;
    // The tree comes last because listing it is the costly step. An empty file part, as from a
    // name ending in a separator, has nothing to match.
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

// The plain copy runs before the conversion, so false can come back although the target holds the
// copied source. An empty folder part means there is no folder to make.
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
    // One finder serves all sets, so they share its listing. Empty names must be skipped: Find
    // would answer with the model's folder, and an untextured set would then look textured.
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

// The extension is tested first, so the disk is asked only about names that can be images.
bool IsCopyableTexture(const std::wstring& path) { return IsImageExt(path.c_str()) && F_Stat(path).IsFile(); }

namespace {

// The first existing png, jpg or bmp beside a tga texture, else the name.
std::wstring CopySource(const std::wstring& name)
{
    if (GetExtLower(name) == L"tga")
        for (const wchar_t* ext : {L"png", L"jpg", L"bmp"}) {
            const std::wstring other = ChangeExt(name, ext);
            if (IsCopyableTexture(other))
                return other;
        }
    return name;
}

// "wood.png" as "wood_<k>.png"; a name without a dot takes "_<k>" at its end.
std::wstring NumberedName(const std::wstring& name, int k)
{
    // Only the last dot counts: "a.b.png" with k = 2 becomes "a.b_2.png".
    const size_t dot = name.rfind(L'.');
    const size_t at = dot == std::wstring::npos ? name.size() : dot;
    return name.substr(0, at) + L"_" + std::to_wstring(k) + name.substr(at);
}

} // namespace

std::vector<std::wstring> GonsA_GetTextureFiles(const GonsA& model)
{
    std::vector<std::wstring> files;
    std::unordered_set<std::wstring> seen;
    for (const Gons1& set : model) {
        std::wstring name = set.GetTexture();
        // The name enters seen before the disk test, so a missing file shared by many sets is
        // tested once. Names are compared exactly as written.
        if (!name.empty() && seen.insert(name).second && IsCopyableTexture(name))
            files.push_back(std::move(name));
    }
    return files;
}

// The result has one name per source, in the same order, repeated sources included. For
// "a\wood.png", "b\wood.png", "a\wood.png" it is "wood.png", "wood_2.png", "wood.png".
std::vector<std::wstring> TextureCopyNames(const std::vector<std::wstring>& sources, const std::wstring& ext)
{
    std::vector<std::wstring> names;
    std::unordered_map<std::wstring, std::wstring> bySource;
    std::unordered_set<std::wstring> taken;
    for (const std::wstring& source : sources) {
        auto [it, added] = bySource.try_emplace(source);
        if (added) {
            std::wstring seven = NameTo7Bit(GetFileName(source));
            if (!ext.empty() && GetExtLower(seven) != ToLower(ext))
                seven = ChangeExt(seven, ext);
            std::wstring name = seven;
            // The insert is both the test and the reservation. Each try numbers the unnumbered
            // name again, so a third clash gives "wood_3.png" and not "wood_2_3.png".
            for (int k = 2; !taken.insert(name).second; ++k)
                name = NumberedName(seven, k);
            it->second = std::move(name);
        }
        names.push_back(it->second);
    }
    return names;
}

namespace {

// The output's folder with a backslash at its end; empty for an output
// without a folder.
std::wstring OutputFolder(const std::wstring& outputPath)
{
    const std::wstring folder = GetFolder(outputPath);
    // An empty folder has to stay empty, since PathBelow reads that as nothing lying below it.
    return folder.empty() ? folder : AddLastSep(folder, L'\\');
}

// The texture's path below the output's folder (backslashes), empty when it
// does not lie there.
std::wstring PathBelow(const std::wstring& folder, const std::wstring& texture)
{
    // The folder's closing backslash matters here: without it "C:\out2\a.png" would count as lying
    // below "C:\out".
    if (folder.empty() || texture.size() <= folder.size() || texture.compare(0, folder.size(), folder) != 0)
        return {};
    std::wstring below = texture.substr(folder.size());
    // A remainder that climbs, such as "..\a.png", starts with the folder yet leaves it, so it
    // counts as outside.
    return TextureNameStaysInside(below) ? below : std::wstring();
}

// The old names copied into the folder; the model names the copies.
GonsA CopyInto(GonsA model, const std::wstring& folder, const std::vector<std::wstring>& oldNames)
{
    std::vector<std::wstring> sources;
    for (const std::wstring& name : oldNames)
        sources.push_back(CopySource(name));
    // Target names come from the sources, not the old names, so a tga replaced by its png sibling
    // also gets the png extension. If "wood.tga" and "wood.png" both lead to "wood.png", they
    // share one target.
    const std::vector<std::wstring> names = TextureCopyNames(sources);
    std::vector<std::wstring> targets;
    for (size_t i = 0; i < sources.size(); ++i) {
        targets.push_back(AddLastSep(folder, L'\\') + names[i]);
        CopyFileMkDir(sources[i], targets.back(), false);
    }
    return GonsA_ReplaceTextures(std::move(model), oldNames, targets);
}

} // namespace

GonsA GonsA_CopyTextures(GonsA model, const std::wstring& outputPath)
{
    // The names must be collected before the model is moved into CopyInto.
    const std::vector<std::wstring> oldNames = GonsA_GetTextureFiles(model);
    return CopyInto(std::move(model), GetFolder(outputPath), oldNames);
}

GonsA GonsA_CopyTexturesBeside(GonsA model, const std::wstring& outputPath)
{
    const std::wstring folder = OutputFolder(outputPath);
    std::vector<std::wstring> outside;
    for (std::wstring& name : GonsA_GetTextureFiles(model))
        if (PathBelow(folder, name).empty())
            outside.push_back(std::move(name));
    if (outside.empty())
        return model;
    return CopyInto(std::move(model), GetFolder(outputPath), outside);
}

GonsA GonsA_ReplaceTextures(GonsA model, const std::vector<std::wstring>& oldNames,
                            const std::vector<std::wstring>& newNames)
{
    std::unordered_map<std::wstring, size_t> byName, byFileName;
    for (size_t j = 0; j < oldNames.size(); ++j) {
        // For duplicate old names try_emplace keeps the first position, so the earliest entry
        // decides the new name.
        byName.try_emplace(oldNames[j], j);
        byFileName.try_emplace(GetFileName(oldNames[j]), j);
    }
    for (Gons1& set : model) {
        const std::wstring texture = set.GetTexture();
        if (texture.empty())
            continue;
        // The whole name first: two folders may hold textures of one file name.
        auto hit = byName.find(texture);
        if (hit == byName.end()) {
            hit = byFileName.find(GetFileName(texture));
            if (hit == byFileName.end())
                continue;
        }
        // A new list shorter than the old one leaves the sets of the surplus names unchanged.
        if (hit->second < newNames.size())
            set.SetTexture(newNames[hit->second]);
    }
    return model;
}

std::wstring TexturePathForOutput(const std::wstring& outputPath, const std::wstring& texture)
{
    if (texture.empty())
        return texture;
    // For the output "C:\out\m.wrl" and the texture "C:\out\tex\a.png" the folder is "C:\out\",
    // the rest "tex\a.png" and the result "tex/a.png". The slashes are turned last so that this
    // covers each way the path was found.
    std::wstring path = PathBelow(OutputFolder(outputPath), texture);
    if (path.empty())
        path = Utf8ToWide(ToSysPath(texture));
    // A drive that names no folder here leaves the file's name.
    if (path.empty())
        path = GetFileName(texture);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::wstring TextureUrlForOutput(const std::wstring& outputPath, const std::wstring& texture)
{
    // Encoding works on UTF-8 bytes, so a blank becomes "%20" and a letter beyond ASCII becomes
    // several sequences.
    return Utf8ToWide(PercentEncode(WideToUtf8(TexturePathForOutput(outputPath, texture)), "/"));
}

GonsA GonsA_TexturePathsForOutput(GonsA model, const std::wstring& outputPath, bool asUrl)
{
    for (Gons1& set : model)
        if (!set.GetTexture().empty())
            set.SetTexture(asUrl ? TextureUrlForOutput(outputPath, set.GetTexture())
                                 : TexturePathForOutput(outputPath, set.GetTexture()));
    return model;
}

std::wstring TextureNameOfUrl(const std::wstring& url)
{
    std::string bytes;
    // The bytes are checked only after decoding succeeds: "%FF" decodes, but is not valid UTF-8,
    // so the text stays "%FF".
    return PercentDecode(WideToUtf8(url), bytes) && IsValidUtf8(bytes) ? Utf8ToWide(bytes) : url;
}

std::wstring TextureRefForText(const std::wstring& reference, bool quoted, const std::wstring& setName)
{
    // An empty reference passes this test and returns without a log line, so untextured sets cause
    // no messages.
    if (reference.find_first_of(quoted ? L"\r\n\"" : L"\r\n") == std::wstring::npos)
        return reference;
    LogLine((L"Texture name not written (line break or quote): " + setName).c_str());
    return std::wstring();
}
