// Stored forms of typed setting values and the small text operations of
// quoted, blank-separated value lists. The suffixed forms keep every digit
// ("%.20g" for doubles) and are quoted, since they always hold blanks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Collections.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

// The character, the text, the character; nothing inside is escaped.
std::wstring QuoteText(const std::wstring& text, wchar_t quote);
// In double quotes when the text holds a comma, a TAB or a blank.
std::wstring QuoteIfSpaced(const std::wstring& text);
// At least two characters, first equals last, and that is " or '.
bool IsQuoted(const std::wstring& text);
// Without its first and last character when IsQuoted.
std::wstring Unquote(const std::wstring& text);
// The value in the radix (clamped to 2..36), digits in lower case; radix 10
// signed, the others the two's-complement bits as unsigned.
std::wstring Int64ToText(int64_t value, int radix);
// The high and low 32 bits of a 64-bit value (the plain "_H"/"_L" form),
// and the value of two such halves.
int Int64High(int64_t value);
int Int64Low(int64_t value);
int64_t Int64FromHalves(int high, int low);
// Empties tokens and fills it with the parts between blanks (one blank is
// appended first): "1  2" gives 1, "", 2; "" gives one empty token.
void SplitAtBlanks(const std::wstring& text, CStringArray& tokens);

// The suffixed-form texts: "%.20g %.20g %.20g", "%d %d", "%d %d %d %d",
// each through QuoteIfSpaced.
std::wstring FormatPoint3(const Vector3<double>& value);
std::wstring FormatPointXY(const CPoint& value);
std::wstring FormatRect(const CRect& value);
// Unquote, SplitAtBlanks, then the leading tokens converted as the C run
// time does (as far as they read); missing components 0, surplus ignored.
Vector3<double> ParsePoint3(const std::wstring& text);
CPoint ParsePointXY(const std::wstring& text);
CRect ParseRect(const std::wstring& text);
// The same conversions without unquoting (the plain forms).
Vector3<double> ParsePoint3Plain(const std::wstring& text);
CPoint ParsePointXYPlain(const std::wstring& text);
CRect ParseRectPlain(const std::wstring& text);
