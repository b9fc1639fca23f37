// Replays the seed files of one fuzz target: fuzz_replay <target> <seed folder>.
// Every regular file of the folder is handed to the target in a buffer of
// exactly its size, so a read past the end shows under AddressSanitizer.
// Exit code 0 when every file ran; 1 for an unknown target or a folder
// without seeds (a crash or a failed check aborts on its own). Under the
// sanitizers one allocation beyond the fuzzer's own default limit (2048 MB)
// aborts too, as it does while fuzzing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/replay/FuzzTargets.h"
#include "platform/File.h"
#include "platform/FileFind.h"
#include "platform/SysPath.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hooks (not declared in every compiler's headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

constexpr size_t kMallocLimit = size_t(2048) << 20;

void OnMalloc(const volatile void*, size_t size)
{
    if (size > kMallocLimit) {
        std::fprintf(stderr, "fuzz_replay: one allocation of %zu bytes, beyond the limit of %zu\n", size, kMallocLimit);
        std::abort();
    }
}

void OnFree(const volatile void*) {}

void LimitAllocations() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }
#else
void LimitAllocations() {}
#endif

const FuzzTarget* FindTarget(const char* name)
{
    for (size_t i = 0; i < kFuzzTargetCount; ++i) {
        if (std::strcmp(kFuzzTargets[i].name, name) == 0)
            return &kFuzzTargets[i];
    }
    return nullptr;
}

// The folder's files in name order, so runs repeat exactly.
std::vector<std::wstring> SeedFiles(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    CFileFind find;
    BOOL more = find.FindFile((folder + L"\\*").c_str());
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDirectory())
            files.push_back(std::wstring(find.GetFilePath()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool RunFile(const FuzzTarget& target, const std::wstring& path)
{
    try {
        CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        const size_t size = static_cast<size_t>(file.GetLength());
        std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(size, 1)]);
        if (file.Read(data.get(), static_cast<UINT>(size)) != size)
            return false;
        file.Close();
        target.run(data.get(), size);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <seed folder>\n");
        return 1;
    }
    const FuzzTarget* target = FindTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::wstring> files = SeedFiles(FromSysPath(argv[2]));
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_replay: no seeds in %s\n", argv[2]);
        return 1;
    }
    LimitAllocations();
    int failed = 0;
    for (const std::wstring& path : files) {
        if (!RunFile(*target, path)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", ToSysPath(path).c_str());
            ++failed;
        }
    }
    std::printf("%s: %zu seeds replayed\n", target->name, files.size() - size_t(failed));
    return failed ? 1 : 0;
}
