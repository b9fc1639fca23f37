// Bytes and text: code-page conversions (Shift-JIS, UTF-8, the ANSI code
// page), byte-order transforms, encoding detection by byte-order mark or
// guess, decoding, and Base64. Nothing here touches the disk.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

using ByteVec = std::vector<BYTE>;

// Encoding codes, as DetectEncoding answers them.
constexpr int ENC_UNKNOWN = 0;
constexpr int ENC_UTF8 = 8;
constexpr int ENC_UTF16LE = 16;
constexpr int ENC_UTF16BE = 17;
constexpr int ENC_UTF32LE = 32;
constexpr int ENC_UTF32BE = 33;
constexpr int ENC_ASCII = 65;
constexpr int ENC_SJIS = 74;

// --- Code-page conversions ---------------------------------------------------
// A null C string counts as empty; a C string ends at its first NUL.

// Code page 932; a character without a Shift-JIS form becomes "_".
std::string WideToCp932(const wchar_t* text);
std::string ToCp932(const wchar_t* text);
// Decoded from code page 932; an undecodable byte or pair becomes U+FFFD.
std::wstring Cp932ToWide(const char* bytes);
std::wstring ToWStrA(const char* bytes);
CString Cp932ToCS(const char* bytes);

// UTF-8 of length characters, or with -1 of the text up to its first NUL.
std::string WideToUtf8Str(const wchar_t* text, int length);
std::string ToUtf8(const wchar_t* text);
// The array is replaced by the UTF-8 bytes (as WideToUtf8Str); their count.
int WideToUtf8Array(CByteArray& out, const wchar_t* text, int length);
// The array is replaced by the text's UTF-16 units and a terminating 0;
// the text's length in units.
int ToWordArray(CWordArray& out, const wchar_t* text);
// The array is replaced by the UTF-8 bytes of the text, no terminator;
// their count.
int ToUtf8Bytes(CByteArray& out, const wchar_t* text);

// count bytes of UTF-8; with -1 the bytes up to their first NUL, and the
// NUL stays in the result as its last character. Malformed sequences each
// become U+FFFD.
std::wstring Utf8ToWide(const char* bytes, int count);
// Ends at the first NUL.
std::wstring Utf8ToWStr(const char* bytes);
CString Utf8ToCS(const char* bytes, int count);

// The ANSI code page is 932 and the text converts to it losslessly: every
// character has its own Shift-JIS form (a best-fit mapping such as U+00A5 to
// 0x5C does not count).
bool FitsCp932(const wchar_t* text);
// The text in the ANSI code page when FitsCp932 holds for the whole text
// (embedded NULs included); false otherwise.
bool EncodeCp932Lossless(const std::wstring& text, std::string& bytes);

// --- Byte transforms -----------------------------------------------------------

// The two bytes of every 16-bit unit swapped; an odd last byte stays.
ByteVec SwapBytes16(const ByteVec& bytes);
// Every group of four bytes reversed; one to three bytes left over stay.
ByteVec SwapBytes32(const ByteVec& bytes);
// Without the 16-bit units (byte pairs from the start) that are both zero;
// an odd last byte stays.
ByteVec DropZeroWChars(const ByteVec& bytes);

// RFC 4648 with "=" padding; empty input gives empty text.
ByteVec Base64Encode(const BYTE* bytes, size_t count);
// Four characters at a time, a missing character counting as 0 and any
// character outside the alphabet as the value 0; each group gives three
// bytes, one less for each "=" that ends the text.
ByteVec Base64Decode(const ByteVec& text);

// --- Detection and decoding ------------------------------------------------------

// The encoding by mark (FF FE 00 00, FF FE, 00 00 FE FF, EF BB BF, FE FF, in
// that order), else GuessEncoding. The mark is removed and zero bytes
// appended as a terminator: four for UTF-32, two for UTF-16, else one.
int DetectEncoding(ByteVec& bytes);
// ENC_ASCII, ENC_SJIS, ENC_UTF8 or ENC_UNKNOWN for bytes without a mark: a
// lead and trail pair only Shift-JIS has gives ENC_SJIS; else no high byte
// before the last gives ENC_ASCII; else valid UTF-8 sequences and no invalid
// byte give ENC_UTF8.
int GuessEncoding(const ByteVec& bytes);
// The text after DetectEncoding: UTF-16 and UTF-32 in either order, UTF-8,
// everything else as code page 932 whatever the ANSI code page. The text
// ends at its first NUL.
std::wstring DecodeText(const ByteVec& bytes);
std::wstring BytesToWStr(const ByteVec& bytes);

// The encoding of the byte-order mark that begins bytes (size bytes in all,
// at most the first four read), as DetectEncoding tests the marks; 0 and
// length 0 when none. length is the mark's byte count within size.
int ByteOrderMark(const BYTE* bytes, size_t size, size_t& length);

// GuessEncoding over bytes that arrive in parts, in one pass.
class EncodingGuess {
public:
    void Feed(const BYTE* bytes, size_t count);
    // ENC_SJIS is certain: more bytes cannot change the result.
    bool Decided() const { return m_sjis; }
    int Result() const;

private:
    enum class Sjis { Lead, Trail, HighRun };
    enum class Utf8 { Fresh, Continue, Invalid };
    void SjisByte(BYTE b);
    void Utf8Byte(BYTE b);

    Sjis m_sjisState = Sjis::Lead;
    BYTE m_lead = 0;
    bool m_high = false;
    bool m_sjis = false;
    Utf8 m_utf8State = Utf8::Fresh;
    int m_need = 0;
    int m_got = 0;
    bool m_utf8Valid = false;
    size_t m_count = 0;
};

// DecodeText's decoding for bytes without their mark that arrive in parts:
// the pieces of the text, joined, are DecodeText's text before its cut at
// the first NUL, and Finish adds what DecodeText's terminator makes of the
// last bytes (a NUL as a rule). Holds at most a few bytes between parts.
class TextDecoder {
public:
    explicit TextDecoder(int code) : m_code(code) {}
    std::wstring Decode(const BYTE* bytes, size_t count);
    std::wstring Finish();

private:
    int m_code;
    ByteVec m_carry;
};
