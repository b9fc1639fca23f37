/*
 * Reads, orders, searches and writes master tables kept as comma-separated text. The header line
 * is turned into column numbers, each data line is cut into fields, and SetColumn of the row
 * stores a field or keeps it as extra text that RowText writes back. An index from code to row
 * serves the lookups and is rebuilt after rows are read, sorted or removed. Public operations take
 * the table's lock, while the Unlocked methods expect the caller to hold it. Saving needs a backup
 * first, and the file's modification time decides whether ReadIfNeeded reads again.
 */
#include "productdata/Masters.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>

#include "calc/ExpText.h"
#include "draw2d/List.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/SysInfo.h"
#include "productdata/Master_S.h"
#include "productdata/TextureCopy.h"
#include "productdata/iDocCSV.h"
#include "productdata/iDocText.h"
#include "system/DiskInfo.h"
#include "system/EnvKAVO.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/SafeCopy.h"
#include "system/StrTools.h"
#include "system/TimeText.h"

namespace {

constexpr const wchar_t* kFieldBreaks = L",\t\r\n";

// The position plus one is the column number used by ColumnsOfKind and the SetColumn switches:
// 種別コード is 3, 材質コード is 5. A name put in the middle would shift the later numbers, so new names
// belong at the end.
const wchar_t* const kColumnNames[] = {
    L"分類コード", L"分類名",   L"種別コード", L"種別名",     L"材質コード", L"材質名",   L"商品コード", L"商品名",
    L"単位コード", L"単位名",   L"販売単価",   L"仕入原価",   L"加工費単価", L"加工費原価", L"加工費",     L"色",
    L"色１",       L"色２",     L"色３",       L"色４",       L"テクスチャ", L"材質産地", L"材質特徴",
};

// In double quotes when it holds a comma, a TAB or a blank.
CString Q(const CString& text)
{
    return text.FindOneOf(L",\t ") >= 0 ? L"\"" + text + L"\"" : text;
}

CString Num(int32_t value) { return CString(std::to_wstring(value)); }
// Written as unsigned, so a stored -1 goes out as 4294967295, which ParseMasterColor turns back
// into -1.
CString Color(int32_t value) { return CString(std::to_wstring(static_cast<uint32_t>(value))); }
CString Grouped(int32_t value) { return GroupDigits(Num(value), 3, ','); }

// 0 stands for a file whose status cannot be had; IsUpToDate does not accept it as current.
int64_t MastersFileStamp(const wchar_t* path)
{
    const F_Stat status(path);
    return status.IsError() ? 0 : status.GetMTime();
}

// A setting read once per run.
int OncePerRun(const wchar_t* section, const wchar_t* key, int def)
{
    // Nothing is cached here; the callers keep the result in a static local, so a changed setting
    // takes effect at the next start of the program.
    return EnvKAVO_GetInt(section, key, def);
}

std::vector<CString> SplitUnquoted(const CString& line, bool unquote)
{
    std::vector<CString> cells;
    for (auto& field : SplitCSVFields(line.Std(), kFieldBreaks))
        cells.emplace_back(unquote ? UnquoteOnceW(field) : field);
    return cells;
}

// ---- once-per-run backups ----

struct MasterBackups {
    // Guards the two fields below and is held while files are copied, so a second save waits until
    // the run's backups are finished.
    std::mutex mutex;
    bool done = false;
    std::set<std::wstring> failed; // lower-case paths whose backup failed
};

MasterBackups& Backups()
{
    static MasterBackups backups;
    return backups;
}

std::wstring Lower(const std::wstring& text)
{
    std::wstring out = text;
    for (auto& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The file copied into its rescue folder + "%Y%m%d\%H%M%S"; an existing
// copy of that name is kept.
bool BackupMasterFile(const std::wstring& file)
{
    const CString rescue = RescuePathCS(file.c_str(), 1);
    // Without a rescue path the backup counts as failed, and MasterBackedUp then refuses the
    // overwrite.
    if (rescue.IsEmpty())
        return false;
    const std::wstring folder = rescue.Std() + NowToText(L"%Y%m%d\\%H%M%S");
    return CreateFolders(folder) && CopyFileKeepExisting(file, AddLastSep(folder, L'\\') + GetFileName(file));
}

void BackupAllMasters(MasterBackups& b)
{
    const CString folder = GetUser_Master();
    CStringArray files;
    GetFileList(folder, &files, L"*.tgw", true);
    for (int i = 0; i < files.GetSize(); ++i)
        if (!BackupMasterFile(files[i].Std()))
            b.failed.insert(Lower(files[i].Std()));
    DiskInfo disk(folder);
    // MastersM::CopyTextures does nothing unless this folder exists, so creating it for a network
    // drive is what turns the texture copying on there.
    if (disk.GetDriveType() == DRIVE_REMOTE)
        CreateFolders(TempTextureFolder().Std());
}

// Whether the file may be overwritten: the run's backups were made and the
// file's own backup did not fail (it is tried again).
bool MasterBackedUp(const std::wstring& path)
{
    MasterBackups& b = Backups();
    std::lock_guard<std::mutex> guard(b.mutex);
    if (!b.done) {
        // Set before the copying, so the full pass is not repeated when some files fail; those are
        // remembered by path and retried one at a time below.
        b.done = true;
        BackupAllMasters(b);
    }
    const auto failed = b.failed.find(Lower(path));
    // A path outside the failed set passes: either its copy was made, or the pass did not list it,
    // as with a file created later in the run.
    if (failed == b.failed.end())
        return true;
    if (!BackupMasterFile(path))
        return false;
    b.failed.erase(failed);
    return true;
}

} // namespace

void ResetMasterBackups()
{
    MasterBackups& b = Backups();
    std::lock_guard<std::mutex> guard(b.mutex);
    b.done = false;
    b.failed.clear();
}

// ---- column helpers ----

int MasterColumnOf(const CString& name)
{
    for (size_t i = 0; i < std::size(kColumnNames); ++i)
        if (name == kColumnNames[i])
            return static_cast<int>(i) + 1;
    // With 0 a row's SetColumn falls through to KeepExtra, so the data of an unknown column is
    // kept.
    return 0;
}

std::vector<int> MasterColumnsOf(const CString& header)
{
    const std::wstring& text = header.Std();
    // Separators outside quotes, as the fields are cut.
    size_t count = 1;
    // A, "B,C", D without the blanks has two separators outside quotes and so gives three columns.
    wchar_t quote = 0;
    bool fieldStart = true;
    for (const wchar_t c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == L',' || c == L'\t') {
            ++count;
        } else if (fieldStart && (c == L'"' || c == L'\'')) {
            quote = c;
        }
        // A quote opens a quoted field only at the field's start; in the middle of a field it is
        // plain text.
        fieldStart = !quote && (c == L',' || c == L'\t' || c == L'\r' || c == L'\n');
    }
    // Positions for which the split returns no name keep 0, the unknown column.
    std::vector<int> columns(count, 0);
    const std::vector<CString> names = SplitUnquoted(header, true);
    for (size_t i = 0; i < names.size() && i < count; ++i)
        columns[i] = MasterColumnOf(names[i]);
    return columns;
}

int32_t ParseMasterInt(const CString& text) { return static_cast<int32_t>(ParseMasterColor(text)); }

// Skips blanks and TABs, takes one sign and reads digits up to the first other character: "-5"
// gives -5, "12abc" gives 12, "1,200" gives 1 and empty text gives 0. The result is the low 32
// bits of the value, so unsigned colours above the int32_t range come out negative.
int32_t ParseMasterColor(const CString& text)
{
    const std::wstring& t = text.Std();
    size_t i = 0;
    while (i < t.size() && (t[i] == L' ' || t[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
        negative = t[i++] == L'-';
    uint64_t value = 0;
    for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i)
        value = value * 10 + static_cast<uint64_t>(t[i] - L'0'); // wraps for absurd lengths, never traps
    if (negative)
        value = 0 - value;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

bool BeginsWith(const CString& text, const CString& prefix)
{
    return text.Std().compare(0, prefix.Std().size(), prefix.Std()) == 0 && text.GetLength() >= prefix.GetLength();
}

// ---- Master ----

Master::Master(const Master& other) : BDocCSV1(other), m_code(other.m_code), m_name(other.m_name) {}

Master& Master::operator=(const Master& other)
{
    // Without this test Clear would empty the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    m_extra.Empty();
    BDocCSV1::operator=(other);
    m_code = other.m_code;
    m_name = other.m_name;
    return *this;
}

CString Master::RowText() { return m_code + L"," + Q(m_name) + m_extra; }

int Master::AddToList(List& list)
{
    list.AddItem(m_code);
    list.AddItem(m_name);
    return 1;
}

int Master::SetCode(const CString& text)
{
    m_code = text;
    return 1;
}

int Master::SetName(const CString& text)
{
    m_name = text;
    return 1;
}

int Master::SetColumn(const CString&, int) { return 1; }

// Each kept field brings its own leading comma, so m_extra can be appended to a line directly: the
// fields x and y z give ,x,"y z".
void Master::KeepExtra(const CString& text) { m_extra += L"," + Q(text); }

int Master::CodeLength()
{
    int def = 0;
    switch (Kind()) {
    case L'A': def = 1; break;
    case L'C': def = 4; break;
    case L'G': def = 1; break;
    case L'M': def = 3; break;
    case L'U': def = 1; break;
    default: break;
    }
    // The setting's key ends in the kind's letter, for example CodeLen_Master_M with 3 as the
    // default; a kind not listed above defaults to 0.
    return EnvKAVO_GetInt(L"Master", CString(L"CodeLen_Master_") + Kind(), def);
}

int Master::ParseLine(const CString& line, const std::vector<int>& columns)
{
    const std::vector<CString> fields = SplitUnquoted(line, true);
    // Fields beyond the header's columns are dropped; columns the line does not reach keep the
    // row's initial values.
    for (size_t i = 0; i < fields.size() && i < columns.size(); ++i)
        SetColumn(fields[i], columns[i]);
    return 1;
}

// ---- code and name rows ----

namespace {

struct CodeNameColumns {
    int code;
    const wchar_t* header;
};

// The name column directly follows the code column, so only the code's number is held: kind C
// gives 3 and SetColumn takes 4 as the name. Letters other than A and C get the unit columns.
CodeNameColumns ColumnsOfKind(wchar_t kind)
{
    switch (kind) {
    case L'A': return {1, L"分類コード,分類名"};
    case L'C': return {3, L"種別コード,種別名"};
    default: return {9, L"単位コード,単位名"};
    }
}

} // namespace

CString MasterCodeName::HeaderText() { return ColumnsOfKind(Kind()).header; }

int MasterCodeName::SetColumn(const CString& text, int column)
{
    const int code = ColumnsOfKind(Kind()).code;
    if (column == code)
        return SetCode(text);
    if (column == code + 1)
        return SetName(text);
    KeepExtra(text);
    return 1;
}

// ---- MasterG ----

CString MasterG::HeaderText() { return L"種別コード,材質コード,商品コード,商品名,単位コード,販売単価,加工費,仕入原価"; }

// The names of type, material and unit are left out because RowParsed looks them up again on
// reading. The order of the fields has to follow HeaderText, since a reader assigns fields by
// their position under the header.
CString MasterG::RowText()
{
    return m_code + L"," + m_materialCode + L"," + m_goodsCode + L"," + Q(m_goodsName) + L"," + m_unitCode + L"," +
           Num(m_salePrice) + L"," + Num(m_processingCost) + L"," + Num(m_purchaseCost) + m_extra;
}

int MasterG::AddToList(List& list)
{
    for (const CString& cell : {m_code, m_name, m_materialCode, m_materialName, m_goodsCode, m_goodsName, m_unitCode,
                                m_unitName, Grouped(m_salePrice), Grouped(m_processingCost), Grouped(m_purchaseCost)})
        list.AddItem(cell);
    return 1;
}

int MasterG::SetColumn(const CString& text, int column)
{
    switch (column) {
    case 3: return SetCode(text);
    case 5: return SetMaterialCode(text);
    case 7: return SetGoodsCode(text);
    case 8: return SetGoodsName(text);
    case 9: return SetUnitCode(text);
    case 11: m_salePrice = ParseMasterInt(text); return 1;
    case 15: m_processingCost = ParseMasterInt(text); return 1;
    case 12: m_purchaseCost = ParseMasterInt(text); return 1;
    // Columns 4, 6 and 10, the type, material and unit names, also end here: a file that has them
    // keeps them as extra text, while the name members are filled from the other tables.
    default: KeepExtra(text); return 1;
    }
}

void MasterG::AssignFrom(const Master& other)
{
    // Master's assignment copies only the shared part, so the cast chooses the full copy when the
    // source is a MasterG. From another kind only that shared part is taken and the goods fields
    // stay as they were.
    if (const auto* g = dynamic_cast<const MasterG*>(&other))
        *this = *g;
    else
        Master::operator=(other);
}

int MasterG::SetMaterialCode(const CString& text) { m_materialCode = text; return 1; }
int MasterG::SetGoodsCode(const CString& text) { m_goodsCode = text; return 1; }
int MasterG::SetGoodsName(const CString& text) { m_goodsName = text; return 1; }
int MasterG::SetUnitCode(const CString& text) { m_unitCode = text; return 1; }
int MasterG::SetUnitName(const CString& text) { m_unitName = text; return 1; }
int MasterG::SetMaterialName(const CString& text) { m_materialName = text; return 1; }

// ---- MasterM ----

CString MasterM::HeaderText()
{
    return L"材質コード,材質名,販売単価,仕入原価,加工費単価,加工費原価,色,色１,色２,色３,色４,テクスチャ,材質産地,材質特徴";
}

CString MasterM::RowText()
{
    CString line = m_code + L"," + Q(m_name);
    for (int32_t v : {m_salePrice, m_purchaseCost, m_processingPrice, m_processingCost})
        line += L"," + Num(v);
    // 色 repeats the first colour ahead of 色１ to 色４, so the line has five colour fields, matching
    // HeaderText.
    line += L"," + Color(m_colors[0]);
    for (int32_t c : m_colors)
        line += L"," + Color(c);
    return line + L"," + Q(m_texture) + L"," + Q(m_origin) + L"," + Q(m_feature) + m_extra;
}

int MasterM::AddToList(List& list)
{
    for (const CString& cell : {m_code, m_name, Grouped(m_salePrice), Grouped(m_purchaseCost), Grouped(m_processingPrice),
                                Grouped(m_processingCost)})
        list.AddItem(cell);
    return 1;
}

int MasterM::SetColumn(const CString& text, int column)
{
    switch (column) {
    case 5: return SetCode(text);
    case 6: return SetName(text);
    case 11: m_salePrice = ParseMasterInt(text); return 1;
    case 12: m_purchaseCost = ParseMasterInt(text); return 1;
    case 13: m_processingPrice = ParseMasterInt(text); return 1;
    case 14: m_processingCost = ParseMasterInt(text); return 1;
    // 色 sets all the colours at once and the numbered columns then overwrite them singly. A file
    // with 色 alone therefore gets equal colours, and 色 has to stand before the numbered columns
    // for those to count.
    case 16: std::fill(std::begin(m_colors), std::end(m_colors), ParseMasterColor(text)); return 1;
    case 17: case 18: case 19: case 20: m_colors[column - 17] = ParseMasterColor(text); return 1;
    case 21: m_texture = text; return 1;
    case 22: m_origin = text; return 1;
    case 23: m_feature = text; return 1;
    default: KeepExtra(text); return 1;
    }
}

void MasterM::AssignFrom(const Master& other)
{
    if (const auto* m = dynamic_cast<const MasterM*>(&other))
        *this = *m;
    else
        Master::operator=(other);
}

// ---- Masters: rows and index ----

void Masters::ClearTable()
{
    SetModified(0);
    ClearLines();
    ClearRows();
    // The selection and the index hold bare pointers to rows, so they must be emptied together
    // with the rows.
    m_selection.clear();
    m_index.clear();
    // A zero stamp makes the next ReadIfNeeded read the file again.
    m_stamp = 0;
}

int Masters::Clear()
{
    ClearTable();
    return 1;
}

// Entries that are null or not a Master are left out, so a position in the result can be lower
// than the one in m_rows.
std::vector<Master*> Masters::Rows() const
{
    std::vector<Master*> rows;
    rows.reserve(m_rows.size());
    for (const auto& row : m_rows)
        if (auto* master = dynamic_cast<Master*>(row.get()))
            rows.push_back(master);
    return rows;
}

// A row's SetCode does not touch the index; the row stays under its old code until the next
// rebuild.
void Masters::Reindex()
{
    m_index.clear();
    for (Master* row : Rows())
        m_index.emplace(row->GetCode(), row);
}

Master* Masters::GetRowByNumber(int number) const
{
    // Numbers count from 0 over the data rows. When the first entry is null it is skipped, so
    // number 0 is entry 1; otherwise it is entry 0.
    const int skip = !m_rows.empty() && !m_rows.front() ? 1 : 0;
    return number < 0 ? nullptr : dynamic_cast<Master*>(GetRow(number + skip));
}

int Masters::RemoveRow(int number)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const int skip = !m_rows.empty() && !m_rows.front() ? 1 : 0;
    // With four entries of which the first is null, the numbers 0 to 2 are accepted.
    if (number < 0 || number >= GetRowCount() - skip)
        return 0;
    SetModified(1);
    Master* gone = GetRowByNumber(number);
    // The pointer has to leave the selection before DeleteRow, or the selection would go on naming
    // a row that no longer exists; Reindex does the same for the index.
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), gone), m_selection.end());
    DeleteRow(number + skip);
    Reindex();
    return 1;
}

int Masters::AppendRow(Master* row)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    SetModified(1);
    InsertRow(GetRowCount(), row);
    // No other row moves, so one new index entry is enough. A null row is inserted but not
    // indexed.
    if (row)
        m_index.emplace(row->GetCode(), row);
    return 1;
}

// ---- Masters: lookups ----

CString Masters::Lookup(const CString& code) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // The order of the tests decides the answer: an empty index gives the "no master" text even
    // for an empty code, then an empty code gives empty text, and only a code that is not found
    // gives 未登録.
    if (m_index.empty())
        return L"マスタが存在しない";
    if (code.IsEmpty())
        return L"";
    const auto found = m_index.find(code);
    return found == m_index.end() ? CString(L"未登録") : found->second->GetName();
}

// The row stays the table's own; the pointer must not be used after that row is removed or the
// table is cleared or read again.
Master* Masters::FindByCode(const CString& code) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (code.IsEmpty())
        return nullptr;
    const auto found = m_index.find(code);
    return found == m_index.end() ? nullptr : found->second;
}

// An empty prefix selects every row. The selection lasts until the rows are sorted, cleared or
// parsed again.
int Masters::Select(const CString& prefix)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_selection.clear();
    for (Master* row : Rows())
        if (BeginsWith(row->GetCode(), prefix))
            m_selection.push_back(row);
    return 1;
}

Master* Masters::GetSelected(int index) const
{
    if (index < 0 || index >= GetRowCount() || static_cast<size_t>(index) >= m_selection.size())
        return nullptr;
    return m_selection[static_cast<size_t>(index)];
}

bool Masters::FillList(const wchar_t* layout, List& list)
{
    list.Clear();
    if (!list.Select(layout))
        return false;
    for (Master* row : m_selection)
        row->AddToList(list);
    return true;
}

int Masters::ToTable(std::vector<std::vector<CString>>& table) const
{
    static const bool unquote = OncePerRun(L"Master", L"DelQuotM", 1) != 0;
    // Entry 0 is the header and number + 1 the data row. GetRowCount includes a null first entry,
    // so in that case the last entry of the table stays empty.
    table.assign(static_cast<size_t>(GetRowCount()) + 1, {});
    size_t headerCount = 0;
    for (int number = 0; number < GetRowCount(); ++number) {
        Master* row = GetRowByNumber(number);
        if (!row)
            continue;
        // The header text comes from the first row found, so a table without rows also has no
        // header.
        if (table[0].empty()) {
            table[0] = SplitUnquoted(row->HeaderText() + m_headerSuffix, unquote);
            headerCount = table[0].size();
        }
        std::vector<CString>& cells = table[static_cast<size_t>(number) + 1];
        cells = SplitUnquoted(row->RowText(), unquote);
        // Master_S::LayOut adds cells one after another, so a short row is filled up with empty
        // cells; a longer one is left as it is.
        if (cells.size() < headerCount)
            cells.resize(headerCount);
    }
    return 1;
}

// ---- Masters: order ----

bool Masters::Less(const Master& a, const Master& b) const { return CompareUTF16(a.GetCode().Std(), b.GetCode().Std()) < 0; }

int Masters::FindInsertPos(const std::vector<Master*>& sorted, const Master* row) const
{
    if (!row)
        return -1;
    // The row goes before the first one that is greater, hence after its equals: A in A, A, B
    // gives 2. When none is greater the result is -1, the same as for a null row.
    for (size_t i = 0; i < sorted.size(); ++i)
        if (Less(*row, *sorted[i]))
            return static_cast<int>(i);
    return -1;
}

int Masters::Sort()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return SortUnlocked();
}

int Masters::SortUnlocked()
{
    std::vector<std::unique_ptr<BDocCSV1>> rows;
    // Only Master rows are moved over. A null first entry is dropped when m_rows is replaced, and
    // row numbers then equal entry positions.
    for (auto& row : m_rows)
        if (dynamic_cast<Master*>(row.get()))
            rows.push_back(std::move(row));
    // FindInsertPos's insertion in one stable sort.
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
        // The filter above makes the casts valid.
        return Less(static_cast<const Master&>(*a), static_cast<const Master&>(*b));
    });
    m_rows = std::move(rows);
    m_selection.clear();
    Reindex();
    return 1;
}

bool MastersG::Less(const Master& a, const Master& b) const
{
    static const bool goodsFirst = OncePerRun(L"Master", L"MastersG_Sort_CGM", 0) != 0;
    const auto& ga = static_cast<const MasterG&>(a);
    const auto& gb = static_cast<const MasterG&>(b);
    int c = CompareUTF16(ga.GetTypeCode().Std(), gb.GetTypeCode().Std());
    const CString ka[2] = {ga.GetMaterialCode(), ga.GetGoodsCode()};
    const CString kb[2] = {gb.GetMaterialCode(), gb.GetGoodsCode()};
    for (int k = 0; c == 0 && k < 2; ++k) {
        // The type code has been compared already; k then runs over material and goods, or over
        // goods and material when the setting is on. With equal types, material 2 goods 9 comes
        // before material 3 goods 1 by default and after it with goods first.
        const int i = goodsFirst ? 1 - k : k;
        c = CompareUTF16(ka[i].Std(), kb[i].Std());
    }
    return c < 0;
}

// ---- Masters: files ----

CString Masters::GetFileName() const { return GetUser_Master() + FileTitle(); }

// The times are compared for equality, so an older file put in place is read too. The stamp of a
// missing file is 0, so reading it is tried at every call.
bool Masters::IsUpToDate() const { return m_stamp != 0 && MastersFileStamp(GetFileName()) == m_stamp; }

int Masters::ReadIfNeeded() { return IsUpToDate() ? 1 : Read(GetFileName()); }

int Masters::ReadDefault()
{
    // Only this way of reading can sort; ReadIfNeeded goes through Read and leaves the file's
    // order.
    static const bool sortOnRead = OncePerRun(L"Master", L"Masters_Read_Sort", 0) != 0;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    ClearTable();
    const CString path = GetFileName();
    m_stamp = MastersFileStamp(path);
    if (!Load(path)) {
        Reindex();
        return 0;
    }
    if (sortOnRead)
        SortUnlocked();
    Reindex();
    return 1;
}

int Masters::Read(const wchar_t* path)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return ReadUnlocked(path);
}

int Masters::ReadUnlocked(const wchar_t* path)
{
    ClearTable();
    // Taken before the file is opened, so that a write during the reading leaves a different time
    // on the file and ReadIfNeeded reads again.
    m_stamp = MastersFileStamp(path);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        // An archive error is logged and the result is still 1. The stamp stays set, so
        // ReadIfNeeded does not try again until the file's time changes.
        LogMessage((CString(L"Masters::Read  unreadable  ") + path).GetString());
    }
    Reindex();
    return 1;
}

int Masters::Save(const wchar_t* path)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return SaveUnlocked(path);
}

int Masters::SaveUnlocked(const wchar_t* path)
{
    // Dropped first, so after a refused or failed save the table counts as out of date, and the
    // next ReadIfNeeded replaces the rows in memory with those of the file.
    m_stamp = 0;
    if (!MasterBackedUp(path ? path : L"")) {
        LogMessage((CString(L"Masters::Save  no backup, not saved  ") + path).GetString());
        return 0;
    }
    const int result = BDoc_Serial::Save(path);
    // The new time is taken over so that the table's own write does not cause another reading.
    if (result)
        m_stamp = MastersFileStamp(path);
    return result;
}

// ---- Masters: text ----

int Masters::FormatLines() { return LinesFromRowTexts(); }

int Masters::ParseLines()
{
    ClearRows();
    m_selection.clear();
    if (m_lines.GetSize() == 0)
        return 1;
    const std::vector<int> columns = MasterColumnsOf(m_lines[0]);
    {
        // The header line is parsed as a row as well, so its unknown names collect as extra text
        // in the same order as the extra fields of the data rows. In the units table the header
        // 単位コード,単位名,備考 gives the columns 9, 10 and 0 and the suffix ,備考.
        std::unique_ptr<Master> header(NewMaster());
        header->ParseLine(m_lines[0], columns);
        m_headerSuffix = header->GetExtra();
        InsertHeaderRow(header.release());
    }
    BeforeParse();
    for (int i = 1; i < m_lines.GetSize(); ++i) {
        Master* row = NewMaster();
        row->ParseLine(m_lines[i], columns);
        // Comes after ParseLine because MastersG needs the row's codes to look up its names.
        RowParsed(*row);
        InsertRow(i, row);
    }
    Reindex();
    return 1;
}

// ---- MastersG ----

void MastersG::BeforeParse()
{
    // Called for the reading alone: the lookups in RowParsed use the tables as they are, so
    // without this the names could be missing or old.
    Master_S& set = GetMaster_S();
    set.GetMastersC();
    set.GetMastersM();
    set.GetMastersU();
}

void MastersG::RowParsed(Master& row)
{
    auto& goods = static_cast<MasterG&>(row);
    Master_S& set = GetMaster_S();
    // An empty code leaves the name unset, while a code the other table lacks gets the lookup's
    // text 未登録 as its name.
    if (!goods.GetTypeCode().IsEmpty())
        goods.SetName(set.LookupTypeName(goods.GetTypeCode()));
    if (!goods.GetMaterialCode().IsEmpty())
        goods.SetMaterialName(set.LookupMaterialName(goods.GetMaterialCode()));
    if (!goods.GetUnitCode().IsEmpty())
        goods.SetUnitName(set.LookupUnitName(goods.GetUnitCode()));
}

namespace {

// Each argument is a prefix: type 1 also fits 12, and an empty argument fits every row.
// SelectByCodes uses that to leave a code open; FindByCodes turns empty codes away.
bool GoodsMatch(const MasterG& row, const CString& type, const CString& material, const CString& goods)
{
    return BeginsWith(row.GetTypeCode(), type) && BeginsWith(row.GetMaterialCode(), material) &&
           BeginsWith(row.GetGoodsCode(), goods);
}

} // namespace

MasterG* MastersG::FindByCodes(const CString& type, const CString& material, const CString& goods) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (m_index.empty() || type.IsEmpty() || material.IsEmpty() || goods.IsEmpty())
        return nullptr;
    // The first fit in table order wins, and a prefix is enough: for goods code 1, a row with 10
    // standing before the row with 1 is the one returned.
    for (const auto& row : m_rows) {
        auto* g = dynamic_cast<MasterG*>(row.get());
        if (g && GoodsMatch(*g, type, material, goods))
            return g;
    }
    return nullptr;
}

CString MastersG::LookupGoodsName(const CString& type, const CString& material, const CString& goods) const
{
    {
        // The inner block releases the lock before FindByCodes takes it again, because one thread
        // must not lock a std::shared_mutex twice.
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (m_index.empty())
            return L"マスタが存在しない";
    }
    if (type.IsEmpty() || material.IsEmpty() || goods.IsEmpty())
        return L"";
    const MasterG* row = FindByCodes(type, material, goods);
    return row ? row->GetGoodsName() : CString(L"未登録");
}

int MastersG::SelectByCodes(const CString& type, const CString& material, const CString& goods)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_selection.clear();
    for (Master* row : Rows())
        if (GoodsMatch(static_cast<MasterG&>(*row), type, material, goods))
            m_selection.push_back(row);
    return 1;
}

// ---- MastersM ----

int MastersM::FormatLines()
{
    LinesFromRowTexts();
    // Building the table's text also refreshes the copied textures, and the result is that of
    // CopyTextures.
    return CopyTextures();
}

int MastersM::CopyTextures()
{
    if (!IsFolderCS(TempTextureFolder()))
        return 1;
    for (Master* row : Rows())
        CopyMasterTexture(row->GetTextureName());
    return 1;
}

void CopyMasterTexture(const CString& texture)
{
    if (texture.IsEmpty() || !FileExistsW(texture.Std()))
        return;
    if (EnvKAVO_GetInt(L"Debug", L"Use_MTextureCopy", 1))
        MTextureCopy().CopyTexture(texture.Std());
    const std::wstring cache = TempTexturePath(texture).Std();
    const std::wstring ext = Lower(GetExt(cache));
    // The sibling is the same cached name in the other format: a cache path ending in tga or any
    // other extension looks for png, one ending in png looks for tga.
    const std::wstring sibling = ChangeExt(cache, ext != L"png" ? L"png" : L"tga");
    const bool made = CopyFileNewerSafe(texture.Std(), cache);
    // With a sibling present and no new copy made, the log is left alone.
    if (FileExistsW(sibling) && !made)
        return;
    const std::wstring log = AddLastSep(GetFolder(cache), L'\\') + L"CopySrc.txt";
    iDocText doc;
    doc.Load(log);
    std::wstring text = doc.GetText();
    // The newest entry goes on top. When nothing was copied the loaded text is saved back without
    // a new entry.
    if (made)
        text = NowToText(L"%Y/%m/%d %H:%M:%S ") + texture.Std() + L"\r\n" + text;
    doc.SetText(text);
    doc.SaveUTF16(log);
}
