// The bracket-text tree: a text cut into nested blocks at opening and closing
// brackets, each block a head (the text in front of its opener) whose only
// child is the body (the text inside after its last nested block, and the
// heads of the nested blocks). The VRML and Metasequoia readers find nodes
// in it by the last word written in front of each block.
//
// Parsing is iterative. Blocks nest at most kMaxNestDepth deep, as the XML
// reader's elements do: a deeper text gives no tree. A double-quoted run,
// up to its closing quote or the end of its line, is ordinary text: a
// bracket inside a string opens or closes nothing (unless '"' is itself an
// opener or the closer of the open block).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The deepest nesting of blocks a text may have.
constexpr size_t kMaxNestDepth = 1000;

// One element: a text and its children, a value (copies are deep). Copying,
// moving and destroying work without recursion, so trees of any depth live.
class Nst_E {
public:
    Nst_E() = default;
    explicit Nst_E(std::wstring text) : m_text(std::move(text)) {}
    Nst_E(const Nst_E& other);
    Nst_E(Nst_E&& other) noexcept;
    Nst_E& operator=(const Nst_E& other);
    Nst_E& operator=(Nst_E&& other) noexcept;
    ~Nst_E();

    // Empty text and no children.
    bool IsEmpty() const { return m_text.empty() && m_children.empty(); }
    bool SetText(const std::wstring& text);
    bool SetText(const wchar_t* text);
    std::wstring GetText() const { return m_text; }
    // Appends a copy; true.
    bool AddChild(const Nst_E& child);
    int GetChildCount() const { return int(m_children.size()); }
    // Copy of child i; an empty element outside 0..count-1.
    Nst_E GetChild(int i) const;
    // A text below 1000 characters: its last word after trimming (the text
    // unchanged, untrimmed, when it holds no word); a longer one: itself.
    std::wstring GetKeyword() const;
    // The text is the name, or the keyword is.
    bool Matches(const wchar_t* name) const;
    // Copy of the first element of the subtree, in pre-order, that matches;
    // an empty element when none does.
    Nst_E Find(const wchar_t* name) const;
    Nst_E Find(const std::wstring& name) const { return Find(name.c_str()); }

    // The same answers read in place.
    const std::wstring& Text() const { return m_text; }
    const std::vector<Nst_E>& Children() const { return m_children; }
    // The element Find copies, or null.
    const Nst_E* FindRef(const wchar_t* name) const;
    // Adds an empty child and answers it (for builders).
    Nst_E& AddEmptyChild() { return m_children.emplace_back(); }

private:
    std::wstring m_text;
    std::vector<Nst_E> m_children;
};

// The tree of a text: the root (empty text) holds the heads of the
// top-level blocks; text after the last one is dropped. Each character of
// openers opens a block, closed by "}", "]", ")", ">" for "{", "[", "(", "<"
// and by itself for any other. A text nested deeper than kMaxNestDepth
// gives the root alone.
Nst_E Nst_E_FromText(const std::wstring& text, const wchar_t* openers);
// The body of the block that runs from position to the closing character
// (consumed; position moves past it). A text that ends first leaves the
// body's text empty and keeps the blocks built; one nested deeper than
// kMaxNestDepth gives an empty body and moves position to the end.
// Nst_E_FromText is this with closing character 0 from position 0.
Nst_E Nst_E_Build(const std::wstring& text, wchar_t closing, const wchar_t* openers, size_t& position);

// The same tree over one compact buffer of 16-bit units, each element a
// range of it: what the readers of large files walk. Elements are numbered
// in the order the parser opens them; 0 is the root.
class Nst_Tree {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Node {
        uint32_t begin = 0, end = 0;
        uint32_t firstChild = kNone, lastChild = kNone, nextSibling = kNone;
        uint32_t childCount = 0;
    };

    Nst_Tree() { m_nodes.emplace_back(); }
    // Parses the text (taken over) with the openers. A text nested deeper
    // than kMaxNestDepth gives the root alone and TooDeep.
    Nst_Tree(std::u16string text, const wchar_t* openers);
    bool TooDeep() const { return m_tooDeep; }

    const std::u16string& Buffer() const { return m_text; }
    const Node& At(uint32_t n) const { return m_nodes[n]; }
    size_t NodeCount() const { return m_nodes.size(); }
    std::u16string_view TextOf(uint32_t n) const
    {
        return std::u16string_view(m_text).substr(m_nodes[n].begin, m_nodes[n].end - m_nodes[n].begin);
    }
    // Child i of n, kNone outside.
    uint32_t Child(uint32_t n, int i) const;
    std::u16string_view KeywordOf(uint32_t n) const;
    bool Matches(uint32_t n, std::u16string_view name) const;
    // Pre-order search of n's subtree; kNone when nothing matches.
    uint32_t Find(uint32_t n, std::u16string_view name) const;
    // The element as a value tree (deep copy).
    Nst_E ToElement(uint32_t n) const;

private:
    std::u16string m_text;
    std::vector<Node> m_nodes;
    bool m_tooDeep = false;
};

// The keyword rule of Nst_E::GetKeyword on a text, as a range of it.
std::wstring_view Nst_KeywordOf(std::wstring_view text);
std::u16string_view Nst_KeywordOf(std::u16string_view text);

// Conversions between wide text and the tree's 16-bit units.
std::u16string WideToUnits(std::wstring_view text);
std::wstring UnitsToWide(std::u16string_view units);
// Appends the units of the text.
void AppendUnits(std::u16string& out, std::wstring_view text);
