/*
 * Builds HTML elements as Xml_E trees and saves a finished tree as a UTF-8 page. Small builders
 * return elements by value and larger ones nest them, as a tile cell holds a text link, a break
 * and a picture link. Plain text is left to the writer to escape, while ready markup and style
 * sheets go in raw. Where one call must yield several siblings, or nothing, it returns an element
 * without a name. HT_WriteDocument ends the path and uses FileNameSafe to name a fallback copy
 * when the page can't be saved.
 */
#include "web/htmout.h"

#include "meshio/ExportHeader.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_Out.h"

namespace {

// This writer's revision and source, shown on the first header line.
constexpr wchar_t kRevision[] = L"2021/07/07 16:51:38";
constexpr wchar_t kSource[] = L"htmout.cpp";

// The nameless element groups siblings so that a function can return them as one value; left
// empty, it stands for no element, as in HT_title.
Xml_E Container() { return Xml_E(); }

Xml_E Styled(const wchar_t* name, const std::wstring& style)
{
    Xml_E e(name);
    e.AddAttribute(L"style", style);
    return e;
}

// A centred cell, the form of the first cell of tiles and pairs.
Xml_E CenteredCell() { return Styled(L"td", StyleTextCenter()); }

std::wstring StyleOf(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    v_Xml_Style style;
    for (const auto& [name, value] : entries)
        style.Add(name, value);
    return style.ToText();
}

// Counts bytes, not characters: "é" counts 2 and a kana 3.
size_t Utf8Length(const std::wstring& text) { return WideToUtf8Str(text.c_str(), int(text.size())).size(); }

// Drops characters from the end of the text until its UTF-8 fits the bytes.
std::wstring CutToUtf8(std::wstring text, size_t bytes)
{
    // The whole text is measured once; after that only the bytes of each dropped character are
    // subtracted. Whole characters go, so no UTF-8 sequence is split: "éé" cut to 3 bytes leaves
    // "é" with 2.
    size_t length = Utf8Length(text);
    while (!text.empty() && length > bytes) {
        const std::wstring last(1, text.back());
        length -= Utf8Length(last);
        text.pop_back();
    }
    return text;
}

} // namespace

// Null pointers become empty texts, since building a std::wstring from null is undefined.
Xml_Style::Xml_Style(const wchar_t* name, const wchar_t* value)
    : m_name(name ? name : L""), m_value(value ? value : L"")
{
}

bool Xml_Style::Set(const std::wstring& name, const std::wstring& value)
{
    m_name = name;
    m_value = value;
    return true;
}

bool Xml_Style::Set(const wchar_t* name, const wchar_t* value)
{
    // The explicit std::wstring values select the other overload; bare pointers would call this
    // one again without end.
    return Set(std::wstring(name ? name : L""), std::wstring(value ? value : L""));
}

bool v_Xml_Style::Add(const wchar_t* name, const wchar_t* value)
{
    m_items.emplace_back(name, value);
    return true;
}

bool v_Xml_Style::Add(const std::wstring& name, const std::wstring& value) { return Add(name.c_str(), value.c_str()); }

Xml_Style v_Xml_Style::GetAt(int i) const
{
    // The test for negative values comes before the cast to size_t, which would turn them into
    // huge indexes. Out of range gives an empty pair.
    return i >= 0 && i < GetCount() ? m_items[size_t(i)] : Xml_Style();
}

std::wstring v_Xml_Style::ToText() const
{
    std::wstring text;
    // A pair lacking its name or value stays in the list but is not written, so no broken
    // declaration reaches the page.
    for (const Xml_Style& item : m_items)
        if (!item.GetName().empty() && !item.GetValue().empty())
            text += item.GetName() + L" : " + item.GetValue() + L" ;\t";
    // Each pair ends in a tab and Trim takes the last one off, so one pair reads "text-align :
    // center ;".
    return Trim(text);
}

std::wstring StyleCenterBlock() { return StyleOf({{L"margin-left", L"auto"}, {L"margin-right", L"auto"}}); }
std::wstring StyleTextCenter() { return StyleOf({{L"text-align", L"center"}}); }
std::wstring StyleTextRight() { return StyleOf({{L"text-align", L"right"}}); }

Xml_E HT_a(const std::wstring& href, const std::wstring& text)
{
    Xml_E a(L"a");
    a.AddAttribute(L"href", href);
    // The blank keeps the end tag; the writer would write it as a reference.
    if (text.empty())
        a.SetRawText(L" ");
    else
        a.SetText(text);
    return a;
}

Xml_E HT_a_img(const std::wstring& cls, const std::wstring& src, const std::wstring& href)
{
    // No picture means a plain link with a blank as its text, not an image with an empty source.
    if (src.empty())
        return HT_a(href, L"");
    // The image is first turned into markup text, which is why it goes through the raw form of the
    // link. The link's target doubles as the caption.
    return HT_a_markup(href, HT_img_alt(cls, src, href).ToText());
}

Xml_E HT_a_markup(const std::wstring& href, const std::wstring& markup)
{
    Xml_E a(L"a");
    a.AddAttribute(L"href", href);
    // Nothing is escaped here, so the caller must pass well-formed markup and escape any plain
    // text in it.
    a.SetRawText(markup);
    return a;
}

Xml_E HT_a_text_img(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                    const std::wstring& text)
{
    Xml_E all = Container();
    all.AddChild(HT_a(href, text));
    all.AddChild(HT_br());
    all.AddChild(HT_a_img(cls, src, href));
    return all;
}

Xml_E HT_br() { return Xml_E(L"br"); }
Xml_E HT_hr() { return Xml_E(L"hr"); }
Xml_E HT_div() { return Xml_E(L"div"); }
Xml_E HT_div_text(const std::wstring& text) { return Xml_E(L"div", text); }
Xml_E HT_div_center() { return Styled(L"div", StyleTextCenter()); }
Xml_E HT_div_right() { return Styled(L"div", StyleTextRight()); }

Xml_E HT_div_right_text(const std::wstring& text)
{
    Xml_E div = HT_div_right();
    div.SetText(text);
    return div;
}

Xml_E HT_meta_charset()
{
    Xml_E meta(L"meta");
    // Must agree with HT_WriteDocument, which saves the page as UTF-8.
    meta.AddAttribute(L"charset", L"UTF-8");
    return meta;
}

Xml_E HT_meta_viewport()
{
    Xml_E meta(L"meta");
    meta.AddAttribute(L"name", L"viewport");
    meta.AddAttribute(L"content", L"width=device-width,initial-scale=1.0");
    return meta;
}

Xml_E HT_html_lang()
{
    Xml_E html(L"html");
    html.AddAttribute(L"lang", L"ja");
    return html;
}

Xml_E HT_img(const std::wstring& cls, const std::wstring& src)
{
    Xml_E img(L"img");
    if (!cls.empty())
        img.AddAttribute(L"class", cls);
    img.AddAttribute(L"src", src);
    return img;
}

Xml_E HT_img_alt(const std::wstring& cls, const std::wstring& src, const std::wstring& caption)
{
    Xml_E img = HT_img(cls, src);
    // Browsers show alt in place of a picture that fails to load and title as a tooltip.
    img.AddAttribute(L"alt", caption);
    img.AddAttribute(L"title", caption);
    return img;
}

Xml_E HT_link(const std::wstring& rel, const std::wstring& href)
{
    Xml_E link(L"link");
    link.AddAttribute(L"rel", rel);
    link.AddAttribute(L"href", href);
    return link;
}

Xml_E HT_link_stylesheet(const std::wstring& href) { return HT_link(L"stylesheet", href); }

Xml_E HT_script(const std::wstring& type, const std::wstring& src)
{
    Xml_E script(L"script");
    script.AddAttribute(L"type", type);
    if (!src.empty())
        script.AddAttribute(L"src", src);
    // The tab keeps the end tag. HTML does not accept a self-closed script element, and a browser
    // would take the rest of the page as script.
    script.SetRawText(L"\t");
    return script;
}

Xml_E HT_script_js(const std::wstring& src) { return HT_script(L"text/javascript", src); }

Xml_E HT_style(const std::wstring& text)
{
    // A style sheet is markup of its own: "a > b" must stay as written.
    Xml_E style(L"style");
    style.SetRawText(text);
    return style;
}

Xml_E HT_title(const std::wstring& text) { return text.empty() ? Container() : Xml_E(L"title", text); }

Xml_E HT_td_tile(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                 const std::wstring& text)
{
    Xml_E td = CenteredCell();
    td.AddChild(HT_a_text_img(cls, src, href, text));
    return td;
}

Xml_E HT_td_pair(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                 const std::wstring& text)
{
    Xml_E first = CenteredCell();
    // The cell is kept even without a picture, so that the text cells of all rows stay in the same
    // column.
    if (src.empty())
        first.SetRawText(L" ");
    else
        first.AddChild(HT_a_img(cls, src, href));
    Xml_E second(L"td");
    second.AddChild(HT_a(href, text));
    // Returns two cells side by side without a row around them; the caller supplies the row.
    Xml_E both = Container();
    both.AddChild(std::move(first));
    both.AddChild(std::move(second));
    return both;
}

Xml_E HT_comment(const std::wstring& text)
{
    Xml_E comment;
    comment.SetComment(text);
    return comment;
}

Xml_E HT_header_comment(const ExportStamps& stamps)
{
    // The first column is padded to 13 characters and the second to 4, the widths of "HTML
    // Exporter" and "1.02", so the stamps line up.
    const std::wstring lines[] = {
        std::wstring(L"HTML Exporter\t1.02\t") + kRevision + L"\t" + kSource,
        L"EXE          \t    \t" + stamps.build + L"\t" + stamps.program,
        L"Time         \t    \t" + stamps.now,
        L" \t    \t", // contact: no host and no address are published
    };
    // Starts with a line end so that the first header line stands below the comment's opening
    // mark.
    std::wstring text = L"\r\n";
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return HT_comment(text);
}

bool HT_WriteDocument(const Xml_E& tree, const std::wstring& path)
{
    // The doctype is no element of the tree, so it is put in front of the lines made from it.
    WStrVec lines{L"<!DOCTYPE html>"};
    for (std::wstring& line : Xml_Out::CreateElement(tree, 0))
        lines.push_back(std::move(line));
    const std::wstring text = JoinLinesCrLf(lines);
    if (SaveTextUTF8(path, text, false))
        return true;
    // The whole path is flattened into one file name, so "C:\web\index.htm" is kept as
    // "C__web_index.htm" in the work folder. The result is still false, because the page is not
    // where the caller asked for it.
    SaveTextUTF8(GetWorkFolder() + L"\\" + FileNameSafe(path), text, false);
    return false;
}

std::wstring FileNameSafe(const std::wstring& text)
{
    std::wstring safe = text;
    // Each character is replaced by exactly one other, so "a/b: c*.htm" becomes "a_b__cx.htm".
    for (wchar_t& c : safe) {
        switch (c) {
        case L'\t': case L'\n': case L'\r': case L'"': case L',': case L';': case L'|':
            c = L'.';
            break;
        case L' ': case L'/': case L':': case L'?': case L'\\':
            c = L'_';
            break;
        case L'#': case L'%':
            c = L'-';
            break;
        case L'*':
            c = L'x';
            break;
        case L'<':
            c = L'(';
            break;
        case L'>':
            c = L')';
            break;
        default:
            break;
        }
    }
    // A file name holds at most 255 bytes: the stem gives way, the
    // extension stays.
    constexpr size_t kNameMax = 255;
    // Measured after the replacements, which can change the byte count of the text.
    if (Utf8Length(safe) <= kNameMax)
        return safe;
    // The extension is taken with its point; a name without a point is cut as a whole.
    const size_t dot = safe.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? L"" : safe.substr(dot);
    // An extension that fills the limit alone leaves no room for a stem, so the name is simply cut
    // at its end.
    if (Utf8Length(ext) >= kNameMax)
        return CutToUtf8(safe, kNameMax);
    // With 300 ASCII characters before ".htm" the stem is cut to 255 - 4 = 251 bytes, and the name
    // comes to exactly 255.
    return CutToUtf8(safe.substr(0, safe.size() - ext.size()), kNameMax - Utf8Length(ext)) + ext;
}
