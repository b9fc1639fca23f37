/*
 * Lays out a 3MF package in a work folder and packs it onto the output path. Both exporters take
 * the same path: make names unique, start the package, write the model part, draw the thumbnail,
 * list the textures and finish with content types, relationships, copies and the archive. One
 * texture list gives the names used by the model part and by the copied files, and one id counter
 * runs through the model part and the relationships. The exporters differ in their model type,
 * their texture search and whether the work folder survives.
 */
#include "xmlformats/ThreeMFPackage.h"

#include <unordered_set>

#include "image/ImageAlpha.h"
#include "image/ImageDMF.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/NewWorkFolder.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "system/ZipFiles.h"

namespace {

const wchar_t kTextureRelationship[] = L"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dtexture";
const wchar_t kThumbnailRelationship[] =
    L"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
const wchar_t kContentTypes[] = L"http://schemas.openxmlformats.org/package/2006/content-types";
const wchar_t kRelationships[] = L"http://schemas.openxmlformats.org/package/2006/relationships";

Xml_E RelationshipsRoot()
{
    Xml_E root(L"Relationships");
    root.AddAttribute(L"xmlns", kRelationships);
    return root;
}

// The id comes from the caller's counter, so parts written with the same counter continue its
// sequence: if it gives 7, the id is "rel7".
void AddRelationship(Xml_E& root, const std::wstring& target, const wchar_t* type, IdCounter& ids)
{
    Xml_E rel(L"Relationship");
    rel.AddAttribute(L"Target", target);
    rel.AddAttribute(L"Id", L"rel" + ids.Next());
    rel.AddAttribute(L"Type", type);
    root.AddChild(std::move(rel));
}

// Prepares the folder again, so "_rels" is there even when a relationship part is written without
// tMF_StartPackage before it.
std::wstring RelsFolder(const std::wstring& folder)
{
    return AddLastSep(tMF_PrepareFolder(folder), L'\\') + L"_rels";
}

std::vector<tMF_PackageFile> PackageFiles(const std::vector<std::wstring>& sources, const tMF_TextureList& textures)
{
    std::vector<tMF_PackageFile> files;
    for (const std::wstring& source : sources) {
        // An index equal to the list's size means not found. Such a source is left out, as is one
        // that is no regular image file, and the rest keep their order.
        const size_t t = textures.Find(source);
        if (t < textures.Size() && IsCopyableTexture(source))
            files.push_back({source, textures.Name(t)});
    }
    return files;
}

} // namespace

std::wstring tMF_PrepareFolder(const std::wstring& folder)
{
    std::wstring path = folder;
    // Only an existing path that is not a folder is cut back to its folder. A path that does not
    // exist is taken as a folder still to be made, even if it looks like a file name.
    if (FileExistsW(path) && !IsFolderW(path))
        path = GetFolder(path);
    CreateFolders(path);
    CreateFolders(AddLastSep(path, L'\\') + L"_rels");
    return path;
}

bool tMF_WriteContentTypes(const std::wstring& folder)
{
    // Package readers find a part's type by its extension, so a new kind of part needs a row here.
    static const wchar_t* const kDefaults[][2] = {
        {L"rels", L"application/vnd.openxmlformats-package.relationships+xml"},
        {L"model", L"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"},
        {L"png", L"image/png"},
        {L"jpg", L"image/jpeg"},
        {L"bmp", L"image/bmp"},
        {L"emf", L"image/x-emf"},
    };
    Xml_E types(L"Types");
    types.AddAttribute(L"xmlns", kContentTypes);
    for (const auto& d : kDefaults) {
        Xml_E entry(L"Default");
        entry.AddAttribute(L"Extension", d[0]);
        entry.AddAttribute(L"ContentType", d[1]);
        types.AddChild(std::move(entry));
    }
    return Xml_Out::ExportI(types, AddLastSep(tMF_PrepareFolder(folder), L'\\') + L"[Content_Types].xml");
}

bool tMF_WriteRels(const std::wstring& folder, const std::wstring& modelPart, const std::wstring& thumbnail,
                   IdCounter& ids)
{
    Xml_E root = RelationshipsRoot();
    // The target is a bare file name because the model part and the thumbnail lie directly in the
    // package root. The model takes its id before the thumbnail.
    AddRelationship(root, GetFileName(modelPart), tMF_kModelRelationship, ids);
    if (!thumbnail.empty())
        AddRelationship(root, GetFileName(thumbnail), kThumbnailRelationship, ids);
    return Xml_Out::ExportI(root, RelsFolder(folder) + L"\\.rels");
}

bool tMF_WriteModelRels(const std::wstring& folder, const std::wstring& modelPart,
                        const std::vector<std::wstring>& textures, IdCounter& ids)
{
    Xml_E root = RelationshipsRoot();
    for (const std::wstring& texture : textures)
        AddRelationship(root, GetFileName(texture), kTextureRelationship, ids);
    // The format ties relationships to a part by this name: "_3MF_101530.model" has its textures
    // in "_rels\_3MF_101530.model.rels".
    return Xml_Out::ExportI(root, RelsFolder(folder) + L"\\" + GetFileName(modelPart) + L".rels");
}

bool GonsA_To3MF(GonsA model, const std::wstring& outputPath, IdCounter& ids, const ExportStamps& stamps)
{
    // The model came by value, so renaming it here and clearing it later leave the caller's own
    // untouched.
    model = GonsA_UniqueName(std::move(model));
    const std::wstring folder = GetConvertFolder(outputPath);
    if (folder.empty())
        return false;
    // Whatever the export leaves there goes at exit, also after a failure
    // (the tree is listed when the guard ends).
    const struct DeleteAtExit {
        // A reference is enough, since the folder string is declared before the guard and so
        // destroyed after it. On success the guard runs once the archive made in this folder has
        // reached the output.
        const std::wstring& folder;
        ~DeleteAtExit() { DeleteTree(folder); }
    } guard{folder};
    const tMF_Package package = tMF_StartPackage(folder);
    // Built after the renaming and before the model part, which writes the texture names that
    // PackageFiles later gives to the copies.
    const tMF_TextureList textures(model);
    if (!GonsA_To_model(model, package.modelPart, outputPath, textures, ids, stamps))
        return false;
    const std::wstring thumbnail = tMF_WriteThumbnail(package, d3D_PgonsA::d3D_PgonsA_Gons(model));
    const std::vector<tMF_PackageFile> files = PackageFiles(GonsA_GetTextureFiles(model), textures);
    // The thumbnail and the texture list were the last to need the model, so its memory is
    // released before the files are copied and packed.
    model.clear();
    return tMF_FinishPackage(package, thumbnail, files, outputPath, ids);
}

tMF_Package tMF_StartPackage(const std::wstring& folder)
{
    tMF_Package package;
    package.folder = tMF_PrepareFolder(folder);
    package.modelPart = AddLastSep(package.folder, L'\\') + L"_3MF_" + NowToText(L"%H%M%S") + L".model";
    return package;
}

std::wstring tMF_WriteThumbnail(const tMF_Package& package, const d3D_PgonsA& sets)
{
    const std::wstring base = AddLastSep(package.folder, L'\\');
    const std::wstring emf = base + L"Thumb.emf";
    const std::wstring png = base + L"Thumb.png";
    // An empty answer means no EMF was made, and then there is nothing to convert or delete.
    if (!MakeThumbnailEMF(package.modelPart, emf, sets).empty()) {
        ImageDMF image;
        if (image.Load(emf.c_str()))
            image.Save(png.c_str());
        // Only the picture goes into the package, which names no EMF.
        DeleteFileW(emf.c_str());
    }
    return png;
}

bool tMF_FinishPackage(const tMF_Package& package, const std::wstring& thumbnail,
                       const std::vector<tMF_PackageFile>& files, const std::wstring& outputPath, IdCounter& ids)
{
    const std::wstring base = AddLastSep(package.folder, L'\\');
    std::vector<std::wstring> names;
    for (const tMF_PackageFile& file : files)
        names.push_back(file.name);
    // The relationship parts take their ids in this order, first the root's and then the model's.
    // The first failure ends the export before anything is packed.
    if (!tMF_WriteContentTypes(package.folder) || !tMF_WriteRels(package.folder, package.modelPart, thumbnail, ids) ||
        !tMF_WriteModelRels(package.folder, package.modelPart, names, ids))
        return false;
    for (const tMF_PackageFile& file : files)
        if (!CopyFileMkDir(file.source, base + file.name, false))
            return false;
    // Must come last: it packs what the folder holds by now, and it is the first step to touch the
    // output.
    return PackFolderOnto(package.folder, L"package.3mf", outputPath);
}

std::vector<std::wstring> PgonsA_ListTextureFiles(const d3D_PgonsA& model)
{
    std::vector<std::wstring> files;
    std::unordered_set<std::wstring> listed;
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        const std::wstring texture = set.GetTexture();
        // The set answers the duplicate test while the vector keeps model order. The disk is asked
        // last, and not at all for a name already listed.
        if (set.GetCount() > 0 && !texture.empty() && !listed.count(texture) && FileExistsW(texture)) {
            listed.insert(texture);
            files.push_back(texture);
        }
    }
    return files;
}

bool PgonsA_Save3MF(d3D_PgonsA model, const std::wstring& outputPath, IdCounter& ids,
                    const ExportStamps& stamps)
{
    // Works on this function's own copy, and before the texture list and the model part are made,
    // so both see the final names.
    model.MakeMaterialNamesUnique();
    // A second export within the same second gets a folder of its own, so
    // nothing of the first is packed again.
    const std::wstring folder = NewWorkTimeFolder(L"Export.3MF", L"%y%m%d\\%H%M%S");
    if (folder.empty())
        return false;
    const tMF_Package package = tMF_StartPackage(folder);
    const tMF_TextureList textures(model);
    if (!PgonsA_To_model(model, package.modelPart, outputPath, textures, ids, stamps))
        return false;
    const std::wstring thumbnail = tMF_WriteThumbnail(package, model);
    // The listing checks only that a file exists. PackageFiles then drops those that are no
    // regular image or have no name in the texture list.
    const std::vector<tMF_PackageFile> files = PackageFiles(PgonsA_ListTextureFiles(model), textures);
    model.Clear();
    return tMF_FinishPackage(package, thumbnail, files, outputPath, ids);
}
