#include "system/TextEncoding.h"

#include <algorithm>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"

namespace {

std::wstring_view ViewSz(const wchar_t* s) { return s ? std::wstring_view(s) : std::wstring_view(); }
std::string_view ViewSz(const char* s) { return s ? std::string_view(s) : std::string_view(); }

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
    if (GetACP() != CP_SJIS)
        return false;
    bool usedDefault = false;
    bytes = WideToCodePage(CP_SJIS, text, '_', &usedDefault);
    // The encoder also takes best-fit mappings (U+00A5 to 0x5C, U+301C to
    // 0x8160): only a text that decodes back to itself is lossless.
    return !usedDefault && CodePageToWide(CP_SJIS, bytes) == text;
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

// ENC_SJIS, ENC_ASCII, or ENC_UNKNOWN when high bytes were met.
int SjisPass(const ByteVec& b)
{
    bool high = false;
    size_t i = 1;
    while (i < b.size()) {
        const BYTE lead = b[i - 1];
        const BYTE trail = b[i];
        if (!IsHigh(lead)) {
            ++i;
            continue;
        }
        high = true;
        if (IsSjisOnlyPair(lead, trail))
            return ENC_SJIS;
        // Pass the trail over, and with it the run of high bytes it begins.
        size_t next = i + 1;
        if (IsHigh(trail))
            while (next < b.size() && IsHigh(b[next]))
                ++next;
        i = next + 1;
    }
    return high ? ENC_UNKNOWN : ENC_ASCII;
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

int Utf8Pass(const ByteVec& b)
{
    bool valid = false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (!IsHigh(b[i]))
            continue;
        const int need = Utf8Continuations(b[i]);
        if (need < 0)
            return ENC_UNKNOWN;
        int got = 0;
        while (got < need && i + 1 + size_t(got) < b.size() && InRange(b[i + 1 + size_t(got)], 0x80, 0xBF))
            ++got;
        if (got == need) {
            valid = true;
            i += size_t(need);
        }
    }
    return valid ? ENC_UTF8 : ENC_UNKNOWN;
}

size_t TerminatorLength(int code)
{
    if (code == ENC_UTF32LE || code == ENC_UTF32BE)
        return 4;
    return (code == ENC_UTF16LE || code == ENC_UTF16BE) ? 2 : 1;
}

// Whole units only: after an odd count the terminator's bytes pair with the
// last byte, and a byte left over is no character.
std::string_view WholeUnits(const ByteVec& bytes, size_t unit)
{
    return AsChars(bytes).substr(0, bytes.size() - bytes.size() % unit);
}

std::wstring DecodeDetected(int code, const ByteVec& bytes)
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
        return ::Utf8ToWide(AsChars(bytes));
    default:
        return CodePageToWide(CP_SJIS, AsChars(bytes));
    }
}

} // namespace

int DetectEncoding(ByteVec& bytes)
{
    BYTE head[4];
    for (size_t i = 0; i < 4; ++i)
        head[i] = i < bytes.size() ? bytes[i] : 0xFF;
    int code = ENC_UNKNOWN;
    size_t markLength = 0;
    for (const Mark& m : kMarks) {
        if (std::equal(m.bytes, m.bytes + m.length, head)) {
            code = m.code;
            markLength = std::min(m.length, bytes.size());
            break;
        }
    }
    if (markLength == 0)
        code = GuessEncoding(bytes);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(markLength));
    bytes.insert(bytes.end(), TerminatorLength(code), 0);
    return code;
}

int GuessEncoding(const ByteVec& bytes)
{
    if (bytes.size() <= 1)
        return ENC_ASCII;
    const int sjis = SjisPass(bytes);
    return sjis != ENC_UNKNOWN ? sjis : Utf8Pass(bytes);
}

std::wstring DecodeText(const ByteVec& bytes)
{
    if (bytes.empty())
        return {};
    ByteVec copy(bytes);
    const int code = DetectEncoding(copy);
    return UpToNul(DecodeDetected(code, copy));
}

std::wstring BytesToWStr(const ByteVec& bytes) { return DecodeText(bytes); }
