/*
 * Turns times into formatted text and reads date text back into broken-down time. Parsing takes
 * one of two routes: a token route that splits the text at blanks, picks a layout by token count
 * and converts the pieces by hand, or a locale route that hands the text to the platform's date
 * reader. Both fill a std::tm, and the rebuilding functions format it with the same helper the
 * clock functions use. Failure there shows as empty text, not as an error.
 */
#include "system/TimeText.h"

#include <cstdint>
#include <vector>

#include "platform/CrtTime.h"
#include "platform/SysTime.h"
#include "platform/VarDate.h"
#include "system/FileTime.h"
#include "system/NumberText.h"
#include "system/StrTools.h"

namespace {

const wchar_t* const kDateShape = L"%b %d %Y";
const wchar_t* const kStampShape = L"%a %b %d %H:%M:%S %Y";
const wchar_t* const kBlanks = L" \t\r\n";

// The tokens a shape picks for each field; a missing one stays empty.
struct DateTokens {
    std::wstring weekday, month, day, year;
    std::vector<std::wstring> time;
};

std::wstring At(const std::vector<std::wstring>& v, size_t i) { return i < v.size() ? v[i] : std::wstring(); }

// False when the text has none of the shapes or lacks tokens of its shape.
bool PickTokens(const std::wstring& text, std::wstring format, DateTokens& out)
{
    // The token count outranks the caller's format, which is only compared with the two known
    // shapes and never interpreted. Fields are filled even when the result is false, and
    // ParseDateText uses them.
    const std::vector<std::wstring> tokens = SplitTokens(text, kBlanks);
    if (tokens.size() == 1 && SplitByChar(tokens[0], L':').size() == 3)
        format = L"%H:%M:%S";
    if (tokens.size() == 3)
        format = kDateShape;
    if (tokens.size() == 3 || format == kDateShape) {
        out.month = At(tokens, 0);
        out.day = At(tokens, 1);
        out.year = At(tokens, 2);
        return tokens.size() >= 3;
    }
    if (tokens.size() == 5 || format == kStampShape) {
        out.weekday = At(tokens, 0);
        out.month = At(tokens, 1);
        out.day = At(tokens, 2);
        out.time = SplitByChar(At(tokens, 3), L':');
        out.year = At(tokens, 4);
        return tokens.size() >= 5;
    }
    if (tokens.size() != 1)
        return false;
    // A lone token is taken as a clock time without a check of its parts; ToTm reads missing ones
    // as 0.
    out.time = SplitByChar(tokens[0], L':');
    return true;
}

// A numeric field as the reader cut it: 16 bits; 0 when empty.
int Field16(const std::wstring& token) { return token.empty() ? 0 : static_cast<uint16_t>(ToUInt(token, 10)); }

// Matching is exact and case-sensitive. An unknown or empty name gives 0, so it reads as January
// or Sunday.
int NameIndex(const std::wstring& name, const wchar_t* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == names[i])
            return i;
    return 0;
}

std::tm ToTm(const DateTokens& d)
{
    static const wchar_t* const months[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    static const wchar_t* const weekdays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    std::tm t{};
    t.tm_mon = NameIndex(d.month, months, 12);
    t.tm_wday = NameIndex(d.weekday, weekdays, 7);
    t.tm_mday = Field16(d.day);
    // tm_year counts from 1900, so "2024" gives 124; without a year it stays 0, meaning 1900.
    if (!d.year.empty())
        t.tm_year = Field16(d.year) - 1900;
    t.tm_hour = Field16(At(d.time, 0));
    t.tm_min = Field16(At(d.time, 1));
    t.tm_sec = Field16(At(d.time, 2));
    return t;
}

// "%a %b %d %H:%M:%S %Y" reordered to "%Y %b %d %H:%M:%S" for the date reader.
std::wstring YearFirst(const std::wstring& text)
{
    if (SplitTokens(text, kBlanks).size() != 5 || text.size() < 8)
        return text;
    // "Tue Mar 05 14:07:09 2024" becomes "2024 Mar 05 14:07:09 ". The cut is by position: it needs
    // a three-letter weekday, a four-digit year and no trailing blanks, hence the caller's
    // TrimRight. The length check above keeps size() - 8 from wrapping.
    return text.substr(text.size() - 4) + L" " + text.substr(4, text.size() - 8);
}

bool ReadDateLocale(const std::wstring& text, std::tm& out)
{
    return VarDateFromText(YearFirst(TrimRight(text)), out);
}

} // namespace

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

std::wstring NowToText(const std::wstring& format) { return TimeToText(Time64Now(), format); }

std::wstring GmTimeToText(int64_t t, const std::wstring& format)
{
    std::tm utc{};
    return GmTime64(t, utc) ? TmToText(utc, format) : std::wstring();
}

std::wstring NowToTextUtc(const std::wstring& format) { return GmTimeToText(Time64Now(), format); }

std::tm ParseDateText(const std::wstring& text, const std::wstring& format)
{
    DateTokens tokens;
    // The result is ignored on purpose: "Mar 05" with the date shape still gives month 2 and day
    // 5, in 1900.
    PickTokens(text, format, tokens);
    return ToTm(tokens);
}

std::tm ParseDateTextLocale(const std::wstring& text, const std::wstring&)
{
    std::tm t{};
    ReadDateLocale(text, t);
    return t;
}

std::wstring BuildDateTextEx(const std::wstring& text, const std::wstring& outFormat, const std::wstring& textFormat)
{
    DateTokens tokens;
    // Unlike ParseDateText, incomplete text is refused here.
    if (!PickTokens(text, textFormat, tokens))
        return std::wstring();
    return TmToText(ToTm(tokens), outFormat);
}

std::wstring BuildDateText(const std::wstring& text, const std::wstring& outFormat, const std::wstring&)
{
    std::tm t{};
    return ReadDateLocale(text, t) ? TmToText(t, outFormat) : std::wstring();
}

bool TouchFile(const std::wstring& path, int64_t time)
{
    // Zero stands for the current time, so the epoch itself cannot be set.
    const int64_t t = time ? time : Time64Now();
    return F_Time(path).SetTimes(t, t);
}
