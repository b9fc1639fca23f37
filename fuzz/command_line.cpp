// The Windows command-line splitter on arbitrary text. Quoting the split
// arguments again and splitting that gives the same arguments, for parameter
// texts and for whole command lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "platform/CommandLine.h"

namespace {

// Bytes as characters; pairs of 0xFF and a byte reach the characters beyond
// Latin-1 now and then.
std::wstring TextOf(const uint8_t* data, size_t size)
{
    std::wstring text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size)
            text.push_back(static_cast<wchar_t>(0x3000 + data[++i]));
        else
            text.push_back(static_cast<wchar_t>(data[i]));
    }
    return text;
}

std::wstring JoinQuoted(const std::vector<std::wstring>& args, size_t from)
{
    std::wstring line;
    for (size_t i = from; i < args.size(); ++i) {
        if (!line.empty())
            line += L' ';
        line += QuoteCommandArg(args[i]);
    }
    return line;
}

void CheckArgs(const std::wstring& text)
{
    const std::vector<std::wstring> args = SplitCommandArgs(text);
    FuzzCheck(SplitCommandArgs(JoinQuoted(args, 0)) == args);
}

void CheckLine(const std::wstring& text)
{
    const std::vector<std::wstring> args = SplitCommandLine(text);
    if (args.empty())
        return;
    std::wstring program;
    if (!QuoteProgramArg(args[0], program))
        return;
    const std::wstring rest = JoinQuoted(args, 1);
    FuzzCheck(SplitCommandLine(rest.empty() ? program : program + L" " + rest) == args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = TextOf(data, size);
    CheckArgs(text);
    CheckLine(text);
    return 0;
}
