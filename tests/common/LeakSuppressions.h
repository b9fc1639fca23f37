// The leak list built into every test process and fuzz target (from
// tests/common/leaks.supp), so that it holds however the program is started.
#pragma once

#include <cstdlib>
#include <cstring>

#include "LeakLists.h"

// True when ASAN_OPTIONS turns the fast unwinder off for allocations (the
// last fast_unwind_on_malloc given wins; the separators are the checker's).
inline bool UnwindsAllocationsInFull()
{
    static constexpr char kFlag[] = "fast_unwind_on_malloc=";
    const char* options = std::getenv("ASAN_OPTIONS");
    bool full = false;
    for (const char* p = options ? options : ""; *p;) {
        const size_t length = std::strcspn(p, " ,:\t\n\r");
        if (length > sizeof kFlag - 1 && std::strncmp(p, kFlag, sizeof kFlag - 1) == 0) {
            const char* value = p + sizeof kFlag - 1;
            const size_t n = length - (sizeof kFlag - 1);
            full = (n == 1 && value[0] == '0') || (n == 5 && std::strncmp(value, "false", 5) == 0) ||
                (n == 2 && std::strncmp(value, "no", 2) == 0);
        }
        p += length;
        if (*p)
            ++p;
    }
    return full;
}

// The list without its cut-stacks section when the stacks are full: a leak
// inside fontconfig or FreeType then names their functions, and an object
// of theirs that the program loses shows.
inline const char* LeakSuppressionsOfThisProcess()
{
    return UnwindsAllocationsInFull() ? kLeakSuppressionsFullStacks : kLeakSuppressions;
}
