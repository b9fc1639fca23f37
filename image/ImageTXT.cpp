/*
 * Reads and writes pictures as plain text, one signed number per pixel below keyword lines for the
 * size. Loading turns the archive into lines; ParseLines walks them with a section state, appends
 * straight to the image's pixel array and then tests the size against the bytes of text.
 * ReadHeader feeds that parser from the first block alone, LoadText from the whole text. Both put
 * the text length in m_textBytes before parsing and set it back to 0 afterwards, because
 * ParseLines judges the size by it. Storing runs from BuildLines to the line serializer.
 */
#include "image/ImageTXT.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "image/ImageBytes.h"
#include "image/ImageLimits.h"
#include "platform/MemFile.h"
#include "system/Message.h"
#include "system/TextArchive.h"

namespace {

constexpr int kHeaderLines = 10;
// Enough bytes for ten lines of any encoding.
constexpr uint64_t kTxtHeaderBytes = 4096;
constexpr int kProgressEvery = 4096;

enum class Section { Width, Height, Data };

// Only the prefix is compared, so ";Width 2" counts as ";Width"; case matters.
bool StartsWith(const CString& line, const wchar_t* word)
{
    return std::wcsncmp(line.GetString(), word, std::wcslen(word)) == 0;
}

// A decimal number (the 32 bits of a negative one), else hexadecimal with or
// without "0x"; 0 for neither.
uint32_t PixelValue(const CString& line)
{
    // "-16777216" becomes 0xFF000000, which is how the writer stores opaque black.
    const uint32_t decimal = uint32_t(std::wcstoll(line.GetString(), nullptr, 10));
    // "0xFF" and "FF" both give 0 in decimal, so they go on to base 16 and give 255; a real 0
    // gives 0 there too.
    if (decimal != 0)
        return decimal;
    return uint32_t(std::wcstoull(line.GetString(), nullptr, 16));
}

// A side as written, held within the int range: a larger number stays
// larger than any bound instead of wrapping round to another size.
int SideValue(const CString& line)
{
    const long long v = std::wcstoll(line.GetString(), nullptr, 10);
    // "4294967297" would become 1 in a plain cast; here it becomes 2147483647.
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The whole line has to be a number, unlike in PixelValue, which takes a leading part.
bool IsNumberLine(const CString& line)
{
    const wchar_t* s = line.GetString();
    wchar_t* end = nullptr;
    std::wcstoll(s, &end, 10);
    // "12AB" stops the decimal read at A and is taken whole in base 16; "12 " stops both times at
    // the blank, which the loop below skips.
    if (end == s || *end != 0) {
        std::wcstoull(s, &end, 16);
        if (end == s)
            return false;
    }
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == 0;
}

// Uses the same line reader as the full load, so head and whole file are split alike.
CStringArray TextLines(const ImageByteArray& bytes)
{
    CMemFile memory(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CArchive ar(&memory, CArchive::load);
    CStringArray lines;
    SerializeLinesCS(ar, lines, false);
    return lines;
}

bool IsKeywordLine(const CString& line)
{
    return StartsWith(line, L";Width") || StartsWith(line, L";Height") || StartsWith(line, L";Data");
}

CString PixelLine(uint32_t pixel)
{
    char text[16];
    // The longest value, -2147483648, takes 11 characters and fits the buffer with its end mark.
    std::snprintf(text, sizeof text, "%10d", int32_t(pixel));
    return CString(text) + L"\r\n";
}

} // namespace

bool IsTextImageLines(const CStringArray& lines)
{
    bool keyword = false, numbers = true, any = false;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const CString& line = lines[i];
        if (line.IsEmpty())
            continue;
        // Without this flag a list of empty lines would pass as numbers only.
        any = true;
        keyword = keyword || IsKeywordLine(line);
        numbers = numbers && IsNumberLine(line);
    }
    return keyword || (any && numbers);
}

ImageRoot* ImageTXT::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int ImageTXT::LoadHeader(const wchar_t* path)
{
    return LoadHeaderFrame(path, {L"txt"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImageTXT::SerializeByExt(CArchive& ar)
{
    if (ar.IsStoring()) {
        Serialize(ar);
        return;
    }
    SerializeByExtFrame(
        ar, {L"txt"},
        [this](CArchive& a) {
            ReadHeader(a);
            return TRUE;
        },
        [this](CArchive& a) { Serialize(a); });
}

BOOL ImageTXT::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    const uint64_t length = ArchiveFileLength(ar);
    if (length == 0)
        return FALSE;
    ImageByteArray head;
    const uint64_t got = ReadArchiveBytes(ar, kTxtHeaderBytes, head);
    CStringArray lines = TextLines(head);
    // The last line of a cut head may be cut.
    if (got < length && lines.GetSize() > 0)
        lines.SetSize(lines.GetSize() - 1);
    if (lines.GetSize() > kHeaderLines)
        lines.SetSize(kHeaderLines);
    // The size is judged against the whole file, not the head: 1000 x 1000 needs 2000000 bytes,
    // far more than ten lines hold.
    m_textBytes = length;
    const BOOL parsed = ParseLines(lines);
    m_textBytes = 0;
    if (parsed)
        m_summary = (L"　　" + std::to_wstring(m_width) + L" Ｘ " + std::to_wstring(m_height) + L" 　 "
                     + std::to_wstring(length) + L" Byte")
                        .c_str();
    return parsed;
}

void ImageTXT::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CStringArray lines;
        BuildLines(lines);
        SerializeLinesCS(ar, lines, false);
        return;
    }
    LoadText(ar, false);
}

int ImageTXT::LoadText(CArchive& ar, bool textImageOnly)
{
    FreeData();
    Message progress(L"データ読み込み中．．．");
    // Taken before the lines are read, since reading uses up the archive.
    m_textBytes = ar.BytesLeft();
    CStringArray lines;
    SerializeLinesCS(ar, lines, false);
    if (textImageOnly && !IsTextImageLines(lines))
        m_summary = L"このファイルはサポートしていません";
    else if (ParseLines(lines))
        m_loaded = 1;
    m_textBytes = 0;
    return m_loaded;
}

BOOL ImageTXT::BuildLines(CStringArray& lines)
{
    const int64_t count = GetDataCount();
    Message progress(L"");
    progress.SetTextRange(L"データ書き込み中．．．", int(std::min<int64_t>(count, INT32_MAX)));
    lines.RemoveAll();
    for (const CString& head : {CString(L";Width"), CString(std::to_wstring(m_width).c_str()), CString(L";Height"),
                                CString(std::to_wstring(m_height).c_str()), CString(L";Data")})
        lines.Add(head + L"\r\n");
    const std::vector<uint32_t>& pixels = Pixels();
    for (int64_t i = 0; i < count; ++i) {
        lines.Add(PixelLine(pixels[size_t(i)]));
        if (i % kProgressEvery == 0)
            progress.SetPos(int(i));
    }
    return TRUE;
}

BOOL ImageTXT::ParseLines(const CStringArray& lines)
{
    const INT_PTR count = lines.GetSize();
    if (count == 0)
        return FALSE;
    Message progress(L"");
    progress.SetTextRange(L"データ読み込み中．．．", int(std::min<INT_PTR>(count, INT32_MAX)));
    // Numbers before any keyword are pixels, which lets a bare list of numbers load.
    Section section = Section::Data;
    uint64_t characters = 0;
    std::vector<uint32_t>& pixels = PixelArray();
    for (INT_PTR i = 0; i < count; ++i) {
        const CString& line = lines[i];
        // The 2 stands for the CR LF lost in splitting.
        characters += uint64_t(line.GetLength()) + 2;
        if (i % kProgressEvery == 0)
            progress.SetPos(int(i));
        if (line.IsEmpty())
            continue;
        // Any other line starting with a semicolon also switches to pixels, but only ";Data" drops
        // those read so far.
        if (line[0] == L';') {
            section = StartsWith(line, L";Width") ? Section::Width
                      : StartsWith(line, L";Height") ? Section::Height
                                                      : Section::Data;
            if (StartsWith(line, L";Data"))
                pixels.clear();
        } else if (section == Section::Width) {
            m_width = SideValue(line);
        } else if (section == Section::Height) {
            m_height = SideValue(line);
        } else {
            pixels.push_back(PixelValue(line));
        }
    }
    // Six bare numbers become a 6 x 1 image.
    if (m_width == 0 && m_height == 0 && !pixels.empty()) {
        m_width = int(std::min<size_t>(pixels.size(), INT32_MAX));
        m_height = 1;
    }
    // The size from the text allocates no more than the text could fill.
    const uint64_t bytes = m_textBytes ? m_textBytes : characters;
    // A negative side, or one side without the other, is refused too: the
    // image would be marked loaded without the pixels its size names.
    if (m_width != 0 || m_height != 0) {
        // At two bytes a pixel, 100 x 100 needs at least 20000 bytes of text.
        const CString refusal = CheckImageData(m_width, m_height, uint64_t(GetPixelCount()) * 2, bytes);
        if (!refusal.IsEmpty()) {
            Refuse(refusal);
            return FALSE;
        }
    }
    UpdateHeader();
    SetBitDepth(32);
    return TRUE;
}
