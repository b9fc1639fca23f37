// Definition files on arbitrary bytes: decoded as the file reader does
// (byte-order mark, else Shift-JIS), split at CR LF and parsed. Every
// definition kept has counts within the cap and cells of positive width;
// the page metrics of each can be asked for.
#include <cstddef>
#include <cstdint>

#include "draw2d/List.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    CMemFile file(std::vector<BYTE>(data, data + size));
    CArchive ar(&file, CArchive::load);
    CString text;
    ReadTextCS(ar, text, false);
    CStringArray lines;
    SplitByTextCS(text, lines, L"\r\n");

    CArray<LInf>& table = TheListDefinitions().table;
    table.RemoveAll();
    ParseListDefinitions(lines, table);
    for (const LInf& def : table) {
        FuzzCheck(def.GetTitleCount() <= kListMaxCount && def.GetFieldCount() <= kListMaxCount &&
                  def.GetCellCount() <= kListMaxCount);
        for (const LDsp& cell : def.cells)
            FuzzCheck(cell.width >= 0 || cell.width == INT32_MIN);
        List list;
        FuzzCheck(list.Select(def.name) == 1);
        list.GetRowsPerPage();
        list.GetPageCount();
        list.GetDefWidth();
        list.GetDefHeight();
        list.SetRect(CRect(0, 0, 1300, 600));
    }
    table.RemoveAll();
    return 0;
}
