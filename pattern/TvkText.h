// The TVK text of a pattern in one piece, as a save writes it.
#pragma once

#include <string>

#include "pattern/MaPat.h"

// The lines MaPat::ExportText appends, joined as JoinArrayCS joins them,
// appended to text; box gives the size line (the pattern's measured box).
// 1.
int ExportTvkText(const MaPat& pat, const Box3& box, std::wstring& text);
