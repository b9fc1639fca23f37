// Bytes loaded as a .tvk pattern file, then evaluated and written as text:
// any text loads (no line is refused), evaluation ends, and the writer
// takes whatever was read. A load of the head alone reads the same comment
// and history, and the save read back equals the saved bytes decoded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/MaPat.h"
#include "platform/SafeReplace.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/TextEncoding.h"

namespace {

// The saved bytes read back and the read-back text of a fresh load each.
void CheckReadBack(const std::wstring& path)
{
    MaPat saved, read;
    if (!saved.Load(path.c_str()) || !read.Load(path.c_str()))
        return;
    std::vector<BYTE> bytes;
    std::string back;
    const bool stored = saved.StoreBytes(path.c_str(), bytes);
    FuzzCheck(stored == read.StoreReadBack(path.c_str(), back));
    if (stored)
        FuzzCheck(back == WideToUtf16(DecodeText(bytes), ByteOrder::LittleEndian));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring path = FuzzPath(L"fuzz.tvk");
    if (!SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    // The save's time line is the same in both saves.
    SetWallClockSource([] { return int64_t(1767323045); });
    MaPat p;
    FuzzCheck(p.Load(path.c_str()));
    MaPat head;
    FuzzCheck(head.LoadHeadOnly(path.c_str()));
    FuzzCheck(head.GetComment() == p.GetComment() && head.GetHistory() == p.GetHistory());
    CheckReadBack(path);
    p.Recalc();
    p.SetBox({P3(0, 0, 0), P3(1, 1, 1)});
    CStringArray lines;
    FuzzCheck(p.ExportText(lines) == 1);
    return 0;
}
