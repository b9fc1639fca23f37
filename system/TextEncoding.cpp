#include "system/TextEncoding.h"
#include "system/TextDecodeInPlace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/CodePage.h"
#include "platform/SzView.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"

namespace {

// The text up to its first NUL.
std::wstring UpToNul(std::wstring text)
{
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

std::string_view AsChars(const ByteVec& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void FillByteArray(CByteArray& out, const std::string& bytes)
{
    out.SetSize(static_cast<INT_PTR>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        out[static_cast<INT_PTR>(i)] = static_cast<BYTE>(bytes[i]);
}

} // namespace

// --- Code-page conversions ---------------------------------------------------

std::string WideToCp932(const wchar_t* text) { return WideToCodePage(CP_SJIS, ViewSz(text), '_'); }
std::string ToCp932(const wchar_t* text) { return WideToCp932(text); }

std::wstring Cp932ToWide(const char* bytes) { return CodePageToWide(CP_SJIS, ViewSz(bytes)); }
std::wstring ToWStrA(const char* bytes) { return Cp932ToWide(bytes); }
CString Cp932ToCS(const char* bytes) { return CString(Cp932ToWide(bytes)); }

std::string WideToUtf8Str(const wchar_t* text, int length)
{
    if (!text)
        return {};
    if (length < 0)
        return WideToUtf8(std::wstring_view(text));
    return WideToUtf8(std::wstring_view(text, static_cast<size_t>(length)));
}

std::string ToUtf8(const wchar_t* text) { return WideToUtf8Str(text, -1); }

int WideToUtf8Array(CByteArray& out, const wchar_t* text, int length)
{
    const std::string bytes = WideToUtf8Str(text, length);
    FillByteArray(out, bytes);
    return static_cast<int>(bytes.size());
}

int ToWordArray(CWordArray& out, const wchar_t* text)
{
    const std::string units = WideToUtf16(ViewSz(text), ByteOrder::LittleEndian);
    const INT_PTR count = static_cast<INT_PTR>(units.size() / 2);
    out.SetSize(count + 1);
    for (INT_PTR i = 0; i < count; ++i)
        out[i] = static_cast<WORD>(static_cast<BYTE>(units[size_t(2 * i)]) | static_cast<BYTE>(units[size_t(2 * i + 1)]) << 8);
    out[count] = 0;
    return static_cast<int>(count);
}

int ToUtf8Bytes(CByteArray& out, const wchar_t* text)
{
    CWordArray units;
    const int length = ToWordArray(units, text);
    std::string le;
    le.reserve(size_t(length) * 2);
    for (int i = 0; i < length; ++i) {
        le += static_cast<char>(units[i] & 0xFF);
        le += static_cast<char>(units[i] >> 8);
    }
    const std::string bytes = WideToUtf8(Utf16ToWide(le, ByteOrder::LittleEndian));
    FillByteArray(out, bytes);
    return static_cast<int>(bytes.size());
}

std::wstring Utf8ToWide(const char* bytes, int count)
{
    if (!bytes)
        return {};
    if (count < 0)
        return ::Utf8ToWide(std::string_view(bytes)) + L'\0';
    return ::Utf8ToWide(std::string_view(bytes, static_cast<size_t>(count)));
}

std::wstring Utf8ToWStr(const char* bytes) { return ::Utf8ToWide(ViewSz(bytes)); }

CString Utf8ToCS(const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return CString();
    return CString(UpToNul(::Utf8ToWide(std::string_view(bytes, static_cast<size_t>(count)))));
}

bool EncodeCp932Lossless(const std::wstring& text, std::string& bytes)
{
    // The encoder also takes best-fit mappings (U+00A5 to 0x5C, U+301C to
    // 0x8160): only a text that decodes back to itself is lossless.
    return GetACP() == CP_SJIS && WideToCp932Lossless(text, bytes);
}

bool FitsCp932(const wchar_t* text)
{
    std::string bytes;
    return EncodeCp932Lossless(std::wstring(ViewSz(text)), bytes);
}

// --- Byte transforms -----------------------------------------------------------

ByteVec SwapBytes16(const ByteVec& bytes)
{
    ByteVec out(bytes);
    for (size_t i = 0; i + 1 < out.size(); i += 2)
        std::swap(out[i], out[i + 1]);
    return out;
}

ByteVec SwapBytes32(const ByteVec& bytes)
{
    ByteVec out(bytes);
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        std::swap(out[i], out[i + 3]);
        std::swap(out[i + 1], out[i + 2]);
    }
    return out;
}

ByteVec DropZeroWChars(const ByteVec& bytes)
{
    ByteVec out;
    out.reserve(bytes.size());
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] != 0 || bytes[i + 1] != 0) {
            out.push_back(bytes[i]);
            out.push_back(bytes[i + 1]);
        }
    }
    if (i < bytes.size())
        out.push_back(bytes[i]);
    return out;
}

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned Base64Value(BYTE c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return c == '/' ? 63 : 0;
}

} // namespace

ByteVec Base64Encode(const BYTE* bytes, size_t count)
{
    ByteVec out;
    if (!bytes)
        return out;
    out.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3) {
        const size_t real = std::min<size_t>(3, count - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (real > 1)
            group |= uint32_t(bytes[i + 1]) << 8;
        if (real > 2)
            group |= bytes[i + 2];
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<BYTE>(kBase64[(group >> (18 - 6 * k)) & 0x3F]));
        for (size_t pad = real; pad < 3; ++pad)
            out[out.size() - (3 - pad)] = '=';
    }
    return out;
}

ByteVec Base64Decode(const ByteVec& text)
{
    ByteVec out;
    out.reserve((text.size() + 3) / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k)
            group = group << 6 | (i + k < text.size() ? Base64Value(text[i + k]) : 0);
        for (int k = 0; k < 3; ++k)
            out.push_back(static_cast<BYTE>(group >> (16 - 8 * k)));
    }
    for (size_t k = text.size(); k > 0 && text[k - 1] == '=' && !out.empty(); --k)
        out.pop_back();
    return out;
}

// --- Detection and decoding ------------------------------------------------------

namespace {

struct Mark {
    BYTE bytes[4];
    size_t length;
    int code;
};

// In the order they are tested: the UTF-32LE mark begins with the UTF-16LE one.
constexpr Mark kMarks[] = {
    {{0xFF, 0xFE, 0x00, 0x00}, 4, ENC_UTF32LE}, {{0xFF, 0xFE}, 2, ENC_UTF16LE},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, ENC_UTF32BE}, {{0xEF, 0xBB, 0xBF}, 3, ENC_UTF8},
    {{0xFE, 0xFF}, 2, ENC_UTF16BE},
};

bool IsHigh(BYTE b) { return b >= 0x80; }
bool InRange(BYTE b, BYTE lo, BYTE hi) { return b >= lo && b <= hi; }

bool IsSjisOnlyPair(BYTE lead, BYTE trail)
{
    if (InRange(lead, 0x81, 0x9F))
        return InRange(trail, 0x40, 0x7E) || InRange(trail, 0x80, 0xFC);
    // A trail of 0x80..0xBF after 0xE0..0xFC is also how UTF-8 begins a
    // three-byte character.
    return InRange(lead, 0xE0, 0xFC) && (InRange(trail, 0x40, 0x7E) || InRange(trail, 0xC0, 0xFC));
}

// The number of continuation bytes a UTF-8 lead announces; -1 for a byte
// that cannot lead.
int Utf8Continuations(BYTE b)
{
    if (InRange(b, 0xC0, 0xDF))
        return 1;
    if (InRange(b, 0xE0, 0xEF))
        return 2;
    if (InRange(b, 0xF0, 0xF7))
        return 3;
    if (InRange(b, 0xF8, 0xFB))
        return 4;
    if (InRange(b, 0xFC, 0xFD))
        return 5;
    return -1;
}

size_t TerminatorLength(int code)
{
    if (code == ENC_UTF32LE || code == ENC_UTF32BE)
        return 4;
    return (code == ENC_UTF16LE || code == ENC_UTF16BE) ? 2 : 1;
}

// Whole units only: after an odd count the terminator's bytes pair with the
// last byte, and a byte left over is no character.
std::string_view WholeUnits(std::string_view bytes, size_t unit)
{
    return bytes.substr(0, bytes.size() - bytes.size() % unit);
}

std::wstring DecodeDetected(int code, std::string_view bytes)
{
    switch (code) {
    case ENC_UTF16LE:
        return Utf16ToWide(WholeUnits(bytes, 2), ByteOrder::LittleEndian);
    case ENC_UTF16BE:
        return Utf16ToWide(WholeUnits(bytes, 2), ByteOrder::BigEndian);
    // Whole UTF-32 units, so characters above U+FFFF survive.
    case ENC_UTF32LE:
        return Utf32ToWide(WholeUnits(bytes, 4), ByteOrder::LittleEndian);
    case ENC_UTF32BE:
        return Utf32ToWide(WholeUnits(bytes, 4), ByteOrder::BigEndian);
    case ENC_UTF8:
        return ::Utf8ToWide(bytes);
    default:
        return CodePageToWide(CP_SJIS, bytes);
    }
}

bool IsContinuation(BYTE b) { return InRange(b, 0x80, 0xBF); }

// A position where DecodeDetected's reading of all the bytes begins a
// character whatever follows: a length that ends on a character boundary
// (the bytes begin on one). At most three bytes are left over.
size_t CharBoundary(int code, std::span<const BYTE> b)
{
    const size_t n = b.size();
    switch (code) {
    case ENC_UTF32LE:
    case ENC_UTF32BE:
        return n - n % 4;
    case ENC_UTF16LE:
    case ENC_UTF16BE: {
        // A high surrogate may pair with the unit after it.
        const size_t p = n - n % 2;
        const BYTE high = p < 2 ? 0 : (code == ENC_UTF16LE ? b[p - 1] : b[p - 2]);
        return p >= 2 && InRange(high, 0xD8, 0xDB) ? p - 2 : p;
    }
    case ENC_UTF8:
        // A sequence is at most four bytes and begins with a byte that
        // continues none.
        for (size_t p = n; p > 0 && p + 3 > n; --p)
            if (!IsContinuation(b[p - 1]))
                return p - 1;
        return n;
    default: {
        // After a byte that leads no pair a character begins; a run of lead
        // bytes after it is read as pairs.
        size_t q = n;
        while (q > 0 && IsDBCSLeadByteEx(CP_SJIS, b[q - 1]))
            --q;
        return n - (n - q) % 2;
    }
    }
}

} // namespace

int ByteOrderMark(const BYTE* bytes, size_t size, size_t& length)
{
    BYTE head[4];
    for (size_t i = 0; i < 4; ++i)
        head[i] = i < size ? bytes[i] : 0xFF;
    length = 0;
    for (const Mark& m : kMarks) {
        if (std::equal(m.bytes, m.bytes + m.length, head)) {
            length = std::min(m.length, size);
            return m.code;
        }
    }
    return ENC_UNKNOWN;
}

int DetectEncoding(ByteVec& bytes)
{
    size_t markLength = 0;
    int code = ByteOrderMark(bytes.data(), bytes.size(), markLength);
    if (markLength == 0)
        code = GuessEncoding(bytes);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(markLength));
    bytes.insert(bytes.end(), TerminatorLength(code), 0);
    return code;
}

int GuessEncoding(const ByteVec& bytes)
{
    EncodingGuess guess;
    guess.Feed(bytes.data(), bytes.size());
    return guess.Result();
}

// The text of bytes without a mark whose run before the first NUL is all
// below 0x80: every encoding the guess can give decodes such a byte to
// itself, and the text ends at that NUL. False for any other bytes.
static bool PlainAsciiText(const ByteVec& bytes, std::wstring& text)
{
    size_t markLength = 0;
    ByteOrderMark(bytes.data(), bytes.size(), markLength);
    if (markLength != 0)
        return false;
    const auto* nul = static_cast<const BYTE*>(std::memchr(bytes.data(), 0, bytes.size()));
    const size_t end = nul ? size_t(nul - bytes.data()) : bytes.size();
    BYTE high = 0;
    for (size_t i = 0; i < end; ++i)
        high |= bytes[i];
    if (high & 0x80)
        return false;
    text.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

std::wstring DecodeText(const ByteVec& bytes)
{
    if (bytes.empty())
        return {};
    // Most texts read are plain ASCII: no copy, no guess over every byte.
    std::wstring plain;
    if (PlainAsciiText(bytes, plain))
        return plain;
    // With room for the terminator DetectEncoding appends.
    ByteVec copy;
    copy.reserve(bytes.size() + 4);
    copy.assign(bytes.begin(), bytes.end());
    const int code = DetectEncoding(copy);
    return UpToNul(DecodeDetected(code, AsChars(copy)));
}

int MarkedOrGuessedEncoding(const std::string& bytes, size_t& markLength)
{
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    markLength = 0;
    const int code = ByteOrderMark(data, bytes.size(), markLength);
    if (markLength != 0)
        return code;
    EncodingGuess guess;
    guess.Feed(data, bytes.size());
    return guess.Result();
}

std::wstring DecodeTextTaken(std::string& bytes)
{
    if (bytes.empty())
        return {};
    size_t markLength = 0;
    const int code = MarkedOrGuessedEncoding(bytes, markLength);
    bytes.append(TerminatorLength(code), '\0');
    return UpToNul(DecodeDetected(code, std::string_view(bytes).substr(markLength)));
}

DecodedLines::DecodedLines(int code, std::function<void(size_t, std::wstring_view)> take)
    : m_decoder(code), m_take(std::move(take))
{
}

// The text ends at its first NUL; a piece ends at each CR LF.
void DecodedLines::Split(std::wstring_view text)
{
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring_view::npos) {
        text = text.substr(0, nul);
        m_ended = true;
    }
    for (size_t pos = 0; pos < text.size();) {
        const size_t lf = text.find(L'\n', pos);
        const size_t end = lf == std::wstring_view::npos ? text.size() : lf + 1;
        m_line.append(text.substr(pos, end - pos));
        pos = end;
        if (m_line.ends_with(L"\r\n")) {
            m_line.resize(m_line.size() - 2);
            m_take(m_count++, m_line);
            m_line.clear();
        }
    }
}

bool DecodedLines::Feed(const BYTE* bytes, size_t count)
{
    // Parts small enough for the allocator to reuse their memory.
    constexpr size_t kPart = 16384;
    for (size_t at = 0; at < count && !m_ended; at += kPart)
        Split(m_decoder.Decode(bytes + at, std::min(kPart, count - at)));
    return !m_ended;
}

size_t DecodedLines::Finish()
{
    if (!m_ended)
        Split(m_decoder.Finish());
    if (!m_line.empty())
        m_take(m_count++, m_line);
    m_line.clear();
    return m_count;
}

size_t ForEachDecodedLine(const std::string& bytes, const std::function<void(size_t, std::wstring_view)>& take)
{
    if (bytes.empty())
        return 0;
    size_t markLength = 0;
    const int code = MarkedOrGuessedEncoding(bytes, markLength);
    DecodedLines lines(code, take);
    lines.Feed(reinterpret_cast<const BYTE*>(bytes.data()) + markLength, bytes.size() - markLength);
    return lines.Finish();
}

std::wstring BytesToWStr(const ByteVec& bytes) { return DecodeText(bytes); }

// --- Guessing and decoding in parts ------------------------------------------------

// Pairs are tested at every high byte with a byte after it; after a pair
// whose trail byte is high, the run of high bytes it begins is passed over.
void EncodingGuess::SjisByte(BYTE b)
{
    switch (m_sjisState) {
    case Sjis::Lead:
        if (IsHigh(b)) {
            m_lead = b;
            m_sjisState = Sjis::Trail;
        }
        break;
    case Sjis::Trail:
        m_high = true;
        m_sjis = IsSjisOnlyPair(m_lead, b);
        m_sjisState = IsHigh(b) ? Sjis::HighRun : Sjis::Lead;
        break;
    case Sjis::HighRun:
        if (!IsHigh(b))
            m_sjisState = Sjis::Lead;
        break;
    }
}

// A high byte that cannot lead a sequence, or a sequence cut short after
// some continuation bytes (the next of which cannot lead), fails UTF-8; a
// lead without any continuation byte is passed over.
void EncodingGuess::Utf8Byte(BYTE b)
{
    if (m_utf8State == Utf8::Continue) {
        if (IsContinuation(b)) {
            if (++m_got == m_need) {
                m_utf8Valid = true;
                m_utf8State = Utf8::Fresh;
            }
            return;
        }
        m_utf8State = m_got > 0 ? Utf8::Invalid : Utf8::Fresh;
    }
    if (m_utf8State != Utf8::Fresh || !IsHigh(b))
        return;
    m_need = Utf8Continuations(b);
    m_got = 0;
    m_utf8State = m_need < 0 ? Utf8::Invalid : Utf8::Continue;
}

void EncodingGuess::Feed(const BYTE* bytes, size_t count)
{
    for (size_t i = 0; i < count && !m_sjis; ++i) {
        // Between sequences a byte below 0x80 changes neither guess.
        if (m_sjisState == Sjis::Lead && m_utf8State != Utf8::Continue) {
            // Eight bytes at a time while none is high.
            for (uint64_t w; i + 8 <= count && (std::memcpy(&w, bytes + i, 8), (w & 0x8080808080808080ull) == 0);)
                i += 8;
            while (i < count && !IsHigh(bytes[i]))
                ++i;
            if (i == count)
                break;
        }
        SjisByte(bytes[i]);
        Utf8Byte(bytes[i]);
    }
    m_count += count;
}

int EncodingGuess::Result() const
{
    if (m_count <= 1 || !m_high)
        return ENC_ASCII;
    if (m_sjis)
        return ENC_SJIS;
    const bool cut = m_utf8State == Utf8::Continue && m_got > 0;
    return m_utf8State == Utf8::Invalid || cut || !m_utf8Valid ? ENC_UNKNOWN : ENC_UTF8;
}

std::wstring TextDecoder::Decode(const BYTE* bytes, size_t count)
{
    // Without bytes held over the part is read where it stands.
    if (m_carry.empty()) {
        const size_t whole = CharBoundary(m_code, {bytes, count});
        m_carry.assign(bytes + whole, bytes + count);
        return DecodeDetected(m_code, std::string_view(reinterpret_cast<const char*>(bytes), whole));
    }
    m_carry.insert(m_carry.end(), bytes, bytes + count);
    const size_t whole = CharBoundary(m_code, m_carry);
    std::wstring text = DecodeDetected(m_code, AsChars(m_carry).substr(0, whole));
    m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(whole));
    return text;
}

std::wstring TextDecoder::Finish()
{
    m_carry.insert(m_carry.end(), TerminatorLength(m_code), 0);
    std::wstring text = DecodeDetected(m_code, AsChars(m_carry));
    m_carry.clear();
    return text;
}
