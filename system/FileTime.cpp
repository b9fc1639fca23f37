/*
 * Reads, formats, copies and sets the access and modification times of files. The class keeps the
 * two times it read at construction and sets them through _wutime64, while the free functions work
 * on CFile status records. TouchAccessTime and CopyModTime first read the target's status, then
 * pass the new time together with a zero for the time that is to stay.
 */
#include "system/FileTime.h"

#include <cerrno>

#include "platform/File.h"
#include "platform/FileTimes.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/TimeText.h"

F_Time::F_Time(const std::wstring& path) : m_path(path)
{
    m_atime = F_Stat(path).GetATime();
    m_mtime = F_Stat(path).GetMTime();
}

bool F_Time::SetTimes(int64_t accessTime, int64_t modTime)
{
    const __utimbuf64 times{accessTime, modTime};
    if (_wutime64(m_path.c_str(), &times) == 0)
        return true;
    // IsError tests only for a non-zero number, so EINVAL is kept when errno holds 0 after a
    // failure.
    m_error = errno ? errno : EINVAL;
    return false;
}

CTime FileModTime(const wchar_t* path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status) ? status.m_mtime : CTime(Time64Now());
}

CTime FileModTimeOrZero(const wchar_t* path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status) ? status.m_mtime : CTime(0);
}

CString FileTimeStamp(const wchar_t* path)
{
    return CString(TimeToText(FileModTime(path).GetTime(), L"%Y%m%d.%H%M%S"));
}

namespace {

// Sets the non-zero times of the status onto the path, keeping the others.
bool SetTimesOf(const wchar_t* path, CFileStatus& status, CTime accessTime, CTime modTime)
{
    status.m_atime = accessTime;
    status.m_mtime = modTime;
    try {
        CFile::SetStatus(path, status);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace

bool TouchAccessTime(const wchar_t* path, int64_t time)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return false;
    // Because 0 asks for the current time, the epoch itself cannot be set here.
    return SetTimesOf(path, status, CTime(time ? time : Time64Now()), CTime(0));
}

bool CopyModTime(const wchar_t* target, const wchar_t* source)
{
    CFileStatus from, to;
    if (!CFile::GetStatus(source, from) || !CFile::GetStatus(target, to))
        return false;
    return SetTimesOf(target, to, CTime(0), from.m_mtime);
}

bool CopyModTimeIfExist(const wchar_t* target, const wchar_t* source)
{
    if (!FileExists(target) || !FileExists(source))
        return false;
    return CopyModTime(target, source);
}
