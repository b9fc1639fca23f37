// The upload's multipart body on an arbitrary file name and bytes: the first
// byte gives the name's length, the name follows (one character per byte),
// the rest is the file. The boundary stands only on the opening and closing
// lines, and the part's head keeps one line per header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "web/UpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t length = std::min<size_t>(data[0], size - 1);
    std::wstring name;
    for (size_t i = 1; i <= length; ++i)
        name += data[i] == '/' || data[i] == '\\' || data[i] == 0 ? L'_' : wchar_t(data[i]);
    if (name.empty() || name == L"." || name == L"..")
        name = L"f";
    const std::wstring path = FuzzPath(L"multipart\\" + name);
    CreateFolders(FuzzPath(L"multipart"));
    if (!WriteFileBytes(path, ByteVec(data + 1 + length, data + size)))
        return 0;
    const UploadBody made = MakeUploadBody(path);
    DeleteFileW(path.c_str());
    size_t count = 0;
    for (size_t at = made.body.find(made.boundary); at != std::string::npos; at = made.body.find(made.boundary, at + 1))
        ++count;
    FuzzCheck(count == 2);
    const size_t head = made.body.find("\r\n") + 2;
    const size_t headEnd = made.body.find("\r\n", head);
    const std::string disposition = made.body.substr(head, headEnd - head);
    FuzzCheck(disposition.find('\r') == std::string::npos && disposition.find('\n') == std::string::npos);
    FuzzCheck(made.body.compare(headEnd, 42, "\r\nContent-Type: application/octet-stream\r\n") == 0);
    FuzzCheck(made.body.size() == headEnd + 42 + 2 + (size - 1 - length) + made.boundary.size() + 8);
    return 0;
}
