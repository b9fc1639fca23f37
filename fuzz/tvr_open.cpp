// Layout files of any bytes through the layout's loader, both forms: the
// load ends with its messages, never with a crash, a hang or an allocation
// a count from the file sized. The layout read then goes through the
// operations that follow its references and codes: the reference check and
// repair, the display data and the look-up of the parts' patterns.
#include <cstddef>
#include <cstdint>

#include "blocklayout/BlockLay.h"
#include "fuzz/common/FuzzEnv.h"
#include "system/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    static const std::wstring path = FuzzPath(L"fuzz.tvr");
    if (!WriteFileBytes(path, ByteVec(data, data + size)))
        return 0;
    BlockLay layout;
    if (layout.Open(path.c_str()))
        layout.CheckFileInf();
    FuzzCheck(layout.GetPartCount() >= 0);
    const int checked = layout.CheckVertices();
    FuzzCheck(checked == 0 || checked == 1);
    FuzzCheck(layout.MakeDisplayData() == 1);
    // Codes from the file are looked up as patterns, never used as paths.
    CStringArray missing;
    FuzzCheck(layout.GetMissingPatterns(missing) == 1);
    return 0;
}
