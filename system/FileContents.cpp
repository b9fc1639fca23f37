#include "system/FileContents.h"

#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/UtfBytes.h"
#include "system/Files.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

int BomOf(const BYTE* b, size_t n)
{
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return ENC_UTF16LE;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return ENC_UTF16BE;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return ENC_UTF8;
    return ENC_UNKNOWN;
}

// The head of a file that exists and is not empty (zeros past its end);
// empty otherwise.
ByteVec HeadOfNonEmpty(const wchar_t* path, int n)
{
    if (!path || !*path)
        return {};
    const F_Stat status(path);
    if (status.IsError() || !status.IsFile() || status.GetSize() == 0)
        return {};
    return ReadHead(path, n);
}

bool HasXmlDeclaration(const std::wstring& text)
{
    return text.find(L"<?xml") != std::wstring::npos;
}

} // namespace

int GetFileBom(const wchar_t* path)
{
    const ByteVec head = HeadOfNonEmpty(path, 4);
    return BomOf(head.data(), head.size());
}

int GetFileBomCS(const wchar_t* path)
{
    CFileStatus status;
    if (!path || !CFile::GetStatus(path, status) || status.m_size == 0)
        return ENC_UNKNOWN;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return ENC_UNKNOWN;
    BYTE head[3] = {};
    UINT got = 0;
    try {
        got = file.Read(head, sizeof head);
    } catch (const CFileException&) {
        return ENC_UNKNOWN;
    }
    return BomOf(head, got);
}

bool IsZipFile(const wchar_t* path)
{
    const ByteVec head = HeadOfNonEmpty(path, 10);
    // The padding zeros of a shorter head never match.
    if (head.size() < 4 || head[0] != 'P' || head[1] != 'K')
        return false;
    return (head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6) || (head[2] == 7 && head[3] == 8);
}

bool IsXmlFile(const wchar_t* path)
{
    const ByteVec head = HeadOfNonEmpty(path, 1024);
    if (head.empty())
        return false;
    if (HasXmlDeclaration(ToWStrA(reinterpret_cast<const char*>(head.data()))))
        return true;
    // ReadHead pads with zeros, so the UTF-16 reading ends at the data's end.
    std::wstring utf16 = Utf16ToWide(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()),
                                     ByteOrder::LittleEndian);
    utf16.resize(std::wstring(utf16.c_str()).size());
    if (HasXmlDeclaration(utf16))
        return true;
    return HasXmlDeclaration(LoadText(path));
}

HANDLE GetShellThumbnail(const wchar_t*, int, int)
{
    return nullptr;
}
