// The archive's reads on arbitrary bytes: strings in both layouts, element
// counts, lines, raw blocks and numbers, in an order the input picks, until
// the data ends. Every read either succeeds within the bytes left or throws
// the end-of-data exception; a string read stores and loads back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

namespace {

template <class S> void CheckStoresBack(const S& s)
{
    CMemFile file;
    {
        CArchive out(&file, CArchive::store, 128);
        out << s;
        out.Close();
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load, 128);
    S back;
    in >> back;
    FuzzCheck(back == s);
}

// One read of the kind op names; the bytes it took stay within what was left.
void ReadOne(CArchive& ar, BYTE op)
{
    const ULONGLONG left = ar.BytesLeft();
    switch (op % 8) {
    case 0: {
        CString s;
        ar >> s;
        FuzzCheck(ULONGLONG(s.GetLength()) <= left);
        CheckStoresBack(s);
        break;
    }
    case 1: {
        CStringA s;
        ar >> s;
        FuzzCheck(ULONGLONG(s.GetLength()) <= left);
        CheckStoresBack(s);
        break;
    }
    case 2:
        ar.ReadCount();
        break;
    case 3: {
        CString line;
        ar.ReadString(line);
        FuzzCheck(ULONGLONG(line.GetLength()) <= left);
        break;
    }
    case 4: {
        BYTE block[300];
        const UINT want = 1 + op % 200u;
        FuzzCheck(ar.Read(block, want) == std::min<ULONGLONG>(want, left));
        break;
    }
    case 5: {
        double d;
        float f;
        ar >> d >> f;
        break;
    }
    case 6: {
        WORD w;
        int i;
        ar >> w >> i;
        break;
    }
    default: {
        ULONGLONG u;
        wchar_t c;
        ar >> c >> u;
        break;
    }
    }
    FuzzCheck(ar.BytesLeft() <= left);
}

} // namespace

// The first byte gives the buffer size and the number of op bytes that
// follow; the rest is the archive's data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size < 1)
        return 0;
    const size_t ops = std::min<size_t>(1 + data[0] % 16, size - 1);
    const BYTE* op = data + 1;
    CMemFile file(std::vector<BYTE>(data + 1 + ops, data + size));
    CArchive ar(&file, CArchive::load, 128 << (data[0] >> 6));
    try {
        for (size_t n = 0; n < 1000 && ar.BytesLeft() > 0; ++n)
            ReadOne(ar, op[n % ops]);
    } catch (const CArchiveException& e) {
        FuzzCheck(e.m_cause == CArchiveException::endOfFile);
    }
    return 0;
}
