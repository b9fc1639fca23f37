/*
 * Turns Xml_E trees, or a sequence of sink calls, into XML text and UTF-8 files. WriteElement
 * walks a tree and hands each finished entry to an emit callback, which collects it, encodes it or
 * puts it into a stream; AppendOneLine is a separate walk that builds one string. Xml_TreeSink
 * gathers sink calls into an Xml_E, while Xml_OutStream writes them as they come and holds only
 * tag state, open names and buffers. The stream needs Begin first and Commit last. Its layout code
 * repeats that of WriteElement, so a change to one form must be made in both.
 */
#include "system/Xml_Out.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>

#include "platform/MsvcFormat.h"
#include "platform/Utf8.h"
#include "system/FileWait.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Xml_Read.h"

const wchar_t* const kXmlDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

namespace {

// Characters an XML 1.0 document cannot hold, not even as references.
bool IsXmlForbidden(wchar_t c)
{
    // Surrogate units are refused one by one, even in pairs, so a character beyond U+FFFF must
    // stand in a single wchar_t to be kept.
    const auto u = uint32_t(c);
    return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
           u == 0xFFFF || u > 0x10FFFF;
}

// Appends text with & < > and the characters of quotes as references; a
// character XML forbids (a control character in a name read from a file)
// becomes U+FFFD, so that the document stays well-formed.
void AppendEscaped(std::wstring& out, std::wstring_view text, const wchar_t* quotes)
{
    for (wchar_t c : text) {
        if (IsXmlForbidden(c)) {
            out += L'\uFFFD';
            continue;
        }
        switch (c) {
        case L'&': out += L"&amp;"; continue;
        case L'<': out += L"&lt;"; continue;
        case L'>': out += L"&gt;"; continue;
        default: break;
        }
        if (c != 0 && std::wcschr(quotes, c))
            out += c == L'"' ? L"&quot;" : L"&apos;";
        else
            out += c;
    }
}

// Writes each character as a hexadecimal reference: a blank becomes "&#x20;", a tab "&#x9;". A
// forbidden character may not stand as a reference either, so it becomes U+FFFD here too.
void AppendReferences(std::wstring& out, std::wstring_view chars)
{
    for (wchar_t c : chars)
        out += IsXmlForbidden(c) ? std::wstring(1, L'\uFFFD') : L"&#x" + FormatText(L"%X", unsigned(c)) + L";";
}

// The quote that delimits an attribute value in the file.
wchar_t QuoteOf(std::wstring_view value) { return value.find(L'"') == std::wstring_view::npos ? L'"' : L'\''; }

void AppendAttribute(std::wstring& line, std::wstring_view name, std::wstring_view value)
{
    // A value a"b is written as 'a"b'. When a value holds both kinds of quote, apostrophes delimit
    // it and those inside it become "&apos;".
    const wchar_t quote = QuoteOf(value);
    line += name;
    line += L'=';
    line += quote;
    AppendEscaped(line, value, quote == L'"' ? L"\"" : L"'");
    line += quote;
    line += L'\t';
}

// White space at the ends of a text goes as references, which the reader
// keeps, so that the text reads back as it was.
void AppendText(std::wstring& out, const Xml_E& e)
{
    const std::wstring text = e.Text();
    if (e.IsRawText()) {
        out += text;
        return;
    }
    size_t from = 0;
    size_t to = text.size();
    while (from < to && Xml_IsSpace(text[from]))
        ++from;
    // The bound is from, not 0: in a text of white space alone the first loop has taken
    // everything, and it must not be written twice. For " a b " the result is "&#x20;a b&#x20;",
    // with the inner blank left as it is.
    while (to > from && Xml_IsSpace(text[to - 1]))
        --to;
    AppendReferences(out, std::wstring_view(text).substr(0, from));
    AppendEscaped(out, std::wstring_view(text).substr(from, to - from), L"\"");
    AppendReferences(out, std::wstring_view(text).substr(to));
}

std::wstring Indent(int depth)
{
    return std::wstring(size_t(std::clamp(depth, 0, 13)), L'\t');
}

// The opening line of an element up to and including the tab after the last
// attribute; a value holding a double quote stands between apostrophes.
std::wstring OpenTag(const Xml_E& e, int depth)
{
    // The tag is left open, so that the caller can end it with "/>" or ">" once it knows whether
    // content follows.
    std::wstring line = Indent(depth) + L"<" + e.Name() + L"\t";
    for (const Xml_Attribute& a : e.Attributes())
        AppendAttribute(line, a.Name(), a.Value());
    return line;
}

// Declared ahead because WriteComment and WriteElement call each other.
template <class Emit> void WriteElement(const Xml_E& e, int depth, Emit& emit);

struct CollectLines {
    std::vector<std::wstring>& lines;
    void operator()(std::wstring&& line) { lines.push_back(std::move(line)); }
};

// A comment is one entry; its children follow commented out as a second
// comment.
template <class Emit>
void WriteComment(const Xml_E& e, int depth, Emit& emit)
{
    // The whole comment, children included, is built as one entry, so a caller that counts entries
    // sees one with line breaks inside it.
    std::wstring entry = Indent(depth) + L"<!--" + e.Text() + L"-->";
    if (e.GetChildCount() > 0) {
        entry += L"\r\n" + Indent(depth) + L"<!--";
        // The children go to a list of their own instead of emit, since their lines must stand
        // inside this entry.
        std::vector<std::wstring> lines;
        CollectLines collect{lines};
        for (const Xml_E& c : e.Children())
            WriteElement(c, depth + 1, collect);
        if (!lines.empty()) {
            entry += L"\r\n";
            for (const std::wstring& line : lines)
                entry += line + L"\r\n";
        }
        entry += Indent(depth + 1) + L"-->";
    }
    emit(std::move(entry));
}

template <class Emit>
void WriteElement(const Xml_E& e, int depth, Emit& emit)
{
    // A nameless element is left out together with its whole subtree.
    if (e.Name().empty())
        return;
    if (e.IsComment())
        return WriteComment(e, depth, emit);
    std::wstring line = OpenTag(e, depth);
    // The tag ends in a tab, so an empty element a reads "<a", tab, "/>". An element with text
    // alone stays on one line, closing tag included.
    if (e.Text().empty() && e.Children().empty())
        return emit(line + L"/>");
    line += L'>';
    AppendText(line, e);
    if (e.Children().empty())
        return emit(line + L"</" + e.Name() + L">");
    // The opening line goes out before the children are walked, which keeps document order. An
    // element a at depth 0 with an empty child b gives three entries: the opening of a without
    // indent, then b and "</a>" with one tab each.
    emit(std::move(line));
    // Fewer than ten steps show no count, so small elements open no counter.
    const size_t count = e.Children().size();
    std::unique_ptr<MessageMFC> progress;
    if (count >= 10)
        progress = std::make_unique<MessageMFC>(L"XML 書き込み中 ...", UINT(std::min<size_t>(count, 0xFFFFFFFFu)));
    for (const Xml_E& c : e.Children()) {
        WriteElement(c, depth + 1, emit);
        if (progress)
            progress->Step();
    }
    emit(Indent(depth + 1) + L"</" + e.Name() + L">");
}

void AppendOneLine(std::wstring& out, const Xml_E& e);

void AppendChildrenOneLine(std::wstring& out, const Xml_E& e)
{
    bool first = true;
    for (const Xml_E& c : e.Children()) {
        if (!first)
            out += L'\t';
        first = false;
        AppendOneLine(out, c);
    }
}

void AppendOneLine(std::wstring& out, const Xml_E& e)
{
    // A nameless element has no tag in this form: it stands for its text or, when that is empty,
    // for its children.
    if (e.Name().empty()) {
        if (e.Text().empty())
            AppendChildrenOneLine(out, e);
        else
            AppendText(out, e);
        return;
    }
    if (e.IsComment()) {
        out += L"<!--" + e.Text() + L"-->";
        if (!e.Children().empty()) {
            out += L"\r\n<!--";
            AppendChildrenOneLine(out, e);
            out += L"-->";
        }
        return;
    }
    out += L"<" + e.Name() + L"\t";
    for (const Xml_Attribute& a : e.Attributes()) {
        // Values always stand in double quotes here, unlike in the file form, so a double quote
        // inside becomes "&quot;".
        out += a.Name() + L"=\"";
        AppendEscaped(out, a.Value(), L"\"");
        out += L"\"\t";
    }
    const bool hasText = !e.Text().empty();
    if (hasText) {
        out += L'>';
        AppendText(out, e);
    }
    // The ">" and tabs that lead to children are written first and taken back when the children
    // add nothing. For an empty a, out grows from 3 to 6 characters, is cut back to 3 and gets
    // "/>". Sizes are compared, not child counts, because a nameless child may write nothing.
    const size_t before = out.size();
    out += hasText ? L"\t\t" : L">\t\t";
    const size_t childStart = out.size();
    AppendChildrenOneLine(out, e);
    if (out.size() == childStart) {
        out.resize(before);
        out += hasText ? L"</" + e.Name() + L">" : std::wstring(L"/>");
    } else {
        out += L"\t</" + e.Name() + L">";
    }
}

} // namespace

std::vector<std::wstring> Xml_Out::CreateElement(const Xml_E& element, int depth)
{
    std::vector<std::wstring> lines;
    CollectLines collect{lines};
    WriteElement(element, depth, collect);
    return lines;
}

std::vector<std::wstring> Xml_Out::DocumentLines(const Xml_E& element)
{
    std::vector<std::wstring> lines{kXmlDeclaration};
    CollectLines collect{lines};
    WriteElement(element, 0, collect);
    return lines;
}

std::string Xml_Out::DocumentUtf8(const Xml_E& element)
{
    std::string out = WideToUtf8(kXmlDeclaration) + "\r\n";
    // Each line is encoded as soon as it is made, so the wide form of the document is never held
    // as a whole.
    auto encode = [&out](std::wstring&& line) {
        out += WideToUtf8(line);
        out += "\r\n";
    };
    WriteElement(element, 0, encode);
    return out;
}

bool Xml_Out::ExportI(const Xml_E& element, const std::wstring& path)
{
    LogLine(L"Xml_Out::ExportI");
    LogLine(L"Call Xml_Out::CreateElement");
    // The bytes are complete before the file is touched.
    const std::string bytes = DocumentUtf8(element);
    LogLine(L"Call SaveUTF8");
    const bool written = ReplaceFileWaiting(path, bytes);
    LogLine(L"End SaveUTF8");
    return written;
}

std::wstring Xml_E::ToText() const
{
    std::wstring out;
    AppendOneLine(out, *this);
    return out;
}

std::wstring Xml_E::ChildrenToText() const
{
    std::wstring out;
    AppendChildrenOneLine(out, *this);
    return out;
}

std::wstring Xml_EscapeText(const std::wstring& text)
{
    std::wstring out;
    AppendEscaped(out, text, L"\"");
    return out;
}

std::wstring Xml_EscapeValue(const std::wstring& value, wchar_t quote)
{
    std::wstring out;
    // A null-terminated set, as wcschr needs. The quote must be one of the two XML quotes:
    // AppendEscaped writes "&apos;" for whatever in the set is not a double quote.
    const wchar_t quotes[2] = {quote, 0};
    AppendEscaped(out, value, quotes);
    return out;
}

void Xml_Sink::OpenWith(const Xml_E& head)
{
    Open(head.Name());
    for (const Xml_Attribute& a : head.Attributes())
        Attribute(a.Name(), a.Value());
}

// ---- Xml_TreeSink ----

void Xml_TreeSink::Open(std::wstring_view name)
{
    // m_open and m_texts grow and shrink together, so the last text always belongs to the
    // innermost open element.
    m_open.emplace_back(name);
    m_texts.emplace_back();
}

void Xml_TreeSink::Attribute(std::wstring_view name, std::wstring_view value)
{
    if (!m_open.empty())
        m_open.back().AddAttribute(std::wstring(name), std::wstring(value));
}

void Xml_TreeSink::AttributeBegin(std::wstring_view name)
{
    // The value is gathered until AttributeEnd, which adds it as one ordinary attribute.
    m_attributeName = name;
    m_attributeValue.clear();
}

void Xml_TreeSink::AttributeMore(std::wstring_view piece) { m_attributeValue += piece; }

void Xml_TreeSink::AttributeEnd()
{
    Attribute(m_attributeName, m_attributeValue);
    m_attributeValue.clear();
}

void Xml_TreeSink::Text(std::wstring_view piece)
{
    if (!m_texts.empty())
        m_texts.back() += piece;
}

void Xml_TreeSink::Element(const Xml_E& element) { Add(Xml_E(element)); }

void Xml_TreeSink::Close()
{
    if (m_open.empty())
        return;
    // The element leaves the stack before Add runs, because Add takes the last open element as the
    // parent.
    Xml_E element = std::move(m_open.back());
    m_open.pop_back();
    if (!m_texts.back().empty())
        element.SetText(m_texts.back());
    m_texts.pop_back();
    Add(std::move(element));
}

// A named element at the top replaces an earlier result, so the last one finished wins.
void Xml_TreeSink::Add(Xml_E&& element)
{
    if (!m_open.empty()) {
        m_open.back().AddChild(std::move(element));
    } else if (!element.Name().empty()) {
        m_result = std::move(element);
    } else if (element.GetChildCount() > 0) {
        // A dissolved element at the top leaves what it held.
        m_result = element.GetChild(element.GetChildCount() - 1);
    }
}

// ---- Xml_OutStream ----

namespace {

constexpr size_t kWideChunk = size_t(1) << 15;
constexpr size_t kByteChunk = size_t(1) << 20;

bool IsSpaceChar(wchar_t c) { return Xml_IsSpace(uint32_t(c)); }

} // namespace

bool Xml_OutStream::Begin(const std::wstring& path)
{
    m_open = m_out.Open(path);
    if (!m_open) {
        LogLine((L"Can't open wb  " + path).c_str());
        // Later calls stay harmless after this: Flush drops their bytes and Commit returns false.
        m_failed = true;
        return false;
    }
    Put(kXmlDeclaration);
    EndLine();
    return true;
}

void Xml_OutStream::Open(std::wstring_view name)
{
    // A dissolved element leaves its parent's tag as it is until a real
    // child comes.
    if (!name.empty()) {
        // The parent's line must end before the indent is written. The depth then counts named
        // elements only: below "a", a dissolved one and "b", the new element has depth 2. Its own
        // name is added afterwards, so it does not count itself.
        StartChild();
        const int depth = int(std::count_if(m_names.begin(), m_names.end(), [](auto& n) { return !n.empty(); }));
        Put(Indent(depth));
        Put(L"<");
        Put(name);
        Put(L"\t");
        m_tag = Tag::Attributes;
        m_textStarted = false;
    }
    m_names.emplace_back(name);
}

void Xml_OutStream::Attribute(std::wstring_view name, std::wstring_view value)
{
    AppendAttribute(m_line, name, value);
    // The append above went straight to m_line, so an empty Put makes the size check.
    Put({});
}

void Xml_OutStream::AttributeBegin(std::wstring_view name)
{
    Put(name);
    Put(L"=\"");
}

void Xml_OutStream::AttributeMore(std::wstring_view piece)
{
    AppendEscaped(m_line, piece, L"\"");
    Put({});
}

void Xml_OutStream::AttributeEnd() { Put(L"\"\t"); }

// Ends of the whole text go as references (as the tree writer's AppendText
// does), so white space is held back until it is known to be inner.
void Xml_OutStream::Text(std::wstring_view piece)
{
    // Without this, an empty piece would end the tag with ">" and the element could no longer
    // close as "/>".
    if (piece.empty())
        return;
    if (m_tag == Tag::Attributes) {
        Put(L">");
        m_tag = Tag::Text;
    }
    const auto first = std::find_if_not(piece.begin(), piece.end(), IsSpaceChar);
    if (first == piece.end()) {
        m_spaces += piece;
        return;
    }
    const size_t from = size_t(first - piece.begin());
    // White space held from earlier pieces is now known to be inner when text came before it, and
    // leading otherwise. The pieces " a", " " and "b " give "&#x20;a b", and the last blank waits
    // until Close or StartChild writes it as a reference.
    if (m_textStarted) {
        m_line += m_spaces;
        m_line += piece.substr(0, from);
    } else {
        AppendReferences(m_line, m_spaces);
        AppendReferences(m_line, piece.substr(0, from));
    }
    m_spaces.clear();
    m_textStarted = true;
    size_t to = piece.size();
    // Needs no lower bound, since the piece is known to hold a character that is not white space.
    while (IsSpaceChar(piece[to - 1]))
        --to;
    AppendEscaped(m_line, piece.substr(from, to - from), L"\"");
    m_spaces.assign(piece.substr(to));
    Put({});
}

void Xml_OutStream::Element(const Xml_E& element)
{
    StartChild();
    const int depth = int(std::count_if(m_names.begin(), m_names.end(), [](auto& n) { return !n.empty(); }));
    auto emit = [this](std::wstring&& line) {
        Put(line);
        EndLine();
    };
    WriteElement(element, depth, emit);
}

void Xml_OutStream::Close()
{
    if (m_names.empty())
        return;
    // Taken off before the depth is counted below, so that the count is the element's own depth;
    // the closing tag then stands one level deeper.
    const std::wstring name = std::move(m_names.back());
    m_names.pop_back();
    if (name.empty())
        return;
    if (m_tag == Tag::Attributes) {
        Put(L"/>");
    } else if (m_tag == Tag::Text) {
        AppendReferences(m_line, m_spaces);
        m_spaces.clear();
        Put(L"</");
        Put(name);
        Put(L">");
    } else {
        const int depth = int(std::count_if(m_names.begin(), m_names.end(), [](auto& n) { return !n.empty(); }));
        Put(Indent(depth + 1));
        Put(L"</");
        Put(name);
        Put(L">");
    }
    EndLine();
    // Tells the parent that it has a child, so its own closing tag goes on a separate line.
    m_tag = Tag::None;
}

bool Xml_OutStream::Commit()
{
    while (!m_names.empty())
        Close();
    // Flushed before m_failed is looked at, so that a failure of the last write counts too.
    Flush();
    if (!m_open)
        return false;
    m_open = false;
    return !m_failed && m_out.Commit();
}

// The open tag ends before a child's line.
void Xml_OutStream::StartChild()
{
    if (m_tag == Tag::Attributes) {
        Put(L">");
    } else if (m_tag == Tag::Text) {
        AppendReferences(m_line, m_spaces);
        m_spaces.clear();
    } else {
        // With no tag pending, the parent's line has already ended or there is no parent.
        return;
    }
    EndLine();
    m_tag = Tag::None;
}

void Xml_OutStream::Put(std::wstring_view text)
{
    m_line += text;
    // m_line may span many lines: it is encoded only from 32768 characters on, and the bytes are
    // written from 1048576 on.
    if (m_line.size() < kWideChunk)
        return;
    m_bytes += WideToUtf8(m_line);
    m_line.clear();
    if (m_bytes.size() >= kByteChunk)
        Flush();
}

void Xml_OutStream::EndLine() { Put(L"\r\n"); }

void Xml_OutStream::Flush()
{
    m_bytes += WideToUtf8(m_line);
    m_line.clear();
    // After one failed write nothing more is written, yet the buffer is still emptied, so it does
    // not grow for the rest of the document.
    if (m_open && !m_failed && !m_out.Write(m_bytes))
        m_failed = true;
    m_bytes.clear();
}
