// The table's record and field splits and both row parses on arbitrary
// text: no crash or runaway allocation; every record and field is a piece
// of the text; the writers and the sort run on what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Utf8.h"
#include "productdata/iDocCSV.h"

namespace {

// A row class with two known columns and the rest kept as extra values.
class FuzzRow : public iDocCSV1 {
public:
    int ColumnOf(const std::wstring& title) override { return title == L"Key" ? 1 : title == L"Value" ? 2 : 0; }
    bool SetField(const std::wstring& value, int code) override
    {
        if (code == 1)
            m_key = value;
        else if (code == 2)
            m_value = value;
        else
            AppendExtraValueString(value);
        return true;
    }
    std::wstring HeaderLine() override { return L"Key,Value"; }
    std::wstring DataLine() override { return m_key + L"," + m_value; }
    std::wstring GetKey() override { return m_key; }

private:
    std::wstring m_key, m_value;
};

class FuzzTable : public iDocCSV {
public:
    iDocCSV1* NewRow() override { return new FuzzRow; }
};

size_t TotalSize(const std::vector<std::wstring>& pieces)
{
    size_t n = 0;
    for (const auto& p : pieces)
        n += p.size();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::wstring separators = data[0] % 2 ? L"," : L",;\t";
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::vector<std::wstring> records = SplitCSVRecords(text, separators);
    FuzzCheck(TotalSize(records) <= text.size());
    for (const auto& record : records)
        FuzzCheck(TotalSize(SplitCSVFields(record, separators)) <= record.size());

    iDocCSV raw;
    raw.SetSeparator(separators);
    raw.SetLines(records);
    FuzzCheck(raw.ParseRows());
    FuzzCheck(records.empty() ? raw.GetHeaderRow() == nullptr : raw.GetRowCount() + 1 == records.size());
    raw.BuildAlignedLines();
    raw.BuildGrid();
    raw.BuildCSVLines();

    FuzzTable typed;
    typed.SetSeparator(separators);
    typed.SetLines(records);
    FuzzCheck(typed.ParseTypedRows());
    typed.SortRows();
    typed.FindRow(L"k");
    typed.BuildLinesFromRows();
    typed.MeasureColumns();
    return 0;
}
