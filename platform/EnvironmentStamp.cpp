#include "platform/EnvironmentStamp.h"

extern char** environ;

uint64_t EnvironmentStamp()
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (char** e = environ; e && *e; ++e) {
        for (const char* c = *e; *c; ++c)
            h = (h ^ uint8_t(*c)) * 0x100000001B3ull;
        // The end of an entry counts, so "A=1" "B" differs from "A=1B".
        h = (h ^ 0xFF) * 0x100000001B3ull;
    }
    return h;
}
