/*
 * A negative size from GetFileStamp counts as changed, whatever stamp was remembered before.
 */
#include "productdata/FileChange.h"

bool FileChange::Changed(const std::wstring& path) const
{
    const FileStamp now = GetFileStamp(path);
    return now.size < 0 || !(now == m_stamp);
}

void FileChange::Remember(const std::wstring& path)
{
    m_stamp = GetFileStamp(path);
}
