// The framework's file classes over POSIX descriptors: CFile with open and
// share modes, CStdioFile for text lines, CFileStatus.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/CTime.h"
#include "platform/Exceptions.h"
#include "platform/WinTypes.h"

struct CFileStatus {
    CTime m_ctime; // creation (birth) time where the file system keeps one, else modification
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0; // CFile::Attribute bits
    CString m_szFullName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCTSTR fileName, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes an open file, ignoring errors.
    virtual ~CFile();

    // FALSE when the file cannot be opened; *error (when given) then holds
    // the cause (11 for a sharing violation) and the Windows error code. An
    // existing file is found ignoring case. Without modeCreate the file must
    // exist; with it, it is created or (without modeNoTruncate) cut to 0.
    // Anything but a regular file (a folder, a FIFO, a device) is refused
    // without blocking, with the cause accessDenied.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);

    // Each throws CFileException on failure. Read returns fewer bytes only at
    // the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();

    // The full path as opened, and its file-name part.
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    BOOL GetStatus(CFileStatus& status) const;
    // FALSE when the path does not exist.
    static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);
    // Sets the non-zero modification and access times, then the attributes;
    // throws CFileException on failure.
    static void SetStatus(LPCTSTR fileName, const CFileStatus& status);
    // Each throws CFileException on failure.
    static void Rename(LPCTSTR oldName, LPCTSTR newName);
    static void Remove(LPCTSTR fileName);

    int m_hFile = hFileNull;

protected:
    // Throws a CFileException for the thread's last error.
    [[noreturn]] void ThrowLastError() const;

    CString m_strFileName;
    bool m_canRead = false;
    bool m_canWrite = false;
};

// The framework's cause code for a Windows error code.
int CauseOfWinError(DWORD winError);

// Throws CFileException with the cause of the thread's last error.
[[noreturn]] void ThrowFileException(const CString& fileName);

// Text lines over a file. In text mode (the default) lines are bytes in the
// ANSI code page with CR LF line ends; with typeBinary they are UTF-16LE
// units.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR fileName, UINT openFlags);

    BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // The next line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& line);
    // Writes the text; in text mode each LF becomes CR LF.
    virtual void WriteString(LPCTSTR text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    void Close() override;
    void Abort() override;

private:
    bool NextByte(BYTE& b);
    // Puts the file position back where the reader stands.
    void DropReadAhead();
    // The bytes up to and including the next LF (the next LF unit with
    // typeBinary); false when none is left.
    bool ReadLineBytes(std::string& bytes);

    std::string m_buf;
    size_t m_bufPos = 0;
    bool m_text = true;
};
