// The stamp (identity, size, modification time) of a file as this process last read or
// wrote it, so that a table is read again only after a change.
#pragma once

#include <string>

#include "platform/FileStamp.h"

class FileChange {
public:
    // Whether the file is missing or its identity, size or time differ from
    // the last remembered ones.
    bool Changed(const std::wstring& path) const;
    void Remember(const std::wstring& path);

private:
    FileStamp m_stamp;
};
