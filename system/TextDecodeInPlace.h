// Decoding a large text without copying its bytes.
#pragma once

#include <string>

// DecodeText of bytes the caller gives up: decoded where they lie, without
// a copy (the terminator is appended to them).
std::wstring DecodeTextTaken(std::string& bytes);
