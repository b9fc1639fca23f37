// The five master catalogues of the user master folder (classifications,
// types, goods, materials, units), each a CSV file with a header line of
// Japanese column names. Columns a row class does not know are kept and
// written back; colours are unsigned decimal (4294967295 = no colour).
// Every table sits behind a reader-writer lock: lookups share it; reading,
// sorting and saving take it alone. Lookups go through a hash index of the
// first row of each code.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "productdata/BDocCSV.h"

class List;

// Column numbers of the master files; 0 for a name not in the table.
int MasterColumnOf(const CString& name);
// The column numbers of a header line (split at commas and TABs, quotes
// honoured) and its field count.
std::vector<int> MasterColumnsOf(const CString& header);
// A colour column: the decimal text as a 64-bit number cut to 32 bits, so
// "4294967295" is -1.
int32_t ParseMasterColor(const CString& text);
// The decimal text-to-integer rule of the integer columns (0 without digits).
int32_t ParseMasterInt(const CString& text);

class Master : public BDocCSV1 {
public:
    Master() = default;
    Master(const Master& other);
    Master& operator=(const Master& other);
    // The assignment of this row's class (all fields when other is of it).
    virtual void AssignFrom(const Master& other) { *this = other; }

    CString HeaderText() override { return L"Base,Class"; }
    CString RowText() override;

    // Code and name as list cells. 1.
    virtual int AddToList(List& list);
    virtual CString GetCode() const { return m_code; }
    virtual CString GetName() const { return m_name; }
    virtual int SetCode(const CString& text);
    virtual int SetName(const CString& text);
    // Stores a field under its column number; unknown ones go to the extra
    // text (",", the field, quoted when it holds a comma, TAB or blank). 1.
    virtual int SetColumn(const CString& text, int column);
    // "Master"/"CodeLen_Master_" + the table's letter.
    virtual int CodeLength();
    virtual CString GetTextureName() const { return L"Error.bmp"; }
    // The table's letter ('_' for the base).
    virtual wchar_t Kind() const { return L'_'; }
    // Splits the line (commas, TABs, CR, LF; quotes honoured) and stores
    // each field, unquoted, under the column of its position. 1.
    virtual int ParseLine(const CString& line, const std::vector<int>& columns);

protected:
    // Keeps an unknown field in the extra text.
    void KeepExtra(const CString& text);

    CString m_code;
    CString m_name;
};

// Code and name rows of one table: the column numbers and header text of
// the letter.
class MasterCodeName : public Master {
public:
    CString HeaderText() override;
    int SetColumn(const CString& text, int column) override;
};

class MasterA : public MasterCodeName {
public:
    wchar_t Kind() const override { return L'A'; }
};
class MasterC : public MasterCodeName {
public:
    wchar_t Kind() const override { return L'C'; }
};
class MasterU : public MasterCodeName {
public:
    wchar_t Kind() const override { return L'U'; }
};

class MasterG : public Master {
public:
    CString HeaderText() override;
    CString RowText() override;
    int AddToList(List& list) override;
    int SetColumn(const CString& text, int column) override;
    wchar_t Kind() const override { return L'G'; }
    void AssignFrom(const Master& other) override;

    virtual CString GetTypeCode() const { return m_code; }
    virtual CString GetMaterialCode() const { return m_materialCode; }
    virtual CString GetGoodsCode() const { return m_goodsCode; }
    virtual CString GetUnitCode() const { return m_unitCode; }
    virtual int SetTypeCode(const CString& text) { return SetCode(text); }
    virtual int SetMaterialCode(const CString& text);
    virtual int SetGoodsCode(const CString& text);
    virtual int SetGoodsName(const CString& text);
    virtual int SetUnitCode(const CString& text);
    virtual int SetUnitName(const CString& text);
    virtual int SetMaterialName(const CString& text);
    CString GetTypeName() const { return m_name; }
    CString GetMaterialName() const { return m_materialName; }
    CString GetGoodsName() const { return m_goodsName; }
    CString GetUnitName() const { return m_unitName; }
    int32_t GetSalePrice() const { return m_salePrice; }
    int32_t GetProcessingCost() const { return m_processingCost; }
    int32_t GetPurchaseCost() const { return m_purchaseCost; }

private:
    CString m_materialCode, m_goodsCode, m_materialName, m_goodsName, m_unitCode, m_unitName;
    int32_t m_salePrice = 0, m_processingCost = 0, m_purchaseCost = 0;
};

class MasterM : public Master {
public:
    CString HeaderText() override;
    CString RowText() override;
    int AddToList(List& list) override;
    int SetColumn(const CString& text, int column) override;
    CString GetTextureName() const override { return m_texture; }
    wchar_t Kind() const override { return L'M'; }
    void AssignFrom(const Master& other) override;

    int32_t GetColor(int i) const { return i >= 0 && i < 4 ? m_colors[i] : -1; }
    int32_t GetSalePrice() const { return m_salePrice; }
    int32_t GetPurchaseCost() const { return m_purchaseCost; }
    int32_t GetProcessingPrice() const { return m_processingPrice; }
    int32_t GetProcessingCost() const { return m_processingCost; }
    CString GetOrigin() const { return m_origin; }
    CString GetFeature() const { return m_feature; }

private:
    int32_t m_salePrice = 0, m_purchaseCost = 0, m_processingPrice = 0, m_processingCost = 0;
    int32_t m_colors[4] = {-1, -1, -1, -1};
    CString m_texture, m_origin, m_feature;
};

class Masters : public BDModCSV {
public:
    Masters() = default;

    // Modified flag, lines, rows, selection and stamp.
    int Clear() override;
    // The lines from the rows' own texts (the material table then copies
    // its textures).
    int FormatLines() override;
    // Header columns from the first line, then one row per further line at
    // positions 1.. (position 0 stays empty).
    int ParseLines() override;
    BDocCSV1* NewRow() override { return NewMaster(); }
    CString GetDocName() override { return GetFileName(); }
    bool DoSave() override { return Save(GetFileName()) != 0; }

    // Load of the user master file (0 for a missing or empty file); sorted
    // when "Master"/"Masters_Read_Sort" is on.
    virtual int ReadDefault();
    // 1 when the file could be opened (an empty file gives no rows).
    virtual int Read(const wchar_t* path);
    // Once per run every "*.tgw" of the user master folder is backed up into
    // a dated rescue folder first; a master whose backup cannot be made is
    // not overwritten (0). Then the document is saved; the stamp follows.
    int Save(const wchar_t* path) override;
    // The selected rows as the list's layout of that name; false when the
    // list has no layout then.
    virtual bool FillList(const wchar_t* layout, List& list);
    // "マスタが存在しない" for a table without rows, "" for an empty code,
    // the first row's name of the code, else "未登録".
    virtual CString Lookup(const CString& code) const;
    // The first row of the code; null for an empty code or table.
    virtual Master* FindByCode(const CString& code) const;
    virtual Master* GetSelected(int index) const;
    // The rows whose code begins with the prefix (every row for ""). 1.
    virtual int Select(const CString& prefix);
    virtual Master* GetRowByNumber(int number) const;
    virtual int RemoveRow(int number);
    virtual int AppendRow(Master* row);
    // The first index whose row sorts after row; -1 when none or no row.
    virtual int FindInsertPos(const std::vector<Master*>& sorted, const Master* row) const;
    // Stable by code (FindInsertPos's order), rows from position 0. 1.
    virtual int Sort();
    virtual CString GetFileName() const;
    virtual bool IsUpToDate() const;
    virtual int ReadIfNeeded();
    // Header fields, then each row's fields (quotes removed when
    // "Master"/"DelQuotM" is on), filled to the header's count. 1.
    virtual int ToTable(std::vector<std::vector<CString>>& table) const;

    // The table's file name ("Error.tgw" for the base).
    virtual CString FileTitle() const { return L"Error.tgw"; }
    virtual Master* NewMaster() const { return new Master; }
    // Whether a sorts before b (FindInsertPos's comparison).
    virtual bool Less(const Master& a, const Master& b) const;
    // The rows that are not null, in row order.
    std::vector<Master*> Rows() const;
    // Rebuilds the code index after rows were changed outside the table.
    void Reindex();
    int64_t GetStamp() const { return m_stamp; }
    std::shared_mutex& Lock() const { return m_lock; }

protected:
    // The unlocked bodies of the locked operations.
    int ReadUnlocked(const wchar_t* path);
    int SortUnlocked();
    int SaveUnlocked(const wchar_t* path);
    // Called after each parsed data row.
    virtual void RowParsed(Master&) {}
    // Called before the data rows are parsed.
    virtual void BeforeParse() {}
    void ClearTable();

    std::vector<Master*> m_selection;
    int64_t m_stamp = 0;
    std::unordered_map<CString, Master*, std::hash<CString>> m_index;
    mutable std::shared_mutex m_lock;
};

class MastersA : public Masters {
public:
    CString FileTitle() const override { return L"AMast.tgw"; }
    Master* NewMaster() const override { return new MasterA; }
};
class MastersC : public Masters {
public:
    CString FileTitle() const override { return L"CMast.tgw"; }
    Master* NewMaster() const override { return new MasterC; }
};
class MastersU : public Masters {
public:
    CString FileTitle() const override { return L"UMast.tgw"; }
    Master* NewMaster() const override { return new MasterU; }
};
class MastersM : public Masters {
public:
    CString FileTitle() const override { return L"MMast.tgw"; }
    Master* NewMaster() const override { return new MasterM; }
    int FormatLines() override;
    // Each row's texture through CopyMasterTexture when the temporary
    // texture folder exists. 1.
    virtual int CopyTextures();
};
class MastersG : public Masters {
public:
    CString FileTitle() const override { return L"GMast.tgw"; }
    Master* NewMaster() const override { return new MasterG; }
    bool Less(const Master& a, const Master& b) const override;

    // Null for an empty table or any empty text; else the first row whose
    // three codes begin with the texts.
    MasterG* FindByCodes(const CString& type, const CString& material, const CString& goods) const;
    CString LookupGoodsName(const CString& type, const CString& material, const CString& goods) const;
    int SelectByCodes(const CString& type, const CString& material, const CString& goods);

protected:
    void BeforeParse() override;
    void RowParsed(Master& row) override;
};

// The texture of a material row copied into the temporary texture folder
// with a line in its "CopySrc.txt"; nothing for an empty name or a missing
// file.
void CopyMasterTexture(const CString& texture);
// Whether the text begins with the prefix (exactly).
bool BeginsWith(const CString& text, const CString& prefix);
// The run-wide once-per-run backup: forget that it was done (tests).
void ResetMasterBackups();
