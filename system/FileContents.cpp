#include "system/FileContents.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/UtfBytes.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/TextArchive.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/StreamFind.h"
#include "system/Xml_EncodingScan.h"
#include "system/Xml_Read.h"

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

bool IsNonEmptyFile(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const F_Stat status(path);
    return !status.IsError() && status.IsFile() && status.GetSize() > 0;
}

// The head of a file that exists and is not empty (zeros past its end);
// empty otherwise.
ByteVec HeadOfNonEmpty(const wchar_t* path, int n)
{
    return IsNonEmptyFile(path) ? ReadHead(path, n) : ByteVec();
}

bool HasXmlDeclaration(const std::wstring& text)
{
    return text.find(L"<?xml") != std::wstring::npos;
}

std::wstring AsShiftJis(const ByteVec& head)
{
    return ToWStrA(reinterpret_cast<const char*>(head.data()));
}

// ReadHead pads with zeros, so the UTF-16 reading ends at the data's end.
std::wstring AsUtf16(const ByteVec& head)
{
    std::wstring text =
        Utf16ToWide(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()), ByteOrder::LittleEndian);
    text.resize(std::wstring(text.c_str()).size());
    return text;
}

constexpr size_t kPart = 256 * 1024;

// Bytes handed to a sink in parts until it answers false; a source answers
// false when its bytes cannot be read.
using PartSink = std::function<bool(const BYTE*, size_t)>;
using PartSource = std::function<bool(const PartSink&)>;

// The file read a part at a time.
PartSource FileParts(const wchar_t* path)
{
    return [file = std::wstring(path ? path : L"")](const PartSink& sink) { return ReadFileParts(file, kPart, sink); };
}

// Bytes held in memory, in the parts a file of them would be read in.
PartSource HeldParts(const BYTE* data, size_t size)
{
    return [data, size](const PartSink& sink) {
        for (size_t at = 0; at < size && sink(data + at, std::min(kPart, size - at));)
            at += kPart;
        return true;
    };
}

PartSource HeldParts(const ByteVec& bytes) { return HeldParts(bytes.data(), bytes.size()); }

// The encoding LoadText reads the bytes in and its mark's length, in one
// pass that ends as soon as they are known. False when they cannot be read
// or there are none (LoadText gives no text).
bool TextEncodingOf(const PartSource& parts, int& code, size_t& markLength)
{
    BYTE head[4];
    size_t headSize = 0;
    uint64_t total = 0;
    EncodingGuess guess;
    code = ENC_UNKNOWN;
    markLength = 0;
    const bool read = parts([&](const BYTE* bytes, size_t count) {
        for (size_t i = 0; headSize < 4 && i < count; ++i)
            head[headSize++] = bytes[i];
        total += count;
        if (headSize == 4 && (code = ByteOrderMark(head, headSize, markLength)) != ENC_UNKNOWN)
            return false;
        guess.Feed(bytes, count);
        return !guess.Decided();
    });
    if (!read || total == 0)
        return false;
    if (headSize < 4)
        code = ByteOrderMark(head, headSize, markLength);
    if (markLength == 0)
        code = guess.Result();
    return true;
}

// LoadText's text of the bytes in the encoding found, handed to sink in
// pieces until sink answers false or the text ends (at its first NUL);
// memory stays within one part.
void ScanTextAs(const PartSource& parts, int code, size_t skip, const std::function<bool(std::wstring_view)>& sink)
{
    TextDecoder decoder(code);
    // A piece with a NUL ends the text.
    const auto give = [&](const std::wstring& piece) {
        const size_t nul = piece.find(L'\0');
        return sink(std::wstring_view(piece).substr(0, nul)) && nul == std::wstring::npos;
    };
    bool more = true;
    parts([&](const BYTE* bytes, size_t count) {
        const size_t dropped = std::min(skip, count);
        skip -= dropped;
        return more = give(decoder.Decode(bytes + dropped, count - dropped));
    });
    if (more)
        give(decoder.Finish());
}

// The text of bytes that exist, LoadText's.
void ScanTextOf(const PartSource& parts, const std::function<bool(std::wstring_view)>& sink)
{
    int code = ENC_UNKNOWN;
    size_t skip = 0;
    if (TextEncodingOf(parts, code, skip))
        ScanTextAs(parts, code, skip, sink);
}

// The text's first maxChars characters, handed out by scan.
std::wstring TextHead(size_t maxChars, const std::function<void(const std::function<bool(std::wstring_view)>&)>& scan)
{
    std::wstring text;
    scan([&](std::wstring_view piece) {
        text.append(piece.substr(0, maxChars - text.size()));
        return text.size() < maxChars;
    });
    return text;
}

void ScanText(const wchar_t* path, const std::function<bool(std::wstring_view)>& sink)
{
    const FileTextScans text(path);
    int code = ENC_UNKNOWN;
    size_t skip = 0;
    if (text.Encoding(code, skip))
        text.ScanAs(code, skip, sink);
}

// Any byte is zero; false also when they cannot be read.
bool HasZeroByte(const PartSource& parts)
{
    bool zero = false;
    parts([&](const BYTE* bytes, size_t count) {
        zero = std::memchr(bytes, 0, count) != nullptr;
        return !zero;
    });
    return zero;
}

// "P" "K" and then 3 4, 5 6 or 7 8 in the first four bytes (the padding
// zeros of a shorter head never match).
bool IsZipHead(const ByteVec& head)
{
    if (head.size() < 4 || head[0] != 'P' || head[1] != 'K')
        return false;
    return (head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6) || (head[2] == 7 && head[3] == 8);
}

// IsTextFile's test past the archive test, on size bytes: no zero byte, or
// a decoded text with an XML declaration or a declared encoding, or with at
// least one character for every eight bytes.
bool IsTextOf(const PartSource& parts, uint64_t size)
{
    // The decoded text ends at its first NUL, so the tests on it each
    // suffice: the cheapest, on the bytes, goes first.
    if (!HasZeroByte(parts))
        return true;
    // size / 4 <= 2 * chars; size == chars needs at least as many.
    const uint64_t enough = (size / 4 + 1) / 2;
    uint64_t chars = 0;
    bool declared = false;
    StreamFind declaration(L"<?xml");
    Xml_EncodingScan encoding;
    ScanTextOf(parts, [&](std::wstring_view piece) {
        chars += piece.size();
        declared = declaration.Find(piece) != std::wstring_view::npos;
        encoding.Feed(piece);
        return !declared && chars < enough;
    });
    return declared || chars >= enough || encoding.Result() != ENC_UNKNOWN;
}

template <class Body>
bool WithFile(CFile& file, Body body)
{
    try {
        body();
        file.Close();
        return true;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

// The file replaced whole: a failed write leaves the old one as it was.
bool WriteWhole(const wchar_t* path, const void* data, size_t size)
{
    return ReplaceFileWaiting(path, std::string_view(static_cast<const char*>(data), size));
}

} // namespace

void ScanFileText(const wchar_t* path, const std::function<bool(std::wstring_view)>& sink) { ScanText(path, sink); }

FileTextScans::FileTextScans(const wchar_t* path) : m_path(path ? path : L""), m_exists(FileExistsW(m_path.c_str()))
{
    if (m_exists && F_Stat(m_path).GetSize() <= kPart) {
        m_bytes = ReadFileBytes(m_path);
        m_held = true;
    }
}

bool FileTextScans::Parts(const std::function<bool(const BYTE*, size_t)>& sink) const
{
    return m_held ? HeldParts(m_bytes)(sink) : FileParts(m_path.c_str())(sink);
}

bool FileTextScans::Encoding(int& code, size_t& markLength) const
{
    code = ENC_UNKNOWN;
    markLength = 0;
    return m_exists && TextEncodingOf([this](const PartSink& sink) { return Parts(sink); }, code, markLength);
}

void FileTextScans::ScanAs(int code, size_t markLength, const std::function<bool(std::wstring_view)>& sink) const
{
    ScanTextAs([this](const PartSink& sink) { return Parts(sink); }, code, markLength, sink);
}

bool FileTextScans::MayHoldCr(int code) const
{
    if (code == ENC_UTF16LE || code == ENC_UTF16BE || code == ENC_UTF32LE || code == ENC_UTF32BE)
        return true;
    // UTF-8 and code page 932 decode a CR from the byte 0x0D alone.
    bool cr = false;
    Parts([&cr](const BYTE* bytes, size_t count) {
        cr = std::memchr(bytes, '\r', count) != nullptr;
        return !cr;
    });
    return cr;
}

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
    return IsZipHead(HeadOfNonEmpty(path, 10));
}

bool IsXmlFile(const wchar_t* path)
{
    const ByteVec head = HeadOfNonEmpty(path, 1024);
    if (head.empty())
        return false;
    if (HasXmlDeclaration(AsShiftJis(head)) || HasXmlDeclaration(AsUtf16(head)))
        return true;
    StreamFind declaration(L"<?xml");
    bool found = false;
    ScanText(path, [&](std::wstring_view piece) {
        found = declaration.Find(piece) != std::wstring_view::npos;
        return !found;
    });
    return found;
}

std::wstring LoadTextHead(const wchar_t* path, size_t maxChars)
{
    return TextHead(maxChars, [path](const auto& sink) { ScanText(path, sink); });
}

std::wstring TextHeadOfBytes(const BYTE* data, size_t size, size_t maxChars)
{
    return TextHead(maxChars, [data, size](const auto& sink) { ScanTextOf(HeldParts(data, size), sink); });
}

int DetectFileEncodingParts(const wchar_t* path)
{
    int code = ENC_UNKNOWN;
    size_t markLength = 0;
    if (!path || !FileExistsW(path) || !TextEncodingOf(FileParts(path), code, markLength))
        return ENC_UNKNOWN;
    return code;
}

int GetXmlFileEncoding(const wchar_t* path)
{
    const int bom = GetFileBom(path);
    if (bom)
        return bom;
    const ByteVec head = HeadOfNonEmpty(path, 1024);
    if (head.empty())
        return ENC_UNKNOWN;
    const int declared = Xml_DeclaredEncoding(AsShiftJis(head));
    return declared ? declared : Xml_DeclaredEncoding(AsUtf16(head));
}

int GetTextFileEncodingCS(const wchar_t* path)
{
    const int bom = GetFileBomCS(path);
    if (bom)
        return bom;
    const ByteVec head = HeadOfNonEmpty(path, 1024);
    if (head.empty())
        return ENC_UNKNOWN;
    return Xml_DeclaredEncodingCS(Cp932ToCS(reinterpret_cast<const char*>(head.data())));
}

bool IsUtf16FileCS(const wchar_t* path)
{
    CFileStatus status;
    if (!path || !CFile::GetStatus(path, status) || status.m_size == 0)
        return false;
    CFile file;
    if (!FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    BYTE head[2] = {};
    UINT got = 0;
    WithFile(file, [&] { got = file.Read(head, sizeof head); });
    return got == 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
}

std::wstring GetXmlRootName(const wchar_t* path)
{
    return IsXmlFile(path) ? Xml_RootName(LoadText(path)) : std::wstring();
}

bool IsTextFile(const wchar_t* path)
{
    if (!IsNonEmptyFile(path))
        return false;
    // A file of one part is read once and its bytes tested in memory.
    const uint64_t size = F_Stat(path).GetSize();
    if (size <= kPart) {
        const ByteVec bytes = ReadFileBytes(path);
        return !IsZipHead(bytes) && IsTextOf(HeldParts(bytes), bytes.size());
    }
    return !IsZipFile(path) && IsTextOf(FileParts(path), size);
}

bool ReadFileBytesCS(const wchar_t* path, CByteArray* out)
{
    CByteArray bytes;
    CFile file;
    if (path && FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite)) {
        const bool whole = WithFile(file, [&] {
            BYTE chunk[65536];
            for (UINT got; (got = file.Read(chunk, sizeof chunk)) > 0;) {
                const INT_PTR at = bytes.GetSize();
                bytes.SetSize(at + got);
                std::memcpy(bytes.GetData() + at, chunk, got);
            }
        });
        if (!whole)
            bytes.RemoveAll();
    }
    if (!out)
        return false;
    out->Copy(bytes);
    return out->GetSize() > 0;
}

bool WriteFileBytesCS(const wchar_t* path, const CByteArray& bytes)
{
    return path && WriteWhole(path, bytes.GetData(), static_cast<size_t>(bytes.GetSize()));
}

bool ConvertToUtf16FileCS(const wchar_t* path)
{
    if (!path || IsUtf16FileCS(path))
        return path != nullptr;
    CString text;
    // A file that cannot be read is not truncated: its bytes would be lost.
    if (!ReadTextFileCS(path, text)) {
        CFileStatus status;
        if (!CFile::GetStatus(path, status) || status.m_size != 0)
            return false;
    }
    const std::wstring upToNull(text.Std().c_str());
    const std::string bytes = "\xFF\xFE" + WideToUtf16(upToNull, ByteOrder::LittleEndian);
    return WriteWhole(path, bytes.data(), bytes.size());
}

HANDLE GetShellThumbnail(const wchar_t*, int, int)
{
    return nullptr;
}
