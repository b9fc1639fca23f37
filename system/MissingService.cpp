#include "system/MissingService.h"

#include "platform/SysInfo.h"
#include "system/LogMessage.h"

bool ReportMissingService(const wchar_t* service, const std::wstring& use)
{
    const std::wstring text = std::wstring(service) + L" missing: " + use;
    WriteLogLine(text);
    // The log may be out of reach (no common documents folder); the fault still shows.
    WriteErrorLine(text);
    return false;
}
