// The file and section headers on arbitrary bytes: the first byte picks
// ParseRecord of a zero-filled record, Read at a position, or Search with a
// step from the data. No read leaves the file past its end, a failed read
// leaves it where it began or (after a short read) no further than the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw2d/FileInf.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/MemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size < 2)
        return 0;
    const uint8_t op = data[0];
    const uint8_t arg = data[1];
    std::vector<BYTE> bytes(data + 2, data + size);
    switch (op % 5) {
    case 0: {
        std::vector<uint8_t> record(256, 0);
        std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 256), record.begin());
        ClassInf c;
        c.ParseRecord(record.data());
        FileInf f;
        f.ParseRecord(record.data());
        break;
    }
    case 1:
    case 2: {
        CMemFile file(bytes);
        const ULONGLONG start = std::min<ULONGLONG>(arg, file.GetLength());
        file.Seek(LONGLONG(start), CFile::begin);
        const int ok = op % 5 == 1 ? ClassInf().Read(file) : FileInf().Read(file);
        FuzzCheck(file.GetPosition() <= file.GetLength());
        if (!ok)
            FuzzCheck(file.GetPosition() >= start);
        break;
    }
    default: {
        CMemFile file(bytes);
        FileInf f;
        if (!f.Search(file, int(arg) - 64))
            FuzzCheck(file.GetPosition() == 0);
        else
            FuzzCheck(file.GetPosition() <= file.GetLength());
        f.IsCompoundFile(file);
        break;
    }
    }
    return 0;
}
