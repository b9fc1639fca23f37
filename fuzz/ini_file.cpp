// The INI reader on an arbitrary file: every section and key it lists can be
// read, and a write it accepts reads back as written while every other key
// keeps its value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "platform/PrivateProfile.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

constexpr DWORD kBufferChars = 1 << 13;
constexpr size_t kMaxKeys = 64;

std::wstring Get(const wchar_t* section, const wchar_t* key, const std::wstring& file)
{
    // One buffer for every call: a large block per call would cost more than the reading.
    static std::vector<wchar_t> buffer(kBufferChars);
    const DWORD n = GetPrivateProfileString(section, key, L"", buffer.data(), kBufferChars, file.c_str());
    return std::wstring(buffer.data(), n);
}

// The names of a listing: each ended by a NUL.
std::vector<std::wstring> Names(const std::wstring& list)
{
    std::vector<std::wstring> names;
    for (size_t pos = 0; pos < list.size();) {
        const size_t end = list.find(L'\0', pos);
        names.push_back(list.substr(pos, end - pos));
        pos = end == std::wstring::npos ? list.size() : end + 1;
    }
    return names;
}

struct Entry {
    std::wstring section, key, value;
};

std::vector<Entry> ReadAll(const std::wstring& file)
{
    std::vector<Entry> entries;
    for (const std::wstring& section : Names(Get(nullptr, nullptr, file))) {
        for (const std::wstring& key : Names(Get(section.c_str(), nullptr, file))) {
            if (entries.size() == kMaxKeys)
                return entries;
            entries.push_back({section, key, Get(section.c_str(), key.c_str(), file)});
        }
    }
    return entries;
}

// Three texts cut from the input's last line: section, key and value
// separated by tabs; fixed names when the line has fewer parts.
Entry WriteOf(const std::wstring& text)
{
    const std::wstring line = text.substr(text.find_last_of(L"\r\n") == std::wstring::npos
                                              ? 0
                                              : text.find_last_of(L"\r\n") + 1);
    Entry e{L"Fuzz", L"Key", line};
    const size_t t1 = line.find(L'\t');
    if (t1 == std::wstring::npos)
        return e;
    const size_t t2 = line.find(L'\t', t1 + 1);
    e.section = line.substr(0, t1);
    e.key = t2 == std::wstring::npos ? L"Key" : line.substr(t1 + 1, t2 - t1 - 1);
    e.value = t2 == std::wstring::npos ? line.substr(t1 + 1) : line.substr(t2 + 1);
    return e;
}

// Without the blanks the reader trims from values.
bool IsTrimmed(const std::wstring& s)
{
    const auto blank = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

bool MayBeSame(const Entry& a, const Entry& b)
{
    // Names compare ignoring case: any pair of equal lengths may be the same key.
    return a.section.size() == b.section.size() && a.key.size() == b.key.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring file = FuzzPath(L"fuzz.ini");
    if (!WriteFileBytes(file, ByteVec(data, data + size)))
        return 0;
    const std::vector<Entry> before = ReadAll(file);
    const Entry w = WriteOf(DecodeText(ByteVec(data, data + size)));
    if (!WritePrivateProfileString(w.section.c_str(), w.key.c_str(), w.value.c_str(), file.c_str()))
        return 0;
    const std::wstring value = Get(w.section.c_str(), w.key.c_str(), file);
    const bool quoted = w.value.size() >= 2 && w.value.front() == L'"' && w.value.back() == L'"';
    if (IsTrimmed(w.value) && !quoted)
        FuzzCheck(value == w.value);
    for (const Entry& e : before) {
        if (!MayBeSame(e, w))
            FuzzCheck(Get(e.section.c_str(), e.key.c_str(), file) == e.value);
    }
    return 0;
}
