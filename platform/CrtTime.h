// The C run time's 64-bit time conversions and wcsftime with the MSVC run
// time's rules, the same under any user locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// _localtime64_s / _gmtime64_s: false (out zeroed) for a time before 1970
// or after the year 3000, as the MSVC run time refuses those.
bool LocalTime64(int64_t t, std::tm& out);
bool GmTime64(int64_t t, std::tm& out);

// wcsftime as the MSVC run time does it in the "C" locale: %c is
// "%m/%d/%y %H:%M:%S", %x "%m/%d/%y", %X "%H:%M:%S"; the "#" flag drops
// leading zeros (and gives the long forms of %c and %x). Every field a
// conversion reads is checked first; a field out of range or an unknown
// conversion gives 0 with an empty buffer, where MSVC would end the process.
// Otherwise the number of characters written, or 0 when the text and its
// terminator do not fit in max.
size_t WcsFTime(wchar_t* buffer, size_t max, const wchar_t* format, const std::tm& t);
