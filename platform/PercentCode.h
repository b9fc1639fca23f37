// Percent-encoding of URL paths (RFC 3986), on UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

// The bytes with every byte but ASCII letters, digits, "-._~" and those of
// kept as %XX (upper-case hex digits): a URL path segment, or a path when
// kept holds "/".
std::string PercentEncode(std::string_view bytes, std::string_view kept = {});

// The bytes with each %XX decoded; false for a "%" not followed by two hex
// digits.
bool PercentDecode(std::string_view in, std::string& out);
