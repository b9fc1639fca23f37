// Information texts of files: the frame and the readers of each type.
#include "productdata/DocI.h"

#include <algorithm>
#include <cwctype>

#include "draw2d/FileInf.h"
#include "geometry/LenUnit.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/ShellIcons.h"
#include "productdata/AccessItemND.h"
#include "system/EnvKAVO.h"
#include "system/FileContents.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "system/TextEncoding.h"
#include "system/TimeText.h"

const wchar_t* const kInfoLineEnd = L"\x3000 \r\n";
const wchar_t* const kItemLineEnd = L"\x3000\r\n";

namespace {

// 10 * 1024 * 1024 bytes. It limits the preview in GetGenericInfoText; the text types listed in
// DocI_KAVO_GetInfoText are previewed at any size.
constexpr int64_t kTextPreviewLimit = 10485760;
const wchar_t* const kTimeFormat = L"%Y/%m/%d %H:%M:%S";
// Includes the ideographic space U+3000, because both line ends above begin with it. Without it,
// trimming a finished text would stop at that character and leave it at the end.
const wchar_t* const kWhite = L" \t\r\n\v\f\x3000";

bool HasExt(const wchar_t* path, const wchar_t* ext)
{
    // The path's extension is lowered but ext is not, so ext must be given in lower case and
    // without a dot.
    return GetExtLowerCS(path) == ext;
}

CString TimeText(int64_t t)
{
    return CString(TimeToText(t, kTimeFormat));
}

// The frame around a reader's own lines; sizeMarks follow the size.
CString Framed(const wchar_t* path, const CString& own, const CString& sizeMarks = CString())
{
    CString text = GetFileNameCS(path) + kInfoLineEnd;
    text += L"種類： " + ShellTypeName(path) + kInfoLineEnd;
    text += L"更新日時： " + ModifyTimeText(path) + kInfoLineEnd;
    text += L"サイズ： " + FileSizeText(path) + sizeMarks + kInfoLineEnd;
    // The own lines are inserted as they are and the folder line follows directly, so a reader has
    // to end its last line itself.
    text += own;
    text += L"場所： " + FolderIfExists(path) + kInfoLineEnd;
    return text;
}

CString Trimmed(CString text)
{
    return text.TrimRight(kWhite);
}

CString VersionLine(const wchar_t* path, bool wideMark)
{
    CString line = L"ファイルバージョン： " + DoubleToCStr(GetFileInfVersion(path), 15);
    if (wideMark && IsUtf16FileCS(path))
        line += L" (WideChar)";
    return line + kInfoLineEnd;
}

// The first item, else the fallback item.
CString ItemOr(AccessItemND& doc, const wchar_t* item, const wchar_t* fallback)
{
    // An item that is present but empty counts as missing and leads to the fallback. With a null
    // fallback the empty value is returned.
    CString value = doc.GetItemData(item);
    if (value.IsEmpty() && fallback)
        value = doc.GetItemData(fallback);
    return value;
}

double ToDouble(const CString& text)
{
    // Reads the number at the start and ignores what follows: "12.5 m" gives 12.5, and text
    // without a leading number gives 0.
    return std::wcstod(text, nullptr);
}

// The part before a run of blanks that starts after the first character.
CString CutBefore(const CString& text, const wchar_t* blanks, bool* cut = nullptr)
{
    // With two blanks as the separator, "3 x 2  A" becomes "3 x 2" and sets cut. When the text
    // itself begins with the blanks, Find gives 0 and the whole text comes back uncut, even if
    // another run follows later.
    const int at = text.Find(blanks);
    if (cut)
        *cut = at > 0;
    return at > 0 ? text.Left(at) : text;
}

CString EncodingLabel(int code)
{
    switch (code) {
    case 8: return L"  ( UTF-8 )";
    case 16: return L"  ( UTF-16 )";
    case 17: return L"  ( UTF-16 Big Endian )";
    case 32: return L"  ( UTF-32 )";
    case 33: return L"  ( UTF-32 Big Endian )";
    case 65: return L"  ( ASCII )";
    case 74: return L"  ( Shift JIS )";
    default: return L"";
    }
}

// The first lines of the file's text: enough text to hold `lines` lines
// split at CR LF, read in parts (a longer file is not decoded further).
CStringArray FirstTextLines(const wchar_t* path, int lines)
{
    std::wstring text;
    int breaks = 0;
    ScanFileText(path, [&](std::wstring_view piece) {
        // Steps back one character so that a CR LF divided between two pieces is still found. With
        // "ab\r" held and "\nc" arriving, the search starts at 2 and finds the break there. A
        // break already counted is not counted again, since only its LF is looked at.
        size_t from = text.empty() ? 0 : text.size() - 1;
        text += piece;
        for (size_t at; (at = text.find(L"\r\n", from)) != std::wstring::npos; from = at + 2)
            if (++breaks >= lines)
                return false;
        return true;
    });
    // The text read can hold more than the wanted lines, as the last piece is appended whole
    // before the scan stops. The surplus is cut off after the split.
    CStringArray pieces;
    SplitByTextCS(text.c_str(), pieces, L"\r\n");
    if (pieces.GetSize() > lines)
        pieces.SetSize(lines);
    return pieces;
}

CString PreviewLine(CString line, bool last)
{
    // The last place is given to the dots whatever the line holds, so a preview shows at most 15
    // lines of real text.
    if (last)
        return L"...";
    if (line.GetLength() > 80)
        line = line.Left(80) + L"...";
    // Tabs and other control characters become blanks, so that a line of the file cannot break the
    // layout of the information text.
    for (int i = 0; i < line.GetLength(); ++i)
        if (std::iswcntrl(line[i]))
            line.SetAt(i, L' ');
    return line;
}

// The text preview's size marks and lines.
CString TextPreview(const wchar_t* path)
{
    CString marks;
    // The encoding is settled in a fixed order: a byte order mark, then an XML declaration, then
    // detection from the content. Each later test runs only when the one before gave 0, and only
    // the first adds the "BOM" mark.
    int code = GetFileBom(path);
    if (code != 0)
        marks = L"  BOM";
    else if ((code = GetXmlFileEncoding(path)) == 0)
        code = DetectFileEncodingParts(path);
    marks += EncodingLabel(code);
    const CStringArray lines = FirstTextLines(path, 16);
    CString own;
    // Index 15 is the last of the 16 lines asked for above; the two numbers have to change
    // together, or the dots appear in the wrong place or not at all.
    for (int i = 0; i < lines.GetSize(); ++i)
        own += PreviewLine(lines[i], i == 15) + L"\r\n";
    return Framed(path, own, marks);
}

// The first bytes of the file (missing bytes as 0); false when it cannot
// be opened.
bool ReadHeadBytes(const wchar_t* path, BYTE* bytes, UINT count, UINT* got)
{
    // Clearing first lets callers read fixed positions even in a short file; got tells how many
    // bytes really came from it.
    std::fill(bytes, bytes + count, BYTE(0));
    CFile file;
    if (!FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        UINT total = 0;
        // One Read may deliver less than asked, so reading goes on until the buffer is full or
        // Read returns 0 at the end of the file.
        for (UINT n; total < count && (n = file.Read(bytes + total, count - total)) > 0;)
            total += n;
        *got = total;
        file.Close();
    } catch (const CFileException&) {
        // Abort closes the file without throwing, which Close could do again after a failed read.
        file.Abort();
        return false;
    }
    return true;
}

int Le16(const BYTE* p)
{
    // Low byte first: 0x80 0x02 gives 640. The cast keeps the sign, so 0xFF 0xFF gives -1.
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

CString TgaTypeName(int type)
{
    switch (type) {
    case 1: return L"パレット形式 ";
    case 2: return L"RGB ";
    case 3: return L"白黒 ";
    case 9: return L"RLE 圧縮 パレット形式 ";
    case 10: return L"RLE 圧縮 RGB ";
    case 11: return L"RLE 圧縮 白黒 ";
    case 32: return L"CompMap   ";
    case 33: return L"CompMap 4 ";
    default: return L"  ";
    }
}

// The second line of a 100-character take at a heading.
CString SecondLine(const CString& take)
{
    CStringArray lines;
    SplitByTextCS(take, lines, L"\r\n");
    return lines.GetSize() > 1 ? lines[1] : CString();
}

// Lines 2 to last + 1 of a take, stopping before a line that begins with
// ";", each with CR LF; right-trimmed.
CString HeadingBlock(const CString& take, int last)
{
    CStringArray lines;
    SplitByTextCS(take, lines, L"\r\n");
    CString block;
    // Starts at 1 to skip the heading. With last = 10 at most ten lines are taken, and a line
    // beginning with ";" ends the block early because it opens the next heading.
    for (int i = 1; i <= last && i < lines.GetSize(); ++i) {
        if (lines[i].Left(1) == L";")
            break;
        block += lines[i] + L"\r\n";
    }
    return Trimmed(block);
}

// DocI_KAVO_TVK_GetInfoText picks the takes by position, so the order here is fixed. The first
// three headings include their CR LF and match only when the line ends there; the last two also
// match when more text follows on the line.
const std::vector<TextHeading> kTvkHeadings = {
    {L";バージョン\r\n", 100}, {L";部品名\r\n", 100}, {L";部品の大きさ\r\n", 100},
    {L";検索情報", 500},       {L";他の形状寸法", 500},
};

// The QEW header's entries: each line index, or -1.
struct QewEntries {
    // The flag beside each text tells whether the entry was found, since a line that was found can
    // still hold an empty text.
    CString form, binary, version, machine, client;
    bool hasForm = false, hasBinary = false, hasVersion = false, hasMachine = false, hasClient = false;
};

QewEntries ReadQewEntries(const wchar_t* path)
{
    CStringArray lines;
    SplitByTextCS(DocI_QEW_ReadHeader(path), lines, L"\r\n");
    QewEntries e;
    // The form and binary entries are the matching line itself (next is false). The other three
    // are keywords whose value stands on the line after (next is true).
    e.hasForm = QewEntryValue(lines, L"ASCII", L"0303txt", false, e.form);
    e.hasBinary = QewEntryValue(lines, L"BINARY", L"bin", false, e.binary);
    e.hasVersion = QewEntryValue(lines, L"version", L"Version", true, e.version);
    e.hasMachine = QewEntryValue(lines, L"machine", L"Machine", true, e.machine);
    e.hasClient = QewEntryValue(lines, L"client", L"Client", true, e.client);
    return e;
}

// The first 500 characters of the text with quotes as CR, when one of the
// text-form marks occurs; else whether a binary-form mark does.
struct QewScan {
    bool text = false;
    bool binary = false;
    std::wstring head;
};

QewScan ScanQew(const wchar_t* path)
{
    // The longest mark, "ASCII" with its quotes and CR LF, has 9 characters, and the window below
    // keeps 8. A longer mark added here needs a larger window, or it is missed when two pieces
    // divide it.
    static const wchar_t* const textMarks[] = {L"\"ASCII\"\r\n", L"\"ASCII\"\n", L"0303txt"};
    static const wchar_t* const binaryMarks[] = {L"BINARY", L"0303bin"};
    QewScan scan;
    std::wstring window;
    ScanFileText(path, [&](std::wstring_view piece) {
        if (scan.head.size() < 500)
            scan.head += piece.substr(0, 500 - scan.head.size());
        window += piece;
        for (const wchar_t* mark : textMarks)
            scan.text = scan.text || window.find(mark) != std::wstring::npos;
        for (const wchar_t* mark : binaryMarks)
            scan.binary = scan.binary || window.find(mark) != std::wstring::npos;
        // A mark may span two pieces: keep the longest mark's length less one.
        if (window.size() > 8)
            window.erase(0, window.size() - 8);
        // Stops early only for the text form with a full head. A binary mark alone does not end
        // the scan, because a text mark further on still takes precedence in DocI_QEW_ReadHeader.
        return !(scan.text && scan.head.size() >= 500);
    });
    // CleanHeader ends a line at each CR, so every quoted word gets a line of its own. That is
    // what lets QewEntryValue compare whole lines with a bare keyword.
    std::replace(scan.head.begin(), scan.head.end(), L'"', L'\r');
    return scan;
}

CString QewBinaryHeader(const wchar_t* path)
{
    BYTE bytes[600];
    UINT got = 0;
    if (!ReadHeadBytes(path, bytes, 500, &got))
        return L"";
    // The 100 bytes after the 500 read stay 0 and end the string for the conversion below.
    std::fill(bytes + 500, bytes + 600, BYTE(0));
    // The comparison is signed: bytes 0 to 30 become CR, and so do 128 to 255, which are negative
    // here. What remains is 31 to 127. Zero bytes inside the header are replaced as well, so they
    // do not end the string early.
    for (int i = 0; i < 500; ++i)
        if (static_cast<signed char>(bytes[i]) < 31)
            bytes[i] = '\r';
    return Cp932ToCS(reinterpret_cast<const char*>(bytes));
}

CString CleanHeader(const CString& header)
{
    if (header.IsEmpty())
        return header;
    // Every CR and LF ends a line: a quote opens no token here, so no line
    // of the header keeps a line break.
    const std::wstring& text = header.Std();
    CStringArray kept;
    for (size_t start = 0; start < text.size();) {
        // Without a further break the search gives npos, which min turns into the end of the text.
        // "ASCII\r\r\n 1 " yields "ASCII" and "1"; the empty pieces between the breaks are
        // dropped.
        const size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        CString piece(text.substr(start, end - start));
        piece.Trim();
        if (!piece.IsEmpty())
            kept.Add(piece);
        start = end + 1;
    }
    CString joined;
    JoinArrayCS(kept, joined, L"\r\n");
    return joined;
}

EnvKAVO& ProductProfile()
{
    // Built on the first call and shared by later ones, so the profile name is the one in force at
    // that first call.
    static EnvKAVO env(KAVO_ProfileName());
    return env;
}

} // namespace

CString MissingFileText(const wchar_t* type)
{
    return CString(L"ファイルが存在しません．") + type;
}

bool QewEntryValue(const CStringArray& lines, const wchar_t* keyword, const wchar_t* word, bool next, CString& value)
{
    int found = -1;
    bool equal = false;
    for (int i = 0; i < lines.GetSize(); ++i) {
        if (lines[i] == keyword) {
            found = i;
            equal = true;
        } else if (found < 0 && !equal && lines[i].Find(word) > 0) {
            found = i;
        }
    }
    if (found < 0 || (next && ++found >= lines.GetSize()))
        return false;
    value = lines[found];
    return true;
}

CString ModifyTimeText(const wchar_t* path)
{
    const F_Stat st(path);
    return st.IsError() ? CString() : TimeText(st.GetMTime());
}

CString FileSizeText(const wchar_t* path)
{
    const F_Stat st(path);
    return ByteSizeTextCS(st.IsError() ? 0 : static_cast<int64_t>(st.GetSize())) + L"バイト";
}

CString ShellTypeName(const wchar_t* path)
{
    SHFILEINFOW info;
    if (!FileExistsW(path))
        return L"";
    SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_TYPENAME);
    return info.szTypeName;
}

CString FolderIfExists(const wchar_t* path)
{
    return FileExistsW(path) ? GetFolderCS(path) : CString();
}

CString ItemFileBeside(const wchar_t* path)
{
    // Swaps the extension within the same folder: plan.tvr leads to plan.tpg. The TVR and TWN
    // readers take their items from that file.
    return AddLastSepCS(GetFolderCS(path)) + GetBaseNameCS(path) + L".tpg";
}

CString DocI::GetInfoText() const
{
    const CString path = GetFilePath();
    if (!FileExists(path))
        return L"ファイルが存在しません";
    // The readers for particular extensions go first. An empty answer means that none applied, and
    // the generic text takes over; a tga or stl file gets there because the table does not list
    // it.
    const CString text = DocI_KAVO_GetInfoText(path);
    return text.IsEmpty() ? GetGenericInfoText() : Trimmed(text);
}

CString DocI::GetGenericInfoText() const
{
    const CString path = GetFilePath();
    if (!FileExists(path))
        return L"ファイルが存在しません";
    CString text;
    const F_Stat st(path.GetString());
    const int64_t size = st.IsError() ? 0 : static_cast<int64_t>(st.GetSize());
    // An empty file skips the preview, and so does a file over the limit, which keeps the content
    // test away from very large files.
    if (size > 0 && size <= kTextPreviewLimit && IsTextFile(path))
        text = DocI_TXT_GetInfoText(path);
    // For these two extensions the reader's answer replaces a preview made above, even when it is
    // empty. An stl file shorter than 80 bytes therefore ends with the general frame below.
    const CString ext = GetExtLowerCS(path);
    if (ext == L"tga")
        text = DocI_TGA_GetInfoText(path);
    else if (ext == L"stl")
        text = DocI_STL_GetInfoText(path);
    text = Trimmed(text);
    // The file is looked up again because it may have vanished while it was read; the text is then
    // returned empty and the frame below is not built.
    if (!text.IsEmpty() || !FileExists(path))
        return text;
    CFileStatus status;
    CFile::GetStatus(path, status);
    text = GetFileNameCS(path) + kInfoLineEnd;
    text += L"種類： " + ShellTypeName(path) + kInfoLineEnd;
    text += L"作成日時： " + TimeText(status.m_ctime.GetTime()) + kInfoLineEnd;
    text += L"更新日時： " + TimeText(status.m_mtime.GetTime()) + kInfoLineEnd;
    text += L"アクセス日時： " + TimeText(status.m_atime.GetTime()) + kInfoLineEnd;
    text += L"サイズ： " + FileSizeText(path) + kInfoLineEnd;
    text += L"場所： " + FolderIfExists(path) + kInfoLineEnd;
    return Trimmed(text);
}

CString DocI_KAVO_GetInfoText(const wchar_t* path)
{
    static const struct {
        const wchar_t* ext;
        CString (*reader)(const wchar_t*);
    } readers[] = {
        {L"tpg", DocI_KAVO_TPG_GetInfoText}, {L"tvr", DocI_KAVO_TVR_GetInfoText},
        {L"twn", DocI_KAVO_TWN_GetInfoText}, {L"tvk", DocI_KAVO_TVK_GetInfoText},
        {L"txf", DocI_KAVO_TXF_GetInfoText}, {L"tfh", DocI_KAVO_TFH_GetInfoText},
        {L"tje", DocI_KAVO_TJE_GetInfoText}, {L"tgw", DocI_KAVO_TGW_GetInfoText},
        {L"upt", DocI_UPT_GetInfoText},      {L"qew", DocI_QEW_GetInfoText},
    };
    static const wchar_t* const textTypes[] = {L"tfd", L"mtl", L"tzb", L"tgc", L"tgn", L"tgy",
                                               L"tnj", L"tnk", L"tnp", L"thq", L"thv"};
    const CString ext = GetExtLowerCS(path);
    // The table is searched without checking the file, as each reader reports a missing file under
    // its own type name. The text types have no reader of their own, so that check is made for
    // them below.
    for (const auto& r : readers)
        if (ext == r.ext)
            return r.reader(path);
    for (const wchar_t* t : textTypes)
        if (ext == t)
            return FileExists(path) ? TextPreview(path) : MissingFileText(L"TXT");
    return L"";
}

CString DocI_TXT_GetInfoText(const wchar_t* path)
{
    return FileExists(path) ? TextPreview(path) : MissingFileText(L"TXT");
}

CString DocI_KAVO_TGW_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TGW");
    return HasExt(path, L"tgw") ? TextPreview(path) : CString();
}

CString DocI_TGA_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TGA");
    BYTE h[18];
    UINT got = 0;
    if (!HasExt(path, L"tga") || !ReadHeadBytes(path, h, sizeof h, &got))
        return L"";
    // Width and height as stored: the origins place the picture, they do
    // not shrink it.
    CString size, depth;
    // Reads fixed places in the 18 header bytes: width at 12, height at 14, depth at 16 and the
    // picture type at 2. Bytes missing from a short file count as 0, so its size shows as 0 x 0.
    size.Format(L"大きさ： %d x %d", Le16(h + 12), Le16(h + 14));
    depth.Format(L"%d ビット色", static_cast<int>(static_cast<signed char>(h[16])));
    return Framed(path, size + kInfoLineEnd + depth + L"\x3000 " + TgaTypeName(h[2]) + kInfoLineEnd);
}

CString DocI_STL_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"STL");
    BYTE head[80];
    UINT got = 0;
    if (!HasExt(path, L"stl") || !ReadHeadBytes(path, head, sizeof head, &got) || got < sizeof head)
        return L"";
    const char* bytes = reinterpret_cast<const char*>(head);
    // Only the part before the first zero byte is converted; with no zero byte, all 80 are used.
    const CString text(AnsiToWide(std::string_view(bytes, std::find(bytes, bytes + 80, '\0') - bytes)));
    // The form is judged by the word "facet" within those 80 bytes. A long first line can push it
    // beyond them, and the file then gets the frame without a format line, as a binary file does.
    const bool ascii = text.Find(L"facet") >= 0 || text.Find(L"FACET") >= 0;
    return Framed(path, ascii ? L"STL ASCII  \r\n" : L"");
}

CString DocI_QEW_ReadHeader(const wchar_t* path)
{
    const QewScan scan = ScanQew(path);
    // The text form wins when marks of both forms occur. The binary form reads the file a second
    // time as raw bytes, since the scan delivers decoded text.
    if (scan.text)
        return CleanHeader(scan.head.c_str());
    if (scan.binary)
        return CleanHeader(QewBinaryHeader(path));
    return L"";
}

CString DocI_QEW_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"QEW");
    if (!HasExt(path, L"qew"))
        return L"";
    const QewEntries e = ReadQewEntries(path);
    CString own;
    if (e.hasForm)
        own += e.form + L"\x3000";
    if (e.hasBinary)
        own += e.binary + L"\x3000";
    if (e.hasVersion)
        own += e.version + L"\x3000";
    if (e.hasMachine)
        own += e.machine + kItemLineEnd;
    if (e.hasClient)
        own += e.client + L"\r\n";
    return Framed(path, own);
}

// What follows "Upt" within the file's first 10 characters; false without.
bool UptVersionText(const wchar_t* path, CString& value)
{
    // Ten characters leave at most seven after "Upt": "Upt1.20" gives "1.20". The mark need not
    // stand at the very start.
    const CString head(LoadTextHead(path, 10));
    const int at = head.Find(L"Upt");
    if (at < 0)
        return false;
    value = head.Mid(at + 3);
    return true;
}

CString DocI_UPT_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"UPT");
    if (!HasExt(path, L"upt"))
        return L"";
    CString value;
    CString own;
    if (UptVersionText(path, value) && !value.IsEmpty())
        own = L"ファイルバージョン： " + value + kItemLineEnd;
    return Framed(path, own);
}

CString DocI_KAVO_TVK_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TVK");
    if (!HasExt(path, L"tvk"))
        return L"";
    // One take per heading in the order of kTvkHeadings, empty where a heading is absent. An empty
    // take gives an empty line or block below, and its entry is left out.
    const std::vector<CString> takes = FindTextHeadings(path, kTvkHeadings);
    CString own;
    CString version = SecondLine(takes[0]);
    if (!version.IsEmpty()) {
        if (IsUtf16FileCS(path))
            version += L" (WideChar)";
        own += L"ファイルバージョン： " + version + kItemLineEnd;
    }
    for (int i = 1; i <= 2; ++i) {
        const CString line = SecondLine(takes[i]);
        if (!line.IsEmpty())
            own += line + kItemLineEnd;
    }
    // The search block may have up to ten lines and the one after it up to twenty, but both come
    // from takes of 500 characters, so long lines can end a block sooner.
    const CString search = HeadingBlock(takes[3], 10);
    if (!search.IsEmpty())
        own += search + kItemLineEnd;
    const CString other = HeadingBlock(takes[4], 20);
    if (!other.IsEmpty())
        own += other + kItemLineEnd;
    return Framed(path, own);
}

CString DocI_KAVO_TVR_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TVR");
    if (!HasExt(path, L"tvr"))
        return L"";
    CString own = VersionLine(path, true);
    AccessItemND doc;
    doc.LoadItems(ItemFileBeside(path));
    const CString site = ItemOr(doc, L"IN_敷地サイズ__", L"FN_敷地サイズ__");
    const CString cut = ItemOr(doc, L"IN_Search_切数_", L"FN_Search_切数_");
    if (!site.IsEmpty()) {
        bool split = false;
        CString text = CutBefore(site, L"  ", &split);
        // The cut count is added only if the site text really had a part to cut off and the item
        // has a value; otherwise the site text stands alone.
        if (split && !cut.IsEmpty())
            text += L"   " + DoubleToCStr(ToDouble(cut), 15) + ProductProfile().SaiUnitText();
        own += text + kInfoLineEnd;
    }
    return Framed(path, own);
}

CString DocI_KAVO_TWN_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TWN");
    if (!HasExt(path, L"twn"))
        return L"";
    CString own = VersionLine(path, true);
    AccessItemND doc;
    doc.LoadItems(ItemFileBeside(path));
    for (int i = 0; i < 30; ++i) {
        // The same name is asked for on each turn, so the loop relies on TakeItemData moving on to
        // the next value. The first empty value ends the list, and 30 bounds it in any case.
        const CString value = doc.TakeItemData(L"IN_BLCbDoc_BLC_");
        if (value.IsEmpty())
            break;
        own += CutBefore(value, L"   ") + kItemLineEnd;
    }
    return Framed(path, own);
}

namespace {

CString VersionOnly(const wchar_t* path, const wchar_t* ext, const wchar_t* type)
{
    // The order of the checks decides the answer: a missing file gives the message whatever its
    // extension, while an existing file of another type gives an empty text.
    if (!FileExists(path))
        return MissingFileText(type);
    if (!HasExt(path, ext))
        return L"";
    return Framed(path, VersionLine(path, false));
}

} // namespace

CString DocI_KAVO_TJE_GetInfoText(const wchar_t* path) { return VersionOnly(path, L"tje", L"TJE"); }
CString DocI_KAVO_TXF_GetInfoText(const wchar_t* path) { return VersionOnly(path, L"txf", L"TXF"); }
CString DocI_KAVO_TFH_GetInfoText(const wchar_t* path) { return VersionOnly(path, L"tfh", L"TFH"); }

CString DocI_KAVO_TPG_GetInfoText(const wchar_t* path)
{
    if (!FileExists(path))
        return MissingFileText(L"TPG");
    if (!HasExt(path, L"tpg"))
        return L"";
    AccessItemND doc;
    doc.LoadItems(path);
    const CString width = ItemOr(doc, L"FN_SiteWidth___", L"FN_サイズ_間口_");
    const CString depth = ItemOr(doc, L"FN_SiteDepth___", L"FN_サイズ_奥行_");
    const CString height = ItemOr(doc, L"FN_SiteHeight__", L"FN_サイズ_高さ_");
    // wcstol stops at the first character that is not a digit, so words after the unit number do
    // no harm. An empty item gives unit 0.
    const int unit = static_cast<int>(std::wcstol(ItemOr(doc, L"FN_SiteUnit____", L"FN_敷地単位____"), nullptr, 10));
    CString site = width + L" x " + depth + L" x " + height + L" " + UnitNameCS(unit);
    CString rounded;
    // The area goes through text to round it to two decimals before it is shown: 3.333 m by 2.5 m
    // is 8.3325 and becomes 8.33. An area that rounds to 0.00, such as 0.05 m by 0.05 m, is left
    // out below.
    rounded.Format(L"%.2f", ConvertLength(ToDouble(width), unit, kLenMetre) *
                                ConvertLength(ToDouble(depth), unit, kLenMetre));
    const double area = ToDouble(rounded);
    if (area > 0)
        site += L"   " + DoubleToCStr(area, 15) + L" ㎡";
    CString own = L"外柵名称： " + ItemOr(doc, L"FN_Name________", L"FN_外柵名称____") + kInfoLineEnd;
    own += L"敷地サイズ： " + site + kInfoLineEnd;
    own += L"作成日： " + ItemOr(doc, L"FN_MakeDateStr_", L"FN_作成日______") + kInfoLineEnd;
    const struct {
        const wchar_t* label;
        CString value;
    } optional[] = {
        {L"作成者： ", ItemOr(doc, L"FN_Author______", L"FN_作成者______")},
        {L"納期： ", ItemOr(doc, L"FN_DeliveryStr_", L"FN_納期________")},
        {L"墓地名： ", doc.GetItemData(L"FN_墓地名______")},
        {L"施工場所： ", doc.GetItemData(L"FN_施工場所____")},
        {L"注記： ", doc.GetItemData(L"FN_注記________")},
    };
    // These labels appear only with a value, unlike the name, size and date lines above, which are
    // written even when their items are empty.
    for (const auto& o : optional)
        if (!o.value.IsEmpty())
            own += o.label + o.value + kItemLineEnd;
    if (IsUtf16FileCS(path))
        own += CString(L"WideChar") + kItemLineEnd;
    return Framed(path, own);
}

bool WriteUnitItem(const wchar_t* path, uint16_t unit)
{
    // Other file types have no unit item to write, so they count as success; false is kept for a
    // missing item file or a failed AddHistory.
    if (!HasExt(path, L"t8q"))
        return true;
    if (!FileExists(ItemFileBeside(path)))
        return false;
    AccessTPG tpg(path);
    CString record;
    record.Format(L"%u", static_cast<unsigned>(unit));
    // The number comes first and the list of units follows as a legend, so unit 2 is stored as "2
    // 0 M   1 尺 ...". A reader that takes the leading number gets the unit back.
    record += L"     0 M   1 尺    2 mm    3 cm     4  寸      5 分";
    tpg.SetItemText(L"IN_G3toM_P_unit", record);
    return tpg.AddHistory() != 0;
}

// Finds the first occurrence of each heading and returns, in the same order, the text from the
// heading's own first character up to its count. The file is scanned once in pieces, with only a
// short window kept in memory. A heading that does not occur leaves an empty take.
std::vector<CString> FindTextHeadings(const wchar_t* path, const std::vector<TextHeading>& headings)
{
    std::vector<CString> takes(headings.size());
    std::vector<bool> done(headings.size(), false);
    size_t longest = 0;
    for (const TextHeading& h : headings)
        longest = std::max(longest, std::wcslen(h.heading));
    // window holds the text from offset base on; a found heading waits in
    // `pending` (its start in the file) until its count of characters came.
    std::wstring window;
    size_t base = 0;
    std::vector<size_t> pending(headings.size(), std::wstring::npos);
    // Runs after every piece. A heading first gets its start position and is then taken as soon as
    // enough characters have arrived; both can happen in one call.
    const auto settle = [&](bool atEnd) {
        for (size_t i = 0; i < headings.size(); ++i) {
            if (done[i])
                continue;
            if (pending[i] == std::wstring::npos) {
                const size_t at = window.find(headings[i].heading);
                if (at != std::wstring::npos)
                    pending[i] = base + at;
            }
            if (pending[i] == std::wstring::npos)
                continue;
            // Start positions count from the beginning of the file, so base is taken off to get an
            // index into the window. This cannot go below zero, because the trimming never removes
            // a waiting start.
            const size_t from = pending[i] - base, count = size_t(headings[i].count);
            if (window.size() - from >= count || atEnd) {
                takes[i] = window.substr(from, count).c_str();
                done[i] = true;
            }
        }
    };
    ScanFileText(path, [&](std::wstring_view piece) {
        window += piece;
        settle(false);
        // Ends the scan once nothing is open any more, so the rest of a long file is not read.
        if (std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
            return false;
        // Keep what a heading across the cut or a waiting take still needs.
        size_t keep = window.size() > longest ? window.size() - longest + 1 : 0;
        // Despite its name, keep is the number of characters dropped from the front. With 4096 in
        // the window and a longest heading of 10, 4087 go and 9 stay, one short of a whole
        // heading. A heading waiting at window offset 4000 lowers this to 4000.
        for (size_t i = 0; i < headings.size(); ++i)
            if (!done[i] && pending[i] != std::wstring::npos)
                keep = std::min(keep, pending[i] - base);
        window.erase(0, keep);
        // Moves with the erased text, so the stored positions keep matching the window.
        base += keep;
        return true;
    });
    // At the end of the file a waiting heading takes what there is, even if it is shorter than its
    // count. After an early stop all takes are done and this changes nothing.
    settle(true);
    return takes;
}
