#include "system/Xml_Read.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string_view>
#include <unordered_map>

#include "platform/CharClass.h"
#include "platform/SzView.h"
#include "system/Message.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "system/Xml_EncodingScan.h"

namespace {

constexpr int kMaxDepth = 1000;

enum class Kind { None, Element, Comment, Instruction };

struct Item {
    Xml_E e;
    Kind kind = Kind::None;
    // Index of the last child that is an element (not a comment or a
    // processing instruction), -1 when none.
    int lastElementChild = -1;
};

bool IsNameStart(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c >= 0x80 || c == L'_' || c == L':' ||
           c == L'!' || c == L'?' || c == L'/';
}

bool IsTagNameEnd(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'/' || c == L'>';
}

// The character of a reference's body (between "&" and ";"), or 0.
wchar_t DecodeReference(std::wstring_view body)
{
    static const struct {
        const wchar_t* name;
        wchar_t c;
    } named[] = {{L"lt", L'<'}, {L"gt", L'>'}, {L"amp", L'&'}, {L"quot", L'"'}, {L"apos", L'\''}};
    for (const auto& n : named) {
        if (body == n.name)
            return n.c;
    }
    if (body.size() < 2 || body[0] != L'#')
        return 0;
    const bool hex = body[1] == L'x' || body[1] == L'X';
    const std::wstring_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7)
        return 0;
    uint32_t v = 0;
    for (wchar_t d : digits) {
        int x = -1;
        if (d >= L'0' && d <= L'9')
            x = d - L'0';
        else if (hex && d >= L'a' && d <= L'f')
            x = d - L'a' + 10;
        else if (hex && d >= L'A' && d <= L'F')
            x = d - L'A' + 10;
        if (x < 0)
            return 0;
        v = v * (hex ? 16 : 10) + uint32_t(x);
    }
    const bool valid = v >= 1 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
    return valid ? wchar_t(v) : 0;
}

// Appends the text with its references decoded.
void AppendDecoded(std::wstring& out, std::wstring_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // A reference body is at most "#x10FFFF" long: look no further for ";".
        const size_t semi = text[i] == L'&' ? text.substr(i + 1, 10).find(L';') : npos;
        if (semi != npos) {
            if (const wchar_t c = DecodeReference(text.substr(i + 1, semi))) {
                out += c;
                i += semi + 1;
                continue;
            }
        }
        out += text[i];
    }
}

UINT ProgressTotal(size_t length)
{
    return UINT(std::min<size_t>(length, 0xFFFFFFFFu));
}

// One reading of a text: the position rules, the names of the elements
// being read and the reasons to stop.
class Reader {
public:
    Reader(const std::wstring& text, MessageBase* progress) : m_text(text), m_progress(progress) {}

    // The next "<" at or after pos that can start a tag; npos when none.
    size_t NextTagStart(size_t pos) const;
    // Reads the tag starting at pos; pos then stands after what was consumed
    // (unchanged when the result has no kind).
    Item ReadItem(size_t& pos, int depth);

    bool stopped = false;
    bool failed = false;

private:
    bool StartsWith(size_t pos, std::wstring_view s) const { return m_text.compare(pos, s.size(), s) == 0; }
    Item ReadComment(size_t& pos);
    Item ReadInstruction(size_t& pos);
    Item ReadElement(size_t& pos, int depth);
    void ReadContent(Item& item, size_t& pos, int depth);
    bool ReadEndTag(size_t p, const std::wstring& name, size_t& pos);
    size_t FindTagEnd(size_t p);
    size_t FindQuote(wchar_t quote, size_t from);
    void AppendRun(std::wstring& text, size_t from, size_t to) const;
    void Stop() { stopped = true; }

    const std::wstring& m_text;
    MessageBase* m_progress;
    std::unordered_map<std::wstring_view, int> m_open;
    // Positions from which no double quote / apostrophe follows (searches
    // that failed once are not repeated).
    size_t m_noQuoteFrom[2] = {npos, npos};
};

size_t Reader::NextTagStart(size_t pos) const
{
    for (size_t p = m_text.find(L'<', pos); p != npos; p = m_text.find(L'<', p + 1)) {
        if (p + 1 < m_text.size() && IsNameStart(m_text[p + 1]))
            return p;
    }
    return npos;
}

size_t Reader::FindQuote(wchar_t quote, size_t from)
{
    size_t& none = m_noQuoteFrom[quote == L'"' ? 0 : 1];
    if (none != npos && from >= none)
        return npos;
    const size_t q = m_text.find(quote, from);
    if (q == npos)
        none = std::min(none, from);
    return q;
}

// The ">" that ends the tag at p. A quote that opens an attribute value
// (after "=") hides every ">" up to its closing quote; a quote that is never
// closed hides nothing.
size_t Reader::FindTagEnd(size_t p)
{
    bool afterEquals = false;
    for (size_t i = p + 1; i < m_text.size(); ++i) {
        const wchar_t c = m_text[i];
        if (c == L'>')
            return i;
        if (c == L'=') {
            afterEquals = true;
        } else if ((c == L'"' || c == L'\'') && afterEquals) {
            const size_t q = FindQuote(c, i + 1);
            if (q != npos)
                i = q;
            afterEquals = false;
        } else if (!IsSpaceW(c)) {
            afterEquals = false;
        }
    }
    return npos;
}

// Appends the trimmed, decoded characters [from, to) to the element's text,
// after a blank when it already holds some.
void Reader::AppendRun(std::wstring& text, size_t from, size_t to) const
{
    while (from < to && IsSpaceW(m_text[from]))
        ++from;
    while (to > from && IsSpaceW(m_text[to - 1]))
        --to;
    if (from == to)
        return;
    if (!text.empty())
        text += L' ';
    AppendDecoded(text, std::wstring_view(m_text).substr(from, to - from));
}

Item Reader::ReadItem(size_t& pos, int depth)
{
    if (StartsWith(pos, L"<!--"))
        return ReadComment(pos);
    if (StartsWith(pos, L"<?"))
        return ReadInstruction(pos);
    if (StartsWith(pos, L"</")) {
        // An end tag that closes nothing being read is skipped.
        const size_t gt = m_text.find(L'>', pos);
        if (gt == npos)
            Stop();
        else
            pos = gt + 1;
        return Item();
    }
    return ReadElement(pos, depth);
}

// The writer frames a comment's text by tabs: they are dropped here, so that
// a comment read and written again keeps its text.
Item Reader::ReadComment(size_t& pos)
{
    const size_t end = m_text.find(L"-->", pos + 4);
    if (end == npos) {
        Stop();
        return Item();
    }
    std::wstring inner = m_text.substr(pos + 4, end - pos - 4);
    if (inner.size() >= 2 && inner.front() == L'\t' && inner.back() == L'\t')
        inner = inner.substr(1, inner.size() - 2);
    Item item;
    item.e.SetComment(inner);
    item.kind = Kind::Comment;
    pos = end + 3;
    return item;
}

Item Reader::ReadInstruction(size_t& pos)
{
    const size_t end = m_text.find(L"?>", pos + 2);
    if (end == npos) {
        Stop();
        return Item();
    }
    Item item;
    item.e = Xml_ParseTag(m_text.substr(pos + 2, end - pos - 2));
    item.kind = Kind::Instruction;
    pos = end + 2;
    return item;
}

Item Reader::ReadElement(size_t& pos, int depth)
{
    if (depth > kMaxDepth) {
        failed = true;
        Stop();
        return Item();
    }
    const size_t end = FindTagEnd(pos);
    if (end == npos) {
        Stop();
        return Item();
    }
    const std::wstring tag = m_text.substr(pos + 1, end - pos - 1);
    Item item;
    item.e = Xml_ParseTag(tag);
    item.kind = Kind::Element;
    pos = end + 1;
    size_t last = tag.size();
    while (last > 0 && IsSpaceW(tag[last - 1]))
        --last;
    if (last == 0 || tag[last - 1] != L'/')
        ReadContent(item, pos, depth);
    return item;
}

// At the end tag at p: true when it is the element's own (pos then after it).
bool Reader::ReadEndTag(size_t p, const std::wstring& name, size_t& pos)
{
    size_t n = p + 2;
    while (n < m_text.size() && !IsTagNameEnd(m_text[n]))
        ++n;
    const std::wstring_view endName(m_text.data() + p + 2, n - p - 2);
    const size_t gt = m_text.find(L'>', n);
    if (endName == name) {
        if (gt == npos)
            Stop();
        pos = gt == npos ? m_text.size() : gt + 1;
        return true;
    }
    if (m_open.count(endName) != 0) {
        // An enclosing element's end: this one ends here.
        pos = p;
        return true;
    }
    if (gt == npos)
        Stop();
    pos = gt == npos ? m_text.size() : gt + 1;
    return stopped;
}

void Reader::ReadContent(Item& item, size_t& pos, int depth)
{
    const std::wstring& name = item.e.Name();
    if (!name.empty())
        ++m_open[name];
    std::wstring text;
    while (!stopped) {
        const size_t p = NextTagStart(pos);
        AppendRun(text, pos, p == npos ? m_text.size() : p);
        if (p == npos) {
            pos = m_text.size();
            break;
        }
        if (StartsWith(p, L"</")) {
            if (ReadEndTag(p, name, pos))
                break;
            continue;
        }
        pos = p;
        Item child = ReadItem(pos, depth + 1);
        if (child.kind == Kind::None)
            continue;
        const int before = item.e.GetChildCount();
        item.e.AddChild(std::move(child.e));
        if (child.kind == Kind::Element && item.e.GetChildCount() > before)
            item.lastElementChild = item.e.GetChildCount() - 1;
        if (m_progress)
            m_progress->SetPos(ProgressTotal(pos));
    }
    if (!name.empty()) {
        auto it = m_open.find(name);
        if (--it->second == 0)
            m_open.erase(it);
    }
    item.e.SetText(text);
}

// The result among the top-level items (see Xml_ParseDocument).
Xml_E PickDocument(Xml_E& root, const std::vector<Item>& items)
{
    const int n = root.GetChildCount();
    if (n == 0)
        return root;
    if (n == 1)
        return root.TakeChild(0);
    int chosen = n - 1;
    for (int i = n - 1; i >= 0; --i) {
        if (items[size_t(i)].kind == Kind::Element) {
            chosen = i;
            break;
        }
    }
    Xml_E result = root.TakeChild(chosen);
    if (result.Name() != L"!DOCTYPE")
        return result;
    const int inner = items[size_t(chosen)].lastElementChild;
    return result.TakeChild(inner >= 0 ? inner : result.GetChildCount() - 1);
}

// --- Sniffers -----------------------------------------------------------------

// The first line in which the attribute follows the key decides (see
// DeclarationScan).
int DeclarationPass(const std::wstring* lines, size_t count, const wchar_t* key, const wchar_t* attribute)
{
    for (size_t i = 0; i < count; ++i) {
        DeclarationScan scan(key, attribute);
        scan.Feed(lines[i]);
        if (scan.Matched())
            return scan.Code();
    }
    return 0;
}

int DeclaredEncoding(const std::wstring* lines, size_t count)
{
    count = std::min<size_t>(count, 10);
    if (const int code = DeclarationPass(lines, count, L"xml", L"encoding"))
        return code;
    if (const int code = DeclarationPass(lines, count, L"html", L"charset"))
        return code;
    for (size_t i = 0; i < count; ++i) {
        if (lines[i].find(L"VRML") != npos || lines[i].find(L"X3D") != npos)
            return lines[i].find(L"utf8") != npos ? 8 : 0;
    }
    return 0;
}

} // namespace

// --- Reader entry points ----------------------------------------------------------

Xml_E Xml_ParseDocument(const std::wstring& text)
{
    MessageMFC progress(L"import xml ...", ProgressTotal(text.size()));
    Reader reader(text, &progress);
    Xml_E root(L"root");
    std::vector<Item> items; // kinds of the top-level children, elements moved out
    size_t pos = 0;
    while (!reader.stopped) {
        const size_t p = reader.NextTagStart(pos);
        if (p == npos)
            break;
        pos = p;
        Item item = reader.ReadItem(pos, 1);
        if (item.kind == Kind::None)
            continue;
        const int before = root.GetChildCount();
        root.AddChild(std::move(item.e));
        for (int i = before; i < root.GetChildCount(); ++i)
            items.push_back(Item{Xml_E(), item.kind, item.lastElementChild});
    }
    if (reader.failed)
        return Xml_E();
    return PickDocument(root, items);
}

Xml_E Xml_ReadFile(const std::wstring& path)
{
    return Xml_ParseDocument(LoadText(path));
}

Xml_E Xml_ParseElement(const std::wstring& text, size_t& pos, MessageBase* progress)
{
    Reader reader(text, progress);
    size_t p = pos < text.size() ? reader.NextTagStart(pos) : npos;
    if (p == npos)
        return Xml_E();
    const size_t start = p;
    Item item = reader.ReadItem(p, 1);
    if (reader.failed)
        return Xml_E();
    pos = p == start ? start : p - 1;
    return std::move(item.e);
}

Xml_E Xml_ParseWithProgress(const std::wstring& text, size_t& pos)
{
    MessageMFC progress(L"import xml ...", ProgressTotal(text.size()));
    return Xml_ParseElement(text, pos, &progress);
}

Xml_E Xml_ParseTag(const std::wstring& tagText)
{
    const std::wstring t = Trim(tagText);
    if (t.empty() || (t.size() >= 2 && t.front() == L'?' && t.back() == L'?') || Xml_IsCommentTag(t))
        return Xml_E();
    const std::vector<std::wstring> tokens = Xml_SplitTag(t);
    if (tokens.empty())
        return Xml_E();
    Xml_E e(tokens[0]);
    for (size_t i = 1; i < tokens.size(); ++i) {
        const size_t eq = tokens[i].find(L'=');
        if (eq == npos)
            continue;
        std::wstring value = tokens[i].substr(eq + 1);
        if (IsQuotedW(value))
            value = value.substr(1, value.size() - 2);
        e.AddAttribute(tokens[i].substr(0, eq), Xml_DecodeEntities(value));
    }
    return e;
}

std::vector<std::wstring> Xml_SplitTag(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    std::wstring token;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\'') {
            token += Xml_ReadQuoted(text, c, i);
        } else if (IsSpaceW(c) || c == L'/') {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

std::wstring Xml_ReadQuoted(const std::wstring& text, wchar_t quote, size_t& pos)
{
    if (pos >= text.size() || text[pos] != quote)
        return {};
    const size_t close = text.find(quote, pos + 1);
    const size_t last = close == npos ? text.size() - 1 : close;
    std::wstring run = text.substr(pos, last - pos + 1);
    pos = last;
    return run;
}

std::wstring Xml_NextTagName(const std::wstring& text, size_t pos)
{
    const size_t lt = text.find(L'<', pos);
    if (lt == npos)
        return {};
    size_t end = lt + 1;
    while (end < text.size() && !IsTagNameEnd(text[end]))
        ++end;
    return text.substr(lt + 1, end - lt - 1);
}

bool Xml_SkipToChar(const std::wstring& text, size_t& pos, wchar_t c)
{
    if (pos < text.size() && text[pos] == c)
        return true;
    const size_t next = text.find(c, pos);
    if (next == npos)
        return false;
    pos = next;
    return true;
}

bool Xml_IsCommentTag(const std::wstring& text)
{
    return text.size() >= 5 && text.compare(0, 3, L"!--") == 0 && text.compare(text.size() - 2, 2, L"--") == 0;
}


std::wstring Xml_DecodeEntities(const std::wstring& text)
{
    if (text.find(L'&') == npos)
        return text;
    std::wstring out;
    AppendDecoded(out, text);
    return out;
}

// --- Sniffers -------------------------------------------------------------------

int Xml_DeclaredEncodingOfLines(const std::vector<std::wstring>& lines)
{
    return DeclaredEncoding(lines.data(), lines.size());
}

int Xml_DeclaredEncoding(const std::wstring& text)
{
    Xml_EncodingScan scan;
    scan.Feed(text);
    return scan.Result();
}

int Xml_DeclaredEncodingCS(const CString& text)
{
    const std::wstring& all = text.Std();
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (lines.size() < 10 && start <= all.size()) {
        const size_t end = all.find(L"\r\n", start);
        lines.push_back(all.substr(start, end == npos ? npos : end - start));
        if (end == npos)
            break;
        start = end + 2;
    }
    return DeclarationPass(lines.data(), lines.size(), L"xml", L"encoding");
}

std::wstring Xml_RootName(const std::wstring& text)
{
    const size_t decl = text.find(L"<?xml");
    if (decl == npos)
        return {};
    static const wchar_t* const steps[] = {L"?>", L"<!D", L">", L"<", L">"};
    size_t found[5] = {};
    size_t from = decl + 5;
    bool all = true;
    for (int i = 0; i < 5 && all; ++i) {
        found[i] = text.find(steps[i], from);
        all = found[i] != npos;
        from = found[i] + std::wcslen(steps[i]);
    }
    size_t lt = found[3];
    size_t gt = found[4];
    if (!all) {
        const size_t end = text.find(L"?>", decl);
        lt = end == npos ? npos : text.find(L'<', end + 2);
        gt = lt == npos ? npos : text.find(L'>', lt);
        if (gt == npos)
            return {};
    }
    const std::wstring tag = text.substr(lt + 1, gt - lt - 1);
    return tag.substr(0, tag.find_first_of(L" \t\r\n>"));
}
