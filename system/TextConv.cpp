/*
 * Converts, measures and edits CString text, and rewrites or probes files. No state is kept
 * between calls: the conversions return new text, and ReplaceInLines edits the caller's array.
 * ReplaceInTextFile chains the file work: it loads all lines, runs ReplaceInLines over them and
 * saves them through SaveLinesFileCS. CountDoubleByteChars, CharsInBytePrefix and BytesOfChars all
 * rest on one byte walk, WalkBytes.
 */
#include "system/TextConv.h"

#include <string_view>

#include "platform/Archive.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/FileApi.h"
#include "platform/LCMap.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TextArchive.h"

namespace {

// The replacement of a character that a file name cannot hold, or 0.
wchar_t SafeFileNameChar(wchar_t c)
{
    struct Group {
        std::wstring_view from;
        wchar_t to;
    };
    static constexpr Group kGroups[] = {
        {L"\t\n\r\",;|", L'.'}, {L" /:?\\", L'_'}, {L"*", L'x'}, {L"<", L'('}, {L">", L')'},
    };
    for (const Group& g : kGroups)
        if (g.from.find(c) != std::wstring_view::npos)
            return g.to;
    // 0 can mean "keep the character" because no group maps to NUL.
    return 0;
}

// The multibyte walk: the byte position after at most maxSteps steps, and
// the lead bytes met on the way.
int WalkBytes(const CString& text, int maxSteps, int* leads)
{
    // For "ab" the bytes 61 00 are walked in two single steps, giving position 2 and no leads.
    // With code page 932, U+8A9E is stored as 9E 8A; 9E is a lead, so one step reaches 2, one past
    // the length of 1.
    const std::vector<BYTE> bytes = WStrToBytes(text.Std());
    const int length = text.GetLength();
    int pos = 0, count = 0;
    for (int step = 0; step < maxSteps && pos < length; ++step) {
        const bool lead = IsDBCSLeadByte(bytes[size_t(pos)]);
        count += lead ? 1 : 0;
        pos += lead ? 2 : 1;
    }
    if (leads)
        *leads = count;
    return pos;
}

// The lines of a text file as the framework's archive reads them.
bool LoadLinesForReplace(const wchar_t* path, CStringArray& lines)
{
    CFile file;
    if (!FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        // Declared after the file and inside the try, so the archive is gone before the file it
        // reads from, even when an exception unwinds.
        CArchive ar(&file, CArchive::load, 4096);
        SerializeLinesCS(ar, lines, false);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

} // namespace

CString EscapeText(const CString& text)
{
    // EscapeTextW's walk, with the backslashes between its pieces doubled.
    std::wstring out;
    std::wstring_view rest = text.Std();
    for (;;) {
        // Each piece up to a backslash goes through EscapeTextW without it, so that function never
        // sees one to write as "\x5c". With no backslash left, cut is npos and substr takes the
        // whole rest.
        const size_t cut = rest.find(L'\\');
        out += EscapeTextW(std::wstring(rest.substr(0, cut)).c_str());
        if (cut == std::wstring_view::npos)
            return CString(out);
        out += L"\\\\";
        rest.remove_prefix(cut + 1);
    }
}

CString MakeFileNameSafe(const CString& text)
{
    std::wstring out = text.Std();
    for (wchar_t& c : out)
        if (const wchar_t safe = SafeFileNameChar(c))
            c = safe;
    return CString(std::move(out));
}

CString ReplaceLineBreaks(const CString& text, const CString& replacement)
{
    return CString(ReplaceCrLf(text.Std(), replacement.Std()));
}

int TextDisplayWidth(const CString& text) { return TextDisplayWidthSz(text); }

CString ToFullWidth(const CString& text)
{
    std::wstring mapped = LCMapText(LCMAP_FULLWIDTH, text.Std());
    // An empty mapping means nothing was converted, so the input is returned rather than lost.
    return mapped.empty() ? text : CString(std::move(mapped));
}

bool IsAllDigits(const CString& text)
{
    for (wchar_t c : text.Std())
        if (!IsDigitW(c))
            return false;
    return true;
}

int ReplaceInLines(const CString& find, const CString& replace, CStringArray& lines)
{
    const std::wstring& what = find.Std();
    if (what.empty())
        return 0;
    // Replacing a text by itself changes nothing, so the lines are left as they are and the call
    // still counts as done.
    if (what == replace.Std())
        return 1;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const std::wstring& line = lines[i].Std();
        size_t hit = line.find(what);
        if (hit == std::wstring::npos)
            continue;
        std::wstring out;
        size_t from = 0;
        // The search resumes behind the match in the original line, so a replacement that contains
        // find cannot loop. Replacing "aa" by "b" in "aaa" matches at 0, resumes at 2 and gives
        // "ba".
        for (; hit != std::wstring::npos; hit = line.find(what, from)) {
            out.append(line, from, hit - from).append(replace.Std());
            from = hit + what.size();
        }
        out.append(line, from, std::wstring::npos);
        lines[i] = CString(std::move(out));
    }
    return 1;
}

bool ReplaceInTextFile(const CString& find, const CString& replace, const CString& source, const CString& target)
{
    if (find.IsEmpty() || (source.IsEmpty() && target.IsEmpty()))
        return false;
    const CString from = source.IsEmpty() ? target : source;
    const CString to = target.IsEmpty() ? source : target;
    CStringArray lines;
    // The source is read whole and closed again before anything is written, so both paths may name
    // the same file.
    if (!LoadLinesForReplace(from, lines))
        return false;
    ReplaceInLines(find, replace, lines);
    return SaveLinesFileCS(to, lines, false);
}

bool CanOpenForRead(const wchar_t* path, UINT flags)
{
    CFile file;
    return FileWait::OpenRead(path, file, flags);
}

bool CanOpenForWrite(const wchar_t* path, UINT flags)
{
    // Taken before the open, which may create the file; afterwards a new file could not be told
    // from an old one.
    const bool existed = FileExists(path);
    bool opened;
    {
        // The inner block closes the file before DeleteFileW, which could fail while it is still
        // open.
        CFile file;
        opened = FileWait::OpenWrite(path, file, flags | CFile::modeNoTruncate);
    }
    if (!existed && FileExists(path))
        DeleteFileW(path);
    return opened;
}

int CountDoubleByteChars(const CString& text)
{
    int leads = 0;
    // Every step moves at least one byte, so this step limit never ends the walk before the length
    // does.
    WalkBytes(text, text.GetLength(), &leads);
    return leads;
}

int CharsInBytePrefix(const CString& text, int n)
{
    const CString prefix = text.Left(n);
    return prefix.GetLength() - CountDoubleByteChars(prefix);
}

int BytesOfChars(const CString& text, int n) { return WalkBytes(text, n, nullptr); }
