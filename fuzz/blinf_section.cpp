// The placed-part section over arbitrary bytes, chosen by the first byte:
// even, the rest as UTF-8 lines (split at CR LF) through ImportCSV from line
// 0; odd, the rest as an archive through the member form. Neither may read
// more records than there are lines, and a section written again reads
// back into as many records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "blocklayout/BLInf.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/Utf8.h"
#include "system/StrToolsCS.h"

namespace {

void CheckWrittenAgain(const BLInf& parts)
{
    CStringArray lines;
    parts.ExportCSV(lines);
    BLInf again;
    FuzzCheck(again.ImportCSV(lines, 0) == int(lines.GetSize()) - 1);
    FuzzCheck(again.GetPartCount() == int(lines.GetSize()) - 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size == 0)
        return 0;
    BLInf parts;
    if (data[0] % 2 == 0) {
        const std::wstring text = Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        CStringArray lines;
        SplitByTextCS(text.c_str(), lines, L"\r\n");
        const int count = parts.ImportCSV(lines, 0);
        FuzzCheck(count >= 0 && count <= int(lines.GetSize()));
        FuzzCheck(parts.GetPartCount() <= int(lines.GetSize()));
    } else {
        CMemFile file(std::vector<BYTE>(data + 1, data + size));
        CArchive ar(&file, CArchive::load);
        try {
            parts.Serialize(ar);
        } catch (const CException&) {
            return 0;
        }
        // Each record takes a line, and each line a byte at least.
        FuzzCheck(size_t(parts.GetPartCount()) <= size);
    }
    CheckWrittenAgain(parts);
    return 0;
}
