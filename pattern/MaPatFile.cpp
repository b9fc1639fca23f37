// Pattern files: the TVK text form and the TVH archive form through the
// framework's archive, and the file load and save around them.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "draw2d/FileInf.h"
#include "pattern/MaPat.h"
#include "pattern/MaPatLoadParts.h"
#include "pattern/TvkText.h"
#include "platform/CrtNumbers.h"
#include "platform/File.h"
#include "platform/MemFile.h"
#include "platform/SafeReplace.h"
#include "platform/UtfBytes.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"
#include "system/TextDecodeInPlace.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"

namespace {

const wchar_t* const kCrLf = L"\r\n";

// The read log put in front of a file split at a bare line end.
void AddReadLog(CStringArray& lines, const wchar_t* ending)
{
    lines.Add(L";Read Info");
    lines.Add(CString(L"Read Time: " + NowToText(L"%Y/%m/%d  %H:%M:%S")));
    lines.Add(CString(L"Read     : ") + ending);
}

// The lines of a file's text as views into it: split at CR LF; a text of
// one line is split at CR, else at LF, behind the read log (held in log).
std::vector<std::wstring_view> SplitFileText(std::wstring_view text, CStringArray& log)
{
    // The result only points into text and log, so both must outlive it.
    std::vector<std::wstring_view> lines;
    SplitByTextViews(text, lines, kCrLf);
    if (lines.size() != 1)
        return lines;
    // CR is tried before LF, and the first ending that gives more than one line wins. The text a,
    // CR, b comes back as five lines: three of read log and two of text.
    for (const wchar_t* end : {L"\r", L"\n"}) {
        std::vector<std::wstring_view> split;
        SplitByTextViews(text, split, end);
        if (split.size() > 1) {
            AddReadLog(log, end[0] == L'\r' ? L"CR" : L"LF");
            std::vector<std::wstring_view> logged;
            // The log must be complete before views of its lines are taken, since adding a line
            // later could move the strings.
            for (const CString& line : log)
                logged.push_back(line.Std());
            logged.insert(logged.end(), split.begin(), split.end());
            return logged;
        }
    }
    return lines;
}

// The text form read into the emptied pattern, keeping the parts given.
int ReadTextForm(MaPat& pattern, CArchive& ar, const MaPatLoadParts& parts)
{
    // Emptying first also clears the way for the history test at the end, which asks whether the
    // file brought a history of its own.
    pattern.RemoveAll();
    CString text;
    // A partial load reads the lines as they are decoded: a large text is
    // never whole in memory. Its progress counts kilobytes read.
    const bool partial = !parts.records || !parts.faces || parts.edgeLine || parts.vertLine;
    // The importer can only be made once the size is known, so begin creates it when reading
    // starts. The total is in kilobytes plus one: 5000 bytes give 5, and a file under 1024 bytes
    // still gives 1.
    std::unique_ptr<MaPatLineImport> import;
    const auto begin = [&](size_t bytes) {
        import = std::make_unique<MaPatLineImport>(pattern, parts, bytes / 1024 + 1);
    };
    const auto take = [&](size_t read, std::wstring_view line) { import->Line(read / 1024, line); };
    const bool read = partial && ReadTextLinesCS(ar, text, begin, take);
    if (read) {
        import->Finish();
    } else {
        // When a partial read was tried and gave false, text is used as that attempt left it; only
        // a full load reads the archive here.
        if (!partial)
            ReadTextCS(ar, text, false);
        CStringArray log;
        MaPat_ImportTextLines(pattern, SplitFileText(text.GetString(), log), parts);
    }
    // A text without a history gets one line made from the file's modification time, the pattern's
    // version and the program path, separated by tabs.
    if (pattern.GetHistory().IsEmpty()) {
        const int64_t time = F_Stat(pattern.GetPath().GetString()).GetMTime();
        pattern.SetHistory(CString(TimeToText(time, L"%Y/%m/%d %H:%M:%S") + L"\t" +
                                   std::to_wstring(pattern.GetVersion()) + L"\t") +
                           TvkProgramPath() + kCrLf);
    }
    return 1;
}

// Opens the file and reads it through read, with Load's messages; a file
// the reader refuses leaves the pattern emptied.
bool LoadWith(MaPat& pattern, const wchar_t* path, const std::function<void(CArchive&)>& read)
{
    // A null path is handled as an empty name. A missing file or one that cannot be opened returns
    // before read is called, so the pattern keeps its contents; only a refusal while reading
    // empties it.
    const CString name(path ? path : L"");
    if (!FileExists(name.GetString())) {
        LogMessage(CString(L"ファイルが存在しません\n") + name);
        return false;
    }
    CFile file;
    if (!file.Open(name.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        LogMessageBox(CString(L"ファイルを読み込むことができません\n") + name);
        return false;
    }
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        read(ar);
        // Closing inside the try lets an error raised by the close take the same path as one
        // raised by reading.
        ar.Close();
    } catch (const CException& e) {
        // A file cut short or with counts beyond its size reads as nothing.
        LogMessage(CString(L"ファイルを読み込むことができません\n") + name + L"\n" + CString(e.GetErrorText()));
        pattern.RemoveAll();
        return false;
    }
    return true;
}

// --- Archive form ---------------------------------------------------------------------

[[noreturn]] void Refuse(int cause)
{
    // The exception unwinds through the section readers to the catch in LoadWith, which gives the
    // message and empties the pattern, so callers need no error code.
    throw CArchiveException(cause);
}

// A count read from the file: at least one byte per record must remain.
int CheckedCount(CArchive& ar, long long count)
{
    if (count < 0)
        return 0;
    // A damaged count is stopped before any record is made: 1000 records with 200 bytes left
    // cannot be true. Negative counts were already taken as none.
    if (ULONGLONG(count) > ar.BytesLeft())
        Refuse(CArchiveException::endOfFile);
    return int(count);
}

// The section header: stored with the count as line count and comment;
// loaded, the record count it names (another class or version refused).
int SectionHeader(CArchive& ar, const wchar_t* name, const wchar_t* version, int count, const wchar_t* comment,
                  CString* loadedVersion = nullptr)
{
    // One call serves both directions. Storing returns the count it was given and loading the
    // count in the file, so a section can call it before asking which way it runs.
    if (ar.IsStoring()) {
        const CString n(std::to_wstring(count));
        ClassInf header(name, version, comment ? comment : n.GetString());
        header.SetLineCount(count);
        if (!header.Serialize(ar))
            throw CFileException(CFileException::genericException);
        return count;
    }
    ClassInf header;
    if (!header.Serialize(ar) || !header.IsName(name))
        Refuse(CArchiveException::badClass);
    // A caller that asks for the version judges it itself and may pass null for version, as
    // SerializeVarSection does; the comparison below is not reached then.
    if (loadedVersion)
        *loadedVersion = header.GetVersion();
    else if (header.VersionValue() != WinWcstod(version))
        Refuse(CArchiveException::badSchema);
    return CheckedCount(ar, WinWtoi(header.GetLineCountText().GetString()));
}

// The count goes first and each index follows as a UINT, the layout ReadIndices expects.
template <typename List> void WriteIndices(CArchive& ar, const List& list)
{
    ar.WriteCount(ULONGLONG(list.GetSize()));
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        ar << UINT(list[i]);
}

CDWordArray ReadIndices(CArchive& ar)
{
    const ULONGLONG n = ar.ReadCount();
    // An index takes four bytes, so 40 remaining bytes allow ten. Dividing the remainder instead
    // of multiplying n avoids an overflow with a huge count, and the test must come before SetSize
    // reserves memory.
    if (n > ar.BytesLeft() / 4)
        Refuse(CArchiveException::endOfFile);
    CDWordArray list;
    list.SetSize(INT_PTR(n));
    for (ULONGLONG i = 0; i < n; ++i) {
        UINT v = 0;
        ar >> v;
        list[INT_PTR(i)] = v;
    }
    return list;
}

// Returning the value lets each setter call read its own field. The calls must remain separate
// statements in file order, because every read moves the archive on.
template <typename T> T Read(CArchive& ar)
{
    T v{};
    ar >> v;
    return v;
}

} // namespace

void MaPat::SerializeVarSection(CArchive& ar)
{
    if (ar.IsStoring()) {
        SectionHeader(ar, L"MaSize", L"0.2", GetVarCount(), nullptr);
        for (const auto& v : Vars) {
            // An empty slot is written as a default record. The header has already given the full
            // count, and leaving a record out would put every later read out of step.
            const MaVarS& r = v ? *v : MaVarS();
            ar << r.GetText() << r.GetNo() << r.GetName() << r.GetValue() << r.GetDirection() << r.GetFormula();
        }
        return;
    }
    CString version;
    const int n = SectionHeader(ar, L"MaSize", nullptr, 0, nullptr, &version);
    const double value = WinWcstod(version.GetString());
    // The comparison is exact, so only these two versions are accepted and a version such as 0.15
    // is refused.
    if (value == 0.1) {
        SerializeVarSectionV01(ar, n);
        return;
    }
    if (value != 0.2)
        Refuse(CArchiveException::badSchema);
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<MaVarS>();
        r->SetText(Read<CString>(ar));
        r->SetNo(Read<int>(ar));
        r->SetName(Read<CString>(ar));
        r->SetValue(Read<double>(ar));
        r->SetDirection(Read<int>(ar));
        r->SetFormula(Read<CString>(ar));
        AppendVarS(std::move(r));
    }
}

void MaPat::SerializeVarSectionV01(CArchive& ar, int count)
{
    Log_WriteOrDelete(L"MaVarS__3", L"Ver.0.1 の書き込みはサポートしません", ar.IsStoring());
    if (ar.IsStoring())
        return;
    // Records of version 0.1 have no number between text and name. Reading them with the 0.2 loop
    // would take the start of the name for a number, so they need a loop of their own.
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<MaVarS>();
        r->SetText(Read<CString>(ar));
        r->SetName(Read<CString>(ar));
        r->SetValue(Read<double>(ar));
        r->SetDirection(Read<int>(ar));
        r->SetFormula(Read<CString>(ar));
        AppendVarS(std::move(r));
    }
}

void MaPat::SerializeVertSection(CArchive& ar)
{
    // GetVertCount() matters only when storing; on loading, n is the count from the file and the
    // vertices are appended one by one.
    const int n = SectionHeader(ar, L"MaVert", L"0.1", GetVertCount(), nullptr);
    if (ar.IsStoring()) {
        for (const auto& v : Verts) {
            const MaVert& r = v ? *v : MaVert();
            const Vector3<int> index = r.GetIndices();
            const P3 p = r.GetPosition();
            // The order here is the file format: text, number, the three references, the three
            // indices, then the position. The loading loop below must follow it field by field.
            ar << r.GetText() << r.GetNo() << r.GetRefX() << r.GetRefY() << r.GetRefZ();
            ar << index.x << index.y << index.z << p.x << p.y << p.z;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<MaVert>();
        r->SetText(Read<CString>(ar));
        r->SetNo(Read<int>(ar));
        r->SetRefX(Read<CString>(ar));
        r->SetRefY(Read<CString>(ar));
        r->SetRefZ(Read<CString>(ar));
        Vector3<int> index;
        ar >> index.x >> index.y >> index.z;
        r->SetIndices(index);
        P3 p;
        ar >> p.x >> p.y >> p.z;
        r->SetPosition(p);
        AppendVert(std::move(r));
    }
}

void MaPat::SerializeFaceSection(CArchive& ar)
{
    const int n = SectionHeader(ar, L"MaFace", L"0.1", GetFaceCount(), nullptr);
    if (ar.IsStoring()) {
        for (const auto& f : Faces) {
            const MaFace& r = f ? *f : MaFace();
            ar << r.GetText() << r.GetNo() << r.GetArcNo() << r.GetJointFlag();
            // The vertex list is the only part of a face record with a length of its own, so it
            // comes last with its own count, which ReadIndices checks against the bytes left.
            WriteIndices(ar, r.GetVertices());
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<MaFace>();
        r->SetText(Read<CString>(ar));
        r->SetNo(Read<int>(ar));
        r->SetArcNo(Read<int>(ar));
        r->SetJointFlag(Read<int>(ar));
        r->SetVertices(ReadIndices(ar));
        AppendFace(std::move(r));
    }
}

void MaPat::SerializeEdgeSection(CArchive& ar)
{
    const int n = SectionHeader(ar, L"MaEdge", L"0.1", GetEdgeCount(), nullptr);
    if (ar.IsStoring()) {
        for (const auto& e : Edges) {
            const MaEdge& r = e ? *e : MaEdge();
            ar << r.GetText() << r.GetNo() << r.GetStart() << r.GetEnd() << r.GetDispFlag()
               << BYTE(r.GetDispChar());
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<MaEdge>();
        r->SetText(Read<CString>(ar));
        r->SetNo(Read<int>(ar));
        r->SetStart(Read<int>(ar));
        r->SetEnd(Read<int>(ar));
        r->SetDispFlag(Read<int>(ar));
        // The character takes one byte in the file, so it is read as a BYTE to match the cast made
        // when storing; any other width would shift the records after it.
        r->SetDispChar(char(Read<BYTE>(ar)));
        AppendEdge(std::move(r));
    }
}

void MaPat::SerializeOtherSection(CArchive& ar)
{
    // The count is always 1 and the returned value is not used, but on loading the call still
    // refuses a section with another name or version.
    SectionHeader(ar, L"MaOthe", L"0.1", 1, L"OherInf");
    if (ar.IsStoring()) {
        ar << PartName << CutFormula << VolumeFormula;
        return;
    }
    // The section holds the three texts whatever its count says.
    ar >> PartName >> CutFormula >> VolumeFormula;
}

int MaPat::SerializeBinary(CArchive& ar)
{
    if (ar.IsStoring()) {
        FileInf header(L"K Arc B", L"0.2", L"９７／０７／２５", L"寸法の項目追加，頂点をインデックスに変更");
        if (!header.Serialize(ar))
            throw CFileException(CFileException::genericException);
    } else {
        FileInf header;
        // The value -1 stands for a header that cannot be read or has another name. It matches no
        // accepted version, so the file goes on to SerializeText.
        const double v = header.Serialize(ar) && header.IsName(L"K Arc B") ? header.VersionValue() : -1;
        if (v != 0.2 && v != 0.1 && v != 1.0)
            return SerializeText(ar);
    }
    // The sections carry no offsets and are read one after another, so this order is part of the
    // format. Each has its own version, and the variables tell 0.1 from 0.2 by their own header,
    // not by the file's.
    SerializeVarSection(ar);
    SerializeVertSection(ar);
    SerializeFaceSection(ar);
    SerializeEdgeSection(ar);
    SerializeOtherSection(ar);
    return 1;
}

int MaPat::SerializeText(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int version = ChooseSaveVersion();
        TvkSaveText text;
        // A failed export returns 0 before anything is written and leaves Version as it was;
        // StoreFile then skips its Commit.
        if (!ExportTvkText(*this, MeasuredBox(), text))
            return 0;
        // The bytes WriteTextCS writes: 932 when the text fits it losslessly.
        if (!text.inCp932)
            WriteTextCS(ar, CString(std::move(text.wide)), false);
        else
            for (const std::string& piece : text.cp932)
                if (!piece.empty())
                    ar.Write(piece.data(), static_cast<UINT>(piece.size()));
        // The version the text carries (never one the lines were not built for).
        Version = version;
        return 1;
    }
    return ReadTextForm(*this, ar, MaPatLoadParts());
}

int MaPat::Serialize(CArchive& ar)
{
    // The form is chosen by the extension of the path the archive's file reports, so whatever
    // stores through here must give its file a name first, as StoreBytes and ReplacingFile do.
    // Case does not matter: A.TVH is the archive form too.
    SetPath(ar.GetFile() ? ar.GetFile()->GetFilePath() : CString());
    if (GetExtLowerCS(Path.GetString()) == L"tvh")
        return SerializeBinary(ar);
    return SerializeText(ar);
}

bool MaPat::Load(const wchar_t* path)
{
    // The value Serialize returns is dropped, so Load gives false only for a file that cannot be
    // opened or a reader that throws.
    return LoadWith(*this, path, [this](CArchive& ar) { Serialize(ar); });
}

bool MaPat_LoadParts(MaPat& pattern, const wchar_t* path, const MaPatLoadParts& parts)
{
    return LoadWith(pattern, path, [&](CArchive& ar) {
        pattern.SetPath(ar.GetFile() ? ar.GetFile()->GetFilePath() : CString());
        // The parts apply to the text form alone; a tvh file is read whole whatever they ask for.
        if (GetExtLowerCS(pattern.GetPath().GetString()) == L"tvh")
            pattern.SerializeBinary(ar);
        else
            ReadTextForm(pattern, ar, parts);
    });
}

bool MaPat::LoadHeadOnly(const wchar_t* path)
{
    MaPatLoadParts head;
    // Switching records off makes the load a partial one in ReadTextForm, so the text is read line
    // by line.
    head.records = false;
    return MaPat_LoadParts(*this, path, head);
}

bool MaPat::StoreBytes(const wchar_t* path, std::vector<BYTE>& bytes)
{
    CMemFile memory;
    // The memory file gets the target's path because Serialize takes both the pattern's path and
    // the choice of form from it.
    memory.SetFilePath(path ? path : L"");
    int written = 0;
    {
        CArchive ar(&memory, CArchive::store, 4096);
        written = Serialize(ar);
        ar.Close();
    }
    // The archive holds up to 4096 bytes back, so the bytes are complete only after its Close.
    // They are handed over even when the result is false.
    bytes = memory.Bytes();
    return written != 0;
}

// Both branches change the pattern as a real save would: its path is set, and after a successful
// text export its version as well. The drain is used by the text form only; the bytes of a tvh are
// built whole and decoded.
bool MaPat::StoreReadBack(const wchar_t* path, std::string& utf16, const ReadBackDrain& drain)
{
    if (GetExtLowerCS(path ? path : L"") == L"tvh") {
        std::vector<BYTE> bytes;
        if (!StoreBytes(path, bytes))
            return false;
        AppendUtf16(utf16, DecodeText(bytes), ByteOrder::LittleEndian);
        return true;
    }
    // As Serialize and SerializeText store.
    SetPath(CString(path ? path : L""));
    const int version = ChooseSaveVersion();
    if (!ExportTvkReadBack(*this, MeasuredBox(), utf16, drain))
        return false;
    Version = version;
    return true;
}

namespace {

// The file a text save's archive writes to: the bytes go straight on to the
// replacement of the file at its path, opened at the first write, instead
// of a copy of the whole text held in memory first.
class ReplacingFile : public CFile {
public:
    // The name goes into the base class's own member, where Serialize finds the path through the
    // archive's file and Opened finds the target.
    explicit ReplacingFile(const CString& path) { m_strFileName = path; }

    // A failure is remembered instead of reported: once m_ok is false, later writes do nothing and
    // Commit gives false, so the caller learns of it there.
    void Write(const void* buffer, UINT count) override { m_ok = Opened() && m_file.Write(buffer, count); }
    void Flush() override {}
    // Closing must not complete the replacement, because only StoreFile knows whether the export
    // succeeded; it calls Commit as a separate step.
    void Close() override {}
    void Abort() override {}
    // The target replaced by what was written (nothing: an empty file);
    // false when it could not be.
    bool Commit() { return Opened() && m_file.Commit(); }

private:
    bool Opened()
    {
        // Opening is put off until something is to be written, so an export that fails beforehand
        // never opens the replacement.
        if (m_ok && !m_file.IsOpen())
            m_ok = m_file.Open(m_strFileName.Std());
        return m_ok;
    }

    SafeReplaceFile m_file;
    bool m_ok = true;
};

} // namespace

bool MaPat::StoreFile(const wchar_t* path)
{
    const CString name(path ? path : L"");
    if (GetExtLowerCS(name.GetString()) != L"tvh") {
        ReplacingFile file(name);
        int written = 0;
        {
            CArchive ar(&file, CArchive::store, 4096);
            written = Serialize(ar);
            // The archive must pass its last buffered bytes to file before the Commit below, or
            // the end of the text would be lost.
            ar.Close();
        }
        // A return of 0 from Serialize short-circuits the test, so a failed export is not
        // committed.
        return written != 0 && file.Commit();
    }
    std::vector<BYTE> bytes;
    // SafeReplace runs only after the whole pattern has been stored to memory. The view points
    // into bytes, which lives until the call returns.
    return StoreBytes(path, bytes) &&
           SafeReplace(name.Std(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MaPat::Save(const wchar_t* path)
{
    if (StoreFile(path))
        return true;
    LogMessageBox(CannotSaveText(path ? path : L"").c_str());
    return false;
}

bool PrependTextToFile(const wchar_t* path, const wchar_t* text)
{
    if (!path)
        return false;
    // Nothing is put between the two texts, so text must bring its own line end. The file is
    // rewritten as little-endian UTF-16 whatever encoding it had, even when text is null.
    const std::wstring whole = std::wstring(text ? text : L"") + LoadText(path);
    return SafeReplace(path, WideToUtf16(AddBOMW(whole), ByteOrder::LittleEndian));
}
