// The parts text reader on arbitrary file bytes, decoded as the file reader
// decodes them: no crash, no exception, no allocation beyond what the text
// holds; what it reads writes a text that reads back whole and is stable
// from the second writing on (the first may normalise numbers, counts and
// names).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "parts/PartsA.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "system/TextArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    CMemFile file(std::vector<BYTE>(data, data + size));
    CArchive ar(&file, CArchive::load);
    CString text;
    ReadTextCS(ar, text, false);

    PartsA read;
    read.FromText(text.Std());
    const std::wstring first = read.ToText();
    PartsA again;
    FuzzCheck(again.FromText(first));
    FuzzCheck(again.GetSize() == read.GetSize());
    const std::wstring second = again.ToText();
    PartsA third;
    FuzzCheck(third.FromText(second));
    FuzzCheck(third.ToText() == second);
    return 0;
}
