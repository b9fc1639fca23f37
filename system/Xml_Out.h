// The XML writer. The file form: one element per line behind the declaration
// line, one tab of indent per level (at most 13), attributes each followed by
// a tab, a closing tag one level deeper than its opening tag, UTF-8 without a
// byte-order mark and CR LF after every line. The one-line form (Xml_E::ToText)
// runs a subtree together with tabs.
//
// Texts and attribute values are escaped (& < > and the delimiting quote) so
// that names read from files cannot inject markup; element and attribute
// names and comment texts are written as held, and a raw text
// (Xml_E::SetRawText) stands as it is.
#pragma once

#include <string>
#include <vector>

#include "system/Xml_E.h"

class Xml_Out {
public:
    // The lines (without line ends) of the element and its subtree; depth is
    // the indent level of the element's own line. An element with an empty
    // name gives no lines; a comment gives one entry, which holds line breaks
    // when the comment has children (they are written commented out).
    static std::vector<std::wstring> CreateElement(const Xml_E& element, int depth);
    // The declaration line followed by CreateElement(element, 0).
    static std::vector<std::wstring> DocumentLines(const Xml_E& element);
    // The document file's bytes: DocumentLines in UTF-8, CR LF after each.
    static std::string DocumentUtf8(const Xml_E& element);
    // Writes DocumentUtf8 to the file through ReplaceFileWaiting, logging
    // each step. False when the file cannot be created or written; a failed
    // write leaves the old file whole.
    static bool ExportI(const Xml_E& element, const std::wstring& path);
};

// The declaration line of every document.
extern const wchar_t* const kXmlDeclaration;

// & < > and the double quote as entity references.
std::wstring Xml_EscapeText(const std::wstring& text);
// & < > and the quote character that delimits the value.
std::wstring Xml_EscapeValue(const std::wstring& value, wchar_t quote);
