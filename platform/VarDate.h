// Reads a date text the way the OLE Automation date parser reads the
// English forms: a month name (abbreviated or full, any case) with a day and
// a year in either order ("Nov 1 2023", "2023 Apr 17", "1 Nov 2023", commas
// allowed), or a numeric "2023/11/01" or "2023-11-01"; optionally a time
// "H:M" or "H:M:S" with "AM"/"PM". Two-digit years below 30 are 20xx, others
// 19xx.
#pragma once

#include <ctime>
#include <string_view>

// True with every field of out set (day of week and of year computed,
// summer-time flag 0); false (out zeroed) for any other text or an
// impossible date or time.
bool VarDateFromText(std::wstring_view text, std::tm& out);
