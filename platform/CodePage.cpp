#include "platform/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

#include "platform/Utf8.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// One iconv descriptor per thread and direction (descriptors are not thread-safe).
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the whole input; false when any of it could not be converted.
    bool Convert(const void* in, size_t inBytes, char* out, size_t& outBytes)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = out;
        size_t left = outBytes;
        const size_t r = iconv(m_cd, &src, &inBytes, &dst, &left);
        if (r == static_cast<size_t>(-1) || inBytes != 0)
            return false;
        outBytes -= left;
        return true;
    }

private:
    iconv_t m_cd;
};

Iconv& ToCp932()
{
    thread_local Iconv cd("CP932", "WCHAR_T");
    return cd;
}

Iconv& FromCp932()
{
    thread_local Iconv cd("WCHAR_T", "CP932");
    return cd;
}

bool IsCp932Lead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(BYTE b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Decodes 1 or 2 CP932 bytes into one character; false when unmapped.
bool DecodeCp932(const char* bytes, size_t n, wchar_t& out)
{
    wchar_t buf[2];
    size_t outBytes = sizeof buf;
    if (!FromCp932().Convert(bytes, n, reinterpret_cast<char*>(buf), outBytes) || outBytes != sizeof(wchar_t))
        return false;
    out = buf[0];
    return true;
}

std::wstring Cp932ToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<BYTE>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        wchar_t c;
        if (IsCp932Lead(b)) {
            if (i + 1 < bytes.size() && IsCp932Trail(static_cast<BYTE>(bytes[i + 1]))) {
                out += DecodeCp932(bytes.data() + i, 2, c) ? c : kReplacement;
                i += 2;
            } else {
                // A lead byte without its trail byte: replace it and read the next byte anew.
                out += kReplacement;
                ++i;
            }
            continue;
        }
        out += DecodeCp932(bytes.data() + i, 1, c) ? c : kReplacement;
        ++i;
    }
    return out;
}

std::string WideToCp932(std::wstring_view text, const char* defaultChar, bool* usedDefault)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (wchar_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char buf[8];
        size_t outBytes = sizeof buf;
        if (ToCp932().Convert(&c, sizeof c, buf, outBytes)) {
            out.append(buf, outBytes);
        } else {
            out += defaultChar ? defaultChar : "?";
            if (usedDefault)
                *usedDefault = true;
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

std::string WideToCodePage(UINT codePage, std::wstring_view text, const char* defaultChar, bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    if (Resolve(codePage) == CP_UTF8)
        return WideToUtf8(text);
    return WideToCp932(text, defaultChar, usedDefault);
}

std::wstring AnsiToWide(std::string_view bytes) { return CodePageToWide(CP_ACP, bytes); }
std::string WideToAnsi(std::wstring_view text) { return WideToCodePage(CP_ACP, text); }

bool IsDBCSLeadByteEx(UINT codePage, BYTE b) { return Resolve(codePage) == CP_SJIS && IsCp932Lead(b); }
bool IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }
