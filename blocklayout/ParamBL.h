// The common dimensions of a block layout: named values with formulas that
// the placed parts' formulas refer to by name. ParamBL owns its entries
// (Param1), keeps the layout's site box (from which "W" and "S" take their
// values) and a calculator that holds every name with its value after each
// Recalc. It is stored as a text section of the layout file, in the member
// form through an archive, and as the user's file "ParamCom.csv" of
// registered names; it also writes itself into the list block "PRM_LST".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/VarCnv.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/EnvKAVO.h"
#include "system/P3.h"

class CArchive;
class List;

// The column codes of the CSV title row: "変数名" 1, "式" 2, "値" 3, "備考" 4,
// "方向" 5, "部材" 6, "寸法" 7, "平行軸" 8; any other title 0.
enum ParamColumn {
    kParamNone = 0,
    kParamName = 1,
    kParamFormula,
    kParamValue,
    kParamRemark,
    kParamDirection,
    kParamPart,
    kParamDim,
    kParamAxis,
};

// Marks of the last recalculation.
inline constexpr const wchar_t* kParamMarkUnchanged = L"\u3000";
inline constexpr const wchar_t* kParamMarkChanged = L"○";
inline constexpr const wchar_t* kParamMarkError = L"×";
inline constexpr const wchar_t* kParamMarkUnsettled = L"－";

// One common dimension.
class Param1 : public CObject {
public:
    Param1() = default;
    // Copies take name to axis; the mark of a new copy is empty and an
    // assigned-to entry keeps its own.
    Param1(const Param1& other);
    Param1& operator=(const Param1& other);
    ~Param1() override = default;
    const char* GetClassName() const override { return "Param1"; }

    // Each stores its field; 1.
    virtual int SetName(const wchar_t* name);
    virtual int SetFormula(const wchar_t* formula);
    virtual int SetValue(double value);
    virtual int SetRemark(const wchar_t* remark);
    virtual int SetDirection(const wchar_t* direction);
    // The placed part's index (part number - 1), -1 for none.
    virtual int SetPartIndex(int part);
    // The index of that part's dimension, -1 for none.
    virtual int SetDimIndex(int dim);
    // 0x11 along the width, 0x21 the depth, 0x31 the height, 0 none.
    virtual int SetAxis(int axis);
    virtual int SetMark(const wchar_t* mark);
    // The mark "　" (unchanged), "○" (changed), "×" (formula error), "－"
    // (still changing in a later pass); 1.
    virtual int MarkUnchanged();
    virtual int MarkChanged();
    virtual int MarkError();
    virtual int MarkUnsettled();

    virtual CString GetName() const { return m_name; }
    virtual CString GetFormula() const { return m_formula; }
    virtual double GetValue() const { return m_value; }
    virtual CString GetRemark() const { return m_remark; }
    virtual CString GetDirection() const { return m_direction; }
    virtual int GetPartIndex() const { return m_part; }
    virtual int GetDimIndex() const { return m_dim; }
    virtual int GetAxis() const { return m_axis; }
    virtual CString GetMark() const { return m_mark; }

    // False for an empty formula; else whether the formula's leading number
    // (0 when none) equals the value exactly.
    virtual bool IsFixedValue() const;
    // Adds five cells to the list's current row: name, formula, value (the
    // size decimals, digits grouped by ","), mark, remark + "　" + direction.
    // 1.
    virtual int WriteListRow(List& list) const;
    // The record row: the eight fields each followed by ",", then " \r\n"
    // (the value with 15 significant digits; cells through the shared CSV
    // cell writer). The mark is not written.
    virtual CString MakeCsvRow() const;
    // Stores the row's fields by the column codes of the title row; fields
    // past the codes and empty fields are skipped, so missing columns keep
    // their values. 1.
    virtual int ReadCsvRow(const CString& row, const CWordArray& codes);
    // Stores one field by column code (ParamColumn): texts as they stand,
    // the value as a decimal text, the three integers by the 32-bit leading
    // integer read; any other code ignored. 1.
    virtual int SetColumn(const CString& text, int code);

private:
    CString m_name;
    CString m_formula;
    double m_value = 0.0;
    CString m_remark;
    CString m_direction;
    int32_t m_part = -1;
    int32_t m_dim = -1;
    int32_t m_axis = 0;
    CString m_mark;
};

// The set of common dimensions of a layout.
class ParamBL : public CObject {
public:
    ParamBL();
    // Entries copied one by one, the site box and the calculator's variables.
    ParamBL(const ParamBL& other);
    ParamBL& operator=(const ParamBL& other);
    ~ParamBL() override;
    const char* GetClassName() const override { return "ParamBL"; }
    // "ParamBL", schema 0.
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass* RuntimeClass();

    // Member form. Storing: nothing for an empty set; else the class
    // information ("ParamBL", "1.0", "共通寸法", entries + 1 lines) and the CSV
    // lines (CP932 when every character converts, else UTF-16LE after FF
    // FE). Loading: the class information, then its line count of lines
    // (one more for version "0.1") in the width it records, appended as
    // ReadCSVLines does; another class or version moves the archive back to
    // the record's start and reads nothing. 1.
    virtual int Serialize(CArchive& ar);
    // The older member form: storing writes version "0.1" whose count leaves
    // out the title row (nothing for an empty set) and returns true; loading
    // calls Serialize and returns false.
    virtual bool StoreSection01(CArchive& ar);
    // Reads the text section whose class-information line is lines[index]:
    // the lines its count names (one more for version "0.1"; any other
    // version read as "1.0"), those that exist, through ReadCSVLines. The
    // count; 0 (and a message) when the line is no class information.
    virtual int ImportCSV(const CStringArray& lines, int index);
    // Appends the class-information line ("ParamBL", "1.0", "共通寸法",
    // entries + 1, padded) and the CSV lines, also for an empty set. 1.
    virtual int ExportCSV(CStringArray& lines) const;
    // Appends the title row ("変数名,式,値,備考,方向,部材,寸法,平行軸," + "　\r\n")
    // and one MakeCsvRow per entry. 1.
    virtual int MakeCSVLines(CStringArray& lines) const;
    // lines[0] is the title row; every further line is appended as a new
    // entry (names are not checked). 0 for no lines, else 1.
    virtual int ReadCSVLines(const CStringArray& lines);

    // Deletes every entry and zeroes the site box. 1.
    virtual int Clear();
    // More than three entries, or three of which none is "M".
    virtual bool HasUserDims() const;
    virtual bool HasNoUserDims() const { return !HasUserDims(); }
    // False when "W" or "S" is missing; else whether the value of "W" or
    // "S" differs from the box's maximum x or y by 1e-7 or more.
    virtual bool SiteSizeEdited() const;

    virtual int GetCount() const { return int(m_entries.size()); }
    // Null when i is out of range.
    virtual Param1* GetAt(int i);
    virtual const Param1* GetAt(int i) const;
    // Puts the entry's formula wherever another entry's formula names it
    // (in brackets unless it is one token), then deletes it. 0 when i is
    // out of range, else 1.
    virtual int RemoveAt(int i);
    // Index of the first entry of exactly that name, -1 when none.
    virtual int Find(const wchar_t* name) const;
    // Values of "W" and "S"; both 0 when either is missing.
    virtual void GetSiteSize(double& x, double& y) const;
    virtual VarCnv& GetVarCnv() { return m_calc; }
    virtual const VarCnv& GetVarCnv() const { return m_calc; }
    virtual const Box3& GetSiteBox() const { return m_box; }

    // Appends the entry. 1.
    virtual int Add(std::unique_ptr<Param1> entry);
    // Copies name to axis of the entry into the first entry of its name;
    // false when there is none.
    virtual bool Update(const Param1& entry);
    // Update, else appends a copy. 1.
    virtual int UpdateOrAdd(const Param1& entry);
    // SetSiteBox of (0, 0, 0)-(x, y, current maximum z).
    virtual int SetSiteSize(double x, double y);
    // Nothing when the box equals the stored one exactly. Else stores it and
    // sets "W" and "S" to its maximum x and y (as plain numbers), and adds
    // "M" with the "Meji" setting unless an "M" exists. No recalculation. 1.
    virtual int SetSiteBox(const Box3& box);
    // Sets "L"+PreName+"W" ("W"), "D" ("S") and "H" (the height as a
    // number) from the box, then recalculates. 1.
    virtual int SetLayoutExtent(const Box3& box);
    // With "AddRegParam" on: the entries of "ParamCom.csv" (or "LA" to "LZ"
    // when it gives none) put in by UpdateOrAdd, then Recalc. 1.
    virtual int AddRegisteredNames();
    // Evaluates every formula against the values of all names: a first
    // pass on the stored values, then up to 10 further passes until nothing
    // changes; values compared exactly. Marks each entry and leaves the
    // names and values in the set's calculator. 1.
    virtual int Recalc();

    // Section "ParamBL": "Meji" (2.0), "PreName" (empty; read with every
    // blank removed), "AddRegParam" (1).
    virtual double GetMejiSetting();
    virtual CString GetPreName();
    virtual int GetAddRegParam();
    // The store's result.
    virtual int SetMejiSetting(double value);
    virtual int SetPreName(const wchar_t* name);
    virtual int SetAddRegParam(int value);

    // "ParamCom.csv" in the user master folder: appended as ReadCSVLines
    // does; a missing or unreadable file leaves the set as it is. 1.
    virtual int LoadParamCom();
    // Writes MakeCSVLines there; the write's result.
    virtual bool SaveParamCom() const;
    // The path of "ParamCom.csv".
    static CString ParamComPath();

    // The list block "PRM_LST": a row with the site box's maximum x, y and
    // z, then one row per entry (with fixedOnly, only fixed values), or
    // one "not registered" row for an empty set. 0 when the list declines
    // the block, else 1.
    virtual int WriteList(List& list, bool fixedOnly) const;

private:
    void CopyEntries(const ParamBL& other);
    // The Param1 of the fixed names.
    int PutFixed(const wchar_t* name, const CString& formula, double value, const wchar_t* remark,
                 const wchar_t* direction);
    // One evaluation pass; true when a value changed. first: the mark of a
    // change is "○", else "－".
    bool RecalcPass(VarCnv& calc, bool first);

    Box3 m_box;
    std::vector<std::unique_ptr<Param1>> m_entries;
    VarCnv m_calc;
    mutable EnvKAVO m_env;
};
