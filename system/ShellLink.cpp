/*
 * Finds the target path stored in a shell link file. ResolveShellLink reads the file,
 * ParseShellLink walks its parts in file order, and CopyTextBounded hands the path to the caller's
 * buffer. The flags in the header tell which parts are present, and each part's length gives the
 * start of the next, so even unused parts must be measured. The local path in the LinkInfo wins;
 * the relative path, joined to the link's own folder, is the fallback.
 */
#include "system/ShellLink.h"

#include <cstdint>
#include <cwchar>

#include "platform/CodePage.h"
#include "platform/UtfBytes.h"
#include "platform/WinError.h"
#include "system/Paths.h"
#include "system/TextFiles.h"

namespace {

// Serves both as the value the first field must hold and as the offset where the parts after the
// header begin.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// LinkFlags.
constexpr uint32_t kHasIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kForceNoLinkInfo = 0x100;
// LinkInfoFlags.
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;

// A bounded view of the file's bytes: every read says whether it fitted.
struct Bytes {
    // Not owned: the bytes must outlive the view.
    const unsigned char* data;
    size_t size;

    bool U16(size_t at, uint32_t& v) const
    {
        // Testing at first keeps the unsigned subtraction from wrapping: with size 10 and at 12,
        // size - at would be huge and the read would pass.
        if (at > size || size - at < 2)
            return false;
        v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
        return true;
    }
    bool U32(size_t at, uint32_t& v) const
    {
        if (at > size || size - at < 4)
            return false;
        v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
            uint32_t(data[at + 3]) << 24;
        return true;
    }
    // A NUL-ended code-page string in [at, end).
    bool AnsiZ(size_t at, size_t end, std::wstring& out) const
    {
        // Only end bounds the scan, not size, so the caller must pass an end that lies within the
        // data.
        for (size_t i = at; i < end; ++i)
            if (data[i] == 0) {
                out = AnsiToWide(std::string_view(reinterpret_cast<const char*>(data + at), i - at));
                return true;
            }
        return false;
    }
    // A NUL-ended UTF-16LE string in [at, end).
    bool WideZ(size_t at, size_t end, std::wstring& out) const
    {
        // Steps by whole characters, so two zero bytes of neighbouring characters do not end the
        // string: in 41 00 00 01 the middle zeros belong to two different characters.
        for (size_t i = at; i + 1 < end; i += 2)
            if (data[i] == 0 && data[i + 1] == 0) {
                out = Wide(at, i - at);
                return true;
            }
        return false;
    }
    // Checks nothing itself; callers have bounded the range before.
    std::wstring Wide(size_t at, size_t bytes) const
    {
        return Utf16ToWide(std::string_view(reinterpret_cast<const char*>(data + at), bytes), ByteOrder::LittleEndian);
    }
};

bool IsLinkHeader(const Bytes& b, uint32_t& flags)
{
    uint32_t headerSize = 0;
    // The whole header must be there before the loop below indexes the data directly.
    if (!b.U32(0, headerSize) || headerSize != kHeaderSize || b.size < kHeaderSize)
        return false;
    for (size_t i = 0; i < sizeof kLinkClsid; ++i)
        if (b.data[4 + i] != kLinkClsid[i])
            return false;
    return b.U32(20, flags);
}

// The size of the LinkInfo at pos when it lies within the file.
bool LinkInfoSize(const Bytes& b, size_t pos, uint32_t& size)
{
    // The successful read proves that pos is within the file, so size - pos cannot wrap. The
    // minimum of 0x1C covers the last fixed field ReadLinkInfo reads, at 24 to 27.
    return b.U32(pos, size) && size >= 0x1C && size <= b.size - pos;
}

// The local base path and common suffix of the LinkInfo of size bytes at
// start; false when it has no local base path.
bool ReadLinkInfo(const Bytes& b, size_t start, uint32_t size, std::wstring& target)
{
    uint32_t headerSize = 0, flags = 0, baseOffset = 0, suffixOffset = 0;
    if (!b.U32(start + 4, headerSize) || headerSize > size || !b.U32(start + 8, flags) ||
        !b.U32(start + 16, baseOffset) || !b.U32(start + 24, suffixOffset))
        return false;
    // Offsets inside the block count from its start, and strings must end before this point even
    // when the file goes on.
    const size_t end = start + size;
    if (!(flags & kVolumeIdAndLocalBasePath))
        return false;
    std::wstring base, suffix;
    // The Unicode pair is used only when both strings can be read; otherwise the code-page pair is
    // tried. A failed read leaves its output unchanged, so no partial suffix carries over.
    uint32_t baseUnicode = 0, suffixUnicode = 0;
    // The Unicode offsets exist when the header is at least 0x24 bytes.
    if (headerSize >= 0x24 && b.U32(start + 0x1C, baseUnicode) && b.U32(start + 0x20, suffixUnicode) &&
        baseUnicode && baseUnicode < size && suffixUnicode < size &&
        b.WideZ(start + baseUnicode, end, base) &&
        (suffixUnicode == 0 || b.WideZ(start + suffixUnicode, end, suffix)))
        ;
    else if (baseOffset == 0 || baseOffset >= size || !b.AnsiZ(start + baseOffset, end, base) ||
             (suffixOffset && (suffixOffset >= size || !b.AnsiZ(start + suffixOffset, end, suffix))))
        return false;
    if (base.empty())
        return false;
    // Base C:\docs and suffix a.txt give C:\docs\a.txt; without a suffix the base is the whole
    // target.
    if (!suffix.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    target = base + suffix;
    return true;
}

// One StringData entry at pos: a character count, then the characters.
bool ReadCountedString(const Bytes& b, size_t& pos, bool unicode, std::wstring& out)
{
    uint32_t count = 0;
    if (!b.U16(pos, count))
        return false;
    // The count is in characters. A Unicode count of 5 at pos 100 means 10 bytes from 102, and pos
    // moves on to 112; on failure pos stays where it was.
    const size_t bytes = size_t(count) * (unicode ? 2 : 1);
    if (bytes > b.size - pos - 2)
        return false;
    const size_t at = pos + 2;
    pos = at + bytes;
    if (!unicode) {
        out = AnsiToWide(std::string_view(reinterpret_cast<const char*>(b.data + at), bytes));
        return true;
    }
    out = b.Wide(at, bytes);
    return true;
}

std::wstring JoinRelative(const std::wstring& folder, std::wstring relative)
{
    if (relative.empty())
        return {};
    // A path that starts with a separator or has a drive colon does not depend on the link's
    // folder and is returned as it is.
    if (relative[0] == L'\\' || relative[0] == L'/' || (relative.size() > 1 && relative[1] == L':'))
        return relative;
    // Only leading current-folder steps are removed, however many; a leading "..\" stays in the
    // joined path.
    while (relative.starts_with(L".\\") || relative.starts_with(L"./"))
        relative.erase(0, 2);
    return AddLastSep(folder, L'\\') + relative;
}

} // namespace

HRESULT CopyTextBounded(wchar_t* buffer, size_t size, const std::wstring& text)
{
    if (size == 0)
        return E_INVALIDARG;
    // Keeps one place for the ending NUL: with size 4, "abc" fits whole, while "abcd" is cut to
    // "abc" and reported as ERROR_INSUFFICIENT_BUFFER.
    const size_t n = text.size() < size ? text.size() : size - 1;
    wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return n == text.size() ? S_OK : HRESULT(0x80070000u | ERROR_INSUFFICIENT_BUFFER);
}

bool ParseShellLink(const unsigned char* data, size_t size, const std::wstring& folder, std::wstring& target)
{
    const Bytes b{data, size};
    uint32_t flags = 0;
    if (!data || !IsLinkHeader(b, flags))
        return false;
    size_t pos = kHeaderSize;
    if (flags & kHasIdList) {
        uint32_t idListSize = 0;
        if (!b.U16(pos, idListSize) || idListSize > size - pos - 2)
            return false;
        // The stored size leaves out its own two bytes: a list of 20 bytes at 76 puts the next
        // part at 98.
        pos += 2 + idListSize;
    }
    if (flags & kHasLinkInfo) {
        uint32_t infoSize = 0;
        if (!LinkInfoSize(b, pos, infoSize))
            return false;
        // Without a usable local path the walk goes on to the strings behind this block; target is
        // still unset then, as ReadLinkInfo assigns it only on success.
        if (!(flags & kForceNoLinkInfo) && ReadLinkInfo(b, pos, infoSize, target))
            return true;
        pos += infoSize;
    }
    const bool unicode = flags & kIsUnicode;
    std::wstring text;
    // The name is read only to move pos past it; the relative path then overwrites text.
    if ((flags & kHasName) && !ReadCountedString(b, pos, unicode, text))
        return false;
    if (!(flags & kHasRelativePath) || !ReadCountedString(b, pos, unicode, text))
        return false;
    target = JoinRelative(folder, text);
    return !target.empty();
}

HRESULT ResolveShellLink(HWND, const wchar_t* path, wchar_t* buffer, size_t size)
{
    if (!path || !*path)
        return E_FAIL;
    // The view has to live until parsing is done; target holds its own copy of the text. On the
    // E_FAIL returns the buffer is left untouched.
    FileBytesView view;
    if (!ReadFileView(path, view))
        return E_FAIL;
    std::wstring target;
    if (!ParseShellLink(view.Data(), view.Size(), GetFolder(path), target))
        return E_FAIL;
    return CopyTextBounded(buffer, size, target);
}
