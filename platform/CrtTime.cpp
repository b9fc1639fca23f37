/*
 * Breaks 64-bit times down into calendar fields and formats such fields with MSVC format strings
 * on top of glibc. Formatting first rewrites the whole format into glibc's terms, checking the
 * fields each conversion reads, and only then calls wcsftime. An unknown conversion or a bad field
 * therefore yields 0 and an empty string, with no partial output.
 */
#include "platform/CrtTime.h"

#include <cwchar>
#include <string>

namespace {

constexpr int64_t kMaxTime64 = 32535215999; // 3000-12-31 23:59:59 UTC

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The fields one conversion reads.
enum Field : unsigned {
    kSec = 1, kMin = 2, kHour = 4, kMday = 8, kMon = 16, kYear = 32, kWday = 64, kYday = 128, kNone = 0
};

bool FieldsValid(unsigned fields, const std::tm& t)
{
    // A field whose bit is absent passes unchecked, so a zeroed tm, whose tm_mday is 0, is
    // accepted for %H but refused for %d. The year range stands for 0 to 9999, and second 60
    // leaves room for a leap second.
    return (!(fields & kSec) || InRange(t.tm_sec, 0, 60)) && (!(fields & kMin) || InRange(t.tm_min, 0, 59)) &&
           (!(fields & kHour) || InRange(t.tm_hour, 0, 23)) && (!(fields & kMday) || InRange(t.tm_mday, 1, 31)) &&
           (!(fields & kMon) || InRange(t.tm_mon, 0, 11)) && (!(fields & kYear) || InRange(t.tm_year, -1900, 8099)) &&
           (!(fields & kWday) || InRange(t.tm_wday, 0, 6)) && (!(fields & kYday) || InRange(t.tm_yday, 0, 365));
}

// What glibc is asked for in place of one MSVC conversion, with the fields
// it reads; an empty text for a conversion MSVC does not know.
struct Conversion {
    const wchar_t* text;
    unsigned fields;
};

Conversion Translate(wchar_t c, bool alt)
{
    const unsigned date = kMon | kMday | kYear, time = kHour | kMin | kSec;
    switch (c) {
    case L'a': case L'A': return {alt ? L"%A" : L"%a", kWday};
    case L'b': case L'B': case L'h': return {c == L'B' ? L"%B" : L"%b", kMon};
    case L'c': return {alt ? L"%A, %B %-d, %Y %H:%M:%S" : L"%m/%d/%y %H:%M:%S", date | time | kWday};
    // With English names, 5 March 2024 gives 03/05/24 for %x and Tuesday, March 5, 2024 for %#x;
    // the glibc "-" flag drops the day's leading zero.
    case L'x': return {alt ? L"%A, %B %-d, %Y" : L"%m/%d/%y", date | kWday};
    case L'X': return {L"%H:%M:%S", time};
    case L'C': return {L"%C", kYear};
    case L'd': return {alt ? L"%-d" : L"%d", kMday};
    case L'e': return {L"%e", kMday};
    case L'D': return {L"%m/%d/%y", date};
    case L'F': return {L"%Y-%m-%d", date};
    case L'g': case L'G': case L'V': return {c == L'g' ? L"%g" : (c == L'G' ? L"%G" : L"%V"), kYear | kYday | kWday};
    case L'H': return {alt ? L"%-H" : L"%H", kHour};
    case L'I': return {alt ? L"%-I" : L"%I", kHour};
    case L'j': return {alt ? L"%-j" : L"%j", kYday};
    case L'm': return {alt ? L"%-m" : L"%m", kMon};
    case L'M': return {alt ? L"%-M" : L"%M", kMin};
    case L'n': return {L"\n", kNone};
    case L't': return {L"\t", kNone};
    case L'%': return {L"%%", kNone};
    case L'p': return {L"%p", kHour};
    case L'r': return {L"%I:%M:%S %p", time};
    case L'R': return {L"%H:%M", kHour | kMin};
    case L'S': return {alt ? L"%-S" : L"%S", kSec};
    case L'T': return {L"%H:%M:%S", time};
    case L'u': return {L"%u", kWday};
    case L'w': return {L"%w", kWday};
    case L'U': return {alt ? L"%-U" : L"%U", kYday | kWday};
    case L'W': return {alt ? L"%-W" : L"%W", kYday | kWday};
    case L'y': return {alt ? L"%-y" : L"%y", kYear};
    case L'Y': return {alt ? L"%-Y" : L"%Y", kYear};
    case L'z': return {L"%z", kNone};
    case L'Z': return {L"%Z", kNone};
    default: return {L"", kNone};
    }
}

// The glibc format for an MSVC one; false when a conversion is unknown or
// reads a field out of range.
bool TranslateFormat(const wchar_t* format, const std::tm& t, std::wstring& out)
{
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        const bool alt = *p == L'#';
        if (alt)
            ++p;
        if (*p == L'E' || *p == L'O') // C99 modifiers, without effect in the "C" locale
            ++p;
        const Conversion conv = Translate(*p, alt);
        // A format ending in a bare %, %# or %E has p on the terminator here. Translate answers
        // that with the empty text, so the return also keeps the loop's ++p from stepping past the
        // end of the string.
        if (!*conv.text || !FieldsValid(conv.fields, t))
            return false;
        out += conv.text;
    }
    return true;
}

// One of the C library's conversions, refused outside 1970..3000.
bool BreakDown(int64_t t, std::tm& out, std::tm* (*convert)(const time_t*, std::tm*))
{
    out = std::tm{};
    const time_t v = static_cast<time_t>(t);
    // The range is tested before convert runs. On either failure the fields are zeroed again,
    // since convert may have written some of them.
    if (t < 0 || t > kMaxTime64 || !convert(&v, &out)) {
        out = std::tm{};
        return false;
    }
    return true;
}

} // namespace

bool LocalTime64(int64_t t, std::tm& out) { return BreakDown(t, out, localtime_r); }

bool GmTime64(int64_t t, std::tm& out) { return BreakDown(t, out, gmtime_r); }

size_t WcsFTime(wchar_t* buffer, size_t max, const wchar_t* format, const std::tm& t)
{
    if (!buffer || max == 0)
        return 0;
    buffer[0] = 0;
    std::wstring native;
    if (!format || !TranslateFormat(format, t, native))
        return 0;
    // t is const, so the zone name is filled in on a copy; with the empty name %Z writes nothing.
    std::tm copy = t;
    if (!copy.tm_zone)
        copy.tm_zone = "";
    const size_t n = std::wcsftime(buffer, max, native.c_str(), &copy);
    // wcsftime also returns 0 when the result and its terminator do not fit in max, and the
    // buffer's contents are then unspecified. Ending it at the first character leaves the caller a
    // valid empty string.
    if (n == 0)
        buffer[0] = 0;
    return n;
}
