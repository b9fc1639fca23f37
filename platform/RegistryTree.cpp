/*
 * Converts settings text into a tree of keys and values and back, and keeps the tree searchable.
 * Lookups and edits in RegNode rely on lists sorted by folded name, so a name must pass through
 * FoldRegName before a search. ParseRegText works differently: it feeds lines to a Parser that
 * appends in file order, and the lists become sorted only when Parser::Finish runs after the last
 * line. A tree left by a failed parse may therefore be unsorted and unfit for lookups.
 * SerializeRegText walks the sorted tree, and its escapes mirror those ReadQuoted understands.
 */
#include "platform/RegistryTree.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <map>
#include <type_traits>
#include <utility>

#include "platform/Utf8.h"

namespace {

constexpr std::wstring_view kRootName = L"HKEY_CURRENT_USER";

// The locale is made once and kept for the life of the process. If C.UTF-8 is absent, the C locale
// folds just a to z, and other letters stay case-sensitive.
locale_t FoldLocale()
{
    // One fixed locale, so that every process folds alike.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

// The test c >= 0 matters where wchar_t is signed, as negative values would otherwise count as
// controls. Each match is below 0x80, so two hex digits hold it.
bool IsControl(wchar_t c)
{
    return (c >= 0 && c < 0x20) || c == 0x7F;
}

// Serves both lists: values are held directly, keys through unique_ptr. The list must be sorted by
// folded name. The result is the match or the place to insert, possibly end(), so callers compare
// the name before using it.
template <class Items>
auto LowerBound(Items& items, std::wstring_view folded)
{
    using Item = typename std::remove_const_t<Items>::value_type;
    return std::lower_bound(items.begin(), items.end(), folded, [](const Item& item, std::wstring_view f) {
        if constexpr (std::is_same_v<Item, RegValue>)
            return std::wstring_view(item.folded) < f;
        else
            return std::wstring_view(item->folded) < f;
    });
}

} // namespace

// Folding goes character by character, so the length never changes; KeyLine depends on this when
// it cuts the root name off by its length.
std::wstring FoldRegName(std::wstring_view name)
{
    std::wstring out(name);
    const locale_t loc = FoldLocale();
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc));
    return out;
}

bool IsValidRegKeyName(std::wstring_view name)
{
    if (name.empty() || name.size() > kRegMaxKeyName)
        return false;
    // A backslash would read back as a level separator. A closing bracket is allowed because
    // KeyLine looks for the last one on the line.
    return std::none_of(name.begin(), name.end(), [](wchar_t c) { return IsControl(c) || c == L'\\'; });
}

// Expects a folded name: a search for Software misses a key whose folded form is SOFTWARE. The
// pointer stays valid while other keys are added, because the list holds unique_ptrs, and ends
// with the key.
RegNode* RegNode::FindKey(std::wstring_view foldedName) const
{
    auto it = LowerBound(keys, foldedName);
    return it != keys.end() && (*it)->folded == foldedName ? it->get() : nullptr;
}

RegNode* RegNode::AddKey(const std::wstring& keyName, bool* created)
{
    std::wstring f = FoldRegName(keyName);
    auto it = LowerBound(keys, f);
    const bool isNew = it == keys.end() || (*it)->folded != f;
    if (created)
        *created = isNew;
    if (!isNew)
        return it->get();
    auto node = std::make_unique<RegNode>();
    node->name = keyName;
    node->folded = std::move(f);
    return keys.insert(it, std::move(node))->get();
}

bool RegNode::RemoveKey(std::wstring_view foldedName)
{
    auto it = LowerBound(keys, foldedName);
    if (it == keys.end() || (*it)->folded != foldedName)
        return false;
    keys.erase(it);
    return true;
}

// The pointer goes into the vector itself, so adding or removing a value of this key can
// invalidate it, unlike the pointers from FindKey.
const RegValue* RegNode::FindValue(std::wstring_view foldedName) const
{
    auto it = LowerBound(values, foldedName);
    return it != values.end() && it->folded == foldedName ? &*it : nullptr;
}

bool RegNode::SetValue(RegValue value)
{
    value.folded = FoldRegName(value.name);
    auto it = LowerBound(values, value.folded);
    if (it == values.end() || it->folded != value.folded) {
        values.insert(it, std::move(value));
        return true;
    }
    if (it->SameData(value))
        return false;
    // Carries the first spelling over before the assignment replaces the stored value: with Width
    // stored, setting WIDTH changes the data and keeps Width.
    value.name = std::move(it->name);
    *it = std::move(value);
    return true;
}

bool RegNode::RemoveValue(std::wstring_view foldedName)
{
    auto it = LowerBound(values, foldedName);
    if (it == values.end() || it->folded != foldedName)
        return false;
    values.erase(it);
    return true;
}

// ---------------------------------------------------------------- parsing

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads a quoted, escaped text at line[pos] (the opening quote); pos ends
// past the closing quote. False on a bad escape, a raw control character or
// a missing closing quote.
bool ReadQuoted(std::wstring_view line, size_t& pos, std::wstring& out, std::string& reason)
{
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const wchar_t c = line[pos];
        if (c == L'"') {
            ++pos;
            return true;
        }
        if (IsControl(c)) {
            reason = "raw control character in a quoted text";
            return false;
        }
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            break;
        switch (line[pos]) {
        case L'\\': out += L'\\'; break;
        case L'"': out += L'"'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'x': {
            const int hi = pos + 1 < line.size() ? HexDigit(line[pos + 1]) : -1;
            const int lo = pos + 2 < line.size() ? HexDigit(line[pos + 2]) : -1;
            if (hi < 0 || lo < 0) {
                reason = "bad \\x escape";
                return false;
            }
            // For \x1b this gives 1 * 16 + 11 = 27. pos stands on the x; adding 2 puts it on the
            // last digit, and the loop steps past it.
            out += static_cast<wchar_t>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            reason = "unknown escape";
            return false;
        }
    }
    reason = "missing closing quote";
    return false;
}

bool OnlyBlanks(std::wstring_view rest)
{
    return rest.find_first_not_of(L" \t") == std::wstring_view::npos;
}

// Insists on eight digits, which fill 32 bits exactly, so the sum cannot overflow: 0000002a gives
// 2 * 16 + 10 = 42. On a bad digit out holds a partial number.
bool ParseDword(std::wstring_view digits, DWORD& out)
{
    if (digits.size() != 8)
        return false;
    out = 0;
    for (wchar_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        out = out * 16 + static_cast<DWORD>(d);
    }
    return true;
}

// Builds the tree one line at a time. A key line selects the current key, and the value lines
// after it go there. Lists are appended to unsorted, which spares inserting into the middle of
// long lists; m_children takes over the search until Finish.
class Parser {
public:
    explicit Parser(RegNode& root) : m_root(root) {}

    bool Line(std::wstring_view line, std::string& reason)
    {
        // OnlyBlanks is also true for an empty line, so line[0] exists in the tests below.
        if (OnlyBlanks(line) || line[0] == L';')
            return true;
        if (line[0] == L'[')
            return KeyLine(line, reason);
        if (line[0] == L'"' || line[0] == L'@')
            return ValueLine(line, reason);
        reason = "unknown line";
        return false;
    }

    // Sorts every key's lists once; a later duplicate value wins.
    static void Finish(RegNode& node)
    {
        std::sort(node.keys.begin(), node.keys.end(),
                  [](const auto& a, const auto& b) { return a->folded < b->folded; });
        auto& v = node.values;
        // Stability keeps equal names in file order, so the last of a run is the newest. A=1, B=2,
        // A=3 sorts to A=1, A=3, B=2; the loop skips A=1, moves the rest down and cuts the list to
        // two.
        std::stable_sort(v.begin(), v.end(), [](const RegValue& a, const RegValue& b) { return a.folded < b.folded; });
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i + 1 < v.size() && v[i + 1].folded == v[i].folded)
                continue;
            if (out != i)
                v[out] = std::move(v[i]);
            ++out;
        }
        v.resize(out);
        for (auto& k : node.keys)
            Finish(*k);
    }

private:
    bool KeyLine(std::wstring_view line, std::string& reason)
    {
        const size_t end = line.find_last_not_of(L" \t");
        // end exists, since line[0] is a bracket. A lone opening bracket has end 0 and fails here,
        // so end - 1 below cannot wrap.
        if (line[end] != L']') {
            reason = "key line without closing bracket";
            return false;
        }
        std::wstring_view path = line.substr(1, end - 1);
        if (path.size() < kRootName.size() || FoldRegName(path.substr(0, kRootName.size())) != kRootName
            || (path.size() > kRootName.size() && path[kRootName.size()] != L'\\')) {
            reason = "key outside HKEY_CURRENT_USER";
            return false;
        }
        path.remove_prefix(kRootName.size());
        RegNode* node = &m_root;
        size_t depth = 0;
        while (!path.empty()) {
            // path starts with a backslash at each turn. \A\B yields A, then B; a trailing
            // backslash yields an empty name, which is refused.
            path.remove_prefix(1);
            const size_t cut = std::min(path.find(L'\\'), path.size());
            const std::wstring_view name = path.substr(0, cut);
            if (!IsValidRegKeyName(name) || ++depth > kRegMaxDepth) {
                reason = "bad key name";
                return false;
            }
            node = Child(node, name);
            path.remove_prefix(cut);
        }
        m_current = node;
        return true;
    }

    // Finds or makes a subkey without needing parent->keys sorted. Spellings that fold alike share
    // one node, so a key may appear in several key lines, and the first spelling stays.
    RegNode* Child(RegNode* parent, std::wstring_view name)
    {
        auto key = std::make_pair(parent, FoldRegName(name));
        auto it = m_children.find(key);
        if (it != m_children.end())
            return it->second;
        auto node = std::make_unique<RegNode>();
        node->name = std::wstring(name);
        node->folded = key.second;
        RegNode* raw = node.get();
        parent->keys.push_back(std::move(node));
        m_children.emplace(std::move(key), raw);
        return raw;
    }

    bool ValueLine(std::wstring_view line, std::string& reason)
    {
        if (!m_current) {
            reason = "value before any key";
            return false;
        }
        RegValue value;
        size_t pos = 1;
        if (line[0] == L'"') {
            pos = 0;
            if (!ReadQuoted(line, pos, value.name, reason))
                return false;
            if (value.name.empty() || value.name.size() > kRegMaxValueName) {
                reason = "bad value name";
                return false;
            }
        }
        if (pos >= line.size() || line[pos] != L'=') {
            reason = "missing '='";
            return false;
        }
        if (!ReadData(line, ++pos, value, reason))
            return false;
        value.folded = FoldRegName(value.name);
        m_current->values.push_back(std::move(value));
        return true;
    }

    static bool ReadData(std::wstring_view line, size_t pos, RegValue& value, std::string& reason)
    {
        constexpr std::wstring_view kDword = L"dword:";
        if (line.substr(pos, kDword.size()) == kDword) {
            value.type = REG_DWORD;
            pos += kDword.size();
            if (!ParseDword(line.substr(pos, 8), value.number)) {
                reason = "bad dword";
                return false;
            }
            pos += 8;
        } else if (pos < line.size() && line[pos] == L'"') {
            value.type = REG_SZ;
            if (!ReadQuoted(line, pos, value.text, reason))
                return false;
        } else {
            reason = "unknown value type";
            return false;
        }
        if (!OnlyBlanks(line.substr(pos))) {
            reason = "text after the value";
            return false;
        }
        return true;
    }

    RegNode& m_root;
    RegNode* m_current = nullptr;
    // Keyed by parent and folded name. The raw pointers stay valid as the lists grow, because
    // unique_ptr keeps the nodes in place.
    std::map<std::pair<const RegNode*, std::wstring>, RegNode*> m_children;
};

} // namespace

bool ParseRegText(std::string_view text, RegNode& root, RegParseError& error)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Parser parser(root);
    size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const size_t cut = std::min(text.find('\n'), text.size());
        std::string_view raw = text.substr(0, cut);
        text.remove_prefix(std::min(cut + 1, text.size()));
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        error.line = lineNo;
        if (!IsValidUtf8(raw)) {
            error.reason = "bad UTF-8";
            return false;
        }
        if (!parser.Line(Utf8ToWide(raw), error.reason))
            return false;
    }
    Parser::Finish(root);
    error = {};
    return true;
}

// ---------------------------------------------------------------- writing

namespace {

// Line feeds must be escaped, as ParseRegText splits lines before it looks at quotes. The
// character 0x1b goes out as \x1b.
void AppendQuoted(std::string& out, const std::wstring& text)
{
    std::wstring esc;
    esc.reserve(text.size() + 2);
    esc += L'"';
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': esc += L"\\\\"; break;
        case L'"': esc += L"\\\""; break;
        case L'\n': esc += L"\\n"; break;
        case L'\r': esc += L"\\r"; break;
        case L'\t': esc += L"\\t"; break;
        default:
            if (IsControl(c)) {
                static const wchar_t digits[] = L"0123456789abcdef";
                esc += L"\\x";
                esc += digits[(c >> 4) & 0xF];
                esc += digits[c & 0xF];
            } else {
                esc += c;
            }
        }
    }
    esc += L'"';
    out += WideToUtf8(esc);
}

void AppendValue(std::string& out, const RegValue& v)
{
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    if (v.type == REG_DWORD) {
        static const char digits[] = "0123456789abcdef";
        out += "dword:";
        // Runs from the highest four bits down, leading zeros included, because ParseDword wants
        // eight digits: 42 gives 0000002a.
        for (int shift = 28; shift >= 0; shift -= 4)
            out += digits[(v.number >> shift) & 0xF];
    } else {
        AppendQuoted(out, v.text);
    }
    out += '\n';
}

// Writes the key line even for a key without values, so empty keys survive a round trip. path is
// one buffer shared by the recursion: it grows for a subkey and is cut back to mark afterwards.
// Names go out unescaped and must meet IsValidRegKeyName.
void AppendNode(std::string& out, std::string& path, const RegNode& node)
{
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& v : node.values)
        AppendValue(out, v);
    out += '\n';
    for (const auto& k : node.keys) {
        const size_t mark = path.size();
        path += '\\';
        path += WideToUtf8(k->name);
        AppendNode(out, path, *k);
        path.resize(mark);
    }
}

} // namespace

std::string SerializeRegText(const RegNode& root)
{
    std::string out;
    std::string path = WideToUtf8(kRootName);
    AppendNode(out, path, root);
    return out;
}
