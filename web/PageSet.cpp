/*
 * Turns a model into its web page files in the dated work folder and sends them to the upload
 * server. UploadModelPages drives it: MakeModelPageSet prepares the mesh, copies the textures,
 * writes model, page and thumbnails and already uploads textures and library files, then the
 * listed files go out in two further uploads. The model must pass through CopyTexturesForPage
 * before it is written, as the written materials name the copies. Those copies are held in one
 * list shared by the whole program and emptied when the next set is built, so a set has to be
 * uploaded before another is started.
 */
#include "web/PageSet.h"

#include <algorithm>

#include "geometry/d3D_Polygons.h"
#include "image/Image.h"
#include "image/ImageAlpha.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextureFiles.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "web/Publish.h"
#include "web/ThreeJsPage.h"
#include "web/UpFile.h"
#include "web/UploadFolder.h"

namespace {

// Texture copies and converted images of the last page set.
DelFF_E& Holding()
{
    static DelFF_E list; // what it holds goes when the program ends
    return list;
}

// UploadModelPages and MakeModelPageSet both call this; a name already filled in passes through
// unchanged.
std::wstring PageNameOr(const std::wstring& name) { return name.empty() ? GetUserName7Bit() + L".htm" : name; }

// A "tga" texture's png, jpg or bmp sibling, else the texture converted to
// a BMP in the dated work folder, else the texture itself.
std::wstring ReadableTexture(const std::wstring& texture)
{
    if (GetExtLower(texture) != L"tga")
        return texture;
    // The order decides when several siblings exist: for "wood.tga" beside wood.jpg and wood.bmp,
    // wood.jpg is taken.
    for (const wchar_t* ext : {L"png", L"jpg", L"bmp"}) {
        const std::wstring sibling = ChangeExt(texture, ext);
        if (FileExistsW(sibling))
            return sibling;
    }
    Image image;
    if (!image.Load(texture.c_str()))
        return texture;
    // The old extension stays in the name: "wood.tga" becomes "wood.tga.bmp".
    const std::wstring bmp = GetDatedWorkFolder() + GetFileName(texture) + L".bmp";
    // Listed before the save, so that a partly written file is cleaned up too.
    Holding().Add(bmp);
    image.Save(bmp.c_str());
    return bmp;
}

// One pass over the sets on the team, each set moved out, changed, moved back.
template <class Step> GonsA EachSetParallel(GonsA model, Step step)
{
    const long long n = static_cast<long long>(model.size());
#pragma omp parallel for schedule(static)
    // Each turn touches only its own element, so no lock is needed and the order of turns does not
    // matter. A step must therefore change nothing but the set it is given.
    for (long long i = 0; i < n; ++i) {
        Gons1 set = std::move(model[size_t(i)]);
        step(set);
        model[size_t(i)] = std::move(set);
    }
    return model;
}

} // namespace

GonsA GonsA_PackParallel(GonsA model)
{
    return EachSetParallel(std::move(model), [](Gons1& set) { Gons1_Pack(set); });
}

GonsA GonsA_CalcNormalParallel(GonsA model, uint16_t angle)
{
    return EachSetParallel(std::move(model), [angle](Gons1& set) { CalcNormal(set, angle); });
}

GonsA CopyTexturesForPage(const GonsA& model, const std::wstring& eqaPath)
{
    // Removes the files of the set before; a model returned by an earlier call then names textures
    // that are gone.
    Holding().DeleteAll();
    GonsA copy = model;
    const std::wstring folder = GetFolder(eqaPath);
    const std::vector<std::wstring> sources = GonsA_GetTextureFiles(copy);
    std::vector<std::wstring> readable;
    for (const std::wstring& source : sources)
        readable.push_back(ReadableTexture(source));
    // Named after the readable files, not the sources, so a converted texture's copy gets the
    // extension of its new format. The lists sources, readable, names and copies all run by the
    // same index.
    const std::vector<std::wstring> names = TextureCopyNames(readable);
    std::vector<std::wstring> copies;
    for (size_t i = 0; i < readable.size(); ++i) {
        copies.push_back(folder + L"\\" + names[i]);
        CopyFileMkDir(readable[i], copies.back(), false);
    }
    Holding().AddList(copies);
    // Each material takes the copy of its own source; one naming no image
    // file is left to its colour.
    for (Gons1& set : copy) {
        const std::wstring texture = set.GetTexture();
        if (texture.empty())
            continue;
        // The position in sources is the position in copies: with sources {a.tga, b.png}, a
        // material using b.png is found at 1 and gets copies[1].
        const auto at = std::find(sources.begin(), sources.end(), texture);
        if (at != sources.end()) {
            set.SetTexture(copies[size_t(at - sources.begin())]);
        } else if (FileExistsW(texture)) {
            // Reached by a file that exists but is not among the listed textures. A name whose
            // file does not exist is left in the material as it was.
            WriteLogLine(L"page: not an image, left out\t" + texture);
            set.SetTexture(L"");
        }
    }
    return copy;
}

GonsA GonsA_PrepareForPage(GonsA model)
{
    return GonsA_PackParallel(GonsA_CalcNormalParallel(GonsA_PackParallel(std::move(model)), 30));
}

std::vector<std::wstring> MakeModelPageSet(const GonsA& model, const std::wstring& modelPath,
                                           const std::wstring& pageName, bool* texturesSent)
{
    const std::wstring page = PageNameOr(pageName);
    // Taken from the caller's argument, not from the filled-in name: with an empty pageName no
    // copies under a page name are made. UploadModelPages fills the name in first, so there it is
    // true.
    const bool named = !pageName.empty();
    std::vector<std::wstring> list;
    GonsA m = GonsA_PrepareForPage(model);
    const std::wstring eqa = NameTo7Bit(ChangeExt(GetFileName(modelPath), L"eqa"));
    const std::wstring htm = ChangeExt(GetFileName(modelPath), L"htm");
    const std::wstring dated = DelLastSep(GetDatedWorkFolder());
    const std::wstring q = dated + L"\\" + eqa;
    m = CopyTexturesForPage(m, q);
    GonsA_ToOBJ(m, q);
    DelFF_E_DeleteShared(q);
    // Asked of m after the copying, so the copies go up under the names the eqa file uses, not the
    // user's originals.
    const bool sent = UploadFiles(GonsA_GetTextureFiles(m), L"", L"", L"");
    if (texturesSent)
        *texturesSent = sent;
    const std::wstring w = dated + L"\\" + htm;
    WriteThreeJsPage(w, L"", q, GonsA_GetExtent(m));
    // The upload server keeps the files side by side: the page loads its
    // library from beside it there.
    if (!UploadFiles(FlattenPageLibrary(w), L"", L"", L"") && texturesSent)
        *texturesSent = false;
    list.push_back(q);
    list.push_back(w);
    const std::wstring thumb = ChangeExt(q, L"emf");
    MakeThumbnailEMF(q, thumb, d3D_PgonsA::d3D_PgonsA_Gons(m));
    list.push_back(thumb);
    if (named) {
        const std::wstring pageThumb = ChangeExt(dated + L"\\" + page, L"emf");
        CopyFileMkDir(thumb, pageThumb, false);
        list.push_back(pageThumb);
        // Copied only after FlattenPageLibrary has run on w, so the named page refers to its
        // library by bare names as well.
        CopyFileMkDir(w, dated + L"\\" + page, false);
        list.push_back(dated + L"\\" + page);
    }
    DeleteAllShared(list);
    return list;
}

bool UploadModelPages(const std::wstring& modelPath, const GonsA& model, const std::wstring& pageName)
{
    bool texturesSent = false;
    bool othersSent = false;
    const std::vector<std::wstring> list =
        MakeModelPageSet(model, modelPath, PageNameOr(pageName), &texturesSent);
    // For part.obj and the page u.htm the list is part.eqa, part.htm, part.emf, u.emf, u.htm. This
    // call uploads part.eqa, part.emf and u.emf itself and hands back part.htm and u.htm for the
    // last upload.
    const std::vector<std::wstring> pages = SelectUploadFiles(list, &othersSent);
    const bool pagesSent = UploadWithIndex(pages, L"", L"", L"", L"");
    // The results are joined only here: a failed upload does not stop the later ones.
    return texturesSent && othersSent && pagesSent;
}
