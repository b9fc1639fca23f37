// Bytes loaded as a .tvh pattern archive: the load ends with the pattern
// read or refused (and then empty), allocating no more than the bytes can
// fill; what loaded is written, read back and written again alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/MaPat.h"
#include "platform/SafeReplace.h"
#include "platform/SysPath.h"
#include "system/TextFiles.h"

namespace {

std::string FileBytes(const std::wstring& path)
{
    const ByteVec bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring path = FuzzPath(L"fuzz.tvh");
    static const std::wstring again = FuzzPath(L"again.tvh");
    static const std::wstring twice = FuzzPath(L"twice.tvh");
    if (!SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    MaPat p;
    if (!p.Load(path.c_str())) {
        FuzzCheck(p.GetVarCount() + p.GetVertCount() + p.GetFaceCount() + p.GetEdgeCount() == 0);
        return 0;
    }
    // A file without the archive header was read as text.
    if (p.GetCompCount() + p.GetSizPCount() + p.GetMejiCount() != 0 || !p.GetHistory().IsEmpty())
        return 0;
    FuzzCheck(p.Save(again.c_str()));
    MaPat back;
    FuzzCheck(back.Load(again.c_str()));
    FuzzCheck(back.Save(twice.c_str()));
    FuzzCheck(FileBytes(again) == FileBytes(twice));
    return 0;
}
