// The model page: an HTML page with a three.js viewer made from a template
// file that the user may edit (w_Conf\three_js_2023_02.html of the site, made
// from the built-in text on first use), the web-root and site-root rules
// that place that file, and the script-server settings.
#pragma once

#include <string>
#include <vector>

#include "system/P3.h"

// FilePath/htm_out_root of the product profile (empty when unset): a fixed
// web root.
std::wstring GetHtmOutRoot();
// Preference http___2019_10 (default "https:"): the scheme put before the
// script host of a new template.
std::wstring GetScriptScheme();
// Preference server_2019_10 (default empty): the script host of a new
// template as "//host[:port]"; empty makes the template's script and sample
// addresses relative to the page, served from the page library copied
// beside it.
std::wstring GetScriptServer();

// htm_out_root when set; else the path up to its last component (below the
// first) named like a web folder ("www", "web", "documents", "document",
// "public", "wwwroot", "dropbox", "skydrive", "onedrive", "google drive",
// "wrenkit.tmp", any case), the file name of an existing file not tested;
// else the first component ("C:" for C:\a\b.htm; empty for a path of the
// program's Linux form, \home\..., or one without components).
std::wstring GetWebRoot(const std::wstring& path);
// The web root and, when the path (or the folder of an existing file)
// lies below it (compared ignoring case), its first component below it;
// empty when the web root is.
std::wstring GetSiteRoot(const std::wstring& path);
// The site root's w_Conf when the site root is an existing folder, else the
// tool work folder's w_Conf; empty when both are empty.
std::wstring GetPageConfigFolder(const std::wstring& path);
// GetPageConfigFolder's three_js_2023_02.html (existence not tested).
std::wstring GetThreeJsTemplatePath(const std::wstring& path);
// The built-in template: 54 lines, each ended by CR LF.
std::wstring GetThreeJsTemplateText();
// The template file of the path's site, made when missing (the built-in
// text with the script server settings and the creation stamp) and remade
// when older than 2021/08/11 14:47:03 local time (the old one kept as
// ".old" and as numbered rescue copies). Its path; *written (when given) is
// false when a new file could not be written.
std::wstring EnsureThreeJsTemplate(const std::wstring& path, bool* written = nullptr);

// The values of a page.
struct ThreeJsPageValues {
    std::wstring templatePath; // %tmpl_nam%, escaped for the comment it stands in (HtmlCommentText)
    std::wstring time;         // %m_d_time%, "%Y/%m/%d %H:%M:%S"
    std::wstring title;        // %3d_title%, HTML-escaped into the page
    std::wstring dataFile;     // %eqa_file%, a bare name, percent-encoded
    Box3 extent;               // %obj_lt_w% ... %obj_gt_h%
};
// The page text of a template text: when "/*#" and "#*/" are not both
// absent and first found at different places, every one of both removed;
// then every placeholder replaced (exactly, else ignoring case), extents
// "%f" (scientific beyond +-1e50).
std::wstring FillThreeJsTemplate(const std::wstring& templateText, const ThreeJsPageValues& values);
// The title with & < > " as entities.
std::wstring HtmlEscapeText(const std::wstring& text);
// The text escaped as HtmlEscapeText, and a hyphen after a hyphen as
// "&#45;": it stays inside the HTML comment it is put in.
std::wstring HtmlCommentText(const std::wstring& text);
// The name's UTF-8 bytes with every byte but ASCII letters, digits and
// "-._~" as %XX: one URL path segment.
std::wstring PercentEncodeSegment(const std::wstring& name);

// False when a coordinate of the extent is NaN or infinite: no page
// number can show it.
bool IsFiniteExtent(const Box3& box);

// Writes the page of the model data file (a numbered rescue copy made of a
// page that exists) from the site's template, or from the template named
// (w_Conf\name, then with ".html", then ".htm") when given and found; an
// empty title is the page's base name. With an empty script server the
// missing files of the page library are copied beside the page, never over
// a file. UTF-8 without a mark, CR LF. False, writing nothing, when an
// extent is NaN or infinite; false when the template gives no line, a new
// template could not be written, or the page could not.
bool WriteThreeJsPage(const std::wstring& pagePath, const std::wstring& title, const std::wstring& dataPath,
                      const Box3& extent, const wchar_t* templateName = nullptr);
// For a path ending "html" or "htm" (any case): that page for the path with
// extension "eqa"; otherwise the page of the path with extension "html" for
// the path itself. Title: the page's base name. WriteThreeJsPage's result.
bool WriteThreeJsPageFiles(const std::wstring& path, const Box3& extent, const wchar_t* templateName = nullptr);

// The page library the program carries: _lib beside the program file.
// The six files a page loads from it, as paths below "_lib\".
std::wstring GetPageLibraryFolder();
const std::vector<std::wstring>& PageLibraryFiles();
// The page's quoted references to the library beside it ("_lib/js/..."),
// rewritten as the files' bare names, for a server that keeps a page's
// files side by side; the library files so referred to (empty when none,
// or when the page could not be rewritten).
std::vector<std::wstring> FlattenPageLibrary(const std::wstring& pagePath);
