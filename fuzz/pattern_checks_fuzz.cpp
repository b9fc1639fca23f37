// Bytes loaded as a .tvk pattern file, then every check and repair of the
// editable pattern run on what was read: none crashes, throws or hangs,
// whatever corners, edges and joints the file names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "platform/SafeReplace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring path = FuzzPath(L"checks.tvk");
    if (!SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    MaPatE p;
    p.Load(path.c_str());
    CDWordArray unneeded, missing, faces;
    CArray<int, int> vertices;
    CString report;
    p.CheckEdges(&unneeded, &missing, report);
    p.CheckFaces(&faces, report);
    p.CheckVertices(&vertices, report);
    p.CheckJoints(&vertices, report);
    MaPat_CheckRecords(p);
    p.CheckAndRepairEdges();
    p.CheckAndRepairFaces();
    p.CheckAndRepairVertices();
    p.CheckEdges(&unneeded, &missing, report);
    return 0;
}
