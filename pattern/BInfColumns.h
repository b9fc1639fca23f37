// The column names of the part-information CSV rows and their 16-bit codes:
// 1 to 233 address fields of BInf, 245 to 250 the link numbers of DaverErf,
// 0 an unknown column (its values are ignored).
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

// The code of a BInf column name (primary names and the older spellings,
// compared whole and case-sensitively); 0 for any other name.
WORD GetBInfColumnCode(const wchar_t* name);
// GetBInfColumnCode, else 245..250 for the link names "部材番号",
// "複合番号", "複合ＩＤ", "対称ＩＤ", "バルーン", "連結可＿"; else 0.
WORD GetDaverErfColumnCode(const wchar_t* name);
// The lookup the header reader applies to every name (GetDaverErfColumnCode).
inline WORD BInfColumnCode(const wchar_t* name)
{
    return GetDaverErfColumnCode(name);
}

// The header of the BInf columns: 236 names, each followed by ",", then one
// ideographic space; no line break.
CString GetBInfColumns();
// The six link names, each followed by ",", then GetBInfColumns.
CString GetBInfLinkColumns();

// The codes of a header row, one per column: 1 + the number of commas and
// tabs; a name runs to the next comma, tab, CR or LF (a header without one
// more gives its last name again). 1.
int BInfCsvColumnCodes(const wchar_t* header, CWordArray& codes);
