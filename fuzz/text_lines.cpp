// The text document's line split on arbitrary bytes: the split fed a
// character at a time gives what the string toolbox's quote-aware split
// gives (at CR LF, or at every CR and LF when that makes fewer than two
// lines), and ReadTextLines streaming the file gives the same lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/SafeReplace.h"
#include "productdata/iDocText.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = DecodeText(ByteVec(data, data + size));
    iDocText doc;
    doc.SetText(text);
    const std::vector<std::wstring> lines = doc.GetLines();
    std::vector<std::wstring> expected = SplitText(text, true, L"\r\n");
    if (expected.size() < 2)
        expected = SplitText(text, false, L"\r\n");
    FuzzCheck(lines == expected);
    FuzzCheck(doc.GetLines() == lines);

    static const std::wstring path = FuzzPath(L"text_lines.txt");
    if (SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        FuzzCheck(ReadTextLines(path) == lines);
    return 0;
}
