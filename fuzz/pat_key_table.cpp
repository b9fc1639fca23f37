// The legacy key table from an arbitrary key file: at most (size - 256) / 20
// records are taken whatever the header claims, and lookups stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/PatFile.h"
#include "platform/SafeReplace.h"
#include "platform/SysPath.h"
#include "system/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring folder = [] {
        const std::wstring drive = FuzzPath(L"drive_c");
        CreateFolders(drive + L"\\kavomast\\patblock");
        setenv("QUELT_DRIVE_C", ToSysPath(drive).c_str(), 1);
        return drive;
    }();
    if (!SafeReplace(folder + L"\\kavomast\\patblock\\PatKey", std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    UnloadPatKeyTable();
    if (!LoadPatKeyTable())
        return 0;
    PatKeyRecord record{};
    for (int key : {0, 1, 23, -1, 0x7FFF})
        if (FindPatKey(key, &record))
            FuzzCheck(key != 0 && int16_t(record[0] | (record[1] << 8)) == key);
    return 0;
}
