// The settings store reading its file of arbitrary bytes. A file the parser
// takes gives the parser's tree, and its text form reads back to the same
// text; any other file is set aside whole and the store starts empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/common/FuzzEnv.h"
#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/RegistryStore.h"
#include "platform/SysPath.h"
#include "system/TextFiles.h"

namespace {

bool Quiet(const std::wstring&)
{
    return true;
}

std::wstring StorePath()
{
    static const std::wstring path = [] {
        FuzzHome();
        SetCorruptStoreReporter(Quiet);
        const std::wstring p = FromSysPath(RegStoreFilePath());
        CreateDirectoryW(p.substr(0, p.rfind(L'\\')).c_str());
        return p;
    }();
    return path;
}

// The bytes of the set-aside copies, which are removed, so that every run
// starts alike.
std::string TakeSetAside(const std::wstring& store)
{
    std::string bytes;
    int count = 0;
    CFileFind find;
    BOOL more = find.FindFile((store + L".corrupt-*").c_str());
    while (more) {
        more = find.FindNextFile();
        const std::wstring path(find.GetFilePath());
        const ByteVec b = ReadFileBytes(path);
        bytes.assign(b.begin(), b.end());
        DeleteFileW(path.c_str());
        ++count;
    }
    FuzzCheck(count <= 1);
    return bytes;
}

std::string StoreText()
{
    std::string text;
    RegStoreRead([&](const RegNode& root) {
        text = SerializeRegText(root);
        return LONG(0);
    });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring store = StorePath();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!WriteFileBytes(store, ByteVec(data, data + size)))
        return 0;
    const std::string read = StoreText();
    RegNode parsed;
    RegParseError error;
    if (ParseRegText(bytes, parsed, error)) {
        const std::string text = SerializeRegText(parsed);
        FuzzCheck(read == text);
        RegNode again;
        FuzzCheck(ParseRegText(text, again, error));
        FuzzCheck(SerializeRegText(again) == text);
        FuzzCheck(TakeSetAside(store).empty());
    } else {
        FuzzCheck(read == SerializeRegText(RegNode()));
        FuzzCheck(GetFileAttributesW(store.c_str()) == INVALID_FILE_ATTRIBUTES);
        FuzzCheck(TakeSetAside(store) == bytes);
    }
    return 0;
}
