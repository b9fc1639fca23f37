// The colour layer table's data blocks on arbitrary bytes: the first byte
// picks the loader (text wide or narrow, 32 ints, 12 codes, a section skip
// by a count from the data; from 0xF0 on the whole section with its header);
// a load either completes within the bytes or throws the archive's
// end-of-data exception, and a short text block changes nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw2d/Layer.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

namespace {

std::vector<int> States(LayerCol& table)
{
    std::vector<int> states;
    for (int i = 0; i < 32; ++i)
        states.push_back(table.IsOnColor(i));
    return states;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size == 0)
        return 0;
    static LayerCol fresh;
    LayerCol table(fresh);
    CMemFile file(std::vector<BYTE>(data + 1, data + size));
    CArchive ar(&file, CArchive::load);
    const std::vector<int> before = States(table);
    try {
        if (data[0] >= 0xF0) {
            table.Load(ar);
            return 0;
        }
        switch (data[0] % 5) {
        case 0:
            if (!table.LoadText(ar, true))
                FuzzCheck(States(table) == before && size - 1 < 256);
            break;
        case 1:
            if (!table.LoadText(ar, false))
                FuzzCheck(States(table) == before && size - 1 < 128);
            break;
        case 2: table.LoadInts(ar); break;
        case 3: table.LoadCodes(ar); break;
        default: {
            int count = 0;
            ar >> count;
            LayerCol::SkipSection(ar, count);
            break;
        }
        }
    } catch (const CArchiveException& e) {
        FuzzCheck(e.m_cause == CArchiveException::endOfFile);
    }
    return 0;
}
