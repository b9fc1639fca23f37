#include "platform/CodePage.h"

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
    }

    wchar_t Single(BYTE b) const { return m_single[b]; }
    wchar_t Pair(BYTE lead, BYTE trail) const { return m_pairs[LeadIndex(lead) * kTrailCount + (trail - 0x40)]; }
    // One byte (below 0x100) or a lead and trail byte (high and low byte); 0 when unmapped.
    uint16_t Encode(char32_t c) const { return c < m_encode.size() ? m_encode[c] : 0; }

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

    std::vector<char16_t> m_single;
    std::vector<char16_t> m_pairs;
    std::vector<uint16_t> m_encode;
};

const Cp932Tables& Cp932()
{
    static const Cp932Tables tables;
    return tables;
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
        while (at < end && *at < 0x80)
            *to++ = static_cast<wchar_t>(*at++);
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

std::string WideToCp932(std::wstring_view text, char defaultChar, bool* usedDefault)
{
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

std::wstring AnsiToWide(std::string_view bytes) { return CodePageToWide(CP_ACP, bytes); }
std::string WideToAnsi(std::wstring_view text) { return WideToCodePage(CP_ACP, text); }

bool IsDBCSLeadByteEx(UINT codePage, BYTE b) { return Resolve(codePage) != CP_UTF8 && IsCp932Lead(b); }
bool IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }
