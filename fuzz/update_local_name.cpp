// Update addresses on arbitrary bytes: the local name and the saved copy's
// path, which always lies below I_Read or is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/TempFolders.h"
#include "web/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    FuzzHome();
    std::wstring address;
    for (size_t i = 0; i < size; ++i)
        address += data[i] ? wchar_t(data[i]) : L'_';
    (void)UrlToLocalName(address);
    (void)UrlWithoutScheme(address);
    const std::wstring saved = GetSavedCopyPath(address);
    const std::wstring root = GetToolTempSub(L"I_Read") + L"\\";
    FuzzCheck(saved.empty() || (saved.starts_with(root) && saved.find(L"\\..\\") == std::wstring::npos &&
                                !saved.ends_with(L"\\..")));
    return 0;
}
