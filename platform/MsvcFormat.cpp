/*
 * Expands printf-style formats, narrow or wide, with MSVC's argument sizes and text rules.
 * FormatImpl walks the format once: it copies ordinary characters, while a conversion is parsed by
 * ReadSpec into a Spec and then printed by FormatOne, which takes the argument. Numbers are
 * rebuilt as a narrow C spec for snprintf; strings and characters are converted, cut and padded
 * here. One va_list travels by reference through these steps, so arguments must be taken exactly
 * in format order. SnImpl and SImpl then copy the finished text into a caller's buffer under two
 * different overflow rules.
 */
#include "platform/MsvcFormat.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "platform/CodePage.h"

namespace msvc_format {
namespace {

// Upper limit for width and precision, 1048576, so that a number in the format or a star argument
// cannot ask for an arbitrarily large string.
constexpr int kMaxWidth = 1 << 20;

// Switches the calling thread to the "C" locale while a text is formatted.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t CLocale()
    {
        // Made once at first use and kept for the life of the process, so a scope costs only two
        // uselocale calls.
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_old;
};

struct Spec {
    std::string flags;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the whole
    // string.
    int precision = -1;
    char size = 0; // 0, 'H' (hh), 'h', 'l', 'q' (64-bit), 'p' (pointer width), 'w', 'L'
    char conv = 0;     // the conversion letter; '?' for any character outside ASCII
    char32_t raw = 0;  // the conversion character as written
};

template <typename Ch> bool IsDigit(Ch c) { return c >= '0' && c <= '9'; }

template <typename Ch> int ReadNumber(const Ch*& p)
{
    int v = 0;
    while (IsDigit(*p)) {
        // Testing before multiplying keeps v at 10485759 or less, so it cannot overflow; further
        // digits are still skipped. "9999999" is read whole and then returned as 1048576.
        if (v < kMaxWidth)
            v = v * 10 + (*p - '0');
        ++p;
    }
    return v < kMaxWidth ? v : kMaxWidth;
}

template <typename Ch> bool StartsWith(const Ch* p, const char* s)
{
    // Stops at the first difference, so a format that ends early is not read past its terminator.
    for (; *s; ++p, ++s)
        if (*p != Ch(*s))
            return false;
    return true;
}

template <typename Ch> char ReadSize(const Ch*& p)
{
    // The longer prefixes must be tested before the single letters: otherwise "%I64d" would match
    // 'I' and leave '6' as the conversion character.
    if (StartsWith(p, "I64")) { p += 3; return 'q'; }
    // A plain int is already 32 bits wide, so I32 needs no size of its own.
    if (StartsWith(p, "I32")) { p += 3; return 0; }
    if (StartsWith(p, "ll")) { p += 2; return 'q'; }
    if (StartsWith(p, "hh")) { p += 2; return 'H'; }
    switch (*p) {
    case 'I': case 'z': case 't': ++p; return 'p';
    case 'j': ++p; return 'q';
    case 'l': ++p; return 'l';
    case 'h': ++p; return 'h';
    case 'w': ++p; return 'w';
    case 'L': ++p; return 'L';
    default: return 0;
    }
}

// Reads flags, width, precision and size; stars take their values from args.
template <typename Ch> Spec ReadSpec(const Ch*& p, va_list& args)
{
    Spec s;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
        s.flags += static_cast<char>(*p++);
    if (*p == '*') {
        int w = va_arg(args, int);
        if (w < 0) {
            s.flags += '-';
            // A negative star width means left-aligned: -5 becomes the '-' flag and width 5.
            // INT32_MIN has no positive counterpart in an int, so it goes straight to the limit.
            w = w == INT32_MIN ? kMaxWidth : -w;
        }
        s.width = w < kMaxWidth ? w : kMaxWidth;
        ++p;
    } else {
        s.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            const int pr = va_arg(args, int);
            // A negative star precision counts as none given.
            s.precision = pr < 0 ? -1 : (pr < kMaxWidth ? pr : kMaxWidth);
            ++p;
        } else {
            // A dot without digits gives precision 0, because ReadNumber returns 0 when it finds
            // none.
            s.precision = ReadNumber(p);
        }
    }
    s.size = ReadSize(p);
    // A wide character past ASCII must not alias a letter when narrowed.
    s.raw = static_cast<char32_t>(static_cast<std::make_unsigned_t<Ch>>(*p));
    // For example, U+0164 cut to one byte would be 0x64, 'd', and would consume an int. As '?' it
    // reaches the default case of FormatOne, which prints raw.
    s.conv = s.raw < 0x80 ? static_cast<char>(s.raw) : '?';
    // At the end of the format p stays on the terminator, so the loop in FormatImpl ends there.
    if (*p)
        ++p;
    return s;
}

// Star values are already resolved, so they are written as digits: flags "-", width 8, precision
// 3, "ll" and 'd' give "%-8.3lld".
std::string CSpec(const Spec& s, const char* length, char conv)
{
    std::string f = "%" + s.flags;
    if (s.width > 0)
        f += std::to_string(s.width);
    if (s.precision >= 0)
        f += "." + std::to_string(s.precision);
    return f + length + conv;
}

// Measures first, then prints into a string with one extra place for the terminator, which is cut
// off again. The type of value must match the length and letter in spec.
template <typename T> std::string PrintC(const std::string& spec, T value)
{
    const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n <= 0)
        return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(size_t(n));
    return out;
}

// Variadic calls promote small types to int, so these are fetched as int and then narrowed: 300
// under %hhd prints 44. Sizes 'l', 'w' and 'L' fall to the 32-bit default. Everything is widened
// to long long so that one "ll" spec serves all sizes.
std::string FormatSigned(const Spec& s, va_list& args)
{
    long long v;
    switch (s.size) {
    case 'H': v = static_cast<signed char>(va_arg(args, int)); break;
    case 'h': v = static_cast<short>(va_arg(args, int)); break;
    case 'q': v = va_arg(args, long long); break;
    case 'p': v = va_arg(args, intptr_t); break;
    default: v = va_arg(args, int); break;
    }
    return PrintC(CSpec(s, "ll", 'd'), v);
}

// Fetching at the stated size before widening keeps -1 under %x at ffffffff, and under %hx at
// ffff.
std::string FormatUnsigned(const Spec& s, va_list& args)
{
    unsigned long long v;
    switch (s.size) {
    case 'H': v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
    case 'h': v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
    case 'q': v = va_arg(args, unsigned long long); break;
    case 'p': v = va_arg(args, uintptr_t); break;
    default: v = va_arg(args, unsigned); break;
    }
    return PrintC(CSpec(s, "ll", s.conv), v);
}

std::string FormatPointer(va_list& args)
{
    char buf[32];
    // Two digits per byte, zero-filled: with 8-byte pointers, 0x1234 prints as 0000000000001234.
    // Flags, width and precision of the conversion have no effect.
    std::snprintf(buf, sizeof buf, "%0*llX", int(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
    return buf;
}

// True when a %s/%c argument is wide, by the output's character type.
template <typename Ch> bool WideArgument(const Spec& s)
{
    // An explicit size decides before the case of the letter is looked at.
    if (s.size == 'l' || s.size == 'w')
        return true;
    if (s.size == 'h')
        return false;
    const bool upper = s.conv == 'S' || s.conv == 'C';
    return std::is_same_v<Ch, wchar_t> ? !upper : upper;
}

template <typename Out, typename In> std::basic_string<Out> Convert(std::basic_string_view<In> in)
{
    if constexpr (std::is_same_v<Out, In>)
        return std::basic_string<Out>(in);
    else if constexpr (std::is_same_v<Out, wchar_t>)
        return AnsiToWide(in);
    else
        return WideToAnsi(in);
}

// With a precision, reading stops after that many characters, so the argument then needs no
// terminator.
template <typename In> std::basic_string_view<In> BoundedView(const In* p, int precision)
{
    if (precision < 0)
        return std::basic_string_view<In>(p);
    size_t n = 0;
    while (n < size_t(precision) && p[n])
        ++n;
    return std::basic_string_view<In>(p, n);
}

template <typename Ch, typename In> std::basic_string<Ch> StringArgument(const Spec& s, const In* p)
{
    if (!p) {
        // Built in the argument's character type so that it takes the same path as a real string;
        // "%.3s" with null gives "(nu".
        static const In nullText[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
        p = nullText;
    }
    std::basic_string<Ch> text = Convert<Ch, In>(BoundedView(p, s.precision));
    // Conversion can change the length, so the limit is applied again in output characters: two
    // wide characters that become four bytes are cut to three by precision 3.
    if (s.precision >= 0 && text.size() > size_t(s.precision))
        text.resize(size_t(s.precision));
    return text;
}

// Never shortens the text, and '-' wins over '0'. "ab" at width 5 becomes "000ab" with '0', and
// "ab" plus three spaces with "-0".
template <typename Ch> std::basic_string<Ch> Pad(std::basic_string<Ch> text, const Spec& s)
{
    if (s.width <= 0 || text.size() >= size_t(s.width))
        return text;
    const size_t fill = size_t(s.width) - text.size();
    if (s.flags.find('-') != std::string::npos)
        return text + std::basic_string<Ch>(fill, Ch(' '));
    const Ch pad = s.flags.find('0') != std::string::npos ? Ch('0') : Ch(' ');
    return std::basic_string<Ch>(fill, pad) + text;
}

template <typename Ch> std::basic_string<Ch> TextArgument(const Spec& s, va_list& args)
{
    const bool wide = WideArgument<Ch>(s);
    if (s.conv == 'c' || s.conv == 'C') {
        const int c = va_arg(args, int);
        Spec one = s;
        // Precision does not apply to a character; kept, "%.0c" would lose it.
        one.precision = -1;
        if (wide) {
            const wchar_t w[2] = {static_cast<wchar_t>(c), 0};
            return Pad(StringArgument<Ch, wchar_t>(one, w), s);
        }
        const char n[2] = {static_cast<char>(c), 0};
        return Pad(StringArgument<Ch, char>(one, n), s);
    }
    if (wide)
        return Pad(StringArgument<Ch, wchar_t>(s, va_arg(args, const wchar_t*)), s);
    return Pad(StringArgument<Ch, char>(s, va_arg(args, const char*)), s);
}

template <typename Ch> void AppendAscii(std::basic_string<Ch>& out, const std::string& text)
{
    // Widens byte by byte, which is right only because the numeric text is plain ASCII.
    out.append(text.begin(), text.end());
}

template <typename Ch> void FormatOne(std::basic_string<Ch>& out, const Spec& s, va_list& args)
{
    switch (s.conv) {
    case 'd': case 'i':
        AppendAscii(out, FormatSigned(s, args));
        break;
    case 'u': case 'o': case 'x': case 'X':
        AppendAscii(out, FormatUnsigned(s, args));
        break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        AppendAscii(out, PrintC(CSpec(s, "", s.conv), va_arg(args, double)));
        break;
    case 'c': case 'C': case 's': case 'S':
        out += TextArgument<Ch>(s, args);
        break;
    case 'p':
        AppendAscii(out, FormatPointer(args));
        break;
    // The pointer is still taken, so that later conversions read their own arguments.
    case 'n':
        (void)va_arg(args, void*);
        break;
    case 0:
        break;
    default:
        // An unknown conversion is shown as written and takes no argument.
        out += Ch('%');
        out += static_cast<Ch>(s.raw);
        break;
    }
}

template <typename Ch> std::basic_string<Ch> FormatImpl(const Ch* format, va_list args)
{
    std::basic_string<Ch> out;
    if (!format)
        return out;
    CLocaleScope cLocale;
    va_list ap;
    // The copy leaves the caller's list where it was, and gives a true va_list object: where the
    // type is an array, a parameter decays to a pointer and could not bind to va_list&.
    va_copy(ap, args);
    for (const Ch* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // ReadSpec finishes before FormatOne starts, so star values are taken ahead of the value
        // they format.
        FormatOne(out, ReadSpec(p, ap), ap);
    }
    va_end(ap);
    return out;
}

// With count 4, "abc" is stored with its terminator and returns 3, "abcd" fills the buffer without
// one and returns 4, and "abcde" stores "abcd" and returns -1.
template <typename Ch> int SnImpl(Ch* buffer, size_t count, const Ch* format, va_list args)
{
    const std::basic_string<Ch> text = FormatImpl(format, args);
    if (!buffer && count == 0)
        return static_cast<int>(text.size()); // the length a buffer would need
    if (!buffer || count == 0)
        return text.empty() ? 0 : -1;
    const size_t n = text.size() < count ? text.size() : count;
    std::char_traits<Ch>::copy(buffer, text.data(), n);
    if (text.size() < count)
        buffer[n] = 0;
    return text.size() <= count ? static_cast<int>(text.size()) : -1;
}

// The terminator must fit too: with count 4, "abc" returns 3, but "abcd" leaves an empty string
// and returns -1. The text is complete before the buffer is touched, so an argument may point into
// it.
template <typename Ch> int SImpl(Ch* buffer, size_t count, const Ch* format, va_list args)
{
    const std::basic_string<Ch> text = FormatImpl(format, args);
    if (!buffer || count == 0)
        return -1;
    if (text.size() >= count) {
        buffer[0] = 0;
        return -1;
    }
    std::char_traits<Ch>::copy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

} // namespace

// The caller's args is not advanced and still needs the caller's va_end.
std::wstring FormatV(const wchar_t* format, va_list args) { return FormatImpl(format, args); }
std::string FormatV(const char* format, va_list args) { return FormatImpl(format, args); }

std::wstring Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring r = FormatImpl(format, args);
    va_end(args);
    return r;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = FormatImpl(format, args);
    va_end(args);
    return r;
}

int SnPrintfV(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) { return SnImpl(buffer, count, format, args); }
int SnPrintfV(char* buffer, size_t count, const char* format, va_list args) { return SnImpl(buffer, count, format, args); }

int SnPrintf(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held in a local so that va_end runs before the return.
    const int r = SnImpl(buffer, count, format, args);
    va_end(args);
    return r;
}

int SnPrintf(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int r = SnImpl(buffer, count, format, args);
    va_end(args);
    return r;
}

int SPrintfS(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int r = SImpl(buffer, count, format, args);
    va_end(args);
    return r;
}

int SPrintfS(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int r = SImpl(buffer, count, format, args);
    va_end(args);
    return r;
}

} // namespace msvc_format
