// Loading part of a pattern file: a reader that needs only part of a
// pattern drops the face lines and takes each vertex and edge line as it is
// read instead of in the tables.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "pattern/MaPat.h"

struct MaPatLoadParts {
    // false: only the head values, history and comment; no record is kept.
    bool records = true;
    bool faces = true;
    // Receives each edge line of the text form, valid during the call (null:
    // the edges go to the table).
    std::function<void(std::wstring_view)> edgeLine;
    // Receives each vertex line of the text form, valid during the call
    // (null: the vertices go to the table).
    std::function<void(std::wstring_view)> vertLine;
};

// MaPat::ImportTextLines keeping only the parts given.
bool MaPat_ImportTextLines(MaPat& pattern, const std::vector<std::wstring_view>& lines,
                           const MaPatLoadParts& parts);
// MaPat::Load keeping only the parts given of a text file (the archive form
// is read whole).
bool MaPat_LoadParts(MaPat& pattern, const wchar_t* path, const MaPatLoadParts& parts);

// MaPat_ImportTextLines a line at a time: the lines given in order, each
// with the progress made by its end (in a range of count), then Finish.
class MaPatLineImport {
public:
    MaPatLineImport(MaPat& pattern, const MaPatLoadParts& parts, size_t count);
    ~MaPatLineImport();
    MaPatLineImport(const MaPatLineImport&) = delete;
    MaPatLineImport& operator=(const MaPatLineImport&) = delete;
    void Line(size_t position, std::wstring_view line);
    void Finish();

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};
