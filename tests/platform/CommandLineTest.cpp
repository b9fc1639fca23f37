/*
 * Runs tables of command lines through the splitting functions and compares the argument lists,
 * since a program name and the arguments after it follow different quoting rules. The argument
 * table is also run backwards through QuoteCommandArg, so whatever that function writes must split
 * into the same list again.
 */
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

using Args = std::vector<std::wstring>;

TEST(CommandLine, ArgumentRules)
{
    const struct {
        const wchar_t* text;
        Args args;
    } cases[] = {
        {L"", {}},
        {L"  \t ", {}},
        {L"a  b\tc ", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\"", {L""}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"a\\\\b", {L"a\\\\b"}},
        {L"a\\\"b", {L"a\"b"}},
        {L"a\\\\\"b c\"", {L"a\\b c"}},
        {L"a\\\\\\\"b", {L"a\\\"b"}},
        {L"\"a\"\"b\"", {L"a\"b"}},
        {L"\"\"\"a\"\"\"", {L"\"a\""}},
        {L"\"open", {L"open"}},
        {L"\"C:\\Program Files\\\\\" x", {L"C:\\Program Files\\", L"x"}},
        // Quoting never adds a command: the metacharacters stay text.
        {L"\"a\" & del x | y; $(z)", {L"a", L"&", L"del", L"x", L"|", L"y;", L"$(z)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.args, SplitCommandArgs(c.text)) << c.text;
        Args again;
        std::wstring line;
        // An empty argument must still leave text behind: {a, empty, b} comes back as three
        // arguments only if the middle one is written as something, such as a pair of quotes.
        for (const auto& a : c.args)
            line += (line.empty() ? L"" : L" ") + QuoteCommandArg(a);
        EXPECT_EQ(c.args, SplitCommandArgs(line)) << line;
    }
}

TEST(CommandLine, ProgramRules)
{
    const struct {
        const wchar_t* text;
        Args args;
    } cases[] = {
        {L"", {}},
        {L"prog a \"b c\"", {L"prog", L"a", L"b c"}},
        {L"\"C:\\Program Files\\p.exe\" x", {L"C:\\Program Files\\p.exe", L"x"}},
        // The program takes no escapes: a trailing backslash ends it.
        {L"\"C:\\dir\\\" x", {L"C:\\dir\\", L"x"}},
        {L"a\"b c", {L"a\"b", L"c"}},
        {L"\"a\"b c", {L"a", L"b", L"c"}},
        {L" x", {L"", L"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.args, SplitCommandLine(c.text)) << c.text;
    std::wstring out;
    EXPECT_TRUE(QuoteProgramArg(L"C:\\Program Files\\p.exe", out));
    EXPECT_EQ(L"\"C:\\Program Files\\p.exe\"", out);
    // The program name has no escape for a quote, so a name that holds one is refused instead of
    // written.
    EXPECT_FALSE(QuoteProgramArg(L"a \"b", out));
}
