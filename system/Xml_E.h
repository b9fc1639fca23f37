// The XML element tree: an element has a name, one text, an ordered list of
// attributes and an ordered list of children, all held by value. A comment is
// an element named "---". Lookups that find nothing and getters given an index
// out of range answer an empty element, attribute or string; nothing fails.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An immutable text held compactly: up to 15 characters below U+0100 in
// place, longer texts in one block of one byte a character when every
// character is below U+0100, else four.
class Xml_Text {
public:
    Xml_Text() { m_bytes[kTag] = 0; }
    explicit Xml_Text(std::wstring_view text);
    // Each byte is one character below U+0100.
    static Xml_Text FromLatin1(std::string_view bytes);
    Xml_Text(const Xml_Text& other);
    Xml_Text(Xml_Text&& other) noexcept;
    Xml_Text& operator=(const Xml_Text& other);
    Xml_Text& operator=(Xml_Text&& other) noexcept;
    ~Xml_Text();

    bool Empty() const { return m_bytes[kTag] == 0; }
    std::wstring Str() const;
    // The text without a copy: as Latin-1 bytes when every character lies
    // below U+0100, else (IsWide) as wide characters.
    bool IsWide() const;
    std::basic_string_view<unsigned char> Narrow() const;
    std::wstring_view Wide() const;

private:
    static constexpr size_t kTag = 15; // in-place length, or kInBlock
    static constexpr unsigned char kInBlock = 0xFF;
    bool InBlock() const { return m_bytes[kTag] == kInBlock; }
    char* Block() const;
    void SetBlock(char* block);
    alignas(8) unsigned char m_bytes[16];
};

// An immutable name shared, with a reference count, by the copies of the
// elements and attributes that bear it (a reader gives equal names of one
// document one shared name). An empty name holds no memory.
class Xml_Name {
public:
    Xml_Name() = default;
    explicit Xml_Name(std::wstring_view name);
    Xml_Name(const Xml_Name& other);
    Xml_Name(Xml_Name&& other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
    Xml_Name& operator=(const Xml_Name& other);
    Xml_Name& operator=(Xml_Name&& other) noexcept;
    ~Xml_Name() { Release(); }

    const std::wstring& Str() const;

private:
    struct Rep {
        std::atomic<size_t> refs{1};
        std::wstring text;
    };
    void Release();
    Rep* m_rep = nullptr;
};

class Xml_Attribute {
public:
    Xml_Attribute() = default;
    // A null C string counts as empty.
    Xml_Attribute(const wchar_t* name, const wchar_t* value);
    Xml_Attribute(std::wstring_view name, std::wstring_view value);
    Xml_Attribute(Xml_Name name, Xml_Text value) : m_name(std::move(name)), m_value(std::move(value)) {}

    bool Set(const std::wstring& name, const std::wstring& value);
    bool Set(const wchar_t* name, const wchar_t* value);
    std::wstring GetName() const { return m_name.Str(); }
    std::wstring GetValue() const { return m_value.Str(); }
    // The name without a copy; the value (held compactly) as a copy.
    const std::wstring& Name() const { return m_name.Str(); }
    std::wstring Value() const { return m_value.Str(); }
    const Xml_Text& ValueText() const { return m_value; }
    // Sets both in place; no reference count when the name is the one held.
    void Assign(const Xml_Name& name, Xml_Text value)
    {
        m_name = name;
        m_value = std::move(value);
    }

private:
    Xml_Name m_name;
    Xml_Text m_value;
};

class Xml_E {
public:
    Xml_E() = default;
    // A null C string counts as empty.
    explicit Xml_E(const wchar_t* name, const wchar_t* text = L"");
    explicit Xml_E(std::wstring_view name, std::wstring_view text = {});
    // An element of the name and attributes, without text or children.
    Xml_E(Xml_Name name, std::vector<Xml_Attribute> attributes);
    Xml_E(const Xml_E& other);
    Xml_E(Xml_E&& other) noexcept = default;
    Xml_E& operator=(const Xml_E& other);
    Xml_E& operator=(Xml_E&& other) noexcept = default;
    ~Xml_E() = default;

    // Resets name, text, attributes and children; true.
    bool Clear();
    // Makes this a start tag of the name (no text, no children) and hands
    // over its attribute list to be refilled in place: an element reused tag
    // after tag keeps the list's storage, and a slot assigned the name it
    // holds costs no reference count.
    std::vector<Xml_Attribute>& RefillTag(const Xml_Name& name);
    // Name, text, attributes and children all empty.
    bool IsEmpty() const;

    bool SetName(const std::wstring& name);
    bool SetName(const wchar_t* name);
    // The text is written escaped (& < > and the double quote).
    bool SetText(const std::wstring& text);
    bool SetText(const wchar_t* text);
    bool SetText(Xml_Text text);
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

    std::wstring GetName() const { return m_name.Str(); }
    std::wstring GetText() const { return m_text.Str(); }
    bool IsComment() const { return m_name.Str() == L"---"; }

    int GetAttributeCount() const { return int(Attributes().size()); }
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
    // Replaces the children by the list, as AddChild of each in order would
    // add them to an element without children.
    void SetChildren(std::vector<Xml_E> children);
    int GetChildCount() const { return int(Children().size()); }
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
    // FindElement and GetAttributeValue without copies (and without the
    // progress counter): null when there is none.
    const Xml_E* FindElementRef(const wchar_t* name) const;
    const Xml_Text* AttributeText(const wchar_t* name) const;

    // The element as one line of markup, and the children's one-line markup
    // joined by tabs (the writer's one-line form).
    std::wstring ToText() const;
    std::wstring ChildrenToText() const;

    // Read access without copies (the text, held compactly, as a copy).
    const std::wstring& Name() const { return m_name.Str(); }
    std::wstring Text() const { return m_text.Str(); }
    // The text itself, for readers that take it without a copy.
    const Xml_Text& TextRef() const { return m_text; }
    const std::vector<Xml_Attribute>& Attributes() const { return m_attributes; }
    const std::vector<Xml_E>& Children() const;

private:
    const Xml_E* FindFirst(const std::wstring& name) const;
    template <class E> bool AddChildImpl(E&& child);
    std::vector<Xml_E>& MutableChildren();

    // Lists are held only when not empty, so that a leaf costs little.
    Xml_Name m_name;
    Xml_Text m_text;
    std::vector<Xml_Attribute> m_attributes;
    std::unique_ptr<std::vector<Xml_E>> m_children;
    bool m_rawText = false;
};

// Resets the element and makes it a comment of the text; true.
bool Xml_MakeComment(Xml_E& element, const std::wstring& text);
// Adds one comment child per line, in order; true.
bool Xml_AddCommentLines(Xml_E& element, const std::vector<std::wstring>& lines);
// Splits the text at CR LF and adds one comment child per line; true.
bool Xml_AddCommentText(Xml_E& element, const std::wstring& text);
