#include "import/ZAE.h"

#include "import/MeshImport.h"

GonsA GonsA_FromZAE(const wchar_t* path)
{
    return GonsA_FromArchiveFirstDAE(path);
}
