// Loading part of a pattern file: a reader that needs only part of a
// pattern drops the face lines and takes each edge as it is read instead of
// in the edge table.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "pattern/MaPat.h"

struct MaPatLoadParts {
    bool faces = true;
    // Receives each edge record (null: the edges go to the table).
    std::function<void(const MaEdge&)> edge;
};

// MaPat::ImportTextLines keeping only the parts given.
bool MaPat_ImportTextLines(MaPat& pattern, const std::vector<std::wstring_view>& lines,
                           const MaPatLoadParts& parts);
// MaPat::Load keeping only the parts given of a text file (the archive form
// is read whole).
bool MaPat_LoadParts(MaPat& pattern, const wchar_t* path, const MaPatLoadParts& parts);
