#include "system/Xml_Out.h"

#include <algorithm>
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

// Appends text with & < > and the characters of quotes as references.
void AppendEscaped(std::wstring& out, const std::wstring& text, const wchar_t* quotes)
{
    for (wchar_t c : text) {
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
    while (to > from && Xml_IsSpace(text[to - 1]))
        --to;
    const auto reference = [&out](wchar_t c) { out += L"&#x" + FormatText(L"%X", unsigned(c)) + L";"; };
    std::for_each(text.begin(), text.begin() + from, reference);
    AppendEscaped(out, text.substr(from, to - from), L"\"");
    std::for_each(text.begin() + to, text.end(), reference);
}

std::wstring Indent(int depth)
{
    return std::wstring(size_t(std::clamp(depth, 0, 13)), L'\t');
}

// The opening line of an element up to and including the tab after the last
// attribute; a value holding a double quote stands between apostrophes.
std::wstring OpenTag(const Xml_E& e, int depth)
{
    std::wstring line = Indent(depth) + L"<" + e.Name() + L"\t";
    for (const Xml_Attribute& a : e.Attributes()) {
        const wchar_t quote = a.Value().find(L'"') == std::wstring::npos ? L'"' : L'\'';
        line += a.Name() + L"=" + quote;
        AppendEscaped(line, a.Value(), quote == L'"' ? L"\"" : L"'");
        line += quote;
        line += L'\t';
    }
    return line;
}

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
    std::wstring entry = Indent(depth) + L"<!--" + e.Text() + L"-->";
    if (e.GetChildCount() > 0) {
        entry += L"\r\n" + Indent(depth) + L"<!--";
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
    if (e.Name().empty())
        return;
    if (e.IsComment())
        return WriteComment(e, depth, emit);
    std::wstring line = OpenTag(e, depth);
    if (e.Text().empty() && e.Children().empty())
        return emit(line + L"/>");
    line += L'>';
    AppendText(line, e);
    if (e.Children().empty())
        return emit(line + L"</" + e.Name() + L">");
    emit(std::move(line));
    // Fewer than ten steps show no count, so small elements open no counter.
    const size_t count = e.Children().size();
    std::unique_ptr<MessageMFC> progress;
    if (count >= 10)
        progress = std::make_unique<MessageMFC>(L"Xml_Out::CreateElement ...", UINT(std::min<size_t>(count, 0xFFFFFFFFu)));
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
        out += a.Name() + L"=\"";
        AppendEscaped(out, a.Value(), L"\"");
        out += L"\"\t";
    }
    const bool hasText = !e.Text().empty();
    if (hasText) {
        out += L'>';
        AppendText(out, e);
    }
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
    const wchar_t quotes[2] = {quote, 0};
    AppendEscaped(out, value, quotes);
    return out;
}
