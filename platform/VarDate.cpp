/*
 * Turns a date text into a std::tm in stages, all working on one DateParts record. The text is
 * split at blanks and commas, and each token either fills a part or, if it is a bare number, is
 * set aside until the whole text has been read. Then the numbers are placed as day and year, AM/PM
 * is folded into the hour, and the ranges are checked. The order matters: placing numbers needs
 * the month, and the range check needs the full year and the 24-hour value. The calendar helpers
 * at the end supply the day of year and day of week.
 */
#include "platform/VarDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const wchar_t* const kMonths[] = {L"january", L"february", L"march",     L"april",   L"may",      L"june",
                                  L"july",    L"august",   L"september", L"october", L"november", L"december"};

// -1 means not read yet; the readers test it to refuse a second time, numeric date or month name.
// Months count from 0. Minute and second start at 0, so a text without a time means midnight.
struct DateParts {
    int year = -1, month = -1, day = -1;
    int hour = -1, minute = 0, second = 0;
    int ampm = 0; // 1 AM, 2 PM
};

std::wstring Lower(std::wstring_view s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c + 32);
    return out;
}

// The limit of four digits keeps ToNumber far from overflow, so callers run this check before
// converting.
bool AllDigits(std::wstring_view s)
{
    if (s.empty() || s.size() > 4)
        return false;
    for (wchar_t c : s)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

int ToNumber(std::wstring_view s)
{
    int v = 0;
    for (wchar_t c : s)
        v = v * 10 + (c - L'0');
    return v;
}

// Splits at any of the separators, dropping empty pieces unless keepEmpty.
std::vector<std::wstring_view> Split(std::wstring_view s, std::wstring_view seps, bool keepEmpty)
{
    // The pieces are views into s, so the text must outlive them.
    std::vector<std::wstring_view> out;
    size_t start = 0;
    // Runs one step past the end, so that the last piece is closed as if a separator followed it.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && seps.find(s[i]) == std::wstring_view::npos)
            continue;
        if (keepEmpty || i > start)
            out.push_back(s.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

int MonthOfName(std::wstring_view token)
{
    const std::wstring t = Lower(token);
    // Three letters are the fewest that tell all months apart ("jun", "jul"). Longer tokens must
    // be a prefix of the full name, so "sept" matches and "septem1" does not.
    if (t.size() < 3)
        return -1;
    for (int m = 0; m < 12; ++m)
        if (std::wstring_view(kMonths[m]).substr(0, t.size()) == t)
            return m;
    return -1;
}

bool ReadTime(std::wstring_view token, DateParts& d)
{
    // Empty pieces are kept so that "12:" yields one, which AllDigits then refuses.
    const auto parts = Split(token, L":", true);
    if (d.hour >= 0 || parts.size() < 2 || parts.size() > 3)
        return false;
    for (auto p : parts)
        if (!AllDigits(p) || p.size() > 2)
            return false;
    d.hour = ToNumber(parts[0]);
    d.minute = ToNumber(parts[1]);
    d.second = parts.size() == 3 ? ToNumber(parts[2]) : 0;
    return true;
}

int FullYear(std::wstring_view digits)
{
    const int v = ToNumber(digits);
    // Judged by digit count, not value: "29" gives 2029, "30" gives 1930, and "123" stays 123.
    if (digits.size() > 2)
        return v;
    return v < 30 ? 2000 + v : 1900 + v;
}

bool ReadNumericDate(std::wstring_view token, DateParts& d)
{
    const auto parts = Split(token, L"/-", true);
    // The first piece needs three or more digits, so only year-first dates pass: "2023/11/01" is
    // read, "11/01/2023" is refused.
    if (d.year >= 0 || parts.size() != 3 || parts[0].size() < 3)
        return false;
    for (auto p : parts)
        if (!AllDigits(p))
            return false;
    d.year = FullYear(parts[0]);
    d.month = ToNumber(parts[1]) - 1;
    d.day = ToNumber(parts[2]);
    return true;
}

// A month name with its day and year, the year being the number of more than
// two digits or above 31, else the second number.
bool PlaceNumbers(const std::vector<std::wstring_view>& numbers, DateParts& d)
{
    // A numeric date has already set the year, so a leftover number makes the text invalid.
    if (d.year >= 0)
        return numbers.empty();
    if (numbers.size() != 2 || d.month < 0)
        return false;
    // "Nov 1 2023" leaves {1, 2023}: 1 is no year, so it is the day. "2023 Apr 17" takes the first
    // branch. "Nov 5 12" is ambiguous and reads as the 5th of 2012.
    const bool firstIsYear = numbers[0].size() > 2 || ToNumber(numbers[0]) > 31;
    const std::wstring_view year = firstIsYear ? numbers[0] : numbers[1];
    const std::wstring_view day = firstIsYear ? numbers[1] : numbers[0];
    if (day.size() > 2)
        return false;
    d.year = FullYear(year);
    d.day = ToNumber(day);
    return true;
}

bool ReadToken(std::wstring_view token, DateParts& d, std::vector<std::wstring_view>& numbers)
{
    if (token.find(L':') != std::wstring_view::npos)
        return ReadTime(token, d);
    if (token.find_first_of(L"/-") != std::wstring_view::npos)
        return ReadNumericDate(token, d);
    if (AllDigits(token)) {
        // Kept for PlaceNumbers, as the month name or the other number may still follow.
        numbers.push_back(token);
        return true;
    }
    const std::wstring lower = Lower(token);
    if (lower == L"am" || lower == L"pm") {
        if (d.ampm)
            return false;
        d.ampm = lower == L"am" ? 1 : 2;
        return true;
    }
    const int month = MonthOfName(token);
    if (month < 0 || d.month >= 0)
        return false;
    d.month = month;
    return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 1 && IsLeap(y) ? 29 : days[m];
}

int DayOfYear(int y, int m, int d)
{
    int n = d - 1;
    for (int i = 0; i < m; ++i)
        n += DaysInMonth(y, i);
    return n;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // For 2023-11-01 this gives (153 * 8 + 2) / 5 + 0 = 245 days since 1 March. With era 5 and yoe
    // 23, doe is 8645 and the result 19662.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool ApplyAmPm(DateParts& d)
{
    // Without a time the hour becomes 0, which the 1 to 12 check below refuses if AM or PM was
    // given.
    if (d.hour < 0)
        d.hour = 0;
    if (!d.ampm)
        return true;
    if (d.hour < 1 || d.hour > 12)
        return false;
    // 12 AM becomes 0, 12 PM stays 12, and 3 PM becomes 15.
    d.hour = d.hour % 12 + (d.ampm == 2 ? 12 : 0);
    return true;
}

bool Valid(const DateParts& d)
{
    // The month range is tested before DaysInMonth, which uses the month as an array index. Parts
    // still at -1 fail here too.
    return d.year >= 100 && d.year <= 9999 && d.month >= 0 && d.month <= 11 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month) && d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}

} // namespace

bool VarDateFromText(std::wstring_view text, std::tm& out)
{
    out = std::tm{};
    DateParts d;
    std::vector<std::wstring_view> numbers;
    for (auto token : Split(text, L" \t\r\n,", false))
        if (!ReadToken(token, d, numbers))
            return false;
    if (!PlaceNumbers(numbers, d) || !ApplyAmPm(d) || !Valid(d))
        return false;
    out.tm_sec = d.second;
    out.tm_min = d.minute;
    out.tm_hour = d.hour;
    out.tm_mday = d.day;
    out.tm_mon = d.month;
    out.tm_year = d.year - 1900;
    out.tm_yday = DayOfYear(d.year, d.month, d.day);
    const int64_t days = DaysFromCivil(d.year, d.month + 1, d.day);
    // The 11 is 4 for Thursday plus 7, which keeps the sum positive for days before 1970. For
    // 19662 the remainder is 6, and 17 % 7 = 3, a Wednesday.
    out.tm_wday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return true;
}
