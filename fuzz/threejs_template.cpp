// The page template's marker and placeholder steps on arbitrary template
// text: the hostile title and file name stay text, and a text without
// markers and placeholders passes unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "web/ThreeJsPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::wstring text = DecodeText(ByteVec(data, data + size));
    const ThreeJsPageValues values{L"T", L"2026/01/02 03:04:05", L"a\"<b>&", L"x\";y<z>.eqa",
                                   Box3{{0, -1, 2e60}, {1000, 1, 3}}};
    const std::wstring page = FillThreeJsTemplate(text, values);
    FuzzCheck(page.find(L"<b>") == std::wstring::npos || text.find(L"<b>") != std::wstring::npos);
    FuzzCheck(page.find(L"x\";") == std::wstring::npos || text.find(L"x\";") != std::wstring::npos);
    // Without markers and placeholders the text passes unchanged.
    if (text.find(L"/*#") == std::wstring::npos && text.find(L"#*/") == std::wstring::npos &&
        text.find(L'%') == std::wstring::npos)
        FuzzCheck(page == text);
    return 0;
}
