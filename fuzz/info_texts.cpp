// The information texts and icon names of files on arbitrary bytes: the
// first byte picks the file's type, the rest is the file (and, for the
// layout types, the item file beside it after the first 0xFF byte). Every
// text is framed, and every icon name comes from the rules' set.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "productdata/DocI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wchar_t* const types[] = {L"tvk", L"tvr", L"twn", L"tpg", L"tga", L"stl", L"upt",
                                           L"qew", L"tfd", L"txf", L"tje", L"tgw", L"txt"};
    if (size < 1)
        return 0;
    const std::wstring ext = types[data[0] % std::size(types)];
    const uint8_t* begin = data + 1;
    const uint8_t* end = data + size;
    const uint8_t* cut = std::find(begin, end, uint8_t(0xFF));
    const bool layout = ext == L"tvr" || ext == L"twn";
    const std::wstring path = WriteFuzzInput((L"f." + ext).c_str(), begin, layout ? cut - begin : end - begin);
    if (path.empty())
        return 0;
    if (layout && cut != end)
        WriteFuzzInput(L"f.tpg", cut + 1, end - cut - 1);
    const CString text = DocIFile(path.c_str()).GetInfoText();
    FuzzCheck(text.Find((L"f." + ext).c_str()) == 0);
    const CString name = DocI_KAVO_GetIconName(path.c_str());
    FuzzCheck(name.IsEmpty() || name.Left(5) == L"ICON_");
    DocI_QEW_ReadHeader(path.c_str());
    DocIFile(path.c_str()).GetGenericInfoText();
    return 0;
}
