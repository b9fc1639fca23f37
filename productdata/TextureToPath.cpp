/*
 * Holds texture rows in memory, reads and writes them as a CSV file and finds them by name through
 * a hash index. Loading runs from EnsureLoaded through Load and the base class's reading to
 * ParseRows, which makes the typed rows and then the index. m_rows owns the rows and m_index only
 * points to them, so a change of rows needs a matching change of the index. No function here takes
 * m_lock, so callers must.
 */
#include "productdata/TextureToPath.h"

#include <algorithm>

#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"

namespace {

const wchar_t* const kEnglishTitles[] = {L"Name", L"Path", L"PNG", L"TGA"};
const wchar_t* const kJapaneseTitles[] = {L"名称", L"テクスチャパス", L"PNGパス", L"TGAパス"};

std::wstring JoinQuoted(std::initializer_list<std::wstring> fields)
{
    std::wstring line;
    for (const auto& f : fields)
        line += L"," + QuoteIfSpacedW(f);
    return line.substr(1);
}

std::wstring NameOf(iDocCSV1* row)
{
    auto* t = dynamic_cast<TextureTo_1*>(row);
    return t ? t->GetName() : std::wstring();
}

} // namespace

std::wstring TexPathFolder()
{
    const std::wstring folder = AddLastSep(AddLastSep(GetTempFolder(), L'\\') + L"Tex_Path", L'\\');
    CreateFolders(folder);
    return folder;
}

// ---- TextureTo_1 ----

const wchar_t* const* TextureTo_1::Titles() const { return kEnglishTitles; }
const wchar_t* const* MTextureTo_1::Titles() const { return kJapaneseTitles; }

int TextureTo_1::ColumnOf(const std::wstring& title)
{
    for (int i = 0; i < 4; ++i)
        if (title == Titles()[i])
            return i + 1;
    return 0;
}

bool TextureTo_1::SetField(const std::wstring& value, int column)
{
    switch (column) {
    case 1: return SetName(value);
    case 2: return SetPath(value);
    case 3: return SetPNG(value);
    case 4: return SetTGA(value);
    default: AppendExtraValueString(value); return false;
    }
}

std::wstring TextureTo_1::HeaderLine()
{
    const wchar_t* const* t = Titles();
    return JoinQuoted({t[0], t[1], t[2], t[3]});
}

std::wstring TextureTo_1::DataLine() { return JoinQuoted({m_name, m_path, m_png, m_tga}); }

bool TextureTo_1::CopyFrom(const TextureTo_1& other)
{
    if (&other != this)
        *this = other;
    return true;
}

// ---- TextureToPath ----

bool TextureToPath::ParseRows()
{
    ParseTypedRows();
    Reindex();
    return true;
}

bool TextureToPath::Load(const std::wstring& path)
{
    const bool result = iDocCSV::Load(path);
    ++m_reads;
    // Only the table's own file counts for the change check; reading some other path must not make
    // it look up to date.
    if (path == FilePath())
        m_file.Remember(FilePath());
    return result;
}

// emplace keeps an existing entry, so with names A, B, A the index points to the first A, as Find
// promises.
void TextureToPath::Reindex()
{
    m_index.clear();
    for (const auto& row : m_rows)
        if (auto* t = dynamic_cast<TextureTo_1*>(row.get()))
            m_index.emplace(t->GetName(), t);
}

std::wstring TextureToPath::FilePath() { return TexPathFolder() + L"Tex_Path.csv"; }

std::wstring MTextureToPath::FilePath() { return GetUser_Master().Std() + L"Tex_Path.csv"; }

bool TextureToPath::EnsureLoaded()
{
    // SaveFile writes the rows in memory: a new table makes a file of the header alone, a filled
    // one puts its rows back.
    if (!FileExistsW(FilePath()))
        SaveFile();
    return Load(FilePath());
}

// When a reading happens, Load clears the rows, so pointers got from Find earlier are no longer
// valid.
bool TextureToPath::EnsureLoadedIfChanged()
{
    if (!m_file.Changed(FilePath()))
        return true;
    return EnsureLoaded();
}

bool TextureToPath::SaveFile()
{
    const bool saved = SaveUTF16(FilePath());
    if (saved)
        m_file.Remember(FilePath());
    return saved;
}

// The table takes ownership, and the row must not be in it already, as the pass deletes rows of
// its name. With A, B, A, C, putting a new A leaves B, C and then the new A.
bool TextureToPath::Put(TextureTo_1* row)
{
    if (!row)
        return false;
    const std::wstring name = row->GetName();
    if (!Find(name) && !HasEmptiedRows()) {
        // Nothing to remove: the row is appended and becomes its name's first.
        m_rows.emplace_back(row);
        m_index.emplace(name, row);
        return true;
    }
    // One pass: rows of the name go, the others close up in their order.
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* t = dynamic_cast<TextureTo_1*>(m_rows[i].get());
        if (!m_rows[i] || (t && t->GetName() == name))
            continue;
        m_rows[kept++] = std::move(m_rows[i]);
    }
    m_rows.resize(kept);
    // The base version is called because m_index still points to deleted rows until Reindex.
    iDocCSV::SetRow(static_cast<unsigned>(m_rows.size()), row);
    Reindex();
    return true;
}

bool TextureToPath::HasEmptiedRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const auto& row) { return !row; });
}

bool TextureToPath::RowsInOrder() const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i])
            return false;
        if (i > 0 && CompareUTF16(m_rows[i]->GetKey(), m_rows[i - 1]->GetKey()) < 0)
            return false;
    }
    return true;
}

bool TextureToPath::PutSorted(TextureTo_1* row)
{
    if (!row)
        return false;
    const std::wstring name = row->GetName();
    if (Find(name) || !RowsInOrder()) {
        Put(row);
        return SortRows();
    }
    // The stable sort would leave the other rows as they are and place the
    // new one before the first greater key (no key equals it).
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), name, [](const std::wstring& key, const auto& r) {
        return CompareUTF16(key, r->GetKey()) < 0;
    });
    // With A, C, D a new B goes in before C. The index holds row addresses, not positions, so
    // shifting C and D leaves it valid.
    m_rows.emplace(at, row);
    m_index.emplace(name, row);
    return true;
}

TextureTo_1* TextureToPath::Find(const std::wstring& name)
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : found->second;
}

bool TextureToPath::DropMissing()
{
    for (const auto& row : m_rows) {
        auto* t = dynamic_cast<TextureTo_1*>(row.get());
        if (!t)
            continue;
        if (!FileExistsW(t->GetPNG()))
            t->SetPNG(L"");
        if (!FileExistsW(t->GetTGA()))
            t->SetTGA(L"");
    }
    return true;
}

bool TextureToPath::SortRows()
{
    iDocCSV::SortRows();
    Reindex();
    return true;
}

bool TextureToPath::ClearRows()
{
    m_index.clear();
    return iDocCSV::ClearRows();
}

bool TextureToPath::SetRow(unsigned index, iDocCSV1* row)
{
    iDocCSV1* old = GetRow(index);
    // Both tests come before the base call, which deletes the old row. A taken name matters when
    // the new row lies before the indexed one: putting A into emptied slot 0 while A is indexed at
    // 2 has to move the entry to slot 0.
    const bool oldIndexed = old && Find(NameOf(old)) == old;
    const bool nameTaken = row && Find(NameOf(row)) != nullptr;
    const bool result = iDocCSV::SetRow(index, row);
    // The first row of a name is indexed; when that may have moved, look again.
    if (oldIndexed || nameTaken)
        Reindex();
    else if (auto* t = dynamic_cast<TextureTo_1*>(row))
        m_index.emplace(t->GetName(), t);
    return result;
}

bool TextureToPath::RemoveRow(unsigned index)
{
    const bool removed = iDocCSV::RemoveRow(index);
    Reindex();
    return removed;
}

bool TextureToPath::DeleteRow(unsigned index)
{
    // The slot stays as an emptied row, so later indices hold; Put then takes its full pass and
    // closes the gap.
    const bool deleted = iDocCSV::DeleteRow(index);
    Reindex();
    return deleted;
}
