// A cache record that keeps a copy of a source file current by the source's
// modification time.
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/File.h"

class CacheFile {
public:
    CacheFile() = default;
    virtual ~CacheFile() = default;

    // When the path differs from the stored one: stores it and reads its
    // status (the same path keeps the status read before). Whether the
    // source has a status.
    virtual bool SetSource(const wchar_t* source);
    // With a source: true, after removing a cache whose modification time is
    // more than 5 seconds away from the source's; a missing or read-only
    // cache is left. False when the stale cache cannot be removed. Without a
    // source: a cache that is not read-only is removed; false.
    virtual bool CheckCache(const wchar_t* cache, const wchar_t* source);
    virtual bool CacheExists(const wchar_t* cache);
    // Copies the source onto the cache (overwriting) with the source's
    // modification time and without the read-only bit. False without a
    // source or cache path, or when the copy or the status change fails.
    virtual bool CopyToCache(const wchar_t* cache, const wchar_t* source);
    // Gives an existing cache the source's modification time; false without
    // a source, a cache path or a cache file.
    virtual bool CopyTimeToCache(const wchar_t* cache, const wchar_t* source);

private:
    CString m_source;
    CFileStatus m_status;
    int32_t m_valid = 0;
};
