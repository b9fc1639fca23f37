// The item file's parse over arbitrary decoded text: no crash; the file a
// document writes reads back into a document that writes it again the same
// from the second writing on (the first adds the comment items of an empty
// document; marker names, which each reading takes out, are left aside).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "productdata/AccessItemND.h"
#include "system/StrToolsCS.h"
#include "system/TextEncoding.h"

namespace {

CStringArray Written(AccessItemND& doc)
{
    CStringArray lines;
    doc.ExportLines(lines);
    return lines;
}

// The file's lines as a reader sees them: the written text split at CR LF.
CStringArray Reread(const CStringArray& lines)
{
    CStringArray out;
    SplitByTextCS(JoinLinesEndedCrLf(lines), out, L"\r\n");
    return out;
}

bool Same(const CStringArray& a, const CStringArray& b)
{
    return JoinLinesEndedCrLf(a) == JoinLinesEndedCrLf(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = DecodeText(ByteVec(data, data + size));
    CStringArray lines;
    SplitByTextCS(text.c_str(), lines, L"\r\n");
    AccessItemND first;
    first.ImportLines(lines);
    first.ItemsAsText();
    const CStringArray once = Written(first);
    AccessItemND second;
    second.ImportLines(Reread(once));
    const CStringArray twice = Written(second);
    AccessItemND third;
    third.ImportLines(Reread(twice));
    if (text.find(L"IN_") == std::wstring::npos)
        FuzzCheck(Same(twice, Written(third)));
    return 0;
}
