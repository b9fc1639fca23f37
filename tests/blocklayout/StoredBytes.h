// The bytes a record's archive form stores.
#pragma once

#include <vector>

#include "platform/Archive.h"
#include "platform/MemFile.h"

template <typename Record> std::vector<BYTE> Stored(Record& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
        ar.Close();
    }
    return file.Bytes();
}
