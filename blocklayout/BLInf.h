// The parts placed in a block layout: one owned DaverErf record per placed
// part, in placement order. A part's position in the list is its index, by
// which the layout's other records refer to it. Null entries are allowed and
// skipped by every operation that reads records. The section "BLInf__"
// (class-information line, the placed-part title row, one row per record)
// is the list's stored form, as a text section and as an archive member.
#pragma once

#include <memory>
#include <vector>

#include "parts/Parts.h"
#include "pattern/DaverErf.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class CArchive;
class CDC;
class Layer;

class BLInf : public CObject {
public:
    using Records = std::vector<std::unique_ptr<DaverErf>>;

    BLInf() = default;
    // Deep copy: every record copied into a new DaverErf (null stays null).
    BLInf(const BLInf& other);
    BLInf& operator=(const BLInf& other);
    BLInf(BLInf&&) noexcept = default;
    BLInf& operator=(BLInf&&) noexcept = default;
    ~BLInf() override = default;
    const char* GetClassName() const override { return "BLInf"; }

    // The member form: storing writes the padded class-information record
    // and MakeCSVLines as one text; loading reads the record (a "0.1" count
    // gains the title row), then that many lines in the record's width, or
    // the rest of the archive as one text when the count is 0, and reads
    // them with ReadCSVLines. Counts never size an allocation.
    virtual void Serialize(CArchive& ar);
    // Reads the section whose class-information line is at index; without
    // one, the lines from index on are read as a section of their own
    // (line index is then the title row). The section's line count, clamped
    // to the lines that remain.
    virtual int ImportCSV(const CStringArray& lines, INT_PTR index);
    // Appends the whole section: the padded class-information line (count =
    // rows + 1, comment "配置部材"), the title row and a row per non-null
    // record. 1.
    virtual int ExportCSV(CStringArray& lines) const;
    // The title row and rows of MakeCSVLines joined with CR LF; 1 (0 when
    // nothing was made).
    virtual int GetCSVText(CString& text) const;
    // Appends the title row and one row per non-null record, with progress
    // "配置データ生成中．．．". 1.
    virtual int MakeCSVLines(CStringArray& lines) const;
    // The text split at CR LF and read by ReadCSVLines; its result.
    virtual int SetCSVText(const CString& text);
    // Line 0 is the title row (its column codes); every further line becomes
    // a new record read from that row and appended, with progress
    // "配置データ取り込み中．．．". 0 for no lines, else 1.
    virtual int ReadCSVLines(const CStringArray& lines);

    // 1 when any record's pattern needs the 2007 pattern format.
    virtual int UsesPattern2007() const;
    // The number of records of the palette colour (null entries never match).
    virtual int CountPartsOfColour(int colour) const;
    // The number of entries, null entries included.
    virtual int GetPartCount() const;
    // The record at i; null for an index out of range or a null entry.
    virtual DaverErf* GetPart(int i) const;
    // The first record heading the composite id (its composite id set and
    // equal to id); null when none.
    virtual DaverErf* FindCompositeHead(int id) const;
    // A copy of record i's part geometry; empty out of range.
    virtual Parts GetPartParts(int i) const;
    // Record i's box when i is in range and the part is valid, else a box of
    // six zeros.
    virtual Box3 GetPartExtent(int i) const;
    // Replaces record i's part geometry; its result, 0 out of range.
    virtual int SetPartParts(int i, const Parts& parts);
    // Resizes the list to n entries; new entries are null, entries cut off
    // are deleted. 1.
    virtual int SetSize(int n, int growBy = -1);
    // Stores the record at i (in range; else CInvalidArgException), deleting
    // the record it replaces. 1.
    virtual int SetPartAt(int i, std::unique_ptr<DaverErf> record);
    // Stores the record at i, growing the list with null entries first. 1.
    virtual int SetPartAtGrow(int i, std::unique_ptr<DaverErf> record);
    // Appends the record, which the list owns from now on. 1.
    virtual int AddPart(std::unique_ptr<DaverErf> record);
    // Deletes every record and empties the list.
    virtual void RemoveAll();
    Records& GetArray() { return m_parts; }
    const Records& GetArray() const { return m_parts; }

    // Draws the display data of every record whose colour layer is on, or,
    // with the setting "Link" on, whose references are incomplete (a negative
    // reference vertex): in the drawing state of the layers "LayerName",
    // "LayerMeji" and "LayerSvtx", the Link value and colour 0xffff. 1.
    virtual int MakeDisplayData(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);

private:
    // ReadCSVLines over lines[first, end) (title row at first); no copy.
    int ReadCSVRange(const CStringArray& lines, INT_PTR first, INT_PTR end);
    Records m_parts;
};
