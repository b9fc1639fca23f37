// Command-line texts split into argument vectors by the Windows rules (those
// of CommandLineToArgvW), and argument vectors quoted back into such texts.
#pragma once

#include <string>
#include <vector>

// Splits a whole command line: the first argument is the program, read to
// the next blank or tab, or between double quotes without any escape; the
// others follow the argument rules of SplitCommandArgs. Empty text: none.
std::vector<std::wstring> SplitCommandLine(const std::wstring& text);

// Splits a parameter text. Blanks and tabs outside quotes separate; 2n
// backslashes before a double quote give n backslashes and the quote opens
// or closes quoting; 2n+1 give n backslashes and a literal quote; other
// backslashes are literal; inside quotes a doubled quote gives one literal
// quote. Blanks at the ends make no empty argument.
std::vector<std::wstring> SplitCommandArgs(const std::wstring& text);

// The argument as SplitCommandArgs reads it back: unchanged when it is not
// empty and holds no blank, tab or double quote, else quoted with the
// backslashes before quotes doubled.
std::wstring QuoteCommandArg(const std::wstring& arg);

// The program as SplitCommandLine reads it back as its first argument; false
// when no text gives it (a double quote with a blank or tab, or a leading
// double quote).
bool QuoteProgramArg(const std::wstring& program, std::wstring& out);
