#include "web/GonsPage.h"

#include "meshio/GonsOps.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextureFiles.h"
#include "system/Paths.h"
#include "web/ThreeJsPage.h"

bool GonsA_ToHTML(const GonsA& model, const std::wstring& pagePath, const ExportStamps& stamps)
{
    const Box3 box = GonsA_GetExtent(model);
    if (box.min == box.max || !IsFiniteExtent(box))
        return false;
    const std::wstring ext = GetExtLower(pagePath);
    const std::wstring page = ext == L"html" || ext == L"htm" ? pagePath : ChangeExt(pagePath, L"html");
    // A page whose model file is missing shows nothing: no page then.
    // The page's browser reads only what lies beside the page.
    if (!GonsA_ToOBJ(GonsA_CopyTexturesBeside(model, page), ChangeExt(page, L"eqa"), stamps))
        return false;
    return WriteThreeJsPageFiles(page, box);
}
