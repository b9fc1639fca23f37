// The C run time's number readers at Windows widths and independent of the
// user's locale: the decimal point is always '.', long is 32-bit.
// As the run time's: leading white space is skipped, reading stops at the
// first character that cannot continue the number, *end (when given) points
// there, or at the text's start when nothing was read (the result is then 0).
#pragma once

#include "platform/WinTypes.h"

// wcstod: out of range gives +-HUGE_VAL; "inf", "nan" and hex floats are read.
double WinWcstod(const wchar_t* text, wchar_t** end = nullptr);

// wcstol with a 32-bit long: a value outside its range gives the nearest
// limit. Bases 0 and 2..36 as the run time's.
LONG WinWcstol(const wchar_t* text, wchar_t** end, int base);

// wcstoul with a 32-bit unsigned long: a magnitude above 2^32-1 gives
// 4294967295; a negative number gives its two's complement.
ULONG WinWcstoul(const wchar_t* text, wchar_t** end, int base);

// _wtoi: WinWcstol in base 10.
int WinWtoi(const wchar_t* text);
