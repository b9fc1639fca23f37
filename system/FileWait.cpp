#include "system/FileWait.h"

#include "platform/Registry.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/RegAccess.h"

namespace {

// The program's path, taken once per run.
const CString& ExeName()
{
    static const CString exe = GetModulePath(nullptr);
    return exe;
}

void WriteMarker(int mode, const wchar_t* path, const wchar_t* exe)
{
    RegAccess reg;
    reg.SetInt(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_WriteMode", mode);
    reg.SetString(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_FilePath", path);
    reg.SetString(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_ExeName", exe);
}

} // namespace

// The product's registry root followed by "FileWait".
const wchar_t* FileWaitRegKey() { return L"Software\\GorvaIT\\KAVO\\KAVO\\FileWait"; }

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

int IsFileWaitWriting() { return RegAccess().GetInt(HKEY_CURRENT_USER, FileWaitRegKey(), L"Open_WriteMode", 0); }
