// Alone in its file: the stamp changes with every configuration of the build.
#include "parts/BuildStamp.h"

#include <cstdio>
#include <cwchar>
#include <string>

#ifndef QUELT_BUILD_STAMP
#error "the build defines QUELT_BUILD_STAMP"
#endif

// Two steps are needed because ## does not expand its operand: the outer macro expands the stamp
// first, then this one prefixes the L.
#define QUELT_STAMP_WIDEN2(s) L##s
#define QUELT_STAMP_WIDEN(s) QUELT_STAMP_WIDEN2(s)

const wchar_t* BuildStampText() { return QUELT_STAMP_WIDEN(QUELT_BUILD_STAMP); }

const wchar_t* BuildTimeText()
{
    // Built once, on the first call; being static, it keeps the returned pointer valid afterwards.
    static const std::wstring text = [] {
        static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
        wchar_t month[4] = {};
        int day = 0, hour = 0, minute = 0, second = 0, year = 0;
        // The weekday is read but not stored. Three letters and the terminator just fill month.
        std::swscanf(BuildStampText(), L"%*3ls %3ls %d %d:%d:%d %d", month, &day, &hour, &minute, &second, &year);
        int m = 0;
        // "Sep" stops at index 8 and prints as 09.
        while (m < 12 && std::wcscmp(kMonths[m], month) != 0)
            ++m;
        wchar_t out[32];
        std::swprintf(out, 32, L"%04d/%02d/%02d %02d:%02d:%02d", year, m % 12 + 1, day, hour, minute, second);
        return std::wstring(out);
    }();
    return text.c_str();
}
