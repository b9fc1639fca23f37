/*
 * Keeps a cached copy in step with its source by modification time. The check and copy methods go
 * through SetSource first, which stores the path, status and validity they then read. CheckCache
 * removes an outdated copy but makes no new one; CopyToCache does that.
 */
#include "system/CacheFile.h"

#include "system/FileTime.h"
#include "system/Files.h"

namespace {

constexpr int64_t kSameTimeSeconds = 5;

bool IsReadOnly(const wchar_t* path) { return (GetFileAttrCS(path) & CFile::readOnly) != 0; }

} // namespace

bool CacheFile::SetSource(const wchar_t* source)
{
    const CString path = source ? source : L"";
    // A new object stores an empty path, so a null or empty source matches it and gives false
    // without a status read.
    if (path != m_source) {
        m_source = path;
        m_status = CFileStatus{};
        m_valid = CFile::GetStatus(path, m_status) ? 1 : 0;
    }
    return m_valid != 0;
}

bool CacheFile::CheckCache(const wchar_t* cache, const wchar_t* source)
{
    if (!SetSource(source)) {
        if (CacheExists(cache) && !IsReadOnly(cache)) {
            try {
                CFile::Remove(cache);
            } catch (const CFileException&) {
                // A cache that cannot go is left for the next check.
            }
        }
        return false;
    }
    if (!CacheExists(cache) || IsReadOnly(cache))
        return true;
    CFileStatus cached;
    if (!CFile::GetStatus(cache, cached))
        return true;
    // Cache minus source in seconds: 1000 against 1005 gives -5 and the cache stays, 1000 against
    // 1006 gives -6 and it is removed.
    const int64_t diff = cached.m_mtime.GetTime() - m_status.m_mtime.GetTime();
    if (diff <= kSameTimeSeconds && diff >= -kSameTimeSeconds)
        return true;
    try {
        CFile::Remove(cache);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CacheFile::CacheExists(const wchar_t* cache) { return FileExists(cache); }

bool CacheFile::CopyToCache(const wchar_t* cache, const wchar_t* source)
{
    if (!SetSource(source) || !cache || !*cache)
        return false;
    if (!CopyFileW(m_source, cache, FALSE))
        return false;
    CFileStatus copied;
    if (!CFile::GetStatus(cache, copied))
        return false;
    // With the source's time on the copy, the next CheckCache finds no difference. The read-only
    // bit goes because CheckCache never removes a read-only cache.
    copied.m_mtime = m_status.m_mtime;
    copied.m_atime = CTime(); // 0 leaves the access time as it is
    copied.m_attribute &= static_cast<BYTE>(~CFile::readOnly);
    try {
        CFile::SetStatus(cache, copied);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CacheFile::CopyTimeToCache(const wchar_t* cache, const wchar_t* source)
{
    if (!SetSource(source) || !cache || !*cache || !CacheExists(cache))
        return false;
    return CopyModTime(cache, source);
}
