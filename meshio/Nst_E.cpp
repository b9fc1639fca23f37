/*
 * Cuts a text into nested blocks in one pass, noting each piece as a range of that text in a flat
 * node array. ParseBlocks does this for both tree forms: Nst_Tree keeps the ranges beside its
 * buffer, while Nst_E_Build hands them to Materialise, which copies them out into elements that
 * own their strings. The name searches of both forms share one keyword rule. Parsing, copying,
 * searching and destroying keep their own stacks on the heap, so a deep tree does not use up the
 * call stack.
 */
#include "meshio/Nst_E.h"

#include <cwchar>

#include "platform/CharClass.h"
#include "system/Brackets.h"

namespace {

// A text of this many code points or more is its own keyword; 999 is the longest that is still
// trimmed and cut to its last word.
constexpr size_t kKeywordLimit = 1000;

// The bracket's partner; any other opener closes with itself.
wchar_t CloserOf(wchar_t opener)
{
    const wchar_t partner = BracketPartner(opener);
    return partner ? partner : opener;
}

// Which characters open a block, looked up by a table for ASCII.
class Openers {
public:
    explicit Openers(const wchar_t* openers) : m_all(openers ? openers : L"")
    {
        // Where wchar_t is signed a character can be negative, so the lower bound also keeps it
        // from indexing outside the table.
        for (wchar_t c : m_all)
            if (c > 0 && c < 128)
                m_ascii[c] = true;
    }
    bool Has(char32_t c) const
    {
        if (c < 128)
            return m_ascii[c];
        return m_all.find(wchar_t(c)) != std::wstring::npos;
    }

private:
    std::wstring m_all;
    bool m_ascii[128] = {};
};

using Node = Nst_Tree::Node;
constexpr uint32_t kNone = Nst_Tree::kNone;

uint32_t AddNode(std::vector<Node>& nodes, uint32_t parent)
{
    const uint32_t n = uint32_t(nodes.size());
    nodes.emplace_back();
    if (parent != kNone) {
        // Taken only after emplace_back, which may move the array and leave an earlier reference
        // dangling.
        Node& p = nodes[parent];
        if (p.lastChild == kNone)
            p.firstChild = n;
        else
            nodes[p.lastChild].nextSibling = n;
        p.lastChild = n;
        ++p.childCount;
    }
    return n;
}

// One open block while parsing.
struct Frame {
    uint32_t body;
    char32_t closing;
    // Start of the text since the last nested block: it becomes the next head's text or, at the
    // closing character, the body's own.
    size_t textStart;
};

// Parses text from pos to the closing character into nodes[body] (ranges of
// text); pos ends after the closing character, or at the end. False, with
// pos at the end and the nodes partly built, when blocks nest deeper than
// kMaxNestDepth.
template <typename Ch>
bool ParseBlocks(std::basic_string_view<Ch> text, char32_t closing, const Openers& openers, size_t& pos,
                 std::vector<Node>& nodes, uint32_t body)
{
    // With closing 0, the text a{b}c gives head 1 with range 0 to 1 (a) and body 2 with range 2 to
    // 3 (b). The root is still open at the end, so its range becomes 4 to 4 and the c is dropped.
    std::vector<Frame> open{{body, closing, pos}};
    const size_t n = text.size();
    const bool quoteOpens = openers.Has(U'"');
    while (pos < n) {
        // Valid only until the stack changes, so each branch reads top before it pushes or pops.
        Frame& top = open.back();
        const char32_t c = char32_t(text[pos++]);
        // Tested before the openers: a block whose opener closes itself would otherwise nest again
        // at its second mark and never end.
        if (c == top.closing) {
            nodes[top.body].begin = uint32_t(top.textStart);
            nodes[top.body].end = uint32_t(pos - 1);
            open.pop_back();
            if (open.empty())
                return true;
            // The outer block's text starts afresh here, which is why a body keeps only what
            // follows its last nested block.
            open.back().textStart = pos;
        } else if (openers.Has(c)) {
            // Each level costs two nodes and a frame: a text of brackets
            // alone must not buy a million of them.
            if (open.size() > kMaxNestDepth) {
                // The outermost frame counts in the stack's size, so 1000 nested blocks pass and
                // the opener of the next one ends the parse.
                pos = n;
                return false;
            }
            const uint32_t head = AddNode(nodes, top.body);
            nodes[head].begin = uint32_t(top.textStart);
            nodes[head].end = uint32_t(pos - 1);
            const uint32_t inner = AddNode(nodes, head);
            open.push_back({inner, char32_t(CloserOf(wchar_t(c))), pos});
        } else if (c == U'"' && !quoteOpens) {
            // A string is text: it runs to its closing quote or its line's end.
            while (pos < n && text[pos] != Ch('"') && text[pos] != Ch('\r') && text[pos] != Ch('\n'))
                ++pos;
            // The closing quote is consumed here so that it does not begin another string. A
            // string cut off by its line's end leaves the break to the main loop.
            if (pos < n && text[pos] == Ch('"'))
                ++pos;
        }
    }
    // Blocks still open at the end keep an empty text.
    for (const Frame& f : open)
        nodes[f.body].begin = nodes[f.body].end = uint32_t(f.textStart);
    return true;
}

// Code points of the range, counted up to limit.
size_t CountUpTo(std::wstring_view t, size_t) { return t.size(); }
size_t CountUpTo(std::u16string_view t, size_t limit)
{
    // A code point takes at most two units, so 2000 units hold at least 1000 of them. The size
    // returned is then no exact count, but it is enough for a caller that only compares with the
    // limit.
    if (t.size() >= 2 * limit)
        return t.size();
    size_t count = 0;
    // A low surrogate right after a high one is the second half of a pair and adds nothing; a lone
    // surrogate counts as one.
    for (size_t i = 0; i < t.size() && count < limit; ++i)
        if (!(t[i] >= 0xDC00 && t[i] <= 0xDFFF && i > 0 && t[i - 1] >= 0xD800 && t[i - 1] <= 0xDBFF))
            ++count;
    return count;
}

// Words are cut at these four characters only, while the ends are trimmed by IsSpaceW; any other
// blank it knows stays part of a word when it stands inside the text.
template <typename Ch> bool IsWordBreak(Ch c) { return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n'); }
template <typename Ch> bool IsBlank(Ch c) { return IsSpaceW(wchar_t(c)); }

// The result is a view into the same characters as t and lives no longer than they do.
template <typename Ch> std::basic_string_view<Ch> KeywordOfText(std::basic_string_view<Ch> t)
{
    if (CountUpTo(t, kKeywordLimit) >= kKeywordLimit)
        return t;
    // For "DEF Box Transform " the end moves back over the last blank, then w runs back to the
    // blank before the T, leaving "Transform".
    size_t b = 0, e = t.size();
    while (e > 0 && IsBlank(t[e - 1]))
        --e;
    while (b < e && IsBlank(t[b]))
        ++b;
    if (b == e)
        return t;
    size_t w = e;
    while (w > b && !IsWordBreak(t[w - 1]))
        --w;
    return t.substr(w, e - w);
}

template <typename Ch> bool TextMatches(std::basic_string_view<Ch> text, std::basic_string_view<Ch> name)
{
    // Comparing the whole text first lets a name of several words match, which the last word alone
    // could not. An empty name matches an empty text.
    return text == name || KeywordOfText(text) == name;
}

// Builds the value tree of nodes[n] over text, without recursion.
template <typename Ch> Nst_E Materialise(const std::vector<Node>& nodes, std::basic_string_view<Ch> text, uint32_t n);

std::wstring ToWide(std::wstring_view t) { return std::wstring(t); }
std::wstring ToWide(std::u16string_view t) { return UnitsToWide(t); }

template <typename Ch> Nst_E Materialise(const std::vector<Node>& nodes, std::basic_string_view<Ch> text, uint32_t n)
{
    const auto textOf = [&](uint32_t k) { return ToWide(text.substr(nodes[k].begin, nodes[k].end - nodes[k].begin)); };
    Nst_E root(textOf(n));
    std::vector<std::pair<uint32_t, Nst_E*>> pending{{n, &root}};
    while (!pending.empty()) {
        // An element taken from the stack already has its text; this step adds its children and
        // queues those that have children of their own.
        const auto [k, element] = pending.back();
        pending.pop_back();
        for (uint32_t c = nodes[k].firstChild; c != kNone; c = nodes[c].nextSibling) {
            Nst_E& child = element->AddEmptyChild();
            child.SetText(textOf(c));
        }
        // Children exist now, so their addresses stay.
        size_t i = 0;
        for (uint32_t c = nodes[k].firstChild; c != kNone; c = nodes[c].nextSibling, ++i)
            if (nodes[c].childCount)
                pending.push_back({c, const_cast<Nst_E*>(&element->Children()[i])});
    }
    return root;
}

} // namespace

std::wstring_view Nst_KeywordOf(std::wstring_view text) { return KeywordOfText(text); }
std::u16string_view Nst_KeywordOf(std::u16string_view text) { return KeywordOfText(text); }

// ---- Nst_E -------------------------------------------------------------

Nst_E::Nst_E(const Nst_E& other) : m_text(other.m_text)
{
    std::vector<std::pair<const Nst_E*, Nst_E*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->m_children.reserve(from->m_children.size());
        // Only the text is passed on: copying c itself would enter this constructor again and
        // recurse with the depth of the tree.
        for (const Nst_E& c : from->m_children)
            to->m_children.emplace_back(c.m_text);
        // Pointers into the new children are taken once the list is full, since it does not grow
        // again while they are in use.
        for (size_t i = 0; i < from->m_children.size(); ++i)
            if (!from->m_children[i].m_children.empty())
                pending.push_back({&from->m_children[i], &to->m_children[i]});
    }
}

// Being noexcept lets a growing vector of elements move them instead of deep-copying each subtree.
Nst_E::Nst_E(Nst_E&& other) noexcept
    : m_text(std::move(other.m_text)), m_children(std::move(other.m_children))
{
    // A moved-from string may hold anything, so clearing makes the source a proper empty element.
    other.m_text.clear();
    other.m_children.clear();
}

Nst_E& Nst_E::operator=(const Nst_E& other)
{
    // The copy is complete before the old content goes, so other may be an element inside this
    // very tree.
    if (this != &other)
        *this = Nst_E(other);
    return *this;
}

Nst_E& Nst_E::operator=(Nst_E&& other) noexcept
{
    if (this != &other) {
        // The old content stays alive in a local until the block ends. When other lies inside this
        // tree, its address remains valid while it is moved from.
        Nst_E old(std::move(*this));
        m_text = std::move(other.m_text);
        m_children = std::move(other.m_children);
        other.m_text.clear();
        other.m_children.clear();
    }
    return *this;
}

Nst_E::~Nst_E()
{
    if (m_children.empty())
        return;
    // Children are taken apart one level at a time, so no destructor recurses.
    std::vector<Nst_E> pending = std::move(m_children);
    while (!pending.empty()) {
        // The children are taken out before the pop, so the popped element's destructor finds none
        // and returns at once.
        std::vector<Nst_E> grandChildren = std::move(pending.back().m_children);
        pending.pop_back();
        for (Nst_E& g : grandChildren)
            pending.push_back(std::move(g));
    }
}

bool Nst_E::SetText(const std::wstring& text)
{
    m_text = text;
    return true;
}

bool Nst_E::SetText(const wchar_t* text)
{
    m_text = text ? text : L"";
    return true;
}

bool Nst_E::AddChild(const Nst_E& child)
{
    m_children.push_back(child);
    return true;
}

Nst_E Nst_E::GetChild(int i) const
{
    if (i < 0 || size_t(i) >= m_children.size())
        return Nst_E();
    return m_children[size_t(i)];
}

std::wstring Nst_E::GetKeyword() const { return std::wstring(KeywordOfText(std::wstring_view(m_text))); }

bool Nst_E::Matches(const wchar_t* name) const
{
    return TextMatches(std::wstring_view(m_text), std::wstring_view(name ? name : L""));
}

// The pointer leads into this tree and holds only while the tree is neither changed nor destroyed.
const Nst_E* Nst_E::FindRef(const wchar_t* name) const
{
    std::vector<const Nst_E*> pending{this};
    while (!pending.empty()) {
        const Nst_E* e = pending.back();
        pending.pop_back();
        if (e->Matches(name))
            return e;
        // Pushed last to first, so the first child is popped next and its whole subtree is
        // searched before its sibling.
        for (size_t i = e->m_children.size(); i-- > 0;)
            pending.push_back(&e->m_children[i]);
    }
    return nullptr;
}

Nst_E Nst_E::Find(const wchar_t* name) const
{
    const Nst_E* found = FindRef(name);
    return found ? *found : Nst_E();
}

Nst_E Nst_E_Build(const std::wstring& text, wchar_t closing, const wchar_t* openers, size_t& position)
{
    std::vector<Node> nodes(1);
    if (!ParseBlocks(std::wstring_view(text), char32_t(closing), Openers(openers), position, nodes, 0))
        return Nst_E();
    // Ranges count from the start of text even when the parse began further on, so the whole text
    // is passed here.
    return Materialise(nodes, std::wstring_view(text), 0);
}

Nst_E Nst_E_FromText(const std::wstring& text, const wchar_t* openers)
{
    size_t position = 0;
    return Nst_E_Build(text, 0, openers, position);
}

// ---- Nst_Tree ----------------------------------------------------------

Nst_Tree::Nst_Tree(std::u16string text, const wchar_t* openers) : m_text(std::move(text))
{
    // Ranges are 32-bit: a larger text is read up to that size.
    if (m_text.size() >= kNone)
        m_text.resize(kNone - 1);
    // The root must exist before parsing, which hangs the top-level heads under node 0.
    m_nodes.emplace_back();
    size_t position = 0;
    if (!ParseBlocks(std::u16string_view(m_text), 0, Openers(openers), position, m_nodes, 0)) {
        // The nodes built so far are replaced by a bare root with an empty range, so node 0 stays
        // usable; the buffer keeps its text.
        m_tooDeep = true;
        m_nodes.assign(1, Node());
    }
}

uint32_t Nst_Tree::Child(uint32_t n, int i) const
{
    // n must be a node of this tree, so an answer of kNone has to be tested before it is passed
    // on.
    if (i < 0 || uint32_t(i) >= m_nodes[n].childCount)
        return kNone;
    // Siblings form a linked list, so reaching child i takes i steps; following nextSibling is
    // cheaper for visiting them all.
    uint32_t c = m_nodes[n].firstChild;
    for (; i > 0; --i)
        c = m_nodes[c].nextSibling;
    return c;
}

std::u16string_view Nst_Tree::KeywordOf(uint32_t n) const { return KeywordOfText(TextOf(n)); }

bool Nst_Tree::Matches(uint32_t n, std::u16string_view name) const { return TextMatches(TextOf(n), name); }

uint32_t Nst_Tree::Find(uint32_t n, std::u16string_view name) const
{
    // Pre-order: an element, then its subtree, then its next sibling. The
    // walk stays inside n's subtree by climbing no higher than n.
    std::vector<uint32_t> pending{n};
    while (!pending.empty()) {
        const uint32_t e = pending.back();
        pending.pop_back();
        if (Matches(e, name))
            return e;
        // The sibling goes on the stack before the child, so the subtree is finished first. At
        // most one sibling waits per level, and n's own sibling is left out as it lies outside the
        // search.
        if (e != n && m_nodes[e].nextSibling != kNone)
            pending.push_back(m_nodes[e].nextSibling);
        if (m_nodes[e].firstChild != kNone)
            pending.push_back(m_nodes[e].firstChild);
    }
    return kNone;
}

Nst_E Nst_Tree::ToElement(uint32_t n) const { return Materialise(m_nodes, std::u16string_view(m_text), n); }

// ---- units -------------------------------------------------------------

void AppendUnits(std::u16string& out, std::wstring_view text)
{
    for (wchar_t w : text) {
        const uint32_t c = uint32_t(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its low ten
            // bits 0x200 give 0xDE00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // A value beyond the Unicode range becomes the replacement character, while a lone
            // surrogate passes through as it is.
            out.push_back(c > 0x10FFFF ? u'\uFFFD' : char16_t(c));
        }
    }
}

std::u16string WideToUnits(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    AppendUnits(out, text);
    return out;
}

std::wstring UnitsToWide(std::u16string_view units)
{
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(wchar_t(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            // A surrogate without its partner is kept as a character of its own, so converting
            // back with WideToUnits restores the same units.
            out.push_back(wchar_t(u));
        }
    }
    return out;
}
