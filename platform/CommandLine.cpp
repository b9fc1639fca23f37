/*
 * Turns command-line text into arguments and back. SplitCommandLine cuts off the program name by a
 * rule without escapes, then passes the index after it to SplitArgsFrom, the scanner that
 * SplitCommandArgs starts at 0. The two quoting functions write text for these readers, so a
 * change to how backslashes or quotes are scanned must be matched there.
 */
#include "platform/CommandLine.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

size_t SkipBlanks(const std::wstring& text, size_t i)
{
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// Reads the arguments from i on into out (the scan of CommandLineToArgvW:
// quotes counts the quotes of the current quoted run, 0 outside quotes).
void SplitArgsFrom(const std::wstring& text, size_t i, std::vector<std::wstring>& out)
{
    i = SkipBlanks(text, i);
    if (i >= text.size())
        return;
    std::wstring arg;
    size_t backslashes = 0;
    int quotes = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (IsBlank(c) && quotes == 0) {
            out.push_back(std::move(arg));
            arg.clear();
            backslashes = 0;
            i = SkipBlanks(text, i);
            if (i >= text.size())
                return;
            continue;
        }
        if (c == L'\\') {
            arg.push_back(c);
            ++backslashes;
            ++i;
            continue;
        }
        if (c != L'"') {
            arg.push_back(c);
            backslashes = 0;
            ++i;
            continue;
        }
        // The backslashes are already in arg, so half of them are cut off again. With three before
        // the quote, 3 / 2 = 1 goes, two stay, and the odd count turns the last one into the
        // literal quote.
        arg.resize(arg.size() - backslashes / 2);
        if (backslashes % 2 == 1) {
            arg.back() = L'"';
        } else {
            ++quotes;
        }
        ++i;
        backslashes = 0;
        // A run of quotes: every third one is literal.
        while (i < text.size() && text[i] == L'"') {
            if (++quotes == 3) {
                arg.push_back(L'"');
                quotes = 0;
            }
            ++i;
        }
        // Two quotes opened and closed a run. For a bare pair of quotes arg stays empty but is
        // still pushed, which is how an empty argument is read.
        if (quotes == 2)
            quotes = 0;
    }
    out.push_back(std::move(arg));
}

} // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& text)
{
    std::vector<std::wstring> out;
    if (text.empty())
        return out;
    size_t i = 0;
    std::wstring program;
    if (text[0] == L'"') {
        // Without a closing quote the program takes the rest of the text and no arguments follow.
        const size_t end = text.find(L'"', 1);
        program = text.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
        i = end == std::wstring::npos ? text.size() : end + 1;
    } else {
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        program = text.substr(0, i);
    }
    out.push_back(std::move(program));
    SplitArgsFrom(text, i, out);
    return out;
}

std::vector<std::wstring> SplitCommandArgs(const std::wstring& text)
{
    std::vector<std::wstring> out;
    SplitArgsFrom(text, 0, out);
    return out;
}

std::wstring QuoteCommandArg(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two read back as the backslash, the third
        // escapes the quote.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // Trailing backslashes now stand before the closing quote, so they are doubled to keep it from
    // being read as literal.
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

bool QuoteProgramArg(const std::wstring& program, std::wstring& out)
{
    const bool blank = program.find_first_of(L" \t") != std::wstring::npos;
    const bool quote = program.find(L'"') != std::wstring::npos;
    if (quote && (blank || program[0] == L'"'))
        return false;
    out = blank || program.empty() ? L"\"" + program + L"\"" : program;
    return true;
}
