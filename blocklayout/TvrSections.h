// The text form of a layout file: CSV sections, each opened by a
// class-information line, handed to their readers by class name.
#pragma once

#include <functional>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"

// Reads the section whose class-information line is lines[index] and gives
// its line count (the lines after the header that belong to it).
using TvrSectionReader = std::function<int(CStringArray& lines, int index)>;

struct TvrSection {
    const wchar_t* name;
    TvrSectionReader read;
};

// What the walk over the sections reports.
struct TvrSectionReport {
    // "クラス情報が存在しません" and "ファイルの一部をスキップして読み込みました"
    // with the stray lines, when a line outside a section was met.
    CString message;
    // The header lines of the sections no reader knows, one after the other.
    CString newer;
};

// Walks the lines: a line that reads as a class-information line (with 47
// blanks appended, which is then its text) is handed to the reader of its
// class name, or skipped by its stored line count when none has that name;
// any other line is reported and skipped alone. Every count is clamped to
// the lines that remain, so each step moves forward. The lines a reader took
// (its header and counted rows) are emptied afterwards to free their memory.
TvrSectionReport ReadTvrSections(CStringArray& lines, const std::vector<TvrSection>& readers);
