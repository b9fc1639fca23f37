// The XML element tree: an element has a name, one text, an ordered list of
// attributes and an ordered list of children, all held by value. A comment is
// an element named "---". Lookups that find nothing and getters given an index
// out of range answer an empty element, attribute or string; nothing fails.
#pragma once

#include <string>
#include <vector>

class Xml_Attribute {
public:
    Xml_Attribute() = default;
    // A null C string counts as empty.
    Xml_Attribute(const wchar_t* name, const wchar_t* value);
    Xml_Attribute(std::wstring name, std::wstring value);

    bool Set(const std::wstring& name, const std::wstring& value);
    bool Set(const wchar_t* name, const wchar_t* value);
    std::wstring GetName() const { return m_name; }
    std::wstring GetValue() const { return m_value; }
    // Read access without a copy.
    const std::wstring& Name() const { return m_name; }
    const std::wstring& Value() const { return m_value; }

private:
    std::wstring m_name;
    std::wstring m_value;
};

class Xml_E {
public:
    Xml_E() = default;
    // A null C string counts as empty.
    explicit Xml_E(const wchar_t* name, const wchar_t* text = L"");
    explicit Xml_E(std::wstring name, std::wstring text = {});

    // Resets name, text, attributes and children; true.
    bool Clear();
    // Name, text, attributes and children all empty.
    bool IsEmpty() const;

    bool SetName(const std::wstring& name);
    bool SetName(const wchar_t* name);
    // The text is written escaped (& < > and the double quote).
    bool SetText(const std::wstring& text);
    bool SetText(const wchar_t* text);
    // Text that already is markup (a fragment made by ToText): written as it
    // stands, never escaped. Reset by SetText and Clear.
    bool SetRawText(const std::wstring& markup);
    bool IsRawText() const { return m_rawText; }
    // Makes this a comment: name "---", the text framed by tabs and every "--"
    // in it split by turning its second hyphen into a tab.
    bool SetComment(const wchar_t* comment);
    bool SetComment(const std::wstring& comment);

    // Appends; a name may occur more than once. True.
    bool AddAttribute(const wchar_t* name, const wchar_t* value);
    bool AddAttribute(const std::wstring& name, const std::wstring& value);

    std::wstring GetName() const { return m_name; }
    std::wstring GetText() const { return m_text; }
    bool IsComment() const { return m_name == L"---"; }

    int GetAttributeCount() const { return int(m_attributes.size()); }
    // The value of the first attribute of exactly that name (case-sensitive), else empty.
    std::wstring GetAttributeValue(const wchar_t* name) const;
    std::wstring GetAttributeValue(const std::wstring& name) const;
    // A copy of attribute i, or an empty attribute when i is out of range.
    Xml_Attribute GetAttribute(int i) const;

    // Appends the child; a child with an empty name is dissolved: its
    // children are added one by one in its place (its text and attributes
    // are dropped), so every stored child has a name. The rvalue form moves.
    bool AddChild(const Xml_E& child);
    bool AddChild(Xml_E&& child);
    int GetChildCount() const { return int(m_children.size()); }
    // A copy of child i, or an empty element when i is out of range.
    Xml_E GetChild(int i) const;
    // Removes child i and hands it over without a copy; an empty element when
    // i is out of range.
    Xml_E TakeChild(int i);

    // The first descendant (depth first, document order) named exactly name;
    // never this element itself. An empty element when there is none. Shows a
    // progress counter "Xml_E::GetElement ..." over the children.
    Xml_E GetElement(const wchar_t* name) const;
    Xml_E GetElement(const std::wstring& name) const;
    // This element when it bears the name, else GetElement(name).
    Xml_E FindElement(const wchar_t* name) const;
    Xml_E FindElement(const std::wstring& name) const;

    // The element as one line of markup, and the children's one-line markup
    // joined by tabs (the writer's one-line form).
    std::wstring ToText() const;
    std::wstring ChildrenToText() const;

    // Read access without copies.
    const std::wstring& Name() const { return m_name; }
    const std::wstring& Text() const { return m_text; }
    const std::vector<Xml_Attribute>& Attributes() const { return m_attributes; }
    const std::vector<Xml_E>& Children() const { return m_children; }

private:
    const Xml_E* FindFirst(const std::wstring& name) const;
    template <class E> bool AddChildImpl(E&& child);

    std::wstring m_name;
    std::wstring m_text;
    std::vector<Xml_Attribute> m_attributes;
    std::vector<Xml_E> m_children;
    bool m_rawText = false;
};

// Resets the element and makes it a comment of the text; true.
bool Xml_MakeComment(Xml_E& element, const std::wstring& text);
// Adds one comment child per line, in order; true.
bool Xml_AddCommentLines(Xml_E& element, const std::vector<std::wstring>& lines);
// Splits the text at CR LF and adds one comment child per line; true.
bool Xml_AddCommentText(Xml_E& element, const std::wstring& text);
