// A master file's text through the row class the first byte picks (the
// base, classifications, types, goods, materials, units): the header's
// columns, every row, the texts written back, the sort, the list table and
// the lookups. No crash or runaway allocation on any text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Utf8.h"
#include "productdata/Masters.h"
#include "productdata/iDocCSV.h"

namespace {

std::unique_ptr<Masters> TableOf(uint8_t pick)
{
    switch (pick % 6) {
    case 0: return std::make_unique<Masters>();
    case 1: return std::make_unique<MastersA>();
    case 2: return std::make_unique<MastersC>();
    case 3: return std::make_unique<MastersG>();
    case 4: return std::make_unique<MastersM>();
    default: return std::make_unique<MastersU>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzHome();
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::unique_ptr<Masters> table = TableOf(data[0]);
    CStringArray lines;
    for (auto& record : SplitCSVRecords(text, L","))
        lines.Add(CString(std::move(record)));
    table->SetLines(lines);
    FuzzCheck(table->ParseLines() == 1);
    // Data rows at positions 1.. (position 0 empty); a header alone gives none.
    FuzzCheck(table->GetRowCount() == (lines.GetSize() <= 1 ? 0 : lines.GetSize()));
    table->Reindex();
    for (Master* row : table->Rows()) {
        FuzzCheck(table->FindByCode(row->GetCode()) != nullptr || row->GetCode().IsEmpty());
        row->RowText();
    }
    table->LinesFromRowTexts();
    std::vector<std::vector<CString>> cells;
    table->ToTable(cells);
    table->Sort();
    table->Select(L"0");
    table->Lookup(L"1");
    MasterColumnsOf(text.c_str());
    ParseMasterColor(text.c_str());
    return 0;
}
