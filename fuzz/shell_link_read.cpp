// Bytes as a Windows shortcut (.lnk) read through ResolveShellLink.
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/SafeReplace.h"
#include "system/ShellLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring target;
    // A shortcut that reads has a target.
    FuzzCheck(!ParseShellLink(data, size, L"\\base", target) || !target.empty());
    static const std::wstring path = FuzzPath(L"input.lnk");
    SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size));
    wchar_t buffer[16];
    // The target always ends within the buffer.
    if (ResolveShellLink(nullptr, path.c_str(), buffer, 16) != E_FAIL)
        FuzzCheck(wmemchr(buffer, L'\0', 16) != nullptr);
    return 0;
}
