// The ten eyes stored with a block layout (配置視点), so that a layout opens
// in the views its author saved. Stored as the section "EyeBL" (version
// "1.0", comment "配置視点"): a title row and one row per eye (projection
// kind as its character code, position x, y, z); the centre and the preset
// code are not stored.
#pragma once

#include <array>

#include "draw2d/FileInf.h"
#include "geometry/Eye.h"
#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"

class List;

class EyeBL : public CObject {
public:
    static constexpr int kEyeCount = 10;

    // Presets 'R', 'R', 'L', 'I', 'S', then 'R' for eyes 5 to 9; kind 'P',
    // centre at the origin.
    EyeBL();
    EyeBL(const EyeBL&) = default;
    EyeBL& operator=(const EyeBL&) = default;
    const char* GetClassName() const override { return "EyeBL"; }

    // The member form: the class-information record, then the eleven lines.
    // Loading reads nothing when the record is missing; a record of another
    // version than "1.0" or "0.1" is left for the next reader (the archive
    // moves back to it).
    virtual void Serialize(CArchive& ar);
    // The counted form of the oldest files: loading reads n + 1 narrow lines
    // (title row and n rows); storing is Serialize. 0 when n < 1, else 1.
    virtual int SerializeCounted(CArchive& ar, int n);
    // Reads the text section whose class-information line is lines[index];
    // the line count after the "0.1" rule, 0 (after a message) when the line
    // is no class-information line.
    virtual int ImportCSV(const CStringArray& lines, INT_PTR index);
    // Appends the class-information line and MakeCSVLines; its result.
    virtual int ExportCSV(CStringArray& lines) const;
    // Appends the title row and the ten rows, each ending in CR LF; 1.
    virtual int MakeCSVLines(CStringArray& lines) const;
    // Line 0 gives the column codes, line k >= 1 goes to eye k - 1 (lines
    // past the tenth row are ignored); 0 for no lines, else 1.
    virtual int ReadCSVLines(const CStringArray& lines);
    // The row of eye i (eye 0 for an index outside 0..9).
    virtual CString RowText(int i) const;
    // Sets the values of eye i from the non-empty cells of the row; 1.
    virtual int ReadRow(const CString& text, const CWordArray& codes, int i);
    // Codes 2, 3, 4: position x, y, z (the preset code stays); code 5: the
    // projection kind ('2' and '3' stay, anything else 'P', the preset code
    // re-derived); others change nothing. 0 for an index outside 0..9.
    virtual int SetValue(const CString& text, WORD code, int i);
    // Replaces eye i whole; 0 for an index outside 0..9.
    virtual int SetEye(const EyeV& eye, int i);
    virtual int GetEyeCount() const { return kEyeCount; }
    // A copy of eye i; eye 0 for an index outside 0..9.
    virtual EyeV GetEye(int i) const;
    // Three cells of a list row: eye 0's position x, y, z as "%8.2f"; 1.
    virtual int AddListTexts(List& list) const;

private:
    static bool IsIndex(int i) { return i >= 0 && i < kEyeCount; }

    std::array<EyeV, kEyeCount> m_eyes;
};
