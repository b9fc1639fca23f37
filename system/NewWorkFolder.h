// Dated folders below the tool work folder that belong to one export alone.
#pragma once

#include <string>

// The work folder (GetWorkFolder), the name, then the local time formatted
// with the format (a backslash in it makes a folder level, as in
// "%y%m%d\%H%M"), made anew: when that folder exists, the first of
// ".000" to ".999" after it that does not. The folders above are created.
// Without a trailing separator; empty when no new folder could be made.
std::wstring NewWorkTimeFolder(const std::wstring& name, const std::wstring& timeFormat);
