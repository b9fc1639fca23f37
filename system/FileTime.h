// A file's time stamps: read, formatted, copied and set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CString.h"
#include "platform/CTime.h"

// The access and modification times of one path, read at construction (0
// when the path has no status), and setters for them. The stored times are
// not refreshed after a change.
class F_Time {
public:
    explicit F_Time(const std::wstring& path);
    virtual ~F_Time() = default;

    virtual bool IsError() const { return m_error != 0; }
    virtual std::wstring GetPath() const { return m_path; }
    // Sets both times; false, with the error number kept, when the platform
    // refuses.
    virtual bool SetTimes(int64_t accessTime, int64_t modTime);
    // The new access time with the stored modification time.
    virtual bool SetATime(int64_t accessTime) { return SetTimes(accessTime, m_mtime); }
    // The stored access time with the new modification time.
    virtual bool SetMTime(int64_t modTime) { return SetTimes(m_atime, modTime); }

    int64_t GetATime() const { return m_atime; }
    int64_t GetMTime() const { return m_mtime; }
    int GetError() const { return m_error; }

private:
    int64_t m_atime = 0;
    int64_t m_mtime = 0;
    std::wstring m_path;
    int m_error = 0;
};

// The modification time; now when the path has no status.
CTime FileModTime(const wchar_t* path);
// The modification time; 0 when the path has no status.
CTime FileModTimeOrZero(const wchar_t* path);
// FileModTime as local time "%Y%m%d.%H%M%S".
CString FileTimeStamp(const wchar_t* path);
// Sets the access time (0: now), keeping the modification time; false when
// the path has no status or the platform refuses.
bool TouchAccessTime(const wchar_t* path, int64_t time = 0);
// Gives the target the source's modification time, keeping the target's
// access time; false when either has no status or the platform refuses.
bool CopyModTime(const wchar_t* target, const wchar_t* source);
// False unless both files exist; else CopyModTime.
bool CopyModTimeIfExist(const wchar_t* target, const wchar_t* source);
