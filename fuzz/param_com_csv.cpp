// The user's file of registered common dimensions, arbitrary bytes: what it
// gives is written, read and written again to lines that then stay the
// same (the first writing may still turn a text's commas into blanks), and
// the formulas recalculate.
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

// The lines of a set read from lines.
CStringArray Rewritten(const CStringArray& lines, int count)
{
    ParamBL set;
    set.ReadCSVLines(lines);
    FuzzCheck(set.GetCount() == count);
    return Lines(set);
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
    const CStringArray second = Rewritten(Lines(set), set.GetCount());
    const CStringArray third = Rewritten(second, set.GetCount());
    FuzzCheck(third.GetSize() == second.GetSize());
    for (int i = 0; i < second.GetSize(); ++i)
        FuzzCheck(third[i] == second[i]);
    set.Recalc();
    return 0;
}
