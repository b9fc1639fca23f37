#include "system/NewWorkFolder.h"

#include "platform/FileApi.h"
#include "platform/LastError.h"
#include "platform/MsvcFormat.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

enum class Made { Yes, Taken, Failed };

// Made here and now, so an export running at the same time never gets the
// same folder: the platform's create fails for an existing entry.
Made MakeNow(const std::wstring& folder)
{
    if (CreateDirectoryW(folder.c_str()))
        return Made::Yes;
    return GetLastError() == ERROR_ALREADY_EXISTS ? Made::Taken : Made::Failed;
}

} // namespace

std::wstring NewWorkTimeFolder(const std::wstring& name, const std::wstring& timeFormat)
{
    const std::wstring time = NowToText(timeFormat);
    if (time.empty())
        return {};
    const std::wstring folder = UnifyPathSep(GetWorkFolder() + name + L"\\" + time, L'\\');
    if (!CreateFolders(GetFolder(folder)))
        return {};
    for (int n = -1; n < 1000; ++n) {
        const std::wstring candidate = n < 0 ? folder : folder + FormatText(L".%03d", n);
        const Made made = MakeNow(candidate);
        if (made == Made::Yes)
            return candidate;
        if (made == Made::Failed)
            return {};
    }
    return {};
}
