// Item documents: named values kept in an item file of "name<TAB>value"
// lines between "IN_DataStart___" and "IN_DataEnd_____" marker lines, the
// file's other lines kept between two "IN_Separator___" lines. AccessTPG is
// the item document of the TPG file beside a drawing, with a history.
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"
#include "productdata/BaseDoc.h"

class AccessItemND : public BDoc_Draw {
public:
    AccessItemND() = default;
    // Names, values, unknown text and file path; the inherited lines start
    // empty.
    AccessItemND(const AccessItemND& other);
    AccessItemND& operator=(const AccessItemND&) = delete;
    ~AccessItemND() override;

    // Names, values, unknown text and file path (not the inherited lines). 1.
    int Clear() override;
    // Clear; 0 for a missing, empty or unreadable file; otherwise remembers
    // the path and imports the file's lines. 1.
    virtual int LoadItems(const wchar_t* path);
    // The item file (ExportLines) at path, or at the remembered path when
    // path is empty; 0 without a path or when the write fails (the old file
    // then stays whole).
    virtual int SaveAsText(const wchar_t* path);
    // ExportItemData, then ExportTxt. 1.
    virtual int ExportLines(CStringArray& lines);
    // ParseLines, then ApplyMarkers. 1.
    virtual int ImportLines(const CStringArray& lines);
    // Appends the item file's lines. 1.
    virtual int ExportTxt(CStringArray& lines);
    // The three "IN_DataComment_" items when there are no items. 1.
    virtual int ExportItemData();
    // An item per line whose second tab piece is not empty (the value being
    // all after the first tab); other lines become the unknown text. 1.
    virtual int ParseLines(const CStringArray& lines);
    // Takes the marker items out (see the .cpp), logging the values of the
    // separator, debug and old items. 1.
    virtual int ApplyMarkers();
    // name, separator (a tab when empty) and value as one line; an empty
    // value adds nothing and gives 0.
    virtual int AddItemLine(CStringArray& lines, const CString& name, const CString& value, const CString& separator);
    virtual int Add___ItemData(const CString& name, const CString& value);
    // The first item of the name gets the value, or the item is appended. 1.
    virtual int ChangeItemData(const CString& name, const CString& value);
    // The first item of the name; -1 when none.
    virtual int SearchItemData(const CString& name);
    virtual CString GetItemData(const CString& name);
    // Removes the first item of the name; 0 when none.
    virtual int DeleteItemData(const CString& name);
    // Removes the items of the name, at most 10000. 1.
    virtual int DeleteAllItemData(const CString& name);
    virtual int SetItemData(const CString& name, const CString& value) { return ChangeItemData(name, value); }
    // GetItemData, then DeleteItemData.
    virtual CString TakeItemData(const CString& name);
    virtual int GetItemCount() const { return static_cast<int>(m_names.GetSize()); }
    virtual CString GetUnknownText() const { return m_unknown; }
    virtual int SetUnknownText(const CString& text);
    // Every item as name, five blanks and value; then "----" and the
    // unknown text. For display.
    virtual CString ItemsAsText();

    const CString& GetFilePath() const { return m_filePath; }
    const CStringArray& GetNames() const { return m_names; }
    const CStringArray& GetValues() const { return m_values; }

protected:
    // Logs "AccessItemND::<op> Name.Size != Data.Size <names>,<values>"
    // when the arrays differ in length.
    void CheckSizes(const wchar_t* op) const;
    // The value at index; empty when the values are fewer.
    CString ValueAt(int index) const;

    CStringArray m_names;
    CStringArray m_values;
    CString m_unknown;
    CString m_filePath;
};

class AccessTPG : public AccessItemND {
public:
    AccessTPG() = default;
    // The item file of path: its folder, its base name and ".tpg"; loaded
    // when it exists.
    explicit AccessTPG(const wchar_t* path);

    // A history item in front of all ("%Y/%m/%d %H:%M:%S", base name,
    // computer, program, build and framework texts, user), then SaveAsText
    // to the remembered file; its result.
    virtual int AddHistory();
    virtual int InsertItemData(const CString& name, const CString& value);
    // One item of the name per value, in order, in front of all items. 1.
    virtual int InsertItems(const CString& name, const CStringArray& values);
    virtual int AppendItemData(const CString& name, const CString& value);
    virtual int AppendItems(const CString& name, const CStringArray& values);
    // Split at CR LF: one piece sets the first item to the whole text;
    // otherwise the items of the name are replaced by the pieces, in front.
    virtual int SetItemText(const CString& name, const CString& text);
    virtual int SetItemLines(const CString& name, const CStringArray& lines);
    virtual int DeleteItems(const CString& name) { return DeleteAllItemData(name); }
    // The values of the name in item order; true when there is one.
    virtual bool GetItemLines(const CString& name, CStringArray& lines);
    // Those values each followed by CR LF (none after one that ends so).
    virtual CString GetItemText(const CString& name);

    // The text AddHistory inserts, for the local time t (seconds since 1970).
    CString HistoryText(int64_t t) const;
};

// The item file beside path: folder, base name and ".tpg".
CString TpgPathOf(const wchar_t* path);
