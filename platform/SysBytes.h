// Bytes from the system (a file name that is not UTF-8) carried through a
// wide text and back unchanged, for outside programs' arguments.
#pragma once

#include <string>
#include <string_view>

// Each byte that starts no UTF-8 sequence becomes the lone surrogate
// U+DC80..U+DCFF, which WideToSysBytes turns back into that byte (WideToUtf8
// would give U+FFFD); the rest as Utf8ToWide and WideToUtf8.
std::wstring SysBytesToWide(std::string_view bytes);
std::string WideToSysBytes(std::wstring_view text);
