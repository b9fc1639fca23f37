/*
 * Carries out the framework's file calls on POSIX descriptors and reports failures as exceptions
 * built from the thread's last error. Open turns the flags into an OpenRequest, resolves the name,
 * gets a descriptor from OpenShared and records the read and write rights that later calls check.
 * When a system call fails, its errno is first stored as a Windows error code, which
 * CauseOfWinError then maps to a cause. CStdioFile adds a read-ahead buffer for lines, so its
 * descriptor can stand past the reader; raw reads, writes and seeks first call DropReadAhead to
 * bring the two together.
 */
#include "platform/File.h"
#include "platform/SysTime.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/FileApi.h"
#include "platform/FileShare.h"
#include "platform/LastError.h"
#include "platform/PathResolve.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"

namespace {

ShareMode ShareOf(UINT flags)
{
    ShareMode s;
    const UINT access = flags & 3;
    s.read = access != CFile::modeWrite;
    s.write = access != CFile::modeRead;
    // The share flags are values of one field, not separate bits: shareDenyRead (0x30) contains
    // the bits of shareDenyWrite (0x20), so they must be compared whole. shareCompat is 0 and
    // lands in the default, which denies both.
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: s.denyWrite = true; break;
    case CFile::shareDenyRead: s.denyRead = true; break;
    case CFile::shareDenyNone: break;
    default: s.denyRead = s.denyWrite = true; break; // exclusive and compatibility
    }
    return s;
}

CTime BirthTime(const std::string& sys, const struct stat& st)
{
    struct statx sx;
    // statx can succeed without a birth time, so the returned mask must be checked before
    // stx_btime is used.
    if (statx(AT_FDCWD, sys.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return CTime(sx.stx_btime.tv_sec);
    return CTime(st.st_mtim.tv_sec);
}

void FillStatus(CFileStatus& status, const std::string& sys, const struct stat& st, const CString& fullName)
{
    status.m_ctime = BirthTime(sys, st);
    status.m_mtime = CTime(st.st_mtim.tv_sec);
    status.m_atime = CTime(st.st_atim.tv_sec);
    status.m_size = S_ISDIR(st.st_mode) ? 0 : ULONGLONG(st.st_size);
    // A plain file reports FILE_ATTRIBUTE_NORMAL; masking it off gives 0, which equals
    // CFile::normal. SetStatus turns that 0 back.
    status.m_attribute = BYTE(FileAttributesOf(sys, st) & ~FILE_ATTRIBUTE_NORMAL);
    status.m_szFullName = fullName;
}

} // namespace

CTime CTime::GetCurrentTime() { return CTime(Time64Now()); }

int CauseOfWinError(DWORD winError)
{
    switch (winError) {
    case ERROR_SUCCESS: return CFileException::none;
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return CFileException::accessDenied;
    case ERROR_INVALID_HANDLE: return CFileException::invalidFile;
    case ERROR_CURRENT_DIRECTORY: return CFileException::removeCurrentDir;
    case ERROR_NEGATIVE_SEEK: return CFileException::badSeek;
    case ERROR_GEN_FAILURE: return CFileException::hardIO;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL: return CFileException::diskFull;
    case ERROR_HANDLE_EOF: return CFileException::endOfFile;
    default: return CFileException::genericException;
    }
}

void ThrowFileException(const CString& fileName)
{
    // The code is read once, so the cause and the stored error number describe the same failure.
    const DWORD code = GetLastError();
    throw CFileException(CauseOfWinError(code), static_cast<LONG>(code), fileName.Std());
}

CFile::CFile(LPCTSTR fileName, UINT openFlags)
{
    // Virtual calls made during construction stay in this class, so a derived class needs its own
    // opening constructor, as CStdioFile has.
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        throw e;
}

CFile::~CFile()
{
    if (m_hFile != hFileNull)
        close(m_hFile);
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    // Lets go of a file that is still open, so a failed Open leaves the object closed rather than
    // on its former file.
    Abort();
    const std::wstring name = fileName ? fileName : L"";
    OpenRequest req;
    req.share = ShareOf(openFlags);
    req.create = (openFlags & modeCreate) != 0;
    // Truncation needs modeCreate: 0x1000 cuts an existing file to 0, 0x3000 (with modeNoTruncate)
    // keeps its contents.
    req.truncate = req.create && !(openFlags & modeNoTruncate);
    std::string sys;
    int fd = -1;
    if (name.empty())
        SetLastError(ERROR_PATH_NOT_FOUND);
    else if (req.create)
        fd = OpenShared(ResolvePathForCreate(name), req);
    else if (ResolveExistingPath(name, sys))
        fd = OpenShared(sys, req);
    else
        SetLastError(MissingPathError(sys));
    if (fd < 0) {
        if (error)
            *error = CFileException(CauseOfWinError(GetLastError()), static_cast<LONG>(GetLastError()), name);
        return FALSE;
    }
    // Handle, name and rights are set only once the open has succeeded; after a failure
    // m_strFileName still holds the earlier name.
    m_hFile = fd;
    m_strFileName = FullProgramPath(name);
    m_canRead = req.share.read;
    m_canWrite = req.share.write;
    return TRUE;
}

void CFile::ThrowLastError() const { ThrowFileException(m_strFileName); }

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    if (m_hFile == hFileNull || !m_canRead) {
        SetLastError(m_hFile == hFileNull ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
        ThrowLastError();
    }
    UINT done = 0;
    // A single read may return less than asked, so the loop goes on until count is reached or read
    // returns 0 at the end of the file. A signal (EINTR) only repeats the call.
    while (done < count) {
        const ssize_t n = read(m_hFile, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastErrorFromErrno();
            ThrowLastError();
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_hFile == hFileNull || !m_canWrite) {
        SetLastError(m_hFile == hFileNull ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
        ThrowLastError();
    }
    UINT done = 0;
    while (done < count) {
        const ssize_t n = write(m_hFile, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 is reported as a full disk; going round again could loop forever.
        if (n <= 0) {
            SetLastError(n == 0 ? ERROR_DISK_FULL : ErrnoToWinError(errno));
            ThrowLastError();
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // A value other than begin or current counts as end.
    const int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    const off_t pos = lseek(m_hFile, offset, whence);
    if (pos < 0) {
        // lseek answers EINVAL for a position before the start of the file, which callers then see
        // as the cause badSeek.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrnoToWinError(errno));
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (fstat(m_hFile, &st) != 0) {
        SetLastErrorFromErrno();
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    // m_canWrite is also false on a closed file, so that case ends here with accessDenied too.
    if (!m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        ThrowLastError();
    }
    if (ftruncate(m_hFile, static_cast<off_t>(newLength)) != 0) {
        SetLastErrorFromErrno();
        ThrowLastError();
    }
}

ULONGLONG CFile::GetPosition() const
{
    const off_t pos = lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0) {
        SetLastErrorFromErrno();
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(pos);
}

void CFile::Flush()
{
    // fsync gives EINVAL for a descriptor that does not support syncing, which is not treated as a
    // failure. A closed or read-only file has nothing to flush.
    if (m_hFile != hFileNull && m_canWrite && fsync(m_hFile) != 0 && errno != EINVAL) {
        SetLastErrorFromErrno();
        ThrowLastError();
    }
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    const int rc = close(m_hFile);
    // The handle is cleared before a possible throw, so the destructor cannot close the same
    // descriptor number again, which by then might belong to another file.
    m_hFile = hFileNull;
    m_canRead = m_canWrite = false;
    if (rc != 0 && errno != EINTR) {
        SetLastErrorFromErrno();
        ThrowLastError();
    }
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        close(m_hFile);
    m_hFile = hFileNull;
    m_canRead = m_canWrite = false;
}

CString CFile::GetFileName() const
{
    const std::wstring& p = m_strFileName.Std();
    const size_t cut = p.find_last_of(L"\\/");
    // For C:\dir\a.txt the last separator is at 6 and the result is a.txt; a name without a
    // separator is returned whole.
    return CString(cut == std::wstring::npos ? p : p.substr(cut + 1));
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    struct stat st;
    std::string sys;
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0)
        return FALSE;
    // Size, modification and access times come from the open descriptor; the system path is needed
    // for the birth time and the attributes.
    ResolveExistingPath(m_strFileName.Std(), sys);
    FillStatus(status, sys, st, m_strFileName);
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status)
{
    std::string sys;
    struct stat st;
    // The exact name first: one call when it exists, the lookup ignoring
    // case only when it does not.
    const bool exact = fileName && *fileName && stat((sys = ToSysPath(fileName)).c_str(), &st) == 0;
    if (!exact && (!fileName || !*fileName || !ResolveExistingPath(fileName, sys) || stat(sys.c_str(), &st) != 0)) {
        status = CFileStatus();
        return FALSE;
    }
    FillStatus(status, sys, st, CString(FullProgramPath(fileName)));
    return TRUE;
}

void CFile::SetStatus(LPCTSTR fileName, const CFileStatus& status)
{
    std::string sys;
    if (!ResolveExistingPath(fileName ? fileName : L"", sys)) {
        SetLastError(MissingPathError(sys));
        ThrowFileException(fileName);
    }
    // UTIME_OMIT leaves a stamp as it is, so a zero CTime means "do not change". The creation time
    // in m_ctime is not applied.
    const struct timespec times[2] = {
        {status.m_atime.GetTime(), status.m_atime.GetTime() ? 0 : UTIME_OMIT},
        {status.m_mtime.GetTime(), status.m_mtime.GetTime() ? 0 : UTIME_OMIT},
    };
    if (utimensat(AT_FDCWD, sys.c_str(), times, 0) != 0) {
        SetLastErrorFromErrno();
        ThrowFileException(fileName);
    }
    const DWORD current = GetFileAttributesW(fileName);
    // With 0 mapped to FILE_ATTRIBUTE_NORMAL, a status taken from a plain file and set back
    // compares equal, and the attributes are not written.
    const DWORD wanted = status.m_attribute ? status.m_attribute : FILE_ATTRIBUTE_NORMAL;
    if (current != wanted && !SetFileAttributesW(fileName, wanted))
        ThrowFileException(fileName);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName)
{
    // The exception names the old path, even when the new one caused the failure.
    if (!MoveFileW(oldName, newName))
        ThrowFileException(oldName);
}

void CFile::Remove(LPCTSTR fileName)
{
    if (!DeleteFileW(fileName))
        ThrowFileException(fileName);
}

// ---- CStdioFile

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags)
{
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        throw e;
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    // Bytes buffered from an earlier file must not show up as lines of the new one. Text mode
    // depends on typeBinary alone; typeText is not looked at.
    m_buf.clear();
    m_bufPos = 0;
    m_text = !(openFlags & typeBinary);
    return CFile::Open(fileName, openFlags, error);
}

bool CStdioFile::NextByte(BYTE& b)
{
    if (m_bufPos == m_buf.size()) {
        m_buf.resize(4096);
        // The buffer shrinks to the bytes really read, so empty means end of file. The call must
        // name CFile::Read: the override would run DropReadAhead and clear the buffer being
        // filled.
        m_buf.resize(CFile::Read(m_buf.data(), static_cast<UINT>(m_buf.size())));
        m_bufPos = 0;
        if (m_buf.empty())
            return false;
    }
    b = static_cast<BYTE>(m_buf[m_bufPos++]);
    return true;
}

void CStdioFile::DropReadAhead()
{
    // With 4096 bytes buffered and 10 consumed, ahead is 4086, and seeking back by that puts the
    // descriptor at the reader's position. With nothing ahead no seek is made.
    const size_t ahead = m_buf.size() - m_bufPos;
    m_buf.clear();
    m_bufPos = 0;
    if (ahead)
        CFile::Seek(-static_cast<LONGLONG>(ahead), current);
}

bool CStdioFile::ReadLineBytes(std::string& bytes)
{
    bytes.clear();
    const size_t unit = m_text ? 1 : 2;
    BYTE b;
    while (NextByte(b)) {
        bytes += static_cast<char>(b);
        const size_t n = bytes.size();
        // In UTF-16LE the test runs only at even sizes and needs the pair 0A 00, so U+010A (0A 01)
        // or a 0A in a high byte does not end the line.
        if (n % unit == 0 && bytes[n - unit] == '\n' && (unit == 1 || bytes[n - 1] == 0))
            break;
    }
    // An empty line still carries its LF here, so it differs from the end of the file. A last line
    // without LF is returned as it is.
    return !bytes.empty();
}

BOOL CStdioFile::ReadString(CString& line)
{
    std::string bytes;
    if (!ReadLineBytes(bytes)) {
        line.Empty();
        return FALSE;
    }
    std::wstring text;
    if (m_text) {
        // The LF goes first, then one CR before it: "abc\r\n" becomes "abc". The second check for
        // empty covers a line of LF alone.
        if (bytes.back() == '\n')
            bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        text = AnsiToWide(bytes);
    } else {
        if (bytes.size() >= 2 && bytes[bytes.size() - 2] == '\n' && bytes.back() == 0)
            bytes.resize(bytes.size() - 2);
        text = Utf16ToWide(bytes, ByteOrder::LittleEndian);
    }
    line = CString(text);
    return TRUE;
}

void CStdioFile::WriteString(LPCTSTR text)
{
    std::wstring s = text ? text : L"";
    std::string bytes;
    if (m_text) {
        std::wstring crlf;
        // "a\nb" becomes "a\r\nb". Text that already holds CR LF would get a second CR, so callers
        // pass a bare LF.
        for (wchar_t c : s) {
            if (c == L'\n')
                crlf += L'\r';
            crlf += c;
        }
        bytes = WideToAnsi(crlf);
    } else {
        bytes = WideToUtf16(s, ByteOrder::LittleEndian);
    }
    // Goes through the virtual Write, which drops the read-ahead, so the text lands where the
    // reader stands.
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    DropReadAhead();
    return CFile::Read(buffer, count);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    DropReadAhead();
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    // Needed above all for seeks from current: with the descriptor at 4096 and the reader at 10,
    // moving by 5 must end at 15, not 4101.
    DropReadAhead();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    // Subtracts the unread bytes without moving the descriptor: 4096 - (4096 - 10) gives 10.
    return CFile::GetPosition() - (m_buf.size() - m_bufPos);
}

void CStdioFile::Close()
{
    // The read-ahead is discarded without seeking back, as the descriptor is about to go away.
    m_buf.clear();
    m_bufPos = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    // CFile::Open reaches this through its virtual Abort call, so buffer and descriptor are reset
    // together on a reopen.
    m_buf.clear();
    m_bufPos = 0;
    CFile::Abort();
}
