#include "system/FileWait.h"

#include <optional>

#include "platform/Registry.h"
#include "platform/SafeReplace.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/RegAccess.h"
#include "system/SettingsLocations.h"

namespace {

// The program's path, taken once per run; never destroyed, so that a
// FileWait ending at exit still finds it.
const CString& ExeName()
{
    static const CString& exe = *new CString(GetModulePath(nullptr));
    return exe;
}

void WriteMarker(int mode, const wchar_t* path, const wchar_t* exe)
{
    RegAccess reg;
    reg.SetInt(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_WriteMode", mode);
    reg.SetString(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_FilePath", path);
    reg.SetString(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_ExeName", exe);
}

// The open of OpenRead and OpenWrite; the label and bar colour tell which.
bool OpenWithWait(const wchar_t* path, CFile& file, UINT flags, bool write)
{
    const CString p = path;
    if (p.IsEmpty())
        return false;
    if (!FileExistsW(p.Std())) {
        if (file.Open(p, flags))
            return true;
        if (!write)
            return false;
    }
    std::optional<Message> progress;
    for (int attempt = 0; attempt < 100; ++attempt) {
        CFileException error;
        if (file.Open(p, flags, &error))
            return true;
        if (error.m_cause != CFileException::sharingViolation)
            return false;
        if (!progress) {
            progress.emplace();
            const CString label = (write ? L"FileWait OpenWrite " : L"FileWait OpenRead  ") + GetFileNameCS(p);
            progress->SetTextRange(label, 100, write ? 0x0000C0 : 0x8000C0);
        }
        progress->Step();
        Sleep(100);
    }
    return false;
}

} // namespace

// The product's registry root followed by "FileWait".
const wchar_t* FileWaitRegKey()
{
    // The registry base is chosen once per process, so the key is too. Never
    // destroyed: a FileWait ending at exit still writes under it.
    static const CString& key = *new CString(GetProductRegRoot() + L"FileWait");
    return key;
}

FileWait::FileWait(const CArchive& ar)
{
    if (ar.GetFile())
        Begin(ar.GetFile()->GetFilePath(), ar.IsStoring());
}

FileWait::~FileWait()
{
    if (!m_path.IsEmpty())
        End();
}

bool FileWait::Begin(const wchar_t* path, bool write)
{
    m_path = path;
    if (m_path.IsEmpty())
        return false;
    if (write && FileExistsW(m_path.Std()))
        WriteMarker(1, m_path, ExeName());
    return true;
}

void FileWait::End()
{
    WriteMarker(0, L"", L"");
    m_path.Empty();
}

bool FileWait::OpenRead(const wchar_t* path, CFile& file, UINT flags) { return OpenWithWait(path, file, flags, false); }
bool FileWait::OpenWrite(const wchar_t* path, CFile& file, UINT flags) { return OpenWithWait(path, file, flags, true); }

int IsFileWaitWriting() { return RegAccess().GetInt(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_WriteMode", 0); }

bool ReplaceFileWaitingStream::Open(const std::wstring& path)
{
    if (FileExistsW(path) &&
        !FileWait::OpenWrite(path.c_str(), m_held, CFile::modeReadWrite | CFile::shareExclusive))
        return false;
    return m_out.Open(path);
}

bool ReplaceFileWaitingStream::Commit() { return m_out.IsOpen() && m_out.Commit(); }

bool ReplaceFileWaiting(const std::wstring& path, std::string_view bytes)
{
    ReplaceFileWaitingStream stream;
    return stream.Open(path) && stream.Write(bytes) && stream.Commit();
}
