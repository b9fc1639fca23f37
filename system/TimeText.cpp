#include "system/TimeText.h"

#include "platform/CrtTime.h"

std::wstring TmToText(const std::tm& t, const std::wstring& format)
{
    wchar_t buffer[256] = {};
    if (WcsFTime(buffer, 255, format.c_str(), t) == 0)
        return std::wstring();
    return buffer;
}

std::wstring TimeToText(int64_t t, const std::wstring& format)
{
    std::tm local{};
    return LocalTime64(t, local) ? TmToText(local, format) : std::wstring();
}

std::wstring NowToText(const std::wstring& format) { return TimeToText(std::time(nullptr), format); }

std::wstring GmTimeToText(int64_t t, const std::wstring& format)
{
    std::tm utc{};
    return GmTime64(t, utc) ? TmToText(utc, format) : std::wstring();
}

std::wstring NowToTextUtc(const std::wstring& format) { return GmTimeToText(std::time(nullptr), format); }
