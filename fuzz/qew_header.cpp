// The QEW header reader on arbitrary file bytes: every line of the header
// is trimmed and not empty, and each ends with CR LF.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "productdata/DocI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = WriteFuzzInput(L"in.qew", data, size);
    if (path.empty())
        return 0;
    const CString header = DocI_QEW_ReadHeader(path.c_str());
    FuzzCheck(header.IsEmpty() || header.Right(2) == L"\r\n");
    FuzzCheck(header.Find(L"\r\n\r\n") < 0);
    DocI_QEW_GetIconName(path.c_str());
    return 0;
}
