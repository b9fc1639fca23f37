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
#include <string_view>
#include <vector>

#include "system/FileWait.h"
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

// Where a writer puts a document in document order: opening tags with their
// attributes and text, whole elements and closing tags. The tree form
// (Xml_TreeSink) builds the Xml_E that the stream form (Xml_OutStream)
// writes line by line, so one writer body serves both.
class Xml_Sink {
public:
    virtual ~Xml_Sink() = default;
    // Opens an element of the name as a child of the open one (the root when
    // none is open); attributes and text may follow until its first child.
    // An empty name opens nothing: its children go to the open element and
    // its Close closes nothing (an element that AddChild dissolves).
    virtual void Open(std::wstring_view name) = 0;
    // An attribute of the element just opened, before its text and children.
    virtual void Attribute(std::wstring_view name, std::wstring_view value) = 0;
    // The same with the value given in pieces, between AttributeBegin and
    // AttributeEnd; such a value always stands in double quotes, so a piece
    // holds no double quote (it would go as a reference, where the tree
    // form would pick apostrophes).
    virtual void AttributeBegin(std::wstring_view name) = 0;
    virtual void AttributeMore(std::wstring_view piece) = 0;
    virtual void AttributeEnd() = 0;
    // Appends a piece to the text of the open element, after its attributes
    // and before its children; empty pieces count for nothing.
    virtual void Text(std::wstring_view piece) = 0;
    // A whole element (a comment too) as the next child of the open one.
    virtual void Element(const Xml_E& element) = 0;
    // Closes the innermost open element.
    virtual void Close() = 0;
    // Open of the head's name with its attributes (its text and children
    // are not written).
    void OpenWith(const Xml_E& head);
};

// Gathers a long attribute value or text in a buffer of its own and hands
// it to the sink in pieces of some thousand characters. Begin the value
// (AttributeBegin) before and End it after; for a text, End alone.
class Xml_Pieces {
public:
    enum Kind { AttributeValue, Text };
    Xml_Pieces(Xml_Sink& sink, Kind kind) : m_sink(sink), m_kind(kind) {}
    // The buffer to append to; call Pass after each append.
    std::wstring& Buffer() { return m_buffer; }
    void Pass()
    {
        if (m_buffer.size() >= 1 << 14)
            Hand();
    }
    // Hands over the rest (and AttributeEnd for a value).
    void End()
    {
        Hand();
        if (m_kind == AttributeValue)
            m_sink.AttributeEnd();
    }

private:
    void Hand()
    {
        if (m_buffer.empty())
            return;
        m_kind == AttributeValue ? m_sink.AttributeMore(m_buffer) : m_sink.Text(m_buffer);
        m_buffer.clear();
    }
    Xml_Sink& m_sink;
    Kind m_kind;
    std::wstring m_buffer;
};

// Builds the tree: the element of the outermost Open (or the last root
// Element; the last child of a dissolved one) is Result once it is closed.
class Xml_TreeSink : public Xml_Sink {
public:
    void Open(std::wstring_view name) override;
    void Attribute(std::wstring_view name, std::wstring_view value) override;
    void AttributeBegin(std::wstring_view name) override;
    void AttributeMore(std::wstring_view piece) override;
    void AttributeEnd() override;
    void Text(std::wstring_view piece) override;
    void Element(const Xml_E& element) override;
    void Close() override;
    // The finished element (empty when nothing was closed yet).
    Xml_E Result() { return std::move(m_result); }

private:
    void Add(Xml_E&& element);

    std::vector<Xml_E> m_open;
    std::vector<std::wstring> m_texts;
    std::wstring m_attributeName;
    std::wstring m_attributeValue;
    Xml_E m_result;
};

// Xml_Out::ExportI without the tree: the declaration, then every line in the
// bytes that ExportI writes for the tree the calls describe (same indent,
// attribute tabs, escaping, comments), streamed through the safe-replace
// writer; nothing but the open element names and a write buffer is held.
class Xml_OutStream : public Xml_Sink {
public:
    // Starts replacing the file and writes the declaration; false (logged)
    // when it cannot be opened.
    bool Begin(const std::wstring& path);
    void Open(std::wstring_view name) override;
    void Attribute(std::wstring_view name, std::wstring_view value) override;
    void AttributeBegin(std::wstring_view name) override;
    void AttributeMore(std::wstring_view piece) override;
    void AttributeEnd() override;
    void Text(std::wstring_view piece) override;
    void Element(const Xml_E& element) override;
    void Close() override;
    // Closes what is open, writes the rest and replaces the file; false when
    // Begin or any write failed (the old file then stays whole).
    bool Commit();

private:
    enum class Tag { None, Attributes, Text };
    void StartChild();
    void Put(std::wstring_view text);
    void PutEscaped(std::wstring_view text, bool inAttribute);
    void EndLine();
    void Flush();

    ReplaceFileWaitingStream m_out;
    std::vector<std::wstring> m_names; // empty entries: dissolved elements
    std::wstring m_line;
    std::string m_bytes;
    std::wstring m_spaces; // white space of the text not yet known inner
    Tag m_tag = Tag::None;
    bool m_textStarted = false;
    bool m_open = false;
    bool m_failed = false;
};

// The declaration line of every document.
extern const wchar_t* const kXmlDeclaration;

// & < > and the double quote as entity references.
std::wstring Xml_EscapeText(const std::wstring& text);
// & < > and the quote character that delimits the value.
std::wstring Xml_EscapeValue(const std::wstring& value, wchar_t quote);
