// BDocCSV::ReadText on arbitrary file bytes (any encoding the detection
// picks), then ParseLines, the quoting writer and the text table; the first
// byte picks the separator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/MemFile.h"
#include "productdata/BDocCSV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CMemFile file(std::vector<BYTE>(data + 1, data + size));
    BDocCSV doc;
    doc.SetSeparator(data[0] & 1 ? L"," : L",;\t");
    try {
        CArchive ar(&file, CArchive::load, 4096);
        FuzzCheck(doc.ReadText(ar) == 1);
    } catch (const CException&) {
        return 0;
    }
    FuzzCheck(doc.ParseLines() == 1);
    FuzzCheck(doc.GetRowCount() + (doc.GetHeaderRow() ? 1 : 0) == doc.GetLines().GetSize());
    CStringArray table;
    doc.ToTextTable(table);
    doc.FormatLines();
    return 0;
}
