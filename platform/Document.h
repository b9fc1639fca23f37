// The framework's documents: a document template with its resource string of
// newline-separated fields, and a document with its path, title and template
// that stores and loads itself through an archive.
#pragma once

#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDocTemplate : public CObject {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // docStrings: the fields in the order of DocStringIndex, separated by
    // "\n" (as "\nPattern\nPattern\nPattern files (*.tvk)\n.tvk\n\n").
    explicit CDocTemplate(const wchar_t* docStrings) : m_docStrings(docStrings) {}
    const char* GetClassName() const override { return "CDocTemplate"; }

    // The field of the index; FALSE (and an empty text) when the resource
    // string has no such field or it is empty.
    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

private:
    CString m_docStrings;
};

class CDocument : public CObject {
public:
    CDocument() = default;
    const char* GetClassName() const override { return "CDocument"; }

    // The full path of the document's file; empty for a document never saved.
    const CString& GetPathName() const { return m_pathName; }
    // Stores the path and makes its file-name part the title.
    virtual void SetPathName(const wchar_t* path, BOOL addToMRU = TRUE);
    const CString& GetTitle() const { return m_title; }
    virtual void SetTitle(const wchar_t* title) { m_title = title; }

    // The template the document was made from (not owned); may be null.
    CDocTemplate* GetDocTemplate() const { return m_docTemplate; }
    void SetDocTemplate(CDocTemplate* docTemplate) { m_docTemplate = docTemplate; }

    // Stores the document into a storing archive or loads it from a loading
    // one; the base stores and loads nothing.
    virtual void Serialize(CArchive& ar);

private:
    CString m_pathName;
    CString m_title;
    CDocTemplate* m_docTemplate = nullptr;
};
