// Where the pattern report writes: a caller's sink of sections and cells.
// The report opens a section, resets the sink once and adds a fixed number
// of cells per record; it never signals a row end.
#pragma once

#include "platform/CString.h"

class MapReportSink {
public:
    virtual ~MapReportSink() = default;
    // Starts a section ("MAP_LST", "MAP_VARS"...); false when it cannot,
    // and the report then stops with false.
    virtual bool OpenSection(const CString& name) = 0;
    // Called once right after a section was opened.
    virtual void Reset() = 0;
    // The next cell of the section.
    virtual void AddCell(const CString& text) = 0;
};
