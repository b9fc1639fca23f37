// A stamp of the process environment, for caches of values that the
// environment decides (such as the folders the settings live in).
#pragma once

#include <cstdint>

// A hash of every "NAME=value" entry in order: any change of an entry, an
// added or a removed one gives another value (but for hash collisions).
uint64_t EnvironmentStamp();
