// The legacy pattern reader over arbitrary files. The first byte picks the
// container: even, a key file (its length in the next two bytes) and the
// block file of code 123 (the rest); odd, the numbered single-pattern file
// of code 123 (the rest). A load that fails leaves an empty pattern.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/Pat.h"
#include "pattern/PatFile.h"
#include "platform/File.h"
#include "platform/SysPath.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

namespace {

void WriteFile(const std::wstring& path, const uint8_t* data, size_t size)
{
    CFile file;
    FuzzCheck(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite) != 0);
    file.Write(data, UINT(size));
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring drive = FuzzPath(L"drive_c");
    static const std::wstring area = drive + L"\\kavomast\\patblock";
    static const std::wstring product = FuzzPath(L"kavo");
    static const bool ready = [] {
        CreateFoldersCS(area.c_str());
        CreateFoldersCS(product.c_str());
        return true;
    }();
    (void)ready;
    // Set on every run: other targets of a replay may change them.
    setenv("QUELT_DRIVE_C", ToSysPath(drive).c_str(), 1);
    SetKAVO_PatData((product + L"\\").c_str());
    if (size < 1)
        return 0;
    const std::wstring tvq = product + L"\\00123.tvq";
    DeleteFileW(tvq.c_str());
    if (data[0] % 2 == 0) {
        if (size < 3)
            return 0;
        const size_t keyBytes = std::min<size_t>(size - 3, size_t(data[1] | (data[2] << 8)));
        WriteFile(area + L"\\PatKey", data + 3, keyBytes);
        WriteFile(area + L"\\Pat023", data + 3 + keyBytes, size - 3 - keyBytes);
    } else {
        WriteFile(tvq, data + 1, size - 1);
    }
    UnloadPatKeyTable();
    Pat pat;
    if (!pat.Load(L"123", 2, 0)) {
        FuzzCheck(pat.Faces.GetCount() == 0 && pat.Verts.GetCount() == 0 && pat.GetKey().IsEmpty());
        return 0;
    }
    FuzzCheck(pat.Segments.GetCount() < kPatListPoints && pat.Segments.GetCount() % 2 == 0);
    for (int f = 0; f < pat.Faces.GetCount(); ++f)
        if (pat.MakeFaceOutline(f))
            FuzzCheck(pat.Outline.GetCount() < kPatListPoints);
    pat.EvalNameFormula();
    return 0;
}
