// Why a reader of outside bytes gave no model: the format, what was wrong
// and where (a line, an element, a byte offset). A reader keeps its empty
// result and tells the reason to the innermost ReadFailureScope of its
// thread; a scope keeps the first reason it hears, so the reader tried
// first (the one of the file's extension) names the fault. Without a scope
// a report goes nowhere.
#pragma once

#include <cstdint>
#include <string>

struct ReadFailure {
    std::wstring format; // "OBJ", "3MF", ...
    std::wstring what;
    std::wstring where; // LineAt, ByteAt, ElementAt, or empty
    bool IsEmpty() const { return what.empty(); }
    // "format: what（where）", the parenthesis only with a where; empty for
    // no failure.
    std::wstring Text() const;
};

class ReadFailureScope {
public:
    ReadFailureScope();
    ~ReadFailureScope();
    ReadFailureScope(const ReadFailureScope&) = delete;
    ReadFailureScope& operator=(const ReadFailureScope&) = delete;
    const ReadFailure& Failure() const { return m_failure; }

private:
    friend void ReportReadFailure(const wchar_t*, std::wstring, std::wstring);
    ReadFailure m_failure;
    ReadFailureScope* m_outer = nullptr;
};

// Tells the innermost scope of the thread why the read fails, unless it
// already holds a reason.
void ReportReadFailure(const wchar_t* format, std::wstring what, std::wstring where = {});
// Tells on a failure heard in an inner scope (nothing for none).
void ReportReadFailure(const ReadFailure& failure);
// Whether a scope of the thread still waits for a reason: a reader may
// skip a look for the fault when none does.
bool ReadFailureWanted();
// Whether the text's first character after blanks (and a byte-order mark)
// is '<': what an XML reader's failure to find a root means then.
bool StartsAsMarkup(const std::wstring& text);
// Where texts: "12 行目" (lines from 1), "84 バイト目" (offsets from 0),
// "要素 <name>".
std::wstring LineAt(uint64_t line);
std::wstring ByteAt(uint64_t offset);
std::wstring ElementAt(const std::wstring& name);
