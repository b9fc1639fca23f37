// A placed pattern loaded from arbitrary file bytes. The first byte picks
// the extension (.tvk, .tvh, .tvq or another); the rest is the file. A
// loaded pattern's geometry is built, placed and asked for its outlines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/BAPat.h"
#include "pattern/PatFile.h"
#include "platform/File.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring folder = FuzzPath(L"placed");
    static const bool ready = [] {
        CreateFoldersCS(folder.c_str());
        return true;
    }();
    (void)ready;
    SetKAVO_PatData((folder + L"\\").c_str());
    SetUser_PatData((folder + L"\\").c_str());
    if (size < 1)
        return 0;
    static const wchar_t* const kExtensions[] = {L"tvk", L"tvh", L"tvq", L"bin"};
    const std::wstring path = folder + L"\\00123." + kExtensions[data[0] % 4];
    {
        CFile file;
        FuzzCheck(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite) != 0);
        file.Write(data + 1, UINT(size - 1));
        file.Close();
    }
    BAPat placed;
    placed.SetRotation({30, 45, 60});
    placed.SetMirror({1, 0, 0});
    if (placed.Load(path.c_str(), 5, 0)) {
        placed.GetParts();
        placed.GetEdgeParts(true);
        placed.GetSizeParts();
        placed.GetJointParts();
        P3A outline;
        for (int f = 0; f < placed.GetFaceCount() && f < 50; ++f)
            placed.GetFaceOutline(f, outline);
        placed.SetSizeValue(0, placed.GetSizeValue(0) + 1);
    }
    DeleteFileW(path.c_str());
    return 0;
}
