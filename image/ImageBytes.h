// Byte readers the codecs share, on a byte array holding a file. Positions
// and limits are byte indexes; the limit is the number of valid bytes.
// Reads never touch bytes at or past the limit or the array's end.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

using ImageByteArray = std::vector<uint8_t>;

// 16 and 32 bits at pos; 0 when the value does not lie wholly inside.
uint32_t GetUInt16BE(const ImageByteArray& a, int64_t pos, int64_t limit);
uint32_t GetUInt16LE(const ImageByteArray& a, int64_t pos, int64_t limit);
uint32_t GetUInt32BE(const ImageByteArray& a, int64_t pos, int64_t limit);
uint32_t GetUInt32LE(const ImageByteArray& a, int64_t pos, int64_t limit);
// n bits (1 to 16, else 0) from bit position bitPos, most significant bit
// of each byte first; absent bytes read as 0xFF.
uint32_t GetBitsMSB(const ImageByteArray& a, int64_t bitPos, int64_t limit, int n);
// Up to count bytes from pos as characters, stopping before a zero byte;
// absent bytes read as 0xFF.
CString GetStringZ(const ImageByteArray& a, int64_t pos, int64_t limit, int64_t count);
// The bytes from pos up to the stop byte, at most limit of them; absent
// bytes read as 0xFF.
CString GetStringTo(const ImageByteArray& a, int64_t pos, int64_t limit, uint8_t stop);
// Copies start..end into out (replacing it), 0xFF 0x00 becoming 0xFF, and
// stops after the 0xFF of the first marker (0xFF and a non-zero byte; absent
// bytes read as 0xFF). The marker's offset from start, 0 when the end came
// first.
int64_t CopyUnstuffed(const ImageByteArray& a, int64_t start, int64_t end, ImageByteArray& out);
