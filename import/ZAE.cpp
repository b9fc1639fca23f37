#include "import/ZAE.h"

#include "import/MeshImport.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/ReadFailure.h"

GonsA GonsA_FromZAE(const wchar_t* path)
{
    GonsA model = GonsA_FromArchiveFirstDAE(path);
    if (!model.empty() || !path)
        return model;
    // A reason met on the way (the archive, the document) is told first.
    if (!IsFolderW(path) && !IsZipFile(path))
        ReportReadFailure(L"ZAE", L"ZIP のパッケージではありません");
    else
        ReportReadFailure(L"ZAE", L"パッケージの最上位に .dae の文書がありません");
    return model;
}
