// The import dispatcher on arbitrary file bytes: the first byte picks the
// extension of its table the rest is saved under (one of the reader rows,
// "txt" or "zip"), so the fuzzer walks every reader and archive road one
// input at a time; whichever the bytes take, every set indexes only its
// own lists. The unpacked files of one input are removed before the next.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "import/MeshImport.h"
#include "system/FileContents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    static const wchar_t* const exts[] = {L"obj", L"eqa", L"x3d", L"wrl", L"x3dv", L"ac",  L"dqv",
                                          L"amf", L"3mf", L"model", L"3ds", L"ew7", L"dae", L"zae",
                                          L"stl", L"efk", L"mqo", L"ply", L"txt", L"zip"};
    if (size == 0)
        return 0;
    const wchar_t* ext = exts[data[0] % std::size(exts)];
    const std::wstring path = WriteFuzzInput((std::wstring(L"import.") + ext).c_str(), data + 1, size - 1);
    if (path.empty())
        return 0;
    FuzzCheck(GonsA_IndicesInside(GonsA_FromFile(path.c_str())));
    // Only an archive is unpacked.
    if (IsZipFile(path.c_str()))
        RemoveUnpacked();
    return 0;
}
