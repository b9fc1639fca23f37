// The running program's own file.
#pragma once

#include <string>

// The executable's full path in program form (backslashes), from
// /proc/self/exe; empty when it cannot be read.
std::wstring GetExecutablePath();
