// UTF-16 and UTF-32 byte codecs for wide text (UTF-32 code points in
// std::wstring), in either byte order, without byte-order marks.
#pragma once

#include <string>
#include <string_view>

enum class ByteOrder { LittleEndian, BigEndian };

// Characters above U+FFFF become surrogate pairs; a value that is no Unicode
// scalar (a lone surrogate, past U+10FFFF) becomes U+FFFD.
std::string WideToUtf16(std::wstring_view text, ByteOrder order);
// WideToUtf16's bytes appended to out.
void AppendUtf16(std::string& out, std::wstring_view text, ByteOrder order);

// Surrogate pairs are joined; a lone surrogate and an odd last byte each
// become U+FFFD, and decoding goes on after them.
std::wstring Utf16ToWide(std::string_view bytes, ByteOrder order);

// Every character as four bytes; a value that is no Unicode scalar becomes U+FFFD.
std::string WideToUtf32(std::wstring_view text, ByteOrder order);

// A unit that is no Unicode scalar and one to three bytes left over at the
// end each become U+FFFD.
std::wstring Utf32ToWide(std::string_view bytes, ByteOrder order);
