#include "system/TextFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/RegularFile.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/StrTools.h"

namespace {

constexpr int kOpenSeconds = 10;
constexpr wchar_t kBom = 0xFEFF;

ByteVec ToByteVec(const std::string& bytes) { return ByteVec(bytes.begin(), bytes.end()); }

// Up to limit bytes; memory grows with the bytes that really arrive, so a
// status that claims more than the file holds costs nothing.
ByteVec ReadUpTo(FILE* stream, uint64_t limit)
{
    constexpr size_t kChunk = 1 << 20;
    ByteVec out;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, 16 * kChunk)));
    while (out.size() < limit) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, limit - out.size()));
        const size_t old = out.size();
        out.resize(old + want);
        const size_t got = std::fread(out.data() + old, 1, want, stream);
        out.resize(old + got);
        if (got == 0)
            break;
    }
    return out;
}

// The file replaced whole: a failed write leaves the old one as it was.
bool WriteWhole(const std::wstring& path, const ByteVec& bytes)
{
    if (ReplaceFileWaiting(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return true;
    LogLine((L"Can't open wb  " + path).c_str());
    return false;
}

// The text in UTF-8 at the end of out; ASCII runs are copied as they are.
void AppendUtf8(std::string& out, std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && unsigned(text[i]) < 0x80)
        out += char(text[i++]);
    if (i < text.size())
        out += WideToUtf8(text.substr(i));
}

ByteVec Utf16LeBytes(const std::wstring& text) { return ToByteVec(WideToUtf16(text, ByteOrder::LittleEndian)); }

// Reads go straight into the caller's memory: the stream's own buffer
// would be one more allocation and copy for every open.
FILE* Unbuffered(FILE* stream)
{
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Opened for a whole read; null after the failure line.
FILE* OpenWholeRead(const std::wstring& path)
{
    FILE* stream = Unbuffered(OpenFileRetry(path, L"rb", kOpenSeconds));
    if (!stream)
        LogLine((L"Can't open rb  " + path).c_str());
    return stream;
}

// The bytes ReadFileBytes gives, as take (a way of FileBytesView's) puts
// them into the view, else held as read.
template <typename Take> bool ViewFile(const std::wstring& path, FileBytesView& view, const Take& take)
{
    FILE* stream = OpenWholeRead(path);
    if (!stream)
        return false;
    const uint64_t size = StreamFileSize(stream);
    if (!take(stream, size))
        view.Hold(ReadUpTo(stream, size));
    std::fclose(stream);
    return true;
}

// Opened for a read of its head (one attempt); null after the failure line.
FILE* OpenHeadRead(const std::wstring& path)
{
    FILE* stream = Unbuffered(OpenFileRetry(path, L"rb", 0));
    if (!stream)
        LogLine((L"::ReadHead   Can't open   " + path).c_str());
    return stream;
}

// Up to count bytes from the file's start into head (one attempt), zeros
// after them; the number read, or nothing after the failure line when the
// file cannot be opened.
std::optional<size_t> ReadStart(const std::wstring& path, ByteVec& head, size_t count)
{
    FILE* stream = OpenHeadRead(path);
    if (!stream)
        return std::nullopt;
    const size_t got = std::fread(head.data(), 1, count, stream);
    std::fclose(stream);
    std::fill(head.begin() + static_cast<std::ptrdiff_t>(got), head.end(), 0);
    return got;
}

// Past the bytes read, eight zeros decode as any longer run does: the
// encoding guess stops changing at the first zero, and a whole zero unit
// of UTF-16 or UTF-32 ends the text within them.
constexpr size_t kHeadZeros = 8;

// Cleared room for the first n bytes of a file of the given size and the
// zeros after them: room for the bytes the file holds, not for all n, so
// the head of a small file costs no more than the file.
ByteVec HeadRoom(int n, uint64_t fileSize)
{
    const uint64_t wanted = static_cast<uint64_t>(std::max(n, 0));
    return ByteVec(static_cast<size_t>(std::min(wanted, fileSize)) + kHeadZeros, 0);
}

// The text of the got bytes read into HeadRoom's room.
std::wstring DecodedHead(ByteVec head, size_t got)
{
    head.resize(got + kHeadZeros);
    return DecodeText(head);
}

} // namespace

ByteVec ReadFileBytes(const std::wstring& path)
{
    FILE* stream = OpenWholeRead(path);
    if (!stream)
        return {};
    ByteVec bytes = ReadUpTo(stream, StreamFileSize(stream));
    std::fclose(stream);
    return bytes;
}

bool ReadFileView(const std::wstring& path, FileBytesView& view)
{
    // A small file is read: one read costs less than mapping it, faulting
    // its pages in and unmapping them.
    constexpr uint64_t kMapFrom = 256 * 1024;
    return ViewFile(path, view,
                    [&view](FILE* stream, uint64_t size) { return size >= kMapFrom && view.Map(stream, size); });
}

bool OpenFileAt(const std::wstring& path, FileAt& file)
{
    FILE* stream = OpenWholeRead(path);
    return stream && file.Open(stream, StreamFileSize(stream));
}

bool TryOpenFileAt(const std::wstring& path, FileAt& file)
{
    FILE* stream = Unbuffered(OpenFileRetry(path, L"rb", 0));
    return stream && file.Open(stream, StreamFileSize(stream));
}

bool ReadFileParts(const std::wstring& path, size_t chunk, const std::function<bool(const BYTE*, size_t)>& sink)
{
    FILE* stream = OpenWholeRead(path);
    if (!stream)
        return false;
    uint64_t left = StreamFileSize(stream);
    // A small file takes a part of its own size; the part is not cleared,
    // the sink sees only bytes read into it.
    const size_t size = static_cast<size_t>(std::clamp<uint64_t>(left, 1, std::max<size_t>(chunk, 1)));
    const std::unique_ptr<BYTE[]> part = std::make_unique_for_overwrite<BYTE[]>(size);
    while (left > 0) {
        const size_t got = std::fread(part.get(), 1, static_cast<size_t>(std::min<uint64_t>(left, size)), stream);
        if (got == 0 || !sink(part.get(), got))
            break;
        left -= got;
    }
    std::fclose(stream);
    return true;
}

bool WriteFileBytes(const std::wstring& path, const ByteVec& bytes, int retry)
{
    for (int count = retry;; ++count) {
        if (!WriteWhole(path, bytes))
            return false;
        if (bytes.empty() || F_Stat(path).GetSize() != 0)
            return true;
        if (count > 10)
            return false;
        Sleep(10);
    }
}

ByteVec ReadHead(const std::wstring& path, int n)
{
    const size_t count = static_cast<size_t>(std::max(n, 0));
    ByteVec head(2 * count + 2, 0);
    return ReadStart(path, head, count) ? head : ByteVec();
}

std::wstring ReadHeadText(const std::wstring& path, int n)
{
    FILE* stream = OpenHeadRead(path);
    if (!stream)
        return {};
    ByteVec head = HeadRoom(n, StreamFileSize(stream));
    const size_t got = std::fread(head.data(), 1, head.size() - kHeadZeros, stream);
    std::fclose(stream);
    return DecodedHead(std::move(head), got);
}

std::wstring ReadHeadText(const FileAt& file, int n)
{
    ByteVec head = HeadRoom(n, file.Size());
    const size_t got = file.Read(0, head.data(), head.size() - kHeadZeros);
    return DecodedHead(std::move(head), got);
}

int DetectFileEncoding(const std::wstring& path)
{
    ByteVec bytes = ReadFileBytes(path);
    return DetectEncoding(bytes);
}

std::wstring LoadText(const std::wstring& path)
{
    return FileExistsW(path) ? DecodeText(ReadFileBytes(path)) : std::wstring();
}

std::vector<std::wstring> LoadLines(const std::wstring& path) { return SplitLines(LoadText(path), true); }

bool WriteTextCp932(const std::wstring& path, const std::wstring& text)
{
    return WriteFileBytes(path, ToByteVec(WideToCp932(text.c_str())));
}

bool SaveTextUTF16(const std::wstring& path, const std::wstring& text)
{
    return WriteFileBytes(path, Utf16LeBytes(AddBOMW(text)));
}

bool SaveTextUTF8(const std::wstring& path, const std::wstring& text, bool withMark)
{
    return WriteFileBytes(path, ToByteVec((withMark ? "\xEF\xBB\xBF" : "") + WideToUtf8(text)));
}

bool SaveLinesUTF8(const std::wstring& path, const std::vector<std::wstring>& lines, bool withMark)
{
    Utf8LinesWriter out;
    if (out.Open(path, withMark))
        for (const std::wstring& line : lines)
            out.Line(line);
    return out.Commit();
}

bool Utf8LinesWriter::Open(const std::wstring& path, bool withMark)
{
    m_path = path;
    m_mark = withMark;
    m_open = m_out.Open(path);
    if (!m_open)
        LogLine((L"Can't open wb  " + path).c_str());
    return m_open;
}

void Utf8LinesWriter::Line(std::wstring_view line)
{
    if (!m_open || m_failed)
        return;
    if (m_mark)
        m_buffer += "\xEF\xBB\xBF";
    m_mark = false;
    AppendUtf8(m_buffer, line);
    m_buffer += "\r\n";
    constexpr size_t kFlushBytes = 1 << 16;
    if (m_buffer.size() >= kFlushBytes)
        Flush();
}

bool Utf8LinesWriter::Flush()
{
    m_failed = m_failed || !m_out.Write(m_buffer);
    m_buffer.clear();
    return !m_failed;
}

bool Utf8LinesWriter::Commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (Flush() && m_out.Commit())
        return true;
    LogLine((L"Can't write wb  " + m_path).c_str());
    return false;
}

bool AppendTextUTF16(const std::wstring& path, const wchar_t* text)
{
    return SaveTextUTF16(path, LoadText(path) + (text ? text : L""));
}

std::wstring AddBOMW(const std::wstring& text) { return kBom + StripBOMW(text); }

std::wstring StripBOMW(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(kBom);
    return first == std::wstring::npos ? text : text.substr(first);
}
