// The management information of a block layout: its name, the site size in
// the site unit and again in the part unit (each recomputed from the other),
// the joint and conversion flags the placed parts count with, the totals,
// the times of creation and update and the counts of eyes, common
// dimensions, 3D dimensions and placed parts. Stored as the section
// "FenceBL" (version "1.1", comment "管理情報") of two lines: the title row
// and the data row. Setters return 1.
#pragma once

#include <cstdint>

#include "draw2d/FileInf.h"
#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class List;

class FenceBL : public CObject {
public:
    // Id -1, empty name, both units unset, joint flag 1, conversion flag 0,
    // zero totals and counts, both times now; then the settings of section
    // "Fence" (EnvFence): site and part unit, joint and conversion flags and
    // the part-unit size (部材間口, 部材奥行, 0).
    FenceBL();
    FenceBL(const FenceBL&) = default;
    FenceBL& operator=(const FenceBL&) = default;
    const char* GetClassName() const override { return "FenceBL"; }

    // The member form: the class-information record, then the two rows.
    // Loading a record without header, of version "0.1" or with another line
    // count than 2 reads two lines (the last case after a message).
    virtual void Serialize(CArchive& ar);
    // Storing: the two rows, one byte per character (characters above 0xFF
    // keep their low byte), no header; 1. Loading: Serialize; 0.
    virtual bool StoreSection01(CArchive& ar);
    // Reads the text section whose class-information line is lines[index]
    // (a line that is none starts a headerless two-line section there);
    // the line count after the "0.1" rule, which the caller skips.
    virtual int ImportCSV(const CStringArray& lines, INT_PTR index);
    // Appends the class-information line and the two rows; true.
    virtual bool ExportCSV(CStringArray& lines) const;
    // Appends the title row and the data row, each ending in CR LF; 1.
    virtual int MakeCSVLines(CStringArray& lines) const;
    // The member form's rows: a title row and a data row (other counts are
    // reported, two or more still read); 1.
    virtual int ImportCSV(const CStringArray& rows);
    // The data row: the 21 cells in the title row's order, then a blank.
    virtual CString MakeCsvRow() const;
    // Stores each non-empty cell of the row by its column code; 1.
    virtual int ReadCsvRow(const CString& row, const CWordArray& codes);
    // Stores one cell by column code (sizes directly, no recomputation;
    // unknown codes ignored); 1.
    virtual int SetColumn(const CString& text, WORD code);

    virtual int SetId(int id);
    virtual int SetName(const CString& name);
    // Sets the site size and recomputes the part-unit size from it.
    virtual int SetSiteSize(double width, double depth, double height);
    // Sets the part-unit size and recomputes the site size from it.
    virtual int SetSizeWDH(double width, double depth, double height);
    // The site unit changes; the part-unit size stays.
    virtual int SetSiteUnit(int unit);
    // The part unit changes; the site size stays.
    virtual int SetPartUnit(int unit);
    virtual int SetJoint(int joint);
    virtual int SetConversion(int conversion);
    virtual int SetCutCount(double count);
    virtual int SetVolume(double volume);
    virtual int SetCost(int cost);
    virtual int SetEstimate(int estimate);
    virtual int SetEyeCount(int count);
    virtual int SetParamCount(int count);
    virtual int SetSize3Count(int count);
    virtual int SetPartCount(int count);
    // Stores the box; with a non-zero part-unit size also SetSizeWDH of the
    // box's maximum corner.
    virtual int SetSiteBox(const Box3& box);

    virtual int GetId() const { return m_id; }
    virtual CString GetName() const { return m_name; }
    virtual P3 GetSiteSize() const { return m_siteSize; }
    virtual P3 GetSizeWDH() const { return m_partSize; }
    virtual int GetSiteUnit() const { return m_siteUnit; }
    virtual int GetPartUnit() const { return m_partUnit; }
    virtual int GetJoint() const { return m_joint; }
    virtual int GetConversion() const { return m_conversion; }
    virtual double GetCutCount() const { return m_cutCount; }
    virtual double GetVolume() const { return m_volume; }
    virtual int GetCost() const { return m_cost; }
    virtual int GetEstimate() const { return m_estimate; }
    virtual int GetEyeCount() const { return m_eyeCount; }
    virtual int GetParamCount() const { return m_paramCount; }
    virtual int GetSize3Count() const { return m_size3Count; }
    virtual int GetPartCount() const { return m_partCount; }
    // (0, 0, 0) to the part-unit size when that is not zero, else the
    // stored site box.
    virtual Box3 GetPartBox() const;
    virtual int SetCreated(int64_t time);
    virtual int SetUpdated(int64_t time);
    virtual int64_t GetCreated() const { return m_created; }
    virtual int64_t GetUpdated() const { return m_updated; }

    // "w × d Ｍ" and "w × d × h Ｍ": the site size with the site decimals
    // (Dec/敷地) and the site unit's name; the part-unit texts with the
    // dimension decimals (Dec/寸法) and the part unit's name.
    virtual CString SiteAreaText() const;
    virtual CString SiteSizeText() const;
    virtual CString PartAreaText() const;
    virtual CString PartSizeText() const;
    // Nine cells of a list row: name, site width, depth and height ("%5.2f",
    // three empty cells for a zero size), the unit names of site and part,
    // cut count and volume (width 7, decimals of Dec/切数 and Dec/体積) and
    // the placed-part count ("%3d"); 1.
    virtual int AddListTexts(List& list) const;

private:
    int m_id = -1;
    CString m_name;
    P3 m_siteSize{};
    P3 m_partSize{};
    WORD m_siteUnit = 0x7fff;
    WORD m_partUnit = 0x7fff;
    int m_joint = 1;
    int m_conversion = 0;
    double m_cutCount = 0;
    double m_volume = 0;
    int m_cost = 0;
    int m_estimate = 0;
    int64_t m_created = 0;
    int64_t m_updated = 0;
    int m_eyeCount = 0;
    int m_paramCount = 0;
    int m_size3Count = 0;
    int m_partCount = 0;
    Box3 m_siteBox{};
};

// The class name of the record is "FenceBL" (the version is not compared).
bool IsFenceBLSection(const ClassInf& header);
