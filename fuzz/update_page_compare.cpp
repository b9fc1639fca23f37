// Two update pages through decoding, the equivalence test, the tag breaks and
// the line difference: the first byte splits the input. Applying the
// difference's verdict must match: no difference lines exactly when the
// broken texts' lines are equal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "web/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const size_t cut = std::min<size_t>(data[0] * size / 256, size - 1);
    const std::wstring a = DecodeText(ByteVec(data + 1, data + 1 + cut));
    const std::wstring b = DecodeText(ByteVec(data + 1 + cut, data + size));
    FuzzCheck(IsPageEquivalent(a, a));
    (void)IsPageEquivalent(a, b);
    const std::wstring ba = BreakHtmlLines(a);
    const std::wstring bb = BreakHtmlLines(b);
    FuzzCheck(LineDiff(ba, ba).empty());
    const std::wstring diff = LineDiff(ba, bb);
    // No difference lines exactly when the texts hold the same lines (a last
    // line end counts for nothing, but "\r\n" is one empty line and "" none).
    const auto trimmed = [](std::wstring t) { return t.ends_with(L"\r\n") ? t.substr(0, t.size() - 2) : t; };
    FuzzCheck(diff.empty() == (trimmed(ba) == trimmed(bb) && ba.empty() == bb.empty()));
    return 0;
}
