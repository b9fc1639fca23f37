/*
 * Turns bytes into %XX text and back, one byte at a time, so a multi-byte UTF-8 character becomes
 * several escapes.
 */
#include "platform/PercentCode.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PercentEncode(std::string_view bytes, std::string_view kept)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || kept.find(char(c)) != kept.npos) {
            out += char(c);
        } else {
            out += '%';
            // c is unsigned, so the shift yields 0 to 15: byte 0xE9 gives 14 and 9, hence %E9.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool PercentDecode(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must lie inside the input: "%41" passes, "%4" fails. On failure out keeps
        // what was decoded so far.
        if (i + 2 >= in.size())
            return false;
        const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}
