#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <vector>

#include "platform/Utf8.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsCp932Lead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(BYTE b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

constexpr int kTrailCount = 0xFC - 0x40 + 1;

// Lone bytes iconv leaves unmapped that Windows decodes; its best-fit table
// encodes the characters back to them.
constexpr struct {
    BYTE byte;
    char16_t unit;
} kWindowsSingles[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}};

// The form of a character decodes back to it on its own (kSame), to
// something else (kLossy), or only read with its neighbours (kContext).
enum RoundTrip : uint8_t { kLossy, kSame, kContext };

int LeadIndex(BYTE lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

// Converts one character with iconv; false when iconv refuses it.
bool ConvertOne(iconv_t cd, const void* in, size_t inBytes, void* out, size_t& outBytes)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(static_cast<const char*>(in));
    char* dst = static_cast<char*>(out);
    size_t left = outBytes;
    if (iconv(cd, &src, &inBytes, &dst, &left) == static_cast<size_t>(-1) || inBytes != 0)
        return false;
    outBytes -= left;
    return true;
}

// The code page 932 mapping, taken from iconv once per process: iconv per
// character is slow, and tables need no per-thread descriptors. 0 marks a
// byte, pair or character without a mapping.
class Cp932Tables {
public:
    Cp932Tables() : m_single(256, 0), m_pairs(static_cast<size_t>(LeadIndex(0xFC) + 1) * kTrailCount, 0),
                    m_encode(0x10000, 0)
    {
        const iconv_t dec = iconv_open("WCHAR_T", "CP932");
        const iconv_t enc = iconv_open("CP932", "WCHAR_T");
        if (dec != reinterpret_cast<iconv_t>(-1)) {
            FillDecode(dec);
            iconv_close(dec);
        }
        if (enc != reinterpret_cast<iconv_t>(-1)) {
            FillEncode(enc);
            iconv_close(enc);
        }
        for (const auto& single : kWindowsSingles) {
            m_single[single.byte] = single.unit;
            if (m_encode[single.unit] == 0)
                m_encode[single.unit] = single.byte;
        }
        FillRoundTrip();
    }

    wchar_t Single(BYTE b) const { return m_single[b]; }
    wchar_t Pair(BYTE lead, BYTE trail) const { return m_pairs[LeadIndex(lead) * kTrailCount + (trail - 0x40)]; }
    // One byte (below 0x100) or a lead and trail byte (high and low byte); 0 when unmapped.
    uint16_t Encode(char32_t c) const { return c < m_encode.size() ? m_encode[c] : 0; }
    // How the form of c decodes (unmapped characters are kLossy).
    RoundTrip Decodes(char32_t c) const { return c < m_roundTrip.size() ? RoundTrip(m_roundTrip[c]) : kLossy; }

private:
    static char16_t DecodeBytes(iconv_t cd, const char* bytes, size_t n)
    {
        wchar_t out[2];
        size_t outBytes = sizeof out;
        if (!ConvertOne(cd, bytes, n, out, outBytes) || outBytes != sizeof(wchar_t))
            return 0;
        const auto c = static_cast<char32_t>(out[0]);
        return c <= 0xFFFF ? static_cast<char16_t>(c) : 0;
    }

    void FillDecode(iconv_t cd)
    {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = static_cast<char>(b);
            if (!IsCp932Lead(static_cast<BYTE>(b)))
                m_single[b] = DecodeBytes(cd, &byte, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932Lead(static_cast<BYTE>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (IsCp932Trail(static_cast<BYTE>(trail)))
                    m_pairs[LeadIndex(static_cast<BYTE>(lead)) * kTrailCount + (trail - 0x40)] = DecodeBytes(cd, pair, 2);
            }
        }
    }

    void FillEncode(iconv_t cd)
    {
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const wchar_t w = static_cast<wchar_t>(c);
            unsigned char out[4];
            size_t outBytes = sizeof out;
            if (!ConvertOne(cd, &w, sizeof w, out, outBytes))
                continue;
            if (outBytes == 1)
                m_encode[c] = out[0];
            else if (outBytes == 2)
                m_encode[c] = static_cast<uint16_t>(out[0] << 8 | out[1]);
        }
    }

    // The decoder's reading of the form of each character, as Cp932ToWide
    // reads it: a lone byte below 0x80 is itself, another lone byte that
    // leads no pair its single mapping, a lead and trail pair its pair
    // mapping, an unmapped sequence U+FFFD.
    void FillRoundTrip()
    {
        m_roundTrip.assign(m_encode.size(), kLossy);
        for (char32_t c = 0; c < 0x80; ++c)
            m_roundTrip[c] = kSame;
        for (char32_t c = 0x80; c < m_encode.size(); ++c) {
            const uint16_t code = m_encode[c];
            if (code == 0)
                continue;
            const auto hi = static_cast<BYTE>(code >> 8), lo = static_cast<BYTE>(code & 0xFF);
            wchar_t back = 0;
            if (code <= 0xFF && !IsCp932Lead(lo))
                back = lo < 0x80 ? static_cast<wchar_t>(lo) : Single(lo);
            else if (code > 0xFF && IsCp932Lead(hi) && IsCp932Trail(lo))
                back = Pair(hi, lo);
            else {
                // The form would join with the bytes next to it.
                m_roundTrip[c] = kContext;
                continue;
            }
            if (back == 0)
                back = kReplacement;
            m_roundTrip[c] = static_cast<char32_t>(back) == c ? kSame : kLossy;
        }
    }

    std::vector<char16_t> m_single;
    std::vector<char16_t> m_pairs;
    std::vector<uint16_t> m_encode;
    std::vector<uint8_t> m_roundTrip;
};

const Cp932Tables& Cp932()
{
    static const Cp932Tables tables;
    return tables;
}

constexpr size_t kAsciiBlock = 8;

// The bytes from at on below 0x80, widened to to; both move past them.
// Whole blocks are tested at once.
void WidenAscii(const BYTE*& at, const BYTE* end, wchar_t*& to)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    for (; end - at >= static_cast<std::ptrdiff_t>(kAsciiBlock); at += kAsciiBlock, to += kAsciiBlock) {
        uint64_t block;
        std::memcpy(&block, at, kAsciiBlock);
        if ((block & kHigh) != 0)
            break;
        for (size_t k = 0; k < kAsciiBlock; ++k)
            to[k] = static_cast<wchar_t>(at[k]);
    }
    while (at < end && *at < 0x80)
        *to++ = static_cast<wchar_t>(*at++);
}

std::wstring Cp932ToWide(std::string_view bytes)
{
    const Cp932Tables& map = Cp932();
    // Every byte or pair gives one character: the text is at most as long
    // as the bytes, and runs of ASCII bytes are copied as they stand.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* to = out.data();
    const auto* at = reinterpret_cast<const BYTE*>(bytes.data());
    const BYTE* const end = at + bytes.size();
    while (at < end) {
        WidenAscii(at, end, to);
        if (at == end)
            break;
        const BYTE b = *at++;
        wchar_t c = map.Single(b);
        // A lead byte without a valid trail byte is one bad sequence; the next byte is read anew.
        if (IsCp932Lead(b))
            c = at < end && IsCp932Trail(*at) ? map.Pair(b, *at++) : 0;
        *to++ = c == 0 ? kReplacement : c;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

// The characters from text[i] on below 0x80, copied as bytes to out; the
// index after them. Whole blocks are tested at once.
size_t CopyAscii(const wchar_t* text, size_t i, size_t n, char*& out)
{
    for (; i + kAsciiBlock <= n; i += kAsciiBlock) {
        uint32_t any = 0;
        for (size_t k = 0; k < kAsciiBlock; ++k)
            any |= static_cast<uint32_t>(text[i + k]);
        if (any >= 0x80)
            break;
        for (size_t k = 0; k < kAsciiBlock; ++k)
            out[k] = static_cast<char>(text[i + k]);
        out += kAsciiBlock;
    }
    for (; i < n && static_cast<uint32_t>(text[i]) < 0x80; ++i)
        *out++ = static_cast<char>(text[i]);
    return i;
}

// What a run-wise encoding met besides characters that decode back to
// themselves on their own.
struct Cp932Findings {
    bool usedDefault = false;
    bool lossy = false;
    bool context = false;
};

// The bytes of WideToCp932ByChar: runs below 0x80 are copied as they stand,
// every other character goes through the table. With stopWhenLossy, ends at
// the first character that does not decode back to itself.
std::string WideToCp932Runs(std::wstring_view text, char defaultChar, Cp932Findings& found, bool stopWhenLossy)
{
    const Cp932Tables& map = Cp932();
    // At most two bytes per character.
    std::string out(text.size() * 2, '\0');
    char* d = out.data();
    const wchar_t* s = text.data();
    const size_t n = text.size();
    for (size_t i = CopyAscii(s, 0, n, d); i < n; i = CopyAscii(s, i, n, d)) {
        const auto c = static_cast<char32_t>(s[i++]);
        const uint16_t code = map.Encode(c);
        const RoundTrip back = map.Decodes(c);
        found.lossy = found.lossy || back == kLossy;
        found.context = found.context || back == kContext;
        if (code == 0) {
            *d++ = defaultChar;
            found.usedDefault = true;
        } else if (code > 0xFF) {
            *d++ = static_cast<char>(code >> 8);
            *d++ = static_cast<char>(code & 0xFF);
        } else {
            *d++ = static_cast<char>(code);
        }
        if (stopWhenLossy && found.lossy)
            break;
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return out;
}

std::string WideToCp932(std::wstring_view text, char defaultChar, bool* usedDefault)
{
    Cp932Findings found;
    std::string out = WideToCp932Runs(text, defaultChar, found, false);
    if (usedDefault && found.usedDefault)
        *usedDefault = true;
    return out;
}

UINT Resolve(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

} // namespace

UINT GetACP()
{
    static const UINT acp = [] {
        const char* v = std::getenv("QUELT_ACP");
        return (v && std::strcmp(v, "65001") == 0) ? CP_UTF8 : CP_SJIS;
    }();
    return acp;
}

std::wstring CodePageToWide(UINT codePage, std::string_view bytes)
{
    return Resolve(codePage) == CP_UTF8 ? Utf8ToWide(bytes) : Cp932ToWide(bytes);
}

std::string WideToCodePage(UINT codePage, std::wstring_view text, char defaultChar, bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    if (Resolve(codePage) == CP_UTF8)
        return WideToUtf8(text);
    return WideToCp932(text, defaultChar, usedDefault);
}

bool WideToCp932Lossless(std::wstring_view text, std::string& bytes)
{
    Cp932Findings found;
    bytes = WideToCp932Runs(text, '_', found, true);
    if (found.lossy)
        return false;
    // A form that joins with its neighbours is judged on the whole text.
    return !found.context || Cp932ToWide(bytes) == text;
}

std::string WideToCp932ByChar(std::wstring_view text, char defaultChar, bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    const Cp932Tables& map = Cp932();
    std::string out;
    out.reserve(text.size() * 2);
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        const uint16_t code = c < 0x80 ? static_cast<uint16_t>(c) : map.Encode(c);
        if (c >= 0x80 && code == 0) {
            out += defaultChar;
            if (usedDefault)
                *usedDefault = true;
        } else if (code > 0xFF) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else {
            out += static_cast<char>(code);
        }
    }
    return out;
}

std::wstring AnsiToWide(std::string_view bytes) { return CodePageToWide(CP_ACP, bytes); }
std::string WideToAnsi(std::wstring_view text) { return WideToCodePage(CP_ACP, text); }

bool IsDBCSLeadByteEx(UINT codePage, BYTE b) { return Resolve(codePage) != CP_UTF8 && IsCp932Lead(b); }
bool IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }
