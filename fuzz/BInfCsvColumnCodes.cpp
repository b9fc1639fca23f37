// The part-information header reader over arbitrary header texts (UTF-8):
// one code per column, 1 + commas + tabs of them, each a known code or 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/BInfColumns.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring header = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    CWordArray codes;
    FuzzCheck(BInfCsvColumnCodes(header.c_str(), codes) == 1);
    // A NUL ends the text the reader sees.
    INT_PTR expected = 1;
    for (const wchar_t* p = header.c_str(); *p; ++p)
        expected += *p == L',' || *p == L'\t';
    FuzzCheck(codes.GetSize() == expected);
    for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
        const WORD code = codes.GetAt(i);
        FuzzCheck(code <= 233 || (code >= 245 && code <= 250));
    }
    return 0;
}
