/*
 * Builds a by-value XML tree on two compact string forms. Elements and attributes hold a
 * reference-counted name and a text that sits in 16 bytes or in a heap block of its own. Copying
 * an element copies its whole subtree, while its names are merely counted; a move passes ownership
 * on. Children enter through AddChild or SetChildren, which dissolve unnamed elements, and a child
 * list exists only while it has members, which IsEmpty relies on. Lookups go depth first and give
 * either a copy or a pointer into the tree.
 */
#include "system/Xml_E.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "system/Message.h"
#include "system/StrTools.h"

namespace {

// Building a std::wstring from a null pointer is undefined, so the C-string overloads pass their
// arguments through here first.
std::wstring Str(const wchar_t* s)
{
    return s ? s : L"";
}

} // namespace

// --- Xml_Text -------------------------------------------------------------------

namespace {

// With an 8-byte size_t the flag is at offset 8, narrow characters start at 9 and wide ones at 12,
// a multiple of four. Twenty narrow characters then take 9 + 20 = 29 bytes, twenty 4-byte wide
// ones 12 + 80 = 92.
constexpr size_t kFlag = sizeof(size_t);  // after the size
constexpr size_t kNarrowData = kFlag + 1; // after the wide flag
constexpr size_t kWideData = kFlag + 4;   // aligned for wchar_t

// Writes only the size and the flag; the caller fills in the characters and takes ownership,
// normally through SetBlock. The size counts characters, not bytes, and no terminator is stored.
char* NewTextBlock(size_t size, bool wide)
{
    char* block = new char[(wide ? kWideData + size * sizeof(wchar_t) : kNarrowData + size)];
    std::memcpy(block, &size, sizeof size);
    block[kFlag] = wide ? 1 : 0;
    return block;
}

// The size is copied out with memcpy because the block is a plain char array, not a size_t object.
size_t BlockSize(const char* block)
{
    size_t n = 0;
    std::memcpy(&n, block, sizeof n);
    return n;
}

// Recomputes the allocated length from the header, so it must use the same formula as
// NewTextBlock; the copy constructor relies on it.
size_t BlockBytes(const char* block)
{
    const size_t n = BlockSize(block);
    return block[kFlag] ? kWideData + n * sizeof(wchar_t) : kNarrowData + n;
}

} // namespace

Xml_Text::Xml_Text(std::wstring_view text) : Xml_Text()
{
    // The cast to unsigned makes a negative wchar_t count as wide where that type is signed. One
    // character above 0xFF makes the whole text wide, even a text of a single character, which
    // then needs a block.
    const bool wide = std::any_of(text.begin(), text.end(), [](wchar_t c) { return uint32_t(c) > 0xFF; });
    if (!wide && text.size() <= kTag) {
        for (size_t i = 0; i < text.size(); ++i)
            m_bytes[i] = static_cast<unsigned char>(text[i]);
        // Bytes 0 to 14 hold characters and byte 15 the length, so 15 characters just fit and a
        // length can never equal the 0xFF mark of a block.
        m_bytes[kTag] = static_cast<unsigned char>(text.size());
        return;
    }
    char* block = NewTextBlock(text.size(), wide);
    if (wide) {
        std::memcpy(block + kWideData, text.data(), text.size() * sizeof(wchar_t));
    } else {
        for (size_t i = 0; i < text.size(); ++i)
            block[kNarrowData + i] = char(text[i]);
    }
    SetBlock(block);
}

Xml_Text Xml_Text::FromLatin1(std::string_view bytes)
{
    Xml_Text t;
    if (bytes.size() <= kTag) {
        std::memcpy(t.m_bytes, bytes.data(), bytes.size());
        t.m_bytes[kTag] = static_cast<unsigned char>(bytes.size());
    } else {
        char* block = NewTextBlock(bytes.size(), false);
        std::memcpy(block + kNarrowData, bytes.data(), bytes.size());
        t.SetBlock(block);
    }
    return t;
}

bool Xml_Text::IsWide() const { return InBlock() && Block()[kFlag]; }

// A wide text gives an empty view here, just as an empty text does, so ask IsWide first. The view
// of a short text points into this object itself and dies when the object is moved or destroyed,
// for instance when a vector of attributes grows.
std::basic_string_view<unsigned char> Xml_Text::Narrow() const
{
    if (!InBlock())
        return {m_bytes, m_bytes[kTag]};
    const char* block = Block();
    if (block[kFlag])
        return {};
    return {reinterpret_cast<const unsigned char*>(block + kNarrowData), BlockSize(block)};
}

// Gives an empty view for narrow text too. The pointer cast needs the aligned offset kWideData.
std::wstring_view Xml_Text::Wide() const
{
    if (!IsWide())
        return {};
    const char* block = Block();
    return {reinterpret_cast<const wchar_t*>(block + kWideData), BlockSize(block)};
}

Xml_Text::Xml_Text(const Xml_Text& other)
{
    // For a block this briefly copies the other's pointer; SetBlock below replaces it with a
    // private copy, so the two destructors never free the same block.
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    if (other.InBlock()) {
        const size_t bytes = BlockBytes(other.Block());
        char* block = new char[bytes];
        std::memcpy(block, other.Block(), bytes);
        SetBlock(block);
    }
}

Xml_Text::Xml_Text(Xml_Text&& other) noexcept
{
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    // Resetting the tag makes the source an empty text and takes the block away from it, so its
    // destructor frees nothing.
    other.m_bytes[kTag] = 0;
}

Xml_Text& Xml_Text::operator=(const Xml_Text& other)
{
    // The copy is made first and then swapped in by the move assignment. If the allocation throws,
    // this text is unchanged; otherwise the temporary frees the old block.
    if (this != &other)
        *this = Xml_Text(other);
    return *this;
}

Xml_Text& Xml_Text::operator=(Xml_Text&& other) noexcept
{
    // Swapping the bytes swaps ownership as well: the old block now belongs to the source and is
    // freed with it.
    std::swap(m_bytes, other.m_bytes);
    return *this;
}

Xml_Text::~Xml_Text()
{
    if (InBlock())
        delete[] Block();
}

// Meaningful only while InBlock holds; otherwise these bytes are characters. The pointer is copied
// out because it is stored in an unsigned char array.
char* Xml_Text::Block() const
{
    char* block = nullptr;
    std::memcpy(&block, m_bytes, sizeof block);
    return block;
}

// Takes ownership of the block but does not free an earlier one, so it is called only on a text
// that owns none yet.
void Xml_Text::SetBlock(char* block)
{
    std::memcpy(m_bytes, &block, sizeof block);
    m_bytes[kTag] = kInBlock;
}

std::wstring Xml_Text::Str() const
{
    if (!InBlock())
        return std::wstring(m_bytes, m_bytes + m_bytes[kTag]);
    const char* block = Block();
    const size_t n = BlockSize(block);
    if (block[kFlag])
        return std::wstring(reinterpret_cast<const wchar_t*>(block + kWideData), n);
    // Reading as unsigned char keeps byte 0xE9 as U+00E9; a signed char would widen to a negative
    // value.
    const auto* narrow = reinterpret_cast<const unsigned char*>(block + kNarrowData);
    return std::wstring(narrow, narrow + n);
}

// --- Xml_Name -------------------------------------------------------------------

Xml_Name::Xml_Name(std::wstring_view name)
{
    if (!name.empty()) {
        m_rep = new Rep;
        m_rep->text.assign(name);
    }
}

Xml_Name::Xml_Name(const Xml_Name& other) : m_rep(other.m_rep)
{
    // Relaxed order is enough, since the source already holds a reference and the name cannot be
    // freed during the count.
    if (m_rep)
        m_rep->refs.fetch_add(1, std::memory_order_relaxed);
}

Xml_Name& Xml_Name::operator=(const Xml_Name& other)
{
    // A reader assigns the same shared name over and over: no count then.
    if (m_rep == other.m_rep)
        return *this;
    // The copy adds a reference to the new name, and after the swap its destructor drops the one
    // to the old name.
    Xml_Name copy(other);
    std::swap(m_rep, copy.m_rep);
    return *this;
}

Xml_Name& Xml_Name::operator=(Xml_Name&& other) noexcept
{
    std::swap(m_rep, other.m_rep);
    return *this;
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last owner. The
// pointer is then cleared, so a second call does nothing.
void Xml_Name::Release()
{
    // The last owner must see every other owner's writes before it frees.
    if (m_rep && m_rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_rep;
    m_rep = nullptr;
}

const std::wstring& Xml_Name::Str() const
{
    // A nameless object has no Rep, so one shared static string lets the function still return a
    // valid reference.
    static const std::wstring empty;
    return m_rep ? m_rep->text : empty;
}

// --- Xml_Attribute ------------------------------------------------------------

Xml_Attribute::Xml_Attribute(const wchar_t* name, const wchar_t* value) : m_name(Str(name)), m_value(Str(value)) {}

Xml_Attribute::Xml_Attribute(std::wstring_view name, std::wstring_view value) : m_name(name), m_value(value) {}

bool Xml_Attribute::Set(const std::wstring& name, const std::wstring& value)
{
    m_name = Xml_Name(name);
    m_value = Xml_Text(value);
    return true;
}

bool Xml_Attribute::Set(const wchar_t* name, const wchar_t* value)
{
    return Set(Str(name), Str(value));
}

// --- Xml_E --------------------------------------------------------------------

Xml_E::Xml_E(const wchar_t* name, const wchar_t* text) : m_name(Str(name)), m_text(Str(text)) {}

Xml_E::Xml_E(std::wstring_view name, std::wstring_view text) : m_name(name), m_text(text) {}

Xml_E::Xml_E(Xml_Name name, std::vector<Xml_Attribute> attributes)
    : m_name(std::move(name)), m_attributes(std::move(attributes))
{
}

Xml_E::Xml_E(const Xml_E& other)
    : m_name(other.m_name), m_text(other.m_text), m_attributes(other.m_attributes), m_rawText(other.m_rawText)
{
    // The unique_ptr cannot be copied, so the list is cloned, and copying its elements repeats
    // this at each level below. A null list stays null, as IsEmpty expects.
    if (other.m_children)
        m_children = std::make_unique<std::vector<Xml_E>>(*other.m_children);
}

Xml_E& Xml_E::operator=(const Xml_E& other)
{
    if (this != &other)
        *this = Xml_E(other);
    return *this;
}

bool Xml_E::Clear()
{
    *this = Xml_E();
    return true;
}

std::vector<Xml_Attribute>& Xml_E::RefillTag(const Xml_Name& name)
{
    m_name = name;
    m_text = Xml_Text();
    m_children.reset();
    m_rawText = false;
    // The list still holds the previous tag's attributes. The caller must overwrite them and cut
    // the list to the new count, or stale ones remain: after three attributes, a tag with one must
    // shrink it to one.
    return m_attributes;
}

bool Xml_E::IsEmpty() const
{
    // Testing the pointer is enough for the children, because a list that loses its last member is
    // released.
    return m_name.Str().empty() && m_text.Empty() && m_attributes.empty() && !m_children;
}

bool Xml_E::SetName(const std::wstring& name)
{
    m_name = Xml_Name(name);
    return true;
}

bool Xml_E::SetName(const wchar_t* name)
{
    return SetName(Str(name));
}

bool Xml_E::SetText(const std::wstring& text)
{
    return SetText(Xml_Text(text));
}

bool Xml_E::SetText(Xml_Text text)
{
    m_text = std::move(text);
    // Without this reset, new plain text put into an element that held markup would still be
    // marked raw and not be escaped.
    m_rawText = false;
    return true;
}

bool Xml_E::SetText(const wchar_t* text)
{
    return SetText(Str(text));
}

bool Xml_E::SetRawText(const std::wstring& markup)
{
    m_text = Xml_Text(markup);
    m_rawText = true;
    return true;
}

bool Xml_E::SetComment(const wchar_t* comment)
{
    m_name = Xml_Name(L"---");
    // The closing tab keeps a final hyphen of the comment away from the "-->" that follows. A
    // comment "---" comes out of the loop below as tab, hyphen, tab, hyphen, tab, since each step
    // sees the characters already replaced.
    std::wstring t = L"\t" + Str(comment) + L"\t";
    // Each "--" loses its second hyphen to a tab, so no two hyphens stay
    // together and the text can stand between "<!--" and "-->".
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i - 1] == L'-' && t[i] == L'-')
            t[i] = L'\t';
    }
    return SetText(t);
}

bool Xml_E::SetComment(const std::wstring& comment)
{
    return SetComment(comment.c_str());
}

bool Xml_E::AddAttribute(const wchar_t* name, const wchar_t* value)
{
    return AddAttribute(Str(name), Str(value));
}

bool Xml_E::AddAttribute(const std::wstring& name, const std::wstring& value)
{
    // Duplicates are kept, but lookups by name stop at the first: after adding a=1 and a=2,
    // GetAttributeValue for a gives 1.
    m_attributes.emplace_back(std::wstring_view(name), std::wstring_view(value));
    return true;
}

const std::vector<Xml_E>& Xml_E::Children() const
{
    static const std::vector<Xml_E> none;
    return m_children ? *m_children : none;
}

// Creates the list on demand. A caller must add a child right away, since an empty list left
// behind would make IsEmpty false.
std::vector<Xml_E>& Xml_E::MutableChildren()
{
    if (!m_children)
        m_children = std::make_unique<std::vector<Xml_E>>();
    return *m_children;
}

std::wstring Xml_E::GetAttributeValue(const std::wstring& name) const
{
    for (const Xml_Attribute& a : Attributes()) {
        if (a.Name() == name)
            return a.Value();
    }
    return {};
}

std::wstring Xml_E::GetAttributeValue(const wchar_t* name) const
{
    return GetAttributeValue(Str(name));
}

Xml_Attribute Xml_E::GetAttribute(int i) const
{
    // The range test runs on the signed index before the cast, so -1 is refused instead of
    // becoming a huge size_t.
    return i >= 0 && i < GetAttributeCount() ? m_attributes[size_t(i)] : Xml_Attribute();
}

template <class E>
bool Xml_E::AddChildImpl(E&& child)
{
    if (!child.Name().empty()) {
        MutableChildren().push_back(std::forward<E>(child));
        return true;
    }
    // An unnamed child without children adds nothing, and the result is still true.
    if (!child.m_children)
        return true;
    for (auto& c : *child.m_children) {
        // Keeps the caller's choice for the dissolved children: they are copied from an lvalue and
        // moved out of an rvalue.
        if constexpr (std::is_lvalue_reference_v<E>)
            AddChild(c);
        else
            AddChild(std::move(c));
    }
    return true;
}

bool Xml_E::AddChild(const Xml_E& child)
{
    return AddChildImpl(child);
}

bool Xml_E::AddChild(Xml_E&& child)
{
    return AddChildImpl(std::move(child));
}

void Xml_E::SetChildren(std::vector<Xml_E> children)
{
    m_children.reset();
    // When each child has a name, the vector is adopted whole without touching its elements.
    // Otherwise they are added singly: a, an unnamed element holding b and c, then d gives a, b,
    // c, d.
    const bool named = std::all_of(children.begin(), children.end(), [](const Xml_E& c) { return !c.Name().empty(); });
    if (named && !children.empty()) {
        m_children = std::make_unique<std::vector<Xml_E>>(std::move(children));
        return;
    }
    for (Xml_E& c : children)
        AddChild(std::move(c));
}

Xml_E Xml_E::GetChild(int i) const
{
    return i >= 0 && i < GetChildCount() ? (*m_children)[size_t(i)] : Xml_E();
}

Xml_E Xml_E::TakeChild(int i)
{
    if (i < 0 || i >= GetChildCount())
        return Xml_E();
    Xml_E child = std::move((*m_children)[size_t(i)]);
    // Later children move down by one: from a, b, c, taking index 1 returns b and leaves c at
    // index 1. Pointers and references to this child and those after it no longer hold.
    m_children->erase(m_children->begin() + i);
    if (m_children->empty())
        m_children.reset();
    return child;
}

// Depth first in document order; this element itself included.
const Xml_E* Xml_E::FindFirst(const std::wstring& name) const
{
    if (Name() == name)
        return this;
    for (const Xml_E& c : Children()) {
        if (const Xml_E* r = c.FindFirst(name))
            return r;
    }
    return nullptr;
}

// One progress counter over the children; the subtrees are searched without
// counters of their own and only the match is copied.
Xml_E Xml_E::GetElement(const std::wstring& name) const
{
    MessageMFC progress(L"XML 要素の検索中 ...", UINT(Children().size()));
    // The search starts at the children, so this element is not matched even if it bears the name.
    for (const Xml_E& c : Children()) {
        progress.Step();
        if (const Xml_E* r = c.FindFirst(name))
            return *r;
    }
    return Xml_E();
}

Xml_E Xml_E::GetElement(const wchar_t* name) const
{
    return GetElement(Str(name));
}

Xml_E Xml_E::FindElement(const std::wstring& name) const
{
    return Name() == name ? *this : GetElement(name);
}

Xml_E Xml_E::FindElement(const wchar_t* name) const
{
    return FindElement(Str(name));
}

// The pointer leads into this tree, so it lasts only until the element it names is moved, replaced
// or destroyed.
const Xml_E* Xml_E::FindElementRef(const wchar_t* name) const { return FindFirst(Str(name)); }

// Null tells a missing attribute from one with an empty value, which GetAttributeValue cannot. The
// pointer is lost when the attribute list changes.
const Xml_Text* Xml_E::AttributeText(const wchar_t* name) const
{
    const std::wstring wanted = Str(name);
    for (const Xml_Attribute& a : Attributes())
        if (a.Name() == wanted)
            return &a.ValueText();
    return nullptr;
}

// --- Comment helpers ------------------------------------------------------------

bool Xml_MakeComment(Xml_E& element, const std::wstring& text)
{
    // SetComment replaces only the name and text, so old attributes and children would otherwise
    // stay on the comment.
    element.Clear();
    return element.SetComment(text);
}

bool Xml_AddCommentLines(Xml_E& element, const std::vector<std::wstring>& lines)
{
    for (const std::wstring& line : lines) {
        Xml_E comment;
        Xml_MakeComment(comment, line);
        // The comment's name "---" is not empty, so AddChild stores it after the existing children
        // instead of dissolving it; an empty line also yields a comment.
        element.AddChild(std::move(comment));
    }
    return true;
}

bool Xml_AddCommentText(Xml_E& element, const std::wstring& text)
{
    return Xml_AddCommentLines(element, SplitLines(text, true));
}
