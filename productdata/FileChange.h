// The size and modification time of a file as this process last read or
// wrote it, so that a table is read again only after a change.
#pragma once

#include <cstdint>
#include <string>

class FileChange {
public:
    // Whether the file is missing or its size or time differ from the last
    // remembered ones.
    bool Changed(const std::wstring& path) const;
    void Remember(const std::wstring& path);

private:
    uint64_t m_size = UINT64_MAX;
    int64_t m_mtime = 0;
};
