// The import dispatcher on arbitrary file bytes saved under every extension
// of its table, as "txt" and as "zip": whatever reader or archive road the
// bytes take, every set indexes only its own lists.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "import/MeshImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wchar_t* const exts[] = {L"obj", L"eqa", L"x3d", L"wrl", L"x3dv", L"ac",  L"dqv",
                                          L"amf", L"3mf", L"model", L"3ds", L"ew7", L"dae", L"zae",
                                          L"stl", L"efk", L"mqo", L"ply", L"txt", L"zip"};
    for (const wchar_t* ext : exts) {
        const std::wstring path = WriteFuzzInput((std::wstring(L"import.") + ext).c_str(), data, size);
        if (path.empty())
            return 0;
        FuzzCheck(GonsA_IndicesInside(GonsA_FromFile(path.c_str())));
    }
    return 0;
}
