/*
 * Reads doubles and 32-bit signed and unsigned integers from wide text under one fixed locale. The
 * signed reader parses in 64 bits and clamps, while the unsigned one strips the sign and applies
 * it after the range check. Null text reads as 0 and sets the end pointer to null.
 */
#include "platform/CrtNumbers.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace {

// A locale with Unicode white space and the "C" numeric rules.
locale_t NumberLocale()
{
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

const wchar_t* SkipSpace(const wchar_t* p)
{
    while (*p && iswspace_l(static_cast<wint_t>(*p), NumberLocale()))
        ++p;
    return p;
}

void SetEnd(wchar_t** end, const wchar_t* at)
{
    if (end)
        *end = const_cast<wchar_t*>(at);
}

} // namespace

double WinWcstod(const wchar_t* text, wchar_t** end)
{
    if (!text) {
        SetEnd(end, text);
        return 0.0;
    }
    return wcstod_l(text, end, NumberLocale());
}

LONG WinWcstol(const wchar_t* text, wchar_t** end, int base)
{
    if (!text) {
        SetEnd(end, text);
        return 0;
    }
    // Saturates at the 64-bit limits, so even longer digit strings still reach the right clamp
    // below: 3000000000 gives 2147483647.
    const long long v = wcstoll_l(text, end, base, NumberLocale());
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(v);
}

ULONG WinWcstoul(const wchar_t* text, wchar_t** end, int base)
{
    SetEnd(end, text);
    if (!text)
        return 0;
    // The sign is read here so that the magnitude is range-checked on its own,
    // as the run time does on 32 bits.
    const wchar_t* p = SkipSpace(text);
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    // wcstoull_l would itself accept white space or a sign here, so "- 5" and "+-5" stop now, with
    // end still at the text's start.
    if (*p == L'-' || *p == L'+' || (*p && iswspace_l(static_cast<wint_t>(*p), NumberLocale())))
        return 0;
    wchar_t* stop = nullptr;
    const int savedErrno = errno;
    // ERANGE is told apart only if errno starts at 0; the caller's value is restored afterwards.
    errno = 0;
    const unsigned long long mag = wcstoull_l(p, &stop, base, NumberLocale());
    const bool overflow = errno == ERANGE || mag > UINT32_MAX;
    errno = savedErrno;
    if (stop == p)
        return 0;
    SetEnd(end, stop);
    if (overflow)
        return UINT32_MAX;
    const ULONG m = static_cast<ULONG>(mag);
    return negative ? 0u - m : m;
}

int WinWtoi(const wchar_t* text) { return WinWcstol(text, nullptr, 10); }
