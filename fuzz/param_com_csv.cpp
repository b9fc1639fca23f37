// The user's file of registered common dimensions, arbitrary bytes: every
// entry it gives is written and read again to the same lines, and the
// formulas recalculate.
#include <cstddef>
#include <cstdint>
#include <string>

#include "blocklayout/ParamBL.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/File.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

namespace {

void WriteFile(const std::wstring& path, const uint8_t* data, size_t size)
{
    CFile file;
    FuzzCheck(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite) != 0);
    file.Write(data, UINT(size));
    file.Close();
}

CStringArray Lines(const ParamBL& set)
{
    CStringArray lines;
    set.MakeCSVLines(lines);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring folder = FuzzPath(L"master") + L"\\";
    static const bool ready = CreateFoldersCS(folder.c_str());
    (void)ready;
    // Set on every run: other targets of a replay may change it.
    SetUser_Master(folder.c_str());
    WriteFile(ParamBL::ParamComPath().GetString(), data, size);

    ParamBL set;
    FuzzCheck(set.LoadParamCom() == 1);
    // Once written, the entries read back to the very same lines.
    const CStringArray first = Lines(set);
    ParamBL again;
    again.ReadCSVLines(first);
    FuzzCheck(again.GetCount() == set.GetCount());
    const CStringArray second = Lines(again);
    FuzzCheck(second.GetSize() == first.GetSize());
    for (int i = 0; i < first.GetSize(); ++i)
        FuzzCheck(second[i] == first[i]);
    set.Recalc();
    return 0;
}
