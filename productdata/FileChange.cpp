#include "productdata/FileChange.h"

#include "system/Files.h"

bool FileChange::Changed(const std::wstring& path) const
{
    const F_Stat status(path);
    return status.IsError() || status.GetSize() != m_size || status.GetMTime() != m_mtime;
}

void FileChange::Remember(const std::wstring& path)
{
    const F_Stat status(path);
    m_size = status.IsError() ? UINT64_MAX : status.GetSize();
    m_mtime = status.IsError() ? 0 : status.GetMTime();
}
