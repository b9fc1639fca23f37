/*
 * Checks the conversion between dates and text by exact results, in both directions. Some tests
 * format a filled std::tm or a count of seconds and expect an empty text wherever the input cannot
 * be shown. Others read date texts of several shapes and look at the fields these leave, or at the
 * text rebuilt from them. MakeTm supplies fields for the formatting tests, and the table tests
 * print the source text of a row that fails.
 */
#include <gtest/gtest.h>

#include "platform/VarDate.h"
#include "system/TimeText.h"

namespace {

// Takes the full year but a month counted from 0, so (2023, 3, 17) is 17 April 2023. The weekday
// is not worked out from the date: it stays 0, Sunday, unless the caller passes it.
std::tm MakeTm(int year, int mon, int mday, int hour, int min, int sec, int wday = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_wday = wday;
    return t;
}

TEST(TimeText, FormatsAndLimits)
{
    const std::tm t = MakeTm(2023, 3, 17, 17, 51, 2, 1);
    EXPECT_EQ(TmToText(t, L"%Y/%m/%d %H:%M:%S"), L"2023/04/17 17:51:02");
    EXPECT_EQ(TmToText(t, L"%m%d_%H"), L"0417_17");
    EXPECT_EQ(TmToText(t, L"%a %b %#d"), L"Mon Apr 17");
    EXPECT_EQ(TmToText(t, L"%#m/%#S"), L"4/2");
    EXPECT_EQ(TmToText(t, L"%c"), L"04/17/23 17:51:02");
    EXPECT_EQ(TmToText(t, L"100%%"), L"100%");
    EXPECT_EQ(TmToText(t, std::wstring(254, L'x')), std::wstring(254, L'x'));
    EXPECT_EQ(TmToText(t, std::wstring(255, L'x')), L"");
    // The limit counts the text produced, not the format: this format has 253 characters, but %Y
    // widens to four digits and 251 + 4 = 255 is one too many.
    EXPECT_EQ(TmToText(t, std::wstring(251, L'x') + L"%Y"), L"");
}

// A field the format reads out of range gives an empty text instead of
// reaching the formatter; fields the format does not read do not matter.
TEST(TimeText, InvalidFieldsGiveEmptyText)
{
    std::tm t = MakeTm(2023, 3, 17, 12, 34, 0);
    t.tm_mday = 0;
    EXPECT_EQ(TmToText(t, L"%Y/%m/%d"), L"");
    EXPECT_EQ(TmToText(t, L"%H:%M"), L"12:34");
    t = MakeTm(2023, 12, 1, 0, 0, 0);
    EXPECT_EQ(TmToText(t, L"%b"), L"");
    t = MakeTm(2023, 0, 1, 24, 0, 0);
    EXPECT_EQ(TmToText(t, L"%H"), L"");
    EXPECT_EQ(TmToText(MakeTm(2023, 0, 1, 0, 0, 0), L"%Q"), L"");
    EXPECT_EQ(TmToText(MakeTm(2023, 0, 1, 0, 0, 0), L"abc%"), L"");
}

TEST(TimeText, TimeValues)
{
    EXPECT_EQ(GmTimeToText(0, L"%Y/%m/%d %H:%M:%S"), L"1970/01/01 00:00:00");
    EXPECT_EQ(GmTimeToText(1681753872, L"%Y%m%d%H%M%S"), L"20230417175112");
    EXPECT_EQ(GmTimeToText(-1, L"%Y"), L"");
    EXPECT_EQ(TimeToText(-1, L"%Y"), L"");
    // The last second of the year 3000 in UTC is accepted, the next one refused.
    EXPECT_EQ(GmTimeToText(32535215999, L"%Y/%m/%d"), L"3000/12/31");
    EXPECT_EQ(GmTimeToText(32535216000, L"%Y"), L"");
    EXPECT_EQ(NowToTextUtc(L"%Y").size(), 4u);
    EXPECT_EQ(NowToText(L"%Y/%m/%d").size(), 10u);
}

TEST(VarDate, ReadsTheEnglishShapes)
{
    // The closing %w and %j show that the parser also fills weekday and day of the year: 17 April
    // 2023 gives 1 for Monday and 31 + 28 + 31 + 17 = 107.
    const struct {
        const wchar_t* text;
        const wchar_t* expected; // "%Y/%m/%d %H:%M:%S %w %j", empty when refused
    } rows[] = {
        {L"2023 Apr 17 17:51:12 ", L"2023/04/17 17:51:12 1 107"},
        {L"Nov 1 2023", L"2023/11/01 00:00:00 3 305"},
        {L"1 november, 2023 1:05 PM", L"2023/11/01 13:05:00 3 305"},
        {L"2024-02-29", L"2024/02/29 00:00:00 4 060"},
        {L"Feb 29 2023", L""},
        {L"Nov 1", L""},
        {L"Nov 1 2023 25:00", L""},
        {L"Nov Dec 1 2023", L""},
        {L"hello", L""},
        {L"", L""},
        {L"Jan 5 99", L"1999/01/05 00:00:00 2 005"},
        {L"12:00 AM Jan 5 2000", L"2000/01/05 00:00:00 3 005"},
    };
    for (const auto& r : rows) {
        std::tm t{};
        const bool ok = VarDateFromText(r.text, t);
        EXPECT_EQ(ok ? TmToText(t, L"%Y/%m/%d %H:%M:%S %w %j") : std::wstring(), r.expected) << r.text;
    }
}

} // namespace

namespace {

TEST(TimeText, BuildDatesFromTheTwoShapes)
{
    // The two functions differ in three rows. BuildDateTextEx takes a bare time, leaves the month
    // at January for NOV in capitals and formats 30 February as written; BuildDateText knows NOV
    // but refuses the other two.
    const struct {
        const wchar_t* text;
        const wchar_t* outFormat;
        const wchar_t* textFormat;
        const wchar_t* ex;     // BuildDateTextEx
        const wchar_t* locale; // BuildDateText
    } rows[] = {
        {L"Nov  1 2023", L"%Y/%m/%d", L"", L"2023/11/01", L"2023/11/01"},
        {L"Wed Jul  7 16:43:04 2021", L"%Y/%m/%d %H:%M:%S", L"", L"2021/07/07 16:43:04", L"2021/07/07 16:43:04"},
        {L"Mon Apr 17 17:51:12 2023\r\n", L"%Y/%m/%d %H:%M:%S", L"", L"2023/04/17 17:51:12", L"2023/04/17 17:51:12"},
        {L"12:34:56", L"%H%M%S", L"", L"123456", L""},
        {L"NOV 1 2023", L"%m", L"", L"01", L"11"},
        {L"Nov 1", L"%Y/%m/%d", L"%b %d %Y", L"", L""},
        {L"a b", L"%H", L"", L"", L""},
        {L"", L"%H", L"", L"", L""},
        {L"x y z w", L"%H", L"", L"", L""},
        {L"Nov 99999 2023", L"%d", L"", L"", L""},
        {L"Feb 30 2023", L"%Y/%m/%d", L"", L"2023/02/30", L""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(BuildDateTextEx(r.text, r.outFormat, r.textFormat), r.ex) << r.text;
        EXPECT_EQ(BuildDateText(r.text, r.outFormat, r.textFormat), r.locale) << r.text;
    }
}

TEST(TimeText, ParseDateTextFields)
{
    std::tm t = ParseDateText(L"12:34", L"%Y");
    EXPECT_EQ(t.tm_hour, 12);
    EXPECT_EQ(t.tm_min, 34);
    EXPECT_EQ(t.tm_sec, 0);
    EXPECT_EQ(t.tm_mday, 0);
    t = ParseDateText(L"Wed Jul  7 16:43:04 2021", L"");
    EXPECT_EQ(t.tm_wday, 3);
    EXPECT_EQ(t.tm_year, 121);
    // ParseDateText leaves the day of the year at 0, while the locale form below fills it: 106 for
    // 17 April, counted from 0.
    EXPECT_EQ(t.tm_yday, 0);
    t = ParseDateText(L"NOV 70001 2023", L"");
    EXPECT_EQ(t.tm_mon, 0);
    // The day is cut to 16 bits and kept, here as 4465, although no month has such a day.
    EXPECT_EQ(t.tm_mday, 70001 - 65536);
    t = ParseDateTextLocale(L"Mon Apr 17 17:51:12 2023", L"");
    EXPECT_EQ(t.tm_mon, 3);
    EXPECT_EQ(t.tm_wday, 1);
    EXPECT_EQ(t.tm_yday, 106);
    t = ParseDateTextLocale(L"nonsense", L"");
    EXPECT_EQ(t.tm_mday, 0);
    EXPECT_EQ(t.tm_year, 0);
}

} // namespace
