// What the COLLADA reader tells besides its result: diagnostic texts on the
// standard error stream (UTF-8, never wide) and eqa dumps, both only while
// the debug dump is switched on; and the count of indices a file gave that
// lie outside their lists, logged once per file.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "system/Xml_E.h"

// Indices of one read that named nothing.
struct DaeIndexCounts {
    size_t droppedFaces = 0; // a corner's point outside the points
    size_t clearedNormals = 0;
    size_t clearedTexCoords = 0;
    bool Any() const { return droppedFaces || clearedNormals || clearedTexCoords; }
    void Add(const DaeIndexCounts& more)
    {
        droppedFaces += more.droppedFaces;
        clearedNormals += more.clearedNormals;
        clearedTexCoords += more.clearedTexCoords;
    }
};

// One file's read: the switch read once, the counts gathered and logged in
// one line at the end when any index was out of range. Scopes nest; the
// innermost one of a thread gathers.
struct DaeIndexCounts;
DaeIndexCounts* DaeCounts();

class DaeReadScope {
public:
    explicit DaeReadScope(const std::wstring& path);
    ~DaeReadScope();
    DaeReadScope(const DaeReadScope&) = delete;
    DaeReadScope& operator=(const DaeReadScope&) = delete;
    // The counts gathered so far, taken out: they are not logged here.
    DaeIndexCounts TakeCounts() { return std::exchange(m_counts, DaeIndexCounts()); }

private:
    friend DaeIndexCounts* DaeCounts();
    std::wstring m_path;
    DaeIndexCounts m_counts;
    bool m_diagnostics = false;
    DaeReadScope* m_outer = nullptr;
};

// Whether diagnostics are on: the innermost scope's reading of the switch,
// else the switch now.
bool DaeDiagnosticsOn();
// The current scope's counts; null outside a scope.
DaeIndexCounts* DaeCounts();
// Writes the text as UTF-8 to the standard error stream while diagnostics
// are on; whether it was written.
bool DaeErrText(const std::wstring& text);
// The element's name, then, when it has attributes, their number, the first
// one's name and value, joined by tabs, written with a line end through
// DaeErrText; true when written.
bool DAE_ReportElement(const Xml_E& element);
