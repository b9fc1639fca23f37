// Alone in its file: the stamp changes with every configuration of the build.
#include "parts/BuildStamp.h"

#ifndef QUELT_BUILD_STAMP
#error "the build defines QUELT_BUILD_STAMP"
#endif

#define QUELT_STAMP_WIDEN2(s) L##s
#define QUELT_STAMP_WIDEN(s) QUELT_STAMP_WIDEN2(s)

const wchar_t* BuildStampText() { return QUELT_STAMP_WIDEN(QUELT_BUILD_STAMP); }
