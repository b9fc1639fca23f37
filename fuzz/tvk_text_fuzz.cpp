// Bytes loaded as a .tvk pattern file, then evaluated and written as text:
// any text loads (no line is refused), evaluation ends, and the writer
// takes whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/MaPat.h"
#include "platform/SafeReplace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring path = FuzzPath(L"fuzz.tvk");
    if (!SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    MaPat p;
    FuzzCheck(p.Load(path.c_str()));
    p.Recalc();
    p.SetBox({P3(0, 0, 0), P3(1, 1, 1)});
    CStringArray lines;
    FuzzCheck(p.ExportText(lines) == 1);
    return 0;
}
