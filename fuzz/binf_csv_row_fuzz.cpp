// The part-information row reader over arbitrary rows (UTF-8) under the
// real header's codes: it stores any fields without harm, and the row the
// part then writes keeps its 243 fields and reads back into the same row.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/BInfColumns.h"
#include "pattern/DaverErf.h"
#include "platform/Utf8.h"
#include "system/StrToolsCS.h"

namespace {

int FieldCount(const CString& row)
{
    // The reader's own split: quoted runs stay whole.
    CStringArray fields;
    SplitCS(row, fields, L"\n\r,\t");
    return int(fields.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const CWordArray codes = [] {
        CWordArray c;
        BInfCsvColumnCodes(GetBInfLinkColumns(), c);
        return c;
    }();
    const std::wstring row = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    DaverErf part;
    FuzzCheck(part.ImportCsvRow(row.c_str(), codes) == 1);
    const CString written = part.ExportCsvRow();
    FuzzCheck(FieldCount(written) == 243);
    DaverErf again;
    again.ImportCsvRow(written, codes);
    const CString rewritten = again.ExportCsvRow();
    FuzzCheck(FieldCount(rewritten) == 243);
    DaverErf third;
    third.ImportCsvRow(rewritten, codes);
    FuzzCheck(third.ExportCsvRow() == rewritten);
    return 0;
}
