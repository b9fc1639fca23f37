// The free-text section "Comment" (version "1.0", empty comment) that ends
// a block-layout file: a few lines on when, where and by which program the
// file was written. Every stored line ends with CR LF.
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"

class Comment {
public:
    Comment() = default;
    Comment(const Comment&) = default;
    Comment& operator=(const Comment&) = default;
    virtual ~Comment() = default;

    // Removes all lines; 1.
    virtual int Clear();
    // Appends the lines of the text (split at CR LF, a missing last CR LF
    // added, so an empty text adds one empty line); 1.
    virtual int AddText(const CString& text);
    // Reads the section whose class-information line is lines[index] (versions
    // "1.0" and "0.0"; lines past the end are left out) into the record; the
    // line count, 0 (after a message) when the line is no class-information
    // line.
    virtual int Import(const CStringArray& lines, INT_PTR index);
    // Appends the class-information line (line count = number of lines) and
    // every line; 1.
    virtual int ExportCSV(CStringArray& lines) const;

    const CStringArray& GetLines() const { return m_lines; }

private:
    CStringArray m_lines;
};
