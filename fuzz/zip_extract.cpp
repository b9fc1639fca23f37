// Unpacking arbitrary bytes as a ZIP archive into a scratch folder, with the
// bounds lowered: either a clear refusal that leaves nothing behind, or a
// fresh folder below the scratch folder whose files stay within the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/common/FuzzEnv.h"
#include "platform/FileApi.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"

namespace {

constexpr uint64_t kMaxBytes = 1 << 20;
constexpr uint64_t kMaxEntries = 2000;

bool WriteInput(const std::wstring& path, const uint8_t* data, size_t size)
{
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"wb") != 0)
        return false;
    const bool written = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

// Removes what was unpacked, checking it on the way.
void CheckAndRemove(const std::wstring& folder)
{
    const WStrVec entries = ListFolderDeep(folder);
    FuzzCheck(entries.size() <= kMaxEntries * 64);
    uint64_t bytes = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        FuzzCheck(it->starts_with(folder + L"\\"));
        if (it->ends_with(L'\\')) {
            FuzzCheck(RemoveDirectoryW(DelLastSep(*it).c_str()));
        } else {
            bytes += F_Stat(*it).GetSize();
            FuzzCheck(DeleteFileW(it->c_str()));
        }
    }
    FuzzCheck(bytes <= kMaxBytes);
    FuzzCheck(RemoveDirectoryW(folder.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    SetZipLimits({kMaxBytes, kMaxEntries});
    const std::wstring input = FuzzPath(L"in.zip");
    const std::wstring parent = FuzzPath(L"out");
    CreateFolders(parent);
    FuzzCheck(WriteInput(input, data, size));
    const ZipUnpackResult result = ZipUnpack(input, parent);
    if (result.ok)
        CheckAndRemove(result.folder);
    else
        FuzzCheck(!result.problem.empty());
    FuzzCheck(IsFolderEmpty(parent));
    ZipTopLevelCount(input);
    return 0;
}
