// The toolbox's date, time and number parsers on arbitrary text. A date the
// platform's reader accepts is a real date and reads back from its numeric
// form; numbers read from text write back to texts that read the same.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "parts/Parts.h"
#include "platform/CrtNumbers.h"
#include "platform/Utf8.h"
#include "platform/VarDate.h"
#include "system/NumberText.h"
#include "system/P3.h"
#include "system/TimeText.h"
#include "system/ValueText.h"

namespace {

// The input's lines: text, format, output format (missing ones empty).
std::vector<std::wstring> Lines(const std::wstring& text, size_t count)
{
    std::vector<std::wstring> lines;
    size_t pos = 0;
    while (lines.size() + 1 < count) {
        const size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    lines.push_back(text.substr(std::min(pos, text.size())));
    lines.resize(count);
    return lines;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : days[month];
}

bool SameDate(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday;
}

void CheckDates(const std::wstring& text, const std::wstring& format, const std::wstring& outFormat)
{
    const std::tm parsed = ParseDateText(text, format);
    TmToText(parsed, outFormat);
    ParseDateTextLocale(text, format);
    BuildDateTextEx(text, outFormat, format);
    BuildDateText(text, outFormat, format);
    std::tm t{};
    if (!VarDateFromText(text, t))
        return;
    FuzzCheck(t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_mday >= 1);
    FuzzCheck(t.tm_mday <= DaysInMonth(t.tm_year + 1900, t.tm_mon));
    FuzzCheck(t.tm_hour >= 0 && t.tm_hour < 24 && t.tm_min >= 0 && t.tm_min < 60 && t.tm_sec >= 0 && t.tm_sec < 60);
    FuzzCheck(t.tm_wday >= 0 && t.tm_wday < 7 && t.tm_yday >= 0 && t.tm_yday < 366);
    const int year = t.tm_year + 1900;
    if (year < 1000 || year > 9999)
        return;
    std::tm back{};
    FuzzCheck(VarDateFromText(TmToText(t, L"%Y-%m-%d %H:%M:%S"), back) && SameDate(t, back));
}

void CheckNumbers(const std::wstring& text, int radix)
{
    DateTextToNumber(text.c_str());
    const double d = ToDouble(text.c_str());
    if (std::isfinite(d)) {
        // The suffixed forms keep every digit.
        const Vector3<double> p = ParsePoint3(FormatPoint3({d, -d, d}));
        FuzzCheck(p.x == d && p.y == -d && p.z == d);
    }
    const int i = ToInt(text);
    FuzzCheck(ToInt(IntToWStr(i)) == i);
    FuzzCheck(ToUInt(FormatRadixU(i, radix), radix) == unsigned(i));
    ToUInt(text, radix);
    WinWcstod(text.c_str());
    ToDouble3(text, L" ,");
    ToIntArray(text, L",;");
    ToDouble2Array(text, L" ");
    ParsePoint3(text);
    ParseRect(text);
    ParsePointXY(text);
}

} // namespace

// Lines of UTF-8: the text, the date format, the output format; the first
// byte also picks the radix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    const std::wstring input = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::wstring> lines = Lines(input, 3);
    CheckDates(lines[0], lines[1], lines[2]);
    CheckNumbers(lines[0], 2 + (size ? data[0] % 35 : 8));
    return 0;
}
