// The texture-to-path table "Tex_Path.csv": one row per texture name with
// its source file and its PNG and TGA copies, kept sorted by name. The plain
// form lies in the temporary "Tex_Path" folder with English titles, the M
// form in the user master folder with Japanese ones. A table sits behind a
// reader-writer lock and finds names through a hash index.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "productdata/FileChange.h"
#include "productdata/iDocCSV.h"

class TextureTo_1 : public iDocCSV1 {
public:
    TextureTo_1() = default;
    TextureTo_1(const TextureTo_1&) = default;
    TextureTo_1& operator=(const TextureTo_1&) = default;

    // "Name" 1, "Path" 2, "PNG" 3, "TGA" 4 (the M form: Japanese titles).
    int ColumnOf(const std::wstring& title) override;
    bool SetField(const std::wstring& value, int column) override;
    std::wstring HeaderLine() override;
    std::wstring DataLine() override;
    std::wstring GetKey() override { return m_name; }

    virtual std::wstring GetName() const { return m_name; }
    virtual std::wstring GetPath() const { return m_path; }
    virtual std::wstring GetPNG() const { return m_png; }
    virtual std::wstring GetTGA() const { return m_tga; }
    virtual bool SetName(const std::wstring& text) { m_name = text; return true; }
    virtual bool SetPath(const std::wstring& text) { m_path = text; return true; }
    virtual bool SetPNG(const std::wstring& text) { m_png = text; return true; }
    virtual bool SetTGA(const std::wstring& text) { m_tga = text; return true; }
    // All fields of the other row.
    virtual bool CopyFrom(const TextureTo_1& other);

protected:
    // The four column titles of the row class.
    virtual const wchar_t* const* Titles() const;

    std::wstring m_name, m_path, m_png, m_tga;
};

class MTextureTo_1 : public TextureTo_1 {
protected:
    const wchar_t* const* Titles() const override;
};

class TextureToPath : public iDocCSV {
public:
    bool ParseRows() override;
    bool BuildCSVLines() override { return BuildLinesFromRows(); }
    iDocCSV1* NewRow() override { return new TextureTo_1; }
    bool Load(const std::wstring& path) override;

    // A file of the header alone first when none exists; then Load.
    virtual bool EnsureLoaded();
    // SaveUTF16 to FilePath.
    virtual bool SaveFile();
    // Rows of the same name go, the others close up, the row is appended;
    // false without a row. Constant time for a new name in a table without
    // emptied rows, else linear.
    virtual bool Put(TextureTo_1* row);
    // Put, then SortRows, with the same rows in the same order; when the
    // other rows are in order already the row is inserted at its place
    // (a binary search) instead of sorting the table again.
    virtual bool PutSorted(TextureTo_1* row);
    // The first row of the name (exact); null when none.
    virtual TextureTo_1* Find(const std::wstring& name);
    // Empties PNG and TGA fields whose files are missing; true.
    virtual bool DropMissing();
    // The temporary folder's "Tex_Path\Tex_Path.csv" (folder created).
    virtual std::wstring FilePath();

    // The row operations keep the name index.
    bool ClearRows() override;
    bool SetRow(unsigned index, iDocCSV1* row) override;
    bool AddRow(iDocCSV1* row) override { return SetRow(GetRowCount(), row); }
    bool RemoveRow(unsigned index) override;
    bool DeleteRow(unsigned index) override;
    bool SortRows() override;

    // EnsureLoaded reads the file only when its size or modification time
    // changed since this process last read or wrote it.
    bool EnsureLoadedIfChanged();
    // How many times the file was read (benchmarks and tests).
    unsigned ReadCount() const { return m_reads; }
    // Shared by lookups; taken alone by loading, putting, sorting, saving.
    std::shared_mutex& Lock() { return m_lock; }

protected:
    void Reindex();
    // No emptied rows, and each row's key not below the one before it (the
    // order SortRows makes).
    bool RowsInOrder() const;
    bool HasEmptiedRows() const;

    std::unordered_map<std::wstring, TextureTo_1*> m_index;
    std::shared_mutex m_lock;
    FileChange m_file;
    unsigned m_reads = 0;
};

class MTextureToPath : public TextureToPath {
public:
    iDocCSV1* NewRow() override { return new MTextureTo_1; }
    // The user master folder's "Tex_Path.csv".
    std::wstring FilePath() override;
};

// The temporary folder's "Tex_Path" folder with a backslash (created).
std::wstring TexPathFolder();
