/*
 * Exports drawing-side polygon sets as an eqa model, alone or with a page that shows it.
 * PgonsA_ToHTML calls PgonsA_ToEQA first and goes on only when the model was written.
 */
#include "web/PgonsPage.h"

#include <algorithm>

#include "geometry/Gons.h"
#include "image/PgonsTitleImage.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextureFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "web/PageSet.h"
#include "web/ThreeJsPage.h"

namespace {

// Swaps each axis on its own: x from 5 to 2 becomes 2 to 5, while an ordered y stays.
Box3 OrderedBox(Box3 box)
{
    for (auto axis : {&P3::x, &P3::y, &P3::z})
        if (box.min.*axis > box.max.*axis)
            std::swap(box.min.*axis, box.max.*axis);
    return box;
}

} // namespace

bool PgonsA_ToEQA(const std::wstring& path, const d3D_PgonsA& sets, const ExportStamps& stamps)
{
    const std::wstring eqa = GetExtLower(path) == L"eqa" ? path : ChangeExt(path, L"eqa");
    // Has to come before the writer, which replaces the file.
    if (FileExistsW(eqa))
        RescueCopyExisting(eqa, true);
    const bool written =
        GonsA_ToOBJ(GonsA_CopyTexturesBeside(GonsA_PrepareForPage(GonsA::GonsA_Pgons(sets)), eqa), eqa, stamps);
    PgonsA_MakeTitleImage(eqa, sets);
    return written;
}

bool PgonsA_ToHTML(const std::wstring& path, const d3D_PgonsA& sets, const ExportStamps& stamps)
{
    const Box3 box = OrderedBox(sets.GetExtent());
    const std::wstring ext = GetExtLower(path);
    const std::wstring page = ext == L"html" || ext == L"htm" ? path : ChangeExt(path, L"html");
    if (!PgonsA_ToEQA(ChangeExt(path, L"eqa"), sets, stamps))
        return false;
    // Gets no model path: the eqa file lies beside the page under the same base name.
    const bool written = WriteThreeJsPageFiles(page, box);
    PgonsA_MakeTitleImage(page, sets);
    return written;
}
