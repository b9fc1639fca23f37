#include "system/TextArchive.h"

#include <algorithm>
#include <string>

#include "platform/CodePage.h"
#include "platform/UtfBytes.h"
#include "system/StrToolsCS.h"
#include "system/TextEncoding.h"

namespace {

// The bytes that remain in the archive's data.
std::string ReadRest(CArchive& ar)
{
    std::string bytes;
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

} // namespace

int ReadTextCS(CArchive& ar, CString& text, bool raw)
{
    std::string bytes = ReadRest(ar);
    if (raw) {
        bytes.resize(bytes.size() & ~size_t(1));
        text = Utf16ToWide(bytes, ByteOrder::LittleEndian);
        return 1;
    }
    // Two zero bytes after the data, so that UTF-16 ends even after an odd count.
    bytes.append(2, '\0');
    text = DecodeText(ByteVec(bytes.begin(), bytes.end()));
    return 1;
}

int WriteTextCS(CArchive& ar, const CString& text, bool raw)
{
    std::string ansi;
    if (!raw && EncodeCp932Lossless(text.Std(), ansi)) {
        WriteBytes(ar, ansi);
        return 1;
    }
    WriteBytes(ar, (raw ? std::string() : std::string("\xFF\xFE")) + Utf16Le(text));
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
