#include "system/TextArchive.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/MemFile.h"
#include "platform/UtfBytes.h"
#include "system/FileWait.h"
#include "system/StrToolsCS.h"
#include "system/TextEncoding.h"
#include "system/TextDecodeInPlace.h"
#include "system/Xml_Read.h"

namespace {

// The bytes that remain in the archive's data, behind the bytes given.
std::string ReadRest(CArchive& ar, std::string bytes = {})
{
    // Room for the rest of the file, the two zero bytes a caller adds and
    // a decoder's terminator: the text of a large file is not regrown.
    bytes.reserve(bytes.size() + size_t(ar.BytesLeft()) + 8);
    char chunk[65536];
    for (UINT got; (got = ar.Read(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, got);
    return bytes;
}

void WriteBytes(CArchive& ar, const std::string& bytes)
{
    if (!bytes.empty())
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

std::string Utf16Le(const CString& text) { return WideToUtf16(text.Std(), ByteOrder::LittleEndian); }

// One line up to and including its LF; false when the data ended first.
bool ReadLineChars(CArchive& ar, bool wide, std::wstring& line)
{
    std::string bytes;
    const UINT unit = wide ? 2 : 1;
    BYTE c[2] = {0, 0};
    bool ended = false;
    while (!ended) {
        if (ar.Read(c, unit) < unit)
            break;
        bytes.append(reinterpret_cast<const char*>(c), unit);
        ended = c[0] == '\n' && (!wide || c[1] == 0);
    }
    line = wide ? Utf16ToWide(bytes, ByteOrder::LittleEndian) : AnsiToWide(bytes);
    return ended;
}

// The first ten lines of bytes without a mark, read as code page 932, name
// UTF-8 in an XML declaration.
bool DeclaresUtf8(const std::string& bytes)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (lines.size() < 10 && start < bytes.size()) {
        const size_t lf = std::min(bytes.find('\n', start), bytes.size());
        size_t end = lf;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.push_back(CodePageToWide(CP_SJIS, std::string_view(bytes).substr(start, end - start)));
        start = lf + 1;
    }
    return Xml_DeclaredEncodingOfLines(lines) == ENC_UTF8;
}

bool HasMark(const std::string& b)
{
    return b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF") || b.starts_with("\xEF\xBB\xBF");
}

// The bytes of JoinArrayCS(lines, CR LF) in UTF-16LE, written line by line:
// a large file's text is never held whole, nor its bytes. 1.
int WriteLinesUtf16(CArchive& ar, const CStringArray& lines)
{
    const std::wstring_view sep = L"\r\n";
    // The end of what was written, for the joiner's rule that a line already
    // ending in CR LF (also across lines) gets none added.
    std::wstring tail;
    for (const CString& line : lines) {
        WriteBytes(ar, Utf16Le(line));
        tail += line.Std().substr(line.Std().size() - std::min(line.Std().size(), sep.size()));
        if (!tail.ends_with(sep)) {
            WriteBytes(ar, std::string("\r\0\n\0", 4));
            tail = sep;
        }
        tail.erase(0, tail.size() - std::min(tail.size(), sep.size()));
    }
    return 1;
}

} // namespace

int ReadTextCS(CArchive& ar, CString& text, bool raw)
{
    std::string bytes = ReadRest(ar);
    if (raw) {
        bytes.resize(bytes.size() & ~size_t(1));
        text.Std() = Utf16ToWide(bytes, ByteOrder::LittleEndian);
        return 1;
    }
    // Two zero bytes after the data, so that UTF-16 ends even after an odd count.
    bytes.append(2, '\0');
    if (!HasMark(bytes) && DeclaresUtf8(bytes)) {
        text = Utf8ToCS(bytes.data(), static_cast<int>(bytes.size()));
        return 1;
    }
    // Decoded where they lie: the bytes of a large file are not copied.
    text.Std() = DecodeTextTaken(bytes);
    return 1;
}

namespace {

// Up to count bytes of the archive.
std::string ReadSome(CArchive& ar, size_t count)
{
    std::string bytes(count, '\0');
    size_t got = 0;
    for (UINT n; got < count && (n = ar.Read(bytes.data() + got, UINT(count - got))) > 0;)
        got += n;
    bytes.resize(got);
    return bytes;
}

// ReadTextLinesCS's hand-over: the first piece is held until a second one
// shows that the text has several (then begin is told), and each piece goes
// with the count of bytes read so far.
class PieceHandOver {
public:
    PieceHandOver(size_t total, const std::function<void(size_t)>& begin,
                  const std::function<void(size_t, std::wstring_view)>& take)
        : m_total(total), m_begin(begin), m_take(take)
    {
    }
    void operator()(size_t position, std::wstring_view piece)
    {
        if (position == 0) {
            m_first.assign(piece);
            return;
        }
        if (position == 1) {
            m_begun = true;
            m_begin(m_total);
            m_take(m_read, m_first);
            std::wstring().swap(m_first);
        }
        m_take(m_read, piece);
    }
    void Read(size_t count) { m_read += count; }
    bool Begun() const { return m_begun; }

private:
    size_t m_total;
    const std::function<void(size_t)>& m_begin;
    const std::function<void(size_t, std::wstring_view)>& m_take;
    std::wstring m_first;
    size_t m_read = 0;
    bool m_begun = false;
};

} // namespace

bool ReadTextLinesCS(CArchive& ar, CString& text, const std::function<void(size_t)>& begin,
                     const std::function<void(size_t, std::wstring_view)>& take)
{
    const size_t total = size_t(ar.BytesLeft());
    // The mark of the first four bytes is the mark of the whole text.
    std::string bytes = ReadSome(ar, 4);
    size_t markLength = 0;
    int code = ENC_UNKNOWN;
    if (bytes.size() == 4)
        code = ByteOrderMark(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), markLength);
    const bool streamed = markLength > 0;
    size_t read = bytes.size();
    if (!streamed) {
        // Without a mark the encoding is guessed over all the bytes.
        bytes = ReadRest(ar, std::move(bytes));
        read = bytes.size();
        bytes.append(2, '\0');
        if (!HasMark(bytes) && DeclaresUtf8(bytes)) {
            text = Utf8ToCS(bytes.data(), static_cast<int>(bytes.size()));
            return false;
        }
        code = MarkedOrGuessedEncoding(bytes, markLength);
    }
    PieceHandOver handOver(total, begin, take);
    DecodedLines lines(code, std::ref(handOver));
    handOver.Read(read);
    bool more = lines.Feed(reinterpret_cast<const BYTE*>(bytes.data()) + markLength, bytes.size() - markLength);
    if (streamed) {
        std::vector<char> part(size_t(1) << 16);
        for (UINT got; more && (got = ar.Read(part.data(), UINT(part.size()))) > 0;) {
            handOver.Read(got);
            // The bytes are kept only while the text has one piece.
            if (!handOver.Begun())
                bytes.append(part.data(), got);
            else if (!bytes.empty())
                std::string().swap(bytes);
            more = lines.Feed(reinterpret_cast<const BYTE*>(part.data()), got);
        }
        // The two zero bytes the whole text is read with.
        if (more)
            lines.Feed(reinterpret_cast<const BYTE*>("\0\0"), 2);
    }
    if (lines.Finish() > 1)
        return true;
    if (streamed)
        bytes.append(2, '\0');
    text.Std() = DecodeTextTaken(bytes);
    return false;
}

int WriteTextCS(CArchive& ar, const CString& text, bool raw)
{
    std::string ansi;
    if (!raw && EncodeCp932Lossless(text.Std(), ansi)) {
        WriteBytes(ar, ansi);
        return 1;
    }
    if (!raw)
        WriteBytes(ar, "\xFF\xFE");
    WriteBytes(ar, Utf16Le(text));
    return 1;
}

int SerializeLinesCS(CArchive& ar, CStringArray& lines, bool raw)
{
    CString text;
    if (ar.IsLoading()) {
        ReadTextCS(ar, text, raw);
        SplitByTextCS(text, lines, L"\r\n");
        return 1;
    }
    if (raw)
        return WriteLinesUtf16(ar, lines);
    JoinArrayCS(lines, text, L"\r\n");
    return WriteTextCS(ar, text, raw);
}

int SerializeArrayCS(CArchive& ar, CStringArray& lines, int count)
{
    lines.SetSize(std::max(count, 0));
    CString line;
    for (int i = 0; i < count && ar.ReadString(line); ++i)
        lines[i] = line;
    return 1;
}

int SerializeLineCharsCS(CArchive& ar, CStringArray& lines, int count, bool wide)
{
    if (ar.IsStoring()) {
        for (INT_PTR i = 0; i < count && i < lines.GetSize(); ++i)
            ar.WriteString(lines[i]);
        return 1;
    }
    lines.SetSize(std::max(count, 0));
    std::wstring line;
    for (int i = 0; i < count; ++i) {
        const bool more = ReadLineChars(ar, wide, line);
        lines[i] = line;
        if (!more)
            break;
    }
    return 1;
}

bool ReadTextFileCS(const wchar_t* path, CString& text)
{
    text.Empty();
    CFileStatus status;
    if (!CFile::GetStatus(path, status) || status.m_size == 0)
        return false;
    CFile file;
    if (!FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ReadTextCS(ar, text, false);
        ar.Close();
    } catch (const CException&) {
        text.Empty();
        return false;
    }
    return true;
}

bool LoadLinesFileCS(const wchar_t* path, CStringArray& lines)
{
    CString text;
    if (!ReadTextFileCS(path, text))
        return false;
    SplitByTextCS(text, lines, L"\r\n");
    return true;
}

bool SaveTextFileCS(const wchar_t* path, const CString& text, bool utf16)
{
    if (!path)
        return false;
    // Built whole in memory first: a failed write leaves the old file as it was.
    CMemFile memory;
    try {
        CArchive ar(&memory, CArchive::store, 4096);
        if (utf16)
            ar.Write("\xFF\xFE", 2);
        WriteTextCS(ar, text, utf16);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    const std::vector<BYTE>& bytes = memory.Bytes();
    return ReplaceFileWaiting(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SaveLinesFileCS(const wchar_t* path, const CStringArray& lines, bool utf16)
{
    CString text;
    JoinArrayCS(lines, text, L"\r\n");
    return SaveTextFileCS(path, text, utf16);
}
