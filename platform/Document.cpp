/*
 * Cuts single fields out of a template's resource string by counting newlines, and takes a
 * document's title from its path.
 */
#include "platform/Document.h"

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    text.Empty();
    int start = 0;
    for (int field = 0; field < index; ++field) {
        const int next = m_docStrings.Find(L'\n', start);
        if (next < 0)
            return FALSE;
        start = next + 1;
    }
    const int end = m_docStrings.Find(L'\n', start);
    // The last field may have no closing newline and then runs to the string's end.
    text = m_docStrings.Mid(start, end < 0 ? m_docStrings.GetLength() - start : end - start);
    return text.IsEmpty() ? FALSE : TRUE;
}

void CDocument::SetPathName(const wchar_t* path, BOOL)
{
    m_pathName = path ? path : L"";
    const int cut = m_pathName.ReverseFind(L'\\');
    const int slash = m_pathName.ReverseFind(L'/');
    // With no separator both searches give -1, so the whole path becomes the title.
    m_title = m_pathName.Mid((cut > slash ? cut : slash) + 1);
}

void CDocument::Serialize(CArchive&) {}
