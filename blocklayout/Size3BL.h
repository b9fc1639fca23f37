// The 3D dimension sets of a block layout: Size3A is one group of owned
// dimensions with a title; Size3BL holds the four groups (site, one part,
// several parts, unrelated), files new dimensions into them, counts, looks
// up and marks them across the groups, and stores them as the "Size3BL"
// section (text form) or its archive form.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocklayout/LayoutPoints.h"
#include "parts/Parts.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class BlockLay;
class CArchive;
class CDC;
class ClassInf;
class DaverErf;
class EyeM;
class Layer;
class Map2D;
class Size3D;

// What refreshing a dimension reads of its layout.
struct Size3Layout {
    Box3 partBox;            // the management information's part box
    int partUnit = 0x7FFF;   // 部材単位
    int joint = 0;           // 目地
    int partCount = 0;
    LayoutPointLookup find;  // point elements of parts and of the drawing geometry
    std::function<DaverErf*(int)> part; // placed part i, null when none
};

class Size3A final : public CObject {
public:
    Size3A();
    // Empty name; every entry copied as a new dimension of its kind (null
    // stays null).
    Size3A(const Size3A& other);
    // Own entries deleted, the other's copied; the name stays.
    Size3A& operator=(const Size3A& other);
    ~Size3A() override;
    const char* GetClassName() const override { return "Size3A"; }

    // Archive form. Storing: the "Size3A" record ("1.0", the name, entries +
    // 1 lines), then the column header and the rows. Loading: versions
    // "1.0" and "0.1" (+1) read; any other record is left for the next
    // reader (the archive moved back to its start). 1 when a group was
    // written or read, else 0.
    int Serialize(CArchive& ar);
    // Storing: the "0.1" form (line count = entries); 1. Loading: Serialize; 0.
    int ExportArchive(CArchive& ar);
    // Text section at lines[start]: the line count (clamped to the lines
    // that remain), 0 with a message when lines[start] is no class line and
    // 0 for a version other than "1.0" and "0.1".
    int ImportCSV(const CStringArray& lines, int start);
    // Appends the class line, the column header and the rows. 1.
    int ExportCSV(CStringArray& lines) const;
    // Appends the column header and one row per non-null entry. 1.
    int MakeRows(CStringArray& lines) const;
    // A column header and rows into new entries (kind from each row's first
    // field); 0 for no lines, else 1.
    int TakeRows(const CStringArray& lines);

    CString GetName() const { return m_name; }
    int SetName(const wchar_t* name);
    // Non-null entries of colour c.
    int CountOfColour(int colour) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Entry i; null out of range.
    Size3D* GetAt(int i) const;
    // Colour 255 and empty display geometry for entry i; 0 out of range.
    int MarkDeleted(int i);
    // Copy of entry i's display geometry; empty out of range or null.
    Parts GetDisplayGeometry(int i) const;
    // Box of entry i's display geometry; zero out of range or null.
    Box3 GetExtent(int i) const;
    // Appends (the group takes ownership). 1.
    int Add(std::unique_ptr<Size3D> dimension);
    std::vector<std::unique_ptr<Size3D>>& GetArray() { return m_items; }
    const std::vector<std::unique_ptr<Size3D>>& GetArray() const { return m_items; }
    // Entries whose colour layer is on, while layer "LayerSize3" is on. 1.
    int Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);
    // Deletes every entry. 1.
    int RemoveAll();

    // Rows a section holds: the non-null entries.
    int RowCount() const;

private:
    void CopyItems(const Size3A& other);
    CStringArray RowLines() const;

    CString m_name;
    std::vector<std::unique_ptr<Size3D>> m_items;
};

class Size3BL final : public CObject {
public:
    enum Group { kSite = 0, kOnePart = 1, kSeveralParts = 2, kUnrelated = 3, kGroupCount = 4 };

    // The four groups with their names.
    Size3BL();
    // Unnamed groups assigned from the other's.
    Size3BL(const Size3BL& other);
    // Every entry deleted, each group assigned from the other's; the names stay.
    Size3BL& operator=(const Size3BL& other);
    ~Size3BL() override;
    const char* GetClassName() const override { return "Size3BL"; }

    // Archive form. Storing, when there is a dimension: the "Size3BL"
    // record ("1.0", count + 8 lines), then every group's lines. Loading:
    // "1.0", or "0.1" (+8); any other record is left for the next reader. 1
    // when a set was written or read, else 0.
    int Serialize(CArchive& ar);
    // Storing, when there is a dimension: the "0.1" form; 1. Loading:
    // Serialize; 0.
    int ExportArchive(CArchive& ar);
    // Text section at lines[start]: every group header inside it read into
    // its group. The line count (clamped to the lines that remain); 0 with a
    // message when lines[start] is no class line.
    int ImportCSV(const CStringArray& lines, int start);
    // With a dimension: the set's class line, then every group's section. 1.
    int ExportCSV(CStringArray& lines) const;
    // Every group's section, no set line. 1.
    int MakeRows(CStringArray& lines) const;
    // The four group sections one after the other. 1.
    int TakeRows(const CStringArray& lines);
    // Files by kind: 3 site; 2 one part with a part index, else several
    // parts; 0, 1, 4 one part. 0 (dimension deleted) for other kinds.
    int Add(std::unique_ptr<Size3D> dimension);
    // Add of group g; 0 (dimension deleted) for another g.
    int AddToGroup(int group, std::unique_ptr<Size3D> dimension);
    // Points, text, its position and value brought up to date from the
    // layout. A reference to a missing part or point keeps its stored
    // point. 1.
    int Refresh(BlockLay& layout, Size3D& dimension);
    int Refresh(const Size3Layout& layout, Size3D& dimension);
    bool HasSiteDimensions() const;
    int CountOfColour(int colour) const;
    int GetCount() const;
    // Entry i counted through the groups in order; null out of range.
    Size3D* GetAt(int i) const;
    // MarkDeleted of the entry counted the same way; 0 out of range.
    int MarkDeleted(int i);
    // Group g (0..3); null for another g.
    Size3A* GetGroup(int group);
    const Size3A* GetGroup(int group) const;
    // Each group's Draw. 1.
    int Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);
    // Deletes the entries of every group. 1.
    int RemoveAll();

    // New dimensions of a layout, each brought up to date and filed. Unit
    // candidates: the layout's part unit, the placed part's unit, the site
    // unit. A part index is in range when 0 <= i < the part count.
    // A calculation dimension of placed part i in the one-part group; 0 when
    // i is out of range, else 1.
    int AddCalculation(BlockLay& layout, int i);
    // A line dimension between point elements e1 and e2 of placed part i in
    // the one-part group; 0 when i is out of range, else 1.
    int AddLineDimension(BlockLay& layout, int i, int e1, int e2);
    // A parallel dimension from point ea of part ia to point eb of part ib
    // (second unit candidate: the parts' unit when they share it, else the
    // layout's part unit); in the one-part group when ia = ib, else in the
    // several-parts group. 0 when either index is out of range, else 1.
    int AddParallel(BlockLay& layout, int ia, int ea, int ib, int eb);
    // Deletes the site dimensions when there are any; else makes the eight
    // edges of the site box on the layout's drawing geometry (bottom edges,
    // then vertical edges, the last four with their own views) and files
    // them in the order 1, 3, 4, 2, 5, 6, 7, 8. 1.
    int ToggleSiteDimensions(BlockLay& layout);

private:
    // The set header's line count: the rows, four group headers and four
    // column headers.
    int LineCount() const;

    Size3A m_groups[kGroupCount];
};

// The column header of a dimension row: the 27 column names, each followed
// by ",", then U+3000.
CString Size3ColumnHeader();
// The code of a column name (1..27), 0 for any other name.
int Size3ColumnCode(const CString& name);
// The codes of a column header's cells into codes. 1.
int ParseSize3Columns(const CString& header, CWordArray& codes);

// The class line is a "Size3A" / "Size3BL" section header.
bool IsSize3AHeader(const ClassInf& header);
bool IsSize3BLHeader(const ClassInf& header);
