/*
 * Stores text lines and moves them to and from a section made of a header line and its rows.
 * AddText adds to what is there, while a successful Import replaces it.
 */
#include "blocklayout/Comment.h"

#include "blocklayout/RecordSection.h"
#include "system/LogMessage.h"
#include "system/StrToolsCS.h"

namespace {

bool EndsWithCrLf(const CString& line)
{
    return line.Right(2) == L"\r\n";
}

} // namespace

int Comment::Clear()
{
    m_lines.RemoveAll();
    return 1;
}

int Comment::AddText(const CString& given)
{
    const CString text = EndsWithCrLf(given) ? given : given + L"\r\n";
    SplitByTextCS(text, m_lines, L"\r\n");
    // The loop covers the lines stored earlier as well, so imported rows without CR LF get it
    // here.
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
        if (!EndsWithCrLf(m_lines[i]))
            m_lines[i] += L"\r\n";
    return 1;
}

int Comment::Import(const CStringArray& lines, INT_PTR index)
{
    const CString line = index >= 0 && index < lines.GetSize() ? lines[index] : CString();
    ClassInf header;
    if (!ReadSectionHeader(line, header)) {
        LogMessageBox(MissingHeaderText(L"Comment::Import", line));
        return 0;
    }
    // The line count is taken as written, whatever the version.
    const int count = SectionLineCount(header, 0);
    m_lines = SectionRows(lines, index + 1, count);
    // This is the header's count, which can exceed the rows stored when the file ends early.
    return count;
}

int Comment::ExportCSV(CStringArray& lines) const
{
    lines.Add(SectionHeaderLine(L"Comment", L"1.0", int(m_lines.GetSize()), L""));
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i)
        lines.Add(m_lines[i]);
    return 1;
}
