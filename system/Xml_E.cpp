#include "system/Xml_E.h"

#include "system/Message.h"
#include "system/StrTools.h"

namespace {

std::wstring Str(const wchar_t* s)
{
    return s ? s : L"";
}

} // namespace

// --- Xml_Attribute ------------------------------------------------------------

Xml_Attribute::Xml_Attribute(const wchar_t* name, const wchar_t* value) : m_name(Str(name)), m_value(Str(value)) {}

Xml_Attribute::Xml_Attribute(std::wstring name, std::wstring value) : m_name(std::move(name)), m_value(std::move(value))
{
}

bool Xml_Attribute::Set(const std::wstring& name, const std::wstring& value)
{
    m_name = name;
    m_value = value;
    return true;
}

bool Xml_Attribute::Set(const wchar_t* name, const wchar_t* value)
{
    return Set(Str(name), Str(value));
}

// --- Xml_E --------------------------------------------------------------------

Xml_E::Xml_E(const wchar_t* name, const wchar_t* text) : m_name(Str(name)), m_text(Str(text)) {}

Xml_E::Xml_E(std::wstring name, std::wstring text) : m_name(std::move(name)), m_text(std::move(text)) {}

bool Xml_E::Clear()
{
    *this = Xml_E();
    return true;
}

bool Xml_E::IsEmpty() const
{
    return m_name.empty() && m_text.empty() && m_attributes.empty() && m_children.empty();
}

bool Xml_E::SetName(const std::wstring& name)
{
    m_name = name;
    return true;
}

bool Xml_E::SetName(const wchar_t* name)
{
    return SetName(Str(name));
}

bool Xml_E::SetText(const std::wstring& text)
{
    m_text = text;
    m_rawText = false;
    return true;
}

bool Xml_E::SetText(const wchar_t* text)
{
    return SetText(Str(text));
}

bool Xml_E::SetRawText(const std::wstring& markup)
{
    m_text = markup;
    m_rawText = true;
    return true;
}

bool Xml_E::SetComment(const wchar_t* comment)
{
    m_name = L"---";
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
    m_attributes.emplace_back(name, value);
    return true;
}

bool Xml_E::AddAttribute(const std::wstring& name, const std::wstring& value)
{
    m_attributes.emplace_back(name, value);
    return true;
}

std::wstring Xml_E::GetAttributeValue(const std::wstring& name) const
{
    for (const Xml_Attribute& a : m_attributes) {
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
    return i >= 0 && i < GetAttributeCount() ? m_attributes[size_t(i)] : Xml_Attribute();
}

template <class E>
bool Xml_E::AddChildImpl(E&& child)
{
    if (!child.m_name.empty()) {
        m_children.push_back(std::forward<E>(child));
        return true;
    }
    for (auto& c : child.m_children) {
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

Xml_E Xml_E::GetChild(int i) const
{
    return i >= 0 && i < GetChildCount() ? m_children[size_t(i)] : Xml_E();
}

Xml_E Xml_E::TakeChild(int i)
{
    if (i < 0 || i >= GetChildCount())
        return Xml_E();
    Xml_E child = std::move(m_children[size_t(i)]);
    m_children.erase(m_children.begin() + i);
    return child;
}

// Depth first in document order; this element itself included.
const Xml_E* Xml_E::FindFirst(const std::wstring& name) const
{
    if (m_name == name)
        return this;
    for (const Xml_E& c : m_children) {
        if (const Xml_E* r = c.FindFirst(name))
            return r;
    }
    return nullptr;
}

// One progress counter over the children; the subtrees are searched without
// counters of their own and only the match is copied.
Xml_E Xml_E::GetElement(const std::wstring& name) const
{
    MessageMFC progress(L"Xml_E::GetElement ...", UINT(m_children.size()));
    for (const Xml_E& c : m_children) {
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
    return m_name == name ? *this : GetElement(name);
}

Xml_E Xml_E::FindElement(const wchar_t* name) const
{
    return FindElement(Str(name));
}

// --- Comment helpers ------------------------------------------------------------

bool Xml_MakeComment(Xml_E& element, const std::wstring& text)
{
    element.Clear();
    return element.SetComment(text);
}

bool Xml_AddCommentLines(Xml_E& element, const std::vector<std::wstring>& lines)
{
    for (const std::wstring& line : lines) {
        Xml_E comment;
        Xml_MakeComment(comment, line);
        element.AddChild(std::move(comment));
    }
    return true;
}

bool Xml_AddCommentText(Xml_E& element, const std::wstring& text)
{
    return Xml_AddCommentLines(element, SplitLines(text, true));
}
