/*
 * Checks FormatText, CString formatting and the bounded buffer functions against the conventions
 * of Microsoft's C runtime. There %s takes text of the format's own width and %S text of the other
 * width, so their meaning swaps between wide and narrow formats. The other tests cover string
 * objects as arguments, a changed numeric locale and the results when a buffer is too small.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

#include "platform/CString.h"
#include "platform/MsvcFormat.h"

namespace {

struct Row {
    std::wstring expected;
    std::wstring actual;
};

TEST(MsvcFormat, WideSemanticsTable)
{
    const wchar_t* wide = L"wide";
    const char* narrow = "narrow";
    // A negative * width aligns left, so -5 gives the same text as %-*s with 5. In %09d the sign
    // counts towards the nine places. An unknown conversion prints its percent sign and character,
    // loses its width and takes no argument, which leaves 7 for %d.
    const Row rows[] = {
        {L"wide narrow", FormatText(L"%s %S", wide, narrow)},
        {L"narrow wide", FormatText(L"%hs %ls", narrow, wide)},
        {L"x y", FormatText(L"%c %C", L'x', 'y')},
        {L"-00000003", FormatText(L"%09d", -3)},
        {L"ffffffff", FormatText(L"%x", -1)},
        {L"-1", FormatText(L"%ld", LONG(-1))},
        {L"4294967295", FormatText(L"%lu", DWORD(0xFFFFFFFF))},
        {L"9223372036854775807", FormatText(L"%I64d", INT64(0x7FFFFFFFFFFFFFFF))},
        {L"-5", FormatText(L"%lld", -5LL)},
        {L"[   ab]", FormatText(L"[%*s]", 5, L"ab")},
        {L"[ab   ]", FormatText(L"[%-*s]", 5, L"ab")},
        {L"[ab   ]", FormatText(L"[%*s]", -5, L"ab")},
        {L"[abc]", FormatText(L"[%.3s]", L"abcdef")},
        {L"3.14", FormatText(L"%.*f", 2, 3.14159)},
        {L"1e+60", FormatText(L"%g", 1e60)},
        {L"0.0001", FormatText(L"%g", 0.0001)},
        {L"1.5", FormatText(L"%g", 1.5)},
        {L"100%", FormatText(L"%d%%", 100)},
        {L"(null)", FormatText(L"%s", static_cast<const wchar_t*>(nullptr))},
        {L"a_007", FormatText(L"%s_%03d", L"a", 7)},
        {L"(  1.00,  2.00)", FormatText(L"(%*s,%*s)", 6, L"1.00", 6, L"2.00")},
        {L"0x1F", FormatText(L"0x%02X", 31)},
        {L"\x65e5\x672c", FormatText(L"%S", "\x93\xfa\x96\x7b")},
        {L"%\x164 %\x173 7", FormatText(L"%\x164 %5\x173 %d", 7)}, // not 'd' and 's' when narrowed
        {L"2.5", FormatText(L"%Lg", 2.5L)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, row.actual);
}

TEST(MsvcFormat, NarrowFormatTakesWideWithUpperS)
{
    EXPECT_EQ("n w", FormatText("%s %S", "n", L"w"));
    EXPECT_EQ("7", FormatText("%d", 7));
}

TEST(MsvcFormat, StringObjectsPassDirectly)
{
    const CString cs(L"obj");
    const std::wstring ws(L"std");
    EXPECT_EQ(L"obj std", FormatText(L"%s %s", cs, ws));
    CString out;
    out.Format(L"%s=%d", cs, 4);
    EXPECT_EQ(out, L"obj=4");
    out.AppendFormat(L";%.1f", 2.25);
    // 2.25 is exact in binary, so the tie rounds to the even digit: 2.2, not 2.3.
    EXPECT_EQ(out, L"obj=4;2.2");
}

TEST(MsvcFormat, NumbersIgnoreUserLocale)
{
    // With a comma-decimal locale active the texts keep the point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = old ? old : "C";
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::wstring text = FormatText(L"%.2f %g", 1.5, 2.5);
    // Restored before the checks, so that later tests do not inherit the comma locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(L"1.50 2.5", text);
    if (!switched)
        ADD_FAILURE() << "de_DE.UTF-8 locale missing; scripts/setup makes it";
}

TEST(MsvcFormat, BufferHelpersReportTruncation)
{
    wchar_t buf[4];
    EXPECT_EQ(3, _snwprintf(buf, 4, L"%d", 123));
    EXPECT_STREQ(L"123", buf);
    EXPECT_EQ(4, _snwprintf(buf, 4, L"%d", 1234)); // fits exactly: no terminator
    EXPECT_EQ(L'4', buf[3]);
    EXPECT_EQ(-1, _snwprintf(buf, 4, L"%d", 12345));
    EXPECT_EQ(5, _snwprintf(nullptr, 0, L"%d", 12345)); // the length needed

    wchar_t safe[4];
    EXPECT_EQ(3, swprintf_s(safe, L"%s", L"abc"));
    // Unlike _snwprintf, swprintf_s needs room for the terminator: four characters in four places
    // fail, and the buffer is left empty.
    EXPECT_EQ(-1, swprintf_s(safe, L"%s", L"abcd"));
    EXPECT_STREQ(L"", safe);
}

} // namespace
