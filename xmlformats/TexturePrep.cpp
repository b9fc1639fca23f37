#include "xmlformats/TexturePrep.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "geometry/d3D_Polygons.h"
#include "image/Image.h"
#include "image/TextureBMP.h"
#include "meshio/TextureFiles.h"
#include "productdata/FileListOf.h"
#include "productdata/TextureCopy.h"
#include "system/Files.h"
#include "system/NewWorkFolder.h"
#include "system/Paths.h"
#include "system/StrTools.h"

namespace {

// "%y%m%d\%H%M": a date folder holding an hour-and-minute folder.
constexpr const wchar_t* kTimeFolders = L"%y%m%d\\%H%M";

// The folder the copies go to: the output path itself when it names a
// folder, else its folder part.
std::wstring TargetFolder(const std::wstring& outputPath)
{
    return IsFolderW(outputPath) ? DelLastSep(outputPath) : GetFolder(outputPath);
}

// The file the source list takes for a texture name: the name itself when
// something of that name exists, else the cache's answer.
std::wstring SourceOf(const std::wstring& name)
{
    return FileExistsW(name) ? name : CopyTextureCached(name);
}

// Loaded with the image class and saved as the target by its extension;
// a source that does not load writes nothing.
void ConvertTexture(const std::wstring& source, const std::wstring& target)
{
    Image image;
    if (image.Load(source.c_str()))
        image.Save(target.c_str());
}

// Each set with a face whose texture file (as the source list took it) was
// written is pointed at its target; any other at the file of its texture's
// name in the folder, when that is there from before.
void PointSetsAtTargets(d3D_PgonsA& model, const std::wstring& folder,
                        const std::unordered_map<std::wstring, std::wstring>& targetOf)
{
    for (int i = 0; i < model.GetCount(); ++i) {
        d3D_Pgons1& set = model.At(i);
        const std::wstring name = set.GetTexture();
        if (set.GetCount() == 0 || name.empty())
            continue;
        // Asked for every set, so that the texture cache holds each texture.
        CopyTextureCached(name);
        const std::wstring file = SourceOf(name);
        const auto hit = targetOf.find(file);
        const std::wstring candidate = hit != targetOf.end() ? hit->second : folder + L"\\" + GetFileName(file);
        if (FileExistsW(file) && FileExistsW(candidate))
            set.SetTexture(candidate);
    }
}

// The amf step: the textures as BMP files in a new time folder, each
// image file there made a 32-bit BMP, fitted when large. True.
bool PrepareForAMF(d3D_PgonsA& model)
{
    const std::wstring folder = NewWorkTimeFolder(L"Export.AMF", kTimeFolders);
    if (folder.empty())
        return true;
    PgonsA_CopyTexture(model, folder + L"\\temp.amf", L"bmp");
    for (const std::wstring& file : GetFileListOf(folder + L"\\*"))
        if (IsImageExt(file.c_str()))
            ConvertTextureToBMP32(file, file);
    return true;
}

} // namespace

bool PgonsA_CopyTexture(d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& type)
{
    const bool convert = !type.empty() && IsTextureImageExt((L"PgonsA_CopyTexture." + ToLower(type)).c_str());
    const std::wstring folder = TargetFolder(outputPath);
    if (!FolderExistsW(folder))
        return false;
    std::vector<std::wstring> sources;
    PgonsA_GetTextureFiles(model, sources);
    const std::vector<std::wstring> names = TextureCopyNames(sources, convert ? type : std::wstring());
    std::unordered_map<std::wstring, std::wstring> targetOf;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::wstring target = folder + L"\\" + names[i];
        targetOf.emplace(sources[i], target);
        if (convert)
            ConvertTexture(sources[i], target);
        else
            CopyFileMkDir(sources[i], target, false);
    }
    PointSetsAtTargets(model, folder, targetOf);
    return true;
}

int PgonsA_GetTextureFiles(const d3D_PgonsA& model, std::vector<std::wstring>& files)
{
    std::unordered_set<std::wstring> listed(files.begin(), files.end());
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        const std::wstring name = set.GetTexture();
        if (set.GetCount() == 0 || name.empty())
            continue;
        const std::wstring file = SourceOf(name);
        if (IsCopyableTexture(file) && listed.insert(file).second)
            files.push_back(file);
    }
    return 1;
}

bool PgonsA_PrepareTextures(d3D_PgonsA& model, const std::wstring& outputPath)
{
    const std::wstring ext = GetExtLower(outputPath);
    if (ext == L"amf")
        return PrepareForAMF(model);
    const std::wstring type = L"png";
    if (ext == L"3mf") {
        const std::wstring folder = NewWorkTimeFolder(L"Export." + type, kTimeFolders);
        return !folder.empty() && PgonsA_CopyTexture(model, folder + L"\\" + GetFileName(outputPath), type);
    }
    return PgonsA_CopyTexture(model, outputPath, type);
}

// ---- the answer table ----

namespace {

// What a path was when an answer was given: missing, or its size and
// modification time.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t mtime = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::wstring& path)
{
    if (path.empty())
        return {};
    const F_Stat status(path);
    if (status.IsError())
        return {};
    return {true, status.GetSize(), status.GetMTime()};
}

struct CachedAnswer {
    std::wstring file;
    FileStamp name, answer;
};

struct AnswerTable {
    std::mutex lock;
    std::unordered_map<std::wstring, CachedAnswer> answers;
};

AnswerTable& Answers()
{
    static AnswerTable table;
    return table;
}

} // namespace

std::wstring CopyTextureCached(const std::wstring& name)
{
    AnswerTable& table = Answers();
    // One lookup, copy and update at a time, as the cache's table files are
    // shared.
    std::lock_guard<std::mutex> guard(table.lock);
    const FileStamp now = StampOf(name);
    const auto found = table.answers.find(name);
    if (found != table.answers.end() && found->second.name == now && found->second.answer == StampOf(found->second.file))
        return found->second.file;
    TextureCopy copier;
    if (IsCopyableTexture(name))
        copier.CopyTexture(name);
    const std::wstring file = copier.ResolvePath(name);
    table.answers[name] = {file, now, StampOf(file)};
    return file;
}

void CopyTextureCachedReset()
{
    AnswerTable& table = Answers();
    std::lock_guard<std::mutex> guard(table.lock);
    table.answers.clear();
}
