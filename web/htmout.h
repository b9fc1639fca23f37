// HTML pages as element trees: CSS style lists, one small builder per kind of
// element, and the document writer ("<!DOCTYPE html>" and the tree in the XML
// writer's layout, UTF-8 without a byte-order mark).
//
// Texts and attribute values are escaped by the XML writer; a builder that
// puts markup of its own making into a text (an image inside a link, cells in
// a row) sets it as raw text, so names taken from files show as text.
// An element with an empty name is a container: added as a child, its
// children take its place.
#pragma once

#include <string>
#include <vector>

#include "meshio/ExportHeader.h"
#include "system/Xml_E.h"

// One CSS declaration.
class Xml_Style {
public:
    Xml_Style() = default;
    Xml_Style(const wchar_t* name, const wchar_t* value);
    virtual ~Xml_Style() = default;
    Xml_Style(const Xml_Style&) = default;
    Xml_Style(Xml_Style&&) noexcept = default;
    Xml_Style& operator=(const Xml_Style&) = default;
    Xml_Style& operator=(Xml_Style&&) noexcept = default;

    virtual bool Set(const std::wstring& name, const std::wstring& value);
    virtual bool Set(const wchar_t* name, const wchar_t* value);
    virtual std::wstring GetName() const { return m_name; }
    virtual std::wstring GetValue() const { return m_value; }

private:
    std::wstring m_name;
    std::wstring m_value;
};

// CSS declarations in the order added.
class v_Xml_Style {
public:
    virtual ~v_Xml_Style() = default;
    virtual bool Add(const wchar_t* name, const wchar_t* value);
    virtual bool Add(const std::wstring& name, const std::wstring& value);
    virtual int GetCount() const { return int(m_items.size()); }
    // A copy of entry i; an empty entry when i is out of range.
    virtual Xml_Style GetAt(int i) const;
    // "name : value ;" for every entry with both name and value, joined by
    // tabs (no tab at the end); empty when there is none.
    virtual std::wstring ToText() const;

private:
    std::vector<Xml_Style> m_items;
};

// "margin-left : auto ;\tmargin-right : auto ;"
std::wstring StyleCenterBlock();
// "text-align : center ;"
std::wstring StyleTextCenter();
// "text-align : right ;"
std::wstring StyleTextRight();

// "a" with href; an empty text becomes one blank, so the link keeps its end tag.
Xml_E HT_a(const std::wstring& href, const std::wstring& text);
// "a" with href holding markup made by a builder, written as it stands.
Xml_E HT_a_markup(const std::wstring& href, const std::wstring& markup);
// "a" with href holding HT_img_alt(cls, src, href) as markup; HT_a(href, "")
// when src is empty.
Xml_E HT_a_img(const std::wstring& cls, const std::wstring& src, const std::wstring& href);
// A container of HT_a(href, text), HT_br and HT_a_img(cls, src, href).
Xml_E HT_a_text_img(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                    const std::wstring& text);
Xml_E HT_br();
Xml_E HT_hr();
Xml_E HT_div();
Xml_E HT_div_text(const std::wstring& text);
// "div" with style StyleTextCenter / StyleTextRight.
Xml_E HT_div_center();
Xml_E HT_div_right();
Xml_E HT_div_right_text(const std::wstring& text);
// "meta" charset "UTF-8".
Xml_E HT_meta_charset();
// "meta" name "viewport", content "width=device-width,initial-scale=1.0".
Xml_E HT_meta_viewport();
// "html" lang "ja".
Xml_E HT_html_lang();
// "img": class only when not empty, then src.
Xml_E HT_img(const std::wstring& cls, const std::wstring& src);
// HT_img with alt and title both the caption.
Xml_E HT_img_alt(const std::wstring& cls, const std::wstring& src, const std::wstring& caption);
Xml_E HT_link(const std::wstring& rel, const std::wstring& href);
Xml_E HT_link_stylesheet(const std::wstring& href);
// "script" with type, src only when not empty, and one tab of text (so it
// keeps its end tag).
Xml_E HT_script(const std::wstring& type, const std::wstring& src);
Xml_E HT_script_js(const std::wstring& src);
// "style" holding the style sheet as it stands.
Xml_E HT_style(const std::wstring& text);
// "title"; an empty container for an empty text.
Xml_E HT_title(const std::wstring& text);
// A centred "td" holding the three children of HT_a_text_img.
Xml_E HT_td_tile(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                 const std::wstring& text);
// A container of two cells: a centred one with HT_a_img (the text " " alone
// when src is empty) and one with HT_a(href, text).
Xml_E HT_td_pair(const std::wstring& cls, const std::wstring& src, const std::wstring& href,
                 const std::wstring& text);
Xml_E HT_comment(const std::wstring& text);
// The page header: writer and version, program build and path, time (the
// stamps), contact line.
Xml_E HT_header_comment(const ExportStamps& stamps = CurrentExportStamps());

// Saves "<!DOCTYPE html>" and the tree's lines, CR LF after each, as UTF-8
// at the path. When that fails, the same text goes to the work folder under
// FileNameSafe(path) and the result is still false.
bool HT_WriteDocument(const Xml_E& tree, const std::wstring& path);
// The text with the characters that a file name cannot hold replaced; at
// most 255 bytes of UTF-8, the extension kept when the text is cut.
std::wstring FileNameSafe(const std::wstring& text);
