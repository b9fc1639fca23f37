/*
 * Keeps the diagnostics switch and the index counts of a COLLADA read in a per-thread chain of
 * scopes. The innermost DaeReadScope answers DaeDiagnosticsOn and DaeCounts, and its destructor
 * logs the counts if there are any.
 */
#include "xmlformats/DAEDiag.h"

#include <cstdio>

#include "meshio/EqaDump.h"
#include "platform/Utf8.h"
#include "system/LogMessage.h"

namespace {

thread_local DaeReadScope* t_scope = nullptr;
thread_local bool t_diagnostics = false;

} // namespace

DaeReadScope::DaeReadScope(const std::wstring& path) : m_path(path), m_outer(t_scope)
{
    // Read once here, so the answer stays the same for the whole scope.
    m_diagnostics = IsEqaDumpOn();
    t_scope = this;
    t_diagnostics = m_diagnostics;
}

DaeReadScope::~DaeReadScope()
{
    // Puts the outer scope back, so scopes must end in reverse order on the thread that made them.
    t_scope = m_outer;
    t_diagnostics = m_outer ? m_outer->m_diagnostics : false;
    if (!m_counts.Any())
        return;
    const std::wstring line = L"COLLADA indices outside their lists in " + m_path + L": faces dropped " +
                              std::to_wstring(m_counts.droppedFaces) + L", normal indices cleared " +
                              std::to_wstring(m_counts.clearedNormals) + L", texture indices cleared " +
                              std::to_wstring(m_counts.clearedTexCoords);
    LogMessage(line.c_str());
}

bool DaeDiagnosticsOn()
{
    return t_scope ? t_diagnostics : IsEqaDumpOn();
}

DaeIndexCounts* DaeCounts()
{
    // Null outside a scope, so callers must test it before counting.
    return t_scope ? &t_scope->m_counts : nullptr;
}

bool DaeErrText(const std::wstring& text)
{
    if (text.empty() || !DaeDiagnosticsOn())
        return false;
    const std::string bytes = WideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    return true;
}

bool DAE_ReportElement(const Xml_E& element)
{
    std::wstring text = element.Name();
    if (element.GetAttributeCount() > 0) {
        const Xml_Attribute first = element.GetAttribute(0);
        text += L"\t" + std::to_wstring(element.GetAttributeCount()) + L"\t" + first.Name() + L"\t" + first.Value();
    }
    // Tested before the line break is added, so an element without name and attributes prints
    // nothing.
    return !text.empty() && DaeErrText(text + L"\n");
}
