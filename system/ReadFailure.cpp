/*
 * Keeps a chain of scopes for each thread, linked through m_outer, and stores a reported reason in
 * the top one while that one is still empty. The remaining helpers spot markup and build the
 * position texts.
 */
#include "system/ReadFailure.h"

namespace {

thread_local ReadFailureScope* t_scope = nullptr;

} // namespace

std::wstring ReadFailure::Text() const
{
    if (IsEmpty())
        return {};
    std::wstring text = format.empty() ? what : format + L": " + what;
    if (!where.empty())
        text += L"（" + where + L"）";
    return text;
}

ReadFailureScope::ReadFailureScope() : m_outer(t_scope) { t_scope = this; }

// Scopes must end in the reverse order of their making, on the same thread, or t_scope would point
// to a scope already gone.
ReadFailureScope::~ReadFailureScope() { t_scope = m_outer; }

void ReportReadFailure(const wchar_t* format, std::wstring what, std::wstring where)
{
    if (!t_scope || !t_scope->m_failure.IsEmpty() || what.empty())
        return;
    t_scope->m_failure = {format ? format : L"", std::move(what), std::move(where)};
}

void ReportReadFailure(const ReadFailure& failure)
{
    // An inner failure reaches the outer scope only once the inner one has ended; until then the
    // inner scope is still t_scope and, being filled, ignores it.
    ReportReadFailure(failure.format.c_str(), failure.what, failure.where);
}

bool ReadFailureWanted() { return t_scope && t_scope->Failure().IsEmpty(); }

bool StartsAsMarkup(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n\xFEFF");
    return first != std::wstring::npos && text[first] == L'<';
}

std::wstring LineAt(uint64_t line) { return std::to_wstring(line) + L" 行目"; }

std::wstring ByteAt(uint64_t offset) { return std::to_wstring(offset) + L" バイト目"; }

std::wstring ElementAt(const std::wstring& name) { return L"要素 <" + name + L">"; }
