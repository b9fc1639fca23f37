// The TVR file of a layout: Open, Save, Serialize in both forms, the text
// lines and the check of the file information.
#include <exception>

#include "blocklayout/BlockLay.h"
#include "blocklayout/Comment.h"
#include "blocklayout/TvrSections.h"
#include "blocklayout/TvrVersion.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MemFile.h"
#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/ShellExec.h"
#include "system/SysInfo.h"
#include "system/TextArchive.h"

namespace {

// Reads and writes a layout as a TVR file. Open wraps the file in a loading archive, Save writes
// to memory first and then replaces the file, and both go through Serialize. A FileInf header
// comes first and decides whether the body is a run of serialized members or lines of text.
// LoadBody keeps the path and header in the layout, and CheckFileInf later judges them, unless
// Serialize has already shown a message.
const wchar_t* const kType = L"KAVO BL";
const wchar_t* const kUnknownVersion = L"このファイルは不明なバージョンのプログラムで作成されています\n";
const wchar_t* const kNewerVersion = L"このファイルは新しいバージョンのプログラムで作成されています\n";

CString PathLine(const CString& path)
{
    CString s;
    s.Format(L"%s \n", path.GetString());
    return s;
}

CString HeaderLine(const FileInf& inf)
{
    CString s;
    s.Format(L"FileInf %s %s %s %s\n", inf.GetName().GetString(), inf.GetVersion().GetString(),
             inf.GetRemark().GetString(), inf.GetComment().GetString());
    return s;
}

// The comment lines of a saved file.
CString CommentText(bool usesPattern2007)
{
    // The stamp holds the local time, program path, computer and user name, so two saves of an
    // unchanged layout can differ in these lines.
    SYSTEMTIME t{};
    GetLocalTime(&t);
    CString text;
    text.Format(L"%04d/%02d/%02d %02d:%02d:%02d %s\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                GetModulePathW().c_str());
    text += GetComputerNameCS() + L" " + GetUserNameCS() + L"\r\n";
    text += L"\r\n";
    if (usesPattern2007)
        text += L"TVK 2007 を使用しています\r\n";
    text += L"\r\n";
    text += CString(std::wstring(119, L'-').c_str()) + L"\r\n";
    return text;
}

// Whether a body behind a header of 1.0 or later is in the member form: a
// class-information record followed by its lines as system code page bytes
// or after FF FE. The text form's first line is the same record, but its
// lines go on in UTF-16 without a mark.
bool IsMemberBody(CArchive& ar)
{
    // Flushing a loading archive moves the file back over bytes that were buffered but not yet
    // taken, so the position read next is where the body starts.
    ar.Flush();
    CFile* file = ar.GetFile();
    if (!file)
        return false;
    const ULONGLONG start = file->GetPosition();
    uint8_t buffer[ClassInf::kWideBytes + 512] = {};
    UINT got = 0;
    try {
        got = file->Read(buffer, sizeof buffer);
        // The file goes back to the start of the body, so the reader chosen afterwards sees the
        // same bytes.
        file->Seek(LONGLONG(start), CFile::begin);
    } catch (const CFileException&) {
        return false;
    }
    ClassInf probe;
    if (got < UINT(ClassInf::kNarrowBytes) || !probe.ParseRecord(buffer))
        return false;
    // The text form's record is wide, so a narrow one settles it as the member form.
    if (probe.IsNarrow())
        return true;
    if (got < UINT(ClassInf::kWideBytes) + 2)
        return false;
    const uint8_t* rest = buffer + ClassInf::kWideBytes;
    const UINT restCount = got - UINT(ClassInf::kWideBytes);
    if (rest[0] == 0xFF && rest[1] == 0xFE)
        return true;
    // A zero byte before the first newline means UTF-16: "1," is 31 00 2C 00 there but 31 2C in
    // code page bytes.
    for (UINT i = 0; i < restCount && rest[i] != '\n'; ++i)
        if (rest[i] == 0)
            return false;
    return true;
}

} // namespace

int BlockLay::Open(const wchar_t* path)
{
    if (!FileExists(path)) {
        LogMessage((CString(L"ファイルが存在しません\n") + path).GetString());
        return 0;
    }
    CFile file;
    // Others may still read the file while it is open here, but not write to it.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        LogMessageBox((CString(L"ファイルを読み込むことができません\n") + path).GetString());
        return 0;
    }
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_strFileName = file.GetFilePath();
    Serialize(ar);
    ar.Abort();
    file.Close();
    // The result says only that the file could be opened. A body that broke off gives 1 as well,
    // since LoadBody swallows the exception.
    return 1;
}

int BlockLay::Save(const wchar_t* path)
{
    return StoreThroughMemory(path, [this](CArchive& ar) { Serialize(ar); });
}

int BlockLay::StoreThroughMemory(const wchar_t* path, const std::function<void(CArchive&)>& write)
{
    CMemFile memory;
    // The memory file carries the target path because CopyPatternsOnce asks the archive's file for
    // it.
    memory.SetFilePath(path);
    bool written = false;
    try {
        CArchive ar(&memory, CArchive::store, 4096);
        ar.m_strFileName = path;
        write(ar);
        // Close pushes the last buffered bytes into the memory file; an exception there still
        // counts as a failed write.
        ar.Close();
        written = true;
    } catch (const CException&) {
        written = false;
    }
    const auto& bytes = memory.Bytes();
    // The file on disk is replaced only after the whole layout was written to memory, so a failed
    // write leaves the old file as it was.
    if (!written
        || !ReplaceFileWaiting(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        LogMessageBox((CString(L"ファイルに保存できません\n") + path).GetString());
        return 0;
    }
    return 1;
}

void BlockLay::Serialize(CArchive& ar)
{
    // Loading starts from a cleared layout. Storing renumbers the parts first, so the indices
    // written are the final ones; a save can therefore change the part order in memory too.
    if (ar.IsLoading()) {
        Clear();
    } else {
        FreeDeletedParts();
        RefreshFenceBL();
    }
    CopyPatternsOnce(ar);
    if (ar.IsStoring()) {
        StoreBody(ar, ChooseTvrVersionNow);
        return;
    }
    CString message;
    LoadBody(ar, message);
    if (!message.IsEmpty()) {
        // The flag makes CheckFileInf return at once, so the user does not get a second box for
        // the same file.
        m_messagesShown = 1;
        ShowLessMsgBox(message);
    }
    FreeDeletedParts();
}

void BlockLay::StoreBody(CArchive& ar, TvrVersionChooser choose)
{
    // The version depends on whether 2007 patterns are used and whether the site group of
    // dimensions is empty; the row chosen then decides between text and member form.
    FileInf inf = TvrVersionRow(choose(UsesPattern2007() != 0, m_size3.GetGroup(Size3BL::kSite)->GetCount() == 0));
    inf.SetPadded(1);
    // The exception reaches StoreThroughMemory, which reports the failure and leaves the target
    // alone.
    if (!inf.Serialize(ar))
        throw CFileException(CFileException::genericException);
    if (IsTvrTextForm(inf)) {
        CStringArray lines;
        MakeTextLines(lines);
        SerializeLinesCS(ar, lines, true);
    } else {
        SerializeMembers(ar);
    }
}

void BlockLay::SerializeMembers(CArchive& ar)
{
    // The order is the file format, and the same calls serve reading and writing: moving one makes
    // existing files unreadable.
    m_fence.Serialize(ar);
    m_eyes.Serialize(ar);
    m_params.Serialize(ar);
    m_verts.Serialize(ar);
    m_size3.Serialize(ar);
    m_parts.Serialize(ar);
}

void BlockLay::LoadBody(CArchive& ar, CString& message)
{
    FileInf inf;
    const int found = inf.Serialize(ar);
    m_filePath = ar.GetFile() ? ar.GetFile()->GetFilePath() : ar.m_strFileName;
    // Without a header an empty FileInf is kept, so nothing from an earlier file remains for
    // CheckFileInf.
    m_fileInf = found ? inf : FileInf();
    const CString pathLine = PathLine(m_filePath);
    const CString headerLine = HeaderLine(inf);
    // A damaged member form ends the reading where it broke; what was read
    // stays.
    try {
        // A file without a header is read as dimensions and parts only.
        if (!found) {
            m_size3.Serialize(ar);
            m_parts.Serialize(ar);
        } else if (!inf.IsName(kType)) {
            // Another file type leaves the layout cleared and adds no message here; CheckFileInf
            // has the text for it.
            return;
        } else if (inf.MajorVersion() < 0) {
            message += kUnknownVersion;
            message += L"このファイルを読み込むことができません\n";
            // Major version 0 knows only the member form. From 1 on both forms occur, so the body
            // itself is probed.
            message += pathLine + headerLine;
        } else if (inf.MajorVersion() == 0 || IsMemberBody(ar)) {
            LoadMembers(ar, inf);
        } else {
            LoadText(ar, inf, message, pathLine, headerLine);
        }
    } catch (const CException&) {
    }
}

void BlockLay::LoadMembers(CArchive& ar, const FileInf& inf)
{
    const CString v = inf.GetVersion();
    if (inf.MajorVersion() >= 1) {
        SerializeMembers(ar);
        return;
    }
    // Early versions hold fewer members: 0.2 has fence, counted eyes, dimensions and parts; 0.4
    // the same with plain eyes; 0.6 has parameters in place of eyes; any other 0.x only dimensions
    // and parts.
    const bool counted = v == L"0.1" || v == L"0.2" || v == L"0.3";
    const bool withEyes = counted || v == L"0.4";
    const bool withParams = v == L"0.5" || v == L"0.6" || v == L"0.7";
    if (withEyes || withParams) {
        m_fence.Serialize(ar);
        // The number of eyes stands in the fence, so the fence has to be read before them.
        if (counted)
            m_eyes.SerializeCounted(ar, m_fence.GetEyeCount());
        else
            m_eyes.Serialize(ar);
        if (withParams)
            m_params.Serialize(ar);
    }
    m_size3.Serialize(ar);
    m_parts.Serialize(ar);
}

void BlockLay::LoadText(CArchive& ar, const FileInf& inf, CString& message, const CString& pathLine,
                        const CString& headerLine)
{
    CStringArray lines;
    SerializeLinesCS(ar, lines, inf.IsWide() != 0);
    // The comment section is read into a local object and dropped; saving makes a new one.
    Comment comment;
    const std::vector<TvrSection> readers = {
        {L"FenceBL", [this](CStringArray& l, int i) { return m_fence.ImportCSV(l, i); }},
        {L"EyeBL", [this](CStringArray& l, int i) { return m_eyes.ImportCSV(l, i); }},
        {L"ParamBL", [this](CStringArray& l, int i) { return m_params.ImportCSV(l, i); }},
        {L"VertBL", [this](CStringArray& l, int i) { return m_verts.ImportCSV(l, i); }},
        {L"Size3BL", [this](CStringArray& l, int i) { return m_size3.ImportCSV(l, i); }},
        {L"BLInf__", [this](CStringArray& l, int i) { return m_parts.ImportCSV(l, i); }},
        {L"Comment", [&comment](CStringArray& l, int i) { return comment.Import(l, i); }},
    };
    const TvrSectionReport report = ReadTvrSections(lines, readers);
    message += report.message;
    // Newer content does not stop the reading: the message says that part of the file was ignored
    // and lists it after the path and header.
    if (!report.newer.IsEmpty()) {
        message += kNewerVersion;
        message += L"そのため，一部のファイル情報を無視して読み込みました\n";
        message += L"正しく読み込めるようにするにはプログラムを最新版に更新して下さい\n";
        message += L"\n" + pathLine + L"\n" + headerLine + L"\n" + report.newer;
    }
}

int BlockLay::MakeTextLines(CStringArray& lines)
{
    GetFenceBL().ExportCSV(lines);
    m_eyes.ExportCSV(lines);
    m_params.ExportCSV(lines);
    m_verts.ExportCSV(lines);
    m_size3.ExportCSV(lines);
    m_parts.ExportCSV(lines);
    Comment comment;
    comment.AddText(CommentText(UsesPattern2007() != 0));
    comment.ExportCSV(lines);
    return 1;
}

namespace {

// The message of a "KAVO BL" version; empty when the version is known.
CString VersionMessage(int major, int minor)
{
    const wchar_t* const kOld = L"このファイルは古いバージョンのプログラムで作成されています\n"
                                L"このファイルをこのプログラムで保存することをお勧めします\n";
    switch (major) {
    case 0:
        return minor >= 0 && minor <= 7 ? kOld : kUnknownVersion;
    case 1:
        return minor >= 0 && minor <= 5 ? L"" : kUnknownVersion;
    case 2:
        // 2.0 to 2.5 pass without a message, 2.6 and 2.7 count as newer, and 2.8 is unknown.
        return minor >= 0 && minor <= 5 ? L"" : minor <= 7 && minor >= 6 ? kNewerVersion : kUnknownVersion;
    case 3:
        return minor == 0 ? L"" : minor >= 1 && minor <= 7 ? kNewerVersion : kUnknownVersion;
    default:
        return kUnknownVersion;
    }
}

} // namespace

int BlockLay::CheckFileInf()
{
    if (m_messagesShown == 1)
        return 0;
    CString message;
    // This test comes before the name test, so that a missing header is not reported as a wrong
    // file type.
    if (m_fileInf.VersionValue() == 0)
        message = L"ファイル情報が存在しません\nこのファイルを正しく読み込めていない可能性があります\n";
    else if (!m_fileInf.IsName(kType))
        message = L"ファイルの種類が違うか，または，壊れている可能性があります\nこのファイルを読み込むことができません\n";
    else
        message = VersionMessage(m_fileInf.MajorVersion(), m_fileInf.MinorVersion());
    if (!message.IsEmpty()) {
        message += L"\n" + PathLine(m_filePath) + L"\n" + HeaderLine(m_fileInf);
        ShowLessMsgBox(message);
    }
    // The result is 1 whether or not a message was shown; 0 means only that the check was skipped.
    return 1;
}
