// What every record section of a block-layout file shares. The text form: a
// class-information line (the padded 64-character ClassInf line), a title
// row (each column name and ",", then U+3000) and data rows (each cell and
// ",", then a blank); readers find columns by their names, so columns come
// in any order, unknown ones are ignored and a short row leaves the missing
// columns alone. The member form: the 128-byte ClassInf record, then the
// same lines as one text (code page 932 when every character converts,
// else UTF-16LE after FF FE), read back in the width the record gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "draw2d/FileInf.h"
#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Collections.h"

// One column of a section: its title and the code its reader gives it.
struct SectionColumn {
    const wchar_t* name;
    WORD code;
};

// The padded header of a section, first count 0.
ClassInf SectionHeader(const wchar_t* name, const wchar_t* version, int lineCount, const wchar_t* comment);
// Its 64-character line, ending in CR LF.
CString SectionHeaderLine(const wchar_t* name, const wchar_t* version, int lineCount, const wchar_t* comment);
// Reads a class-information line; the text is blank-filled to 64 characters
// first (line splitting may have cut its end). False when it is no record.
bool ReadSectionHeader(const CString& line, ClassInf& header);
// The header's line count, raised by oldExtra for a version "0.1" header
// (which did not count the title row). Never below 0.
int SectionLineCount(const ClassInf& header, int oldExtra = 1);
// Up to count lines from lines[first] on; fewer where the lines end.
CStringArray SectionRows(const CStringArray& lines, INT_PTR first, int count);
// "クラス情報がないのに呼ばれた", LF, who, LF and the line: the message of a
// reader called on a line that is no class-information line.
CString MissingHeaderText(const wchar_t* who, const CString& line);

// The rows of the text-form section whose class-information line is
// lines[index] (an index outside the lines counts as no header).
struct TextSection {
    ClassInf header;
    int lineCount = 0; // after the "0.1" rule
    CStringArray rows;
};
// False, with MissingHeaderText(who, line) in the long-text message box,
// when lines[index] is no class-information line.
bool ReadTextSection(const CStringArray& lines, INT_PTR index, const wchar_t* who, TextSection& section,
                     int oldExtra = 1);

// The title row of the names: each followed by ",", then U+3000.
CString TitleRow(const wchar_t* const* names, size_t count);
// The column codes of a title row: each cell's code by its exact name in the
// table, 0 for a name not there.
CWordArray ColumnCodes(const CString& title, const SectionColumn* table, size_t count);

// Cells of a data row: each cell followed by ",".
void PutCell(CString& row, const CString& cell);
// A text cell through the shared cell writer (quoted when it must be).
void PutTextCell(CString& row, const CString& text);
// A real number with 15 significant digits.
void PutRealCell(CString& row, double value);
void PutIntCell(CString& row, int64_t value);
// The row's end: one blank.
CString EndRow(CString row);

// Calls set(cell, code) for each non-empty cell of the row with the code of
// its column; cells past the codes are ignored, columns past the cells keep
// what they held.
void ReadRowCells(const CString& row, const CWordArray& codes, const std::function<void(const CString&, WORD)>& set);

// Member form, storing: the header on the archive's file, then the lines as
// one text (CR LF after each line that lacks one). 1, 0 when the header
// could not be written.
int StoreMemberSection(CArchive& ar, ClassInf header, CStringArray lines);
// Member form, loading, right after the header was read: count lines (none
// for a count below 1), each up to and with its LF; UTF-16LE after an FF FE
// mark (skipped), else code page 932, as StoreMemberSection wrote them.
CStringArray LoadMemberLines(CArchive& ar, int count);
