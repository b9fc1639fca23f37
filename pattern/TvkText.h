// The TVK text of a pattern in one piece, as a save writes it.
#pragma once

#include <string>

#include "pattern/MaPat.h"

// The text a save writes: in code page 932 while it converts losslessly
// (EncodeCp932Lossless), else as wide text.
struct TvkSaveText {
    bool inCp932 = true;
    std::string cp932;
    std::wstring wide;
};

// The lines MaPat::ExportText appends, joined as JoinArrayCS joins them, as
// the text; box gives the size line (the pattern's measured box). When the
// whole text converts losslessly to 932 it is left as those bytes, else as
// wide text. 1.
int ExportTvkText(const MaPat& pat, const Box3& box, TvkSaveText& text);
