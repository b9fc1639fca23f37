/*
 * Builds an HTML page that shows a 3D model with three.js. A template in the w_Conf folder of the
 * model's site is made on demand from the built-in text, and later pages use that file as it then
 * stands. WriteThreeJsPageFiles settles which path is page and which is data; WriteThreeJsPage
 * gets the template, fills its placeholders, saves the page and, with no script server set, copies
 * the script files beside it. The list kScripts feeds the template's script tags, the copied
 * library and FlattenPageLibrary, which turns a finished page's references into bare names.
 */
#include "web/ThreeJsPage.h"

#include <cmath>
#include <ctime>

#include "system/DelFiles.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/SettingsLocations.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "system/ToolPreferences.h"
#include "platform/PercentCode.h"
#include "platform/Utf8.h"

namespace {

// Reserved names: a page made with them loads nothing from outside.
const wchar_t kPrimaryHost[] = L"//scripts.quelt.invalid";
// Stands only in the sample model's address; a name apart from the script host lets
// NewTemplateText treat the two differently.
const wchar_t kSecondaryHost[] = L"//models.quelt.invalid";

// Its year and month go into the template's file name, so a date in another month starts a new
// template file while the former one stays on disk.
const wchar_t kVersionDate[] = L"Wed Feb 22 18:25:53 2023";
// Template files older than this are remade.
const wchar_t kOldestDate[] = L"Wed Aug 11 14:47:03 2021";
const wchar_t kDateFormat[] = L"%a %b %d %H:%M:%S %Y";
const wchar_t kUnitName[] = L"htm_tj_t";

// Written in lower case because IsWebFolderName lowers the path component before comparing; an
// entry with a capital would never match.
const wchar_t* const kWebFolderNames[] = {L"www",     L"web",      L"documents", L"document",     L"public",
                                          L"wwwroot", L"dropbox",  L"skydrive",  L"onedrive",     L"google drive",
                                          L"wrenkit.tmp"};

struct ScriptLine {
    // Must start with "/_lib/": PageLibraryFiles cuts those six characters off by count, without
    // looking at them.
    const wchar_t* path;
    // Spaces put between the opening and closing script tag, so that the closing tags line up in
    // the template.
    int blanks;
};
// The page loads the scripts in this order. three.min.js has to come first, because the controls
// and loaders add themselves to the THREE object it defines.
const ScriptLine kScripts[] = {
    {L"/_lib/js/webgl/threejs/r131/build/three.min.js", 19},
    {L"/_lib/js/webgl/threejs/r131/examples/js/controls/OrbitControls.js", 0},
    {L"/_lib/js/webgl/threejs/r131/examples/js/loaders/MTLLoader.js", 5},
    {L"/_lib/js/webgl/threejs/r131/examples/js/loaders/OBJLoader.js", 5},
    {L"/_lib/js/e_lib/threejs/r131/c_3js_10.js", 26},
    {L"/_lib/js/e_lib/2021.07/filePath.js", 31},
};

std::wstring TemplateFileName()
{
    return L"three_js_" + BuildDateTextEx(kVersionDate, L"%Y_%m", kDateFormat) + L".html";
}

// The local time of the text as a time value.
int64_t LocalTimeOf(const std::wstring& text)
{
    std::tm t = ParseDateText(text, kDateFormat);
    // A negative value makes mktime work out for itself whether summer time held on that date; a 0
    // would claim winter time and could shift an August date by an hour.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}

bool IsWebFolderName(const std::wstring& component)
{
    const std::wstring lower = ToLower(component);
    for (const wchar_t* name : kWebFolderNames)
        if (lower == name)
            return true;
    return false;
}

// The path, or its folder when it names an existing regular file.
std::wstring FolderOrSelf(const std::wstring& path)
{
    const F_Stat status(path);
    return !status.IsError() && status.IsFile() ? GetFolder(path) : path;
}

// Six decimals and no minimum width: 12.5 becomes "12.500000", which a script reads as a number.
std::wstring Extent(double value) { return DoubleToWStrFixed(value, 0, 6); }

// The template with its hosts as the settings ask.
std::wstring NewTemplateText()
{
    std::wstring text = GetThreeJsTemplateText();
    const std::wstring scheme = GetScriptScheme(), server = GetScriptServer();
    if (server.empty()) {
        // Relative to the page: served from the page library beside it.
        text = ReplaceAll(text.c_str(), (std::wstring(kPrimaryHost) + L"/").c_str(), L"");
        // The slash goes with the host: "//models.quelt.invalid/Wrenkit/3D_Data" becomes
        // "Wrenkit/3D_Data". A slash left in front would make the address start at the server's
        // root instead of at the page.
        text = ReplaceAll(text.c_str(), (std::wstring(kSecondaryHost) + L"/").c_str(), L"");
    } else {
        if (!scheme.empty()) {
            // The scheme has to go in while the reserved names still stand, since they mark the
            // places where an address begins.
            text = ReplaceAll(text.c_str(), kPrimaryHost, (scheme + kPrimaryHost).c_str());
            text = ReplaceAll(text.c_str(), kSecondaryHost, (scheme + kSecondaryHost).c_str());
        }
        text = ReplaceAll(text.c_str(), kPrimaryHost, server.c_str());
        // Runs after the script host has been replaced; the other way round, the sample address
        // would be turned into the server's as well.
        text = ReplaceAll(text.c_str(), kSecondaryHost, kPrimaryHost);
    }
    // The creation stamp is the fixed oldest date and the unit name, not the time of writing. The
    // age test in EnsureThreeJsTemplate goes by the file's own time and does not read this stamp.
    const std::wstring created = BuildDateTextEx(kOldestDate, L"%Y/%m/%d %H:%M:%S", kDateFormat) + L"\t" + kUnitName;
    return ReplaceAll(text.c_str(), L"%c_d_time%", created.c_str());
}

// An outdated template kept as ".old" and as numbered rescue copies, then
// removed.
void RetireTemplate(const std::wstring& path)
{
    // An ".old" from an earlier round gets its rescue copy first, because the copy below takes its
    // place.
    const std::wstring old = path + L".old";
    if (FileExistsW(old))
        CopyToRescue(old, true);
    if (!FileExistsW(path))
        return;
    CopyFileMkDir(path, old, false);
    CopyToRescue(path, true);
    DelFF_E removal;
    removal.Add(path);
}

// The template named in the configuration folder: the name, then with
// ".html", then ".htm"; empty when none exists.
std::wstring NamedTemplate(const std::wstring& dataPath, const std::wstring& name)
{
    // The name is appended as given, so "plain" and "plain.html" can both lead to the file
    // plain.html.
    const std::wstring c = AddLastSep(GetPageConfigFolder(dataPath), L'\\') + name;
    for (const std::wstring& candidate : {c, c + L".html", c + L".htm"})
        if (FileExistsW(candidate))
            return candidate;
    return L"";
}

// The search goes on from the place of the last removal, and the text shrinks each time, so the
// loop ends. The marker must not be empty: an empty one is found everywhere and removes nothing.
void RemoveAll(std::wstring& text, const std::wstring& marker)
{
    for (size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at))
        text.erase(at, marker.size());
}

// The page library's missing files copied below the page's folder.
void CopyPageLibrary(const std::wstring& pagePath)
{
    // The source is the _lib folder beside the program file; the same relative paths are kept
    // below the page's own _lib folder, where the relative script addresses expect them.
    const std::wstring source = GetPageLibraryFolder();
    const std::wstring target = AddLastSep(GetFolder(pagePath), L'\\') + L"_lib\\";
    for (const std::wstring& file : PageLibraryFiles()) {
        if (FileExistsW(target + file))
            continue;
        // A failed copy is only logged, and the remaining files are still tried; the page itself
        // counts as written.
        if (!CopyFileMkDir(AddLastSep(source, L'\\') + file, target + file, true))
            WriteLogLine(L"page library: not copied " + file);
    }
}

} // namespace

std::wstring GetHtmOutRoot()
{
    EnvKAVO env(KAVO_ProfileName());
    return env.GetString(L"FilePath", L"htm_out_root", L"").Std();
}

std::wstring GetScriptScheme() { return GetPreference(L"http___2019_10", L"https:"); }

std::wstring GetScriptServer() { return GetPreference(L"server_2019_10", L""); }

// Searches from the innermost component outwards, so the deepest web folder wins:
// C:\web\x\public\a gives C:\web\x\public, not C:\web. A configured root is returned at once,
// whatever the path is.
std::wstring GetWebRoot(const std::wstring& path)
{
    const std::wstring fixed = GetHtmOutRoot();
    if (!fixed.empty())
        return fixed;
    WStrVec parts = SplitByChar(UnifyPathSep(FolderOrSelf(path), L'\\'), L'\\');
    if (parts.empty())
        return L"";
    // The first component is never tested: a drive, or empty before a root.
    for (size_t i = parts.size() - 1; i >= 1; --i) {
        if (IsWebFolderName(parts[i]))
            return UnifyPathSep(JoinText(WStrVec(parts.begin(), parts.begin() + std::ptrdiff_t(i) + 1), L"\\"), L'\\');
    }
    return parts.front();
}

std::wstring GetSiteRoot(const std::wstring& path)
{
    const std::wstring web = GetWebRoot(path);
    if (web.empty())
        return web;
    const std::wstring folder = UnifyPathSep(FolderOrSelf(path), L'\\');
    const std::wstring prefix = AddLastSep(UnifyPathSep(web, L'\\'), L'\\');
    if (folder.size() <= prefix.size() || ToLower(folder.substr(0, prefix.size())) != ToLower(prefix))
        return UnifyPathSep(web, L'\\');
    const std::wstring rest = folder.substr(prefix.size());
    // For folder C:\www\shop\img and web root C:\www the rest is "shop\img", and the result
    // C:\www\shop. Without a further separator find gives npos, and substr then takes the whole
    // rest.
    return UnifyPathSep(prefix + rest.substr(0, rest.find(L'\\')), L'\\');
}

std::wstring GetPageConfigFolder(const std::wstring& path)
{
    // A path may point to a site that is not on this disk; the work folder then takes over, so the
    // template still has a place.
    std::wstring site = GetSiteRoot(path);
    if (site.empty() || !FolderExistsW(site))
        site = GetWorkFolder();
    return site.empty() ? L"" : AddLastSep(site, L'\\') + L"w_Conf";
}

std::wstring GetThreeJsTemplatePath(const std::wstring& path)
{
    return AddLastSep(GetPageConfigFolder(path), L'\\') + TemplateFileName();
}

std::wstring GetThreeJsTemplateText()
{
    const std::wstring p = kPrimaryHost;
    WStrVec lines = {
        L"<!DOCTYPE html>",
        L"<html\tlang=\"ja\"\t>",
        L"\t<head\t>",
        L"\t\t<meta\tcharset=\"UTF-8\"\t/>",
        L"\t\t<meta\tname=\"viewport\"\tcontent=\"width=device-width,initial-scale=1.0\"\t/>",
        L"\t\t<title>%3d_title%</title>",
        L"\t\t<!--\tname  \t:\t%tmpl_nam%\t\t-->",
        L"\t\t<!--\tcreate\t:\t%c_d_time%\t\t-->",
        L"\t\t<!--\tmodify\t:\t%m_d_time%\t\t-->",
        L"",
        L"\t\t<style>",
        L"\t\t\tbody {",
        L"\t\t\t\tbackground-color\t:\t#404040\t;",
        L"\t\t\t\tmargin\t\t\t\t:\t0px\t\t;",
        L"\t\t\t\toverflow\t\t\t:\thidden\t;",
        L"\t\t\t\t}",
        L"\t\t\t</style>",
        L"",
    };
    for (const ScriptLine& s : kScripts)
        lines.push_back(L"\t\t<script src=\"" + p + s.path + L"\">" + std::wstring(size_t(s.blanks), L' ') +
                        L"\t</script>");
    const WStrVec rest = {
        L"",
        L"\t\t</head>",
        L"\t<body>",
        L"",
        L"\t\t<script>",
        L"\t\t\t\"use strict\";",
        L"\t\t\tlet\t\teqaFile\t= '" + std::wstring(kSecondaryHost) + L"/Wrenkit/3D_Data/color/cube.eqa' ;",
        L"\t\t\tlet\t\tobj_L_W =     0 ;",
        L"\t\t\tlet\t\tobj_L_D =     0 ;",
        L"\t\t\tlet\t\tobj_L_H =     0 ;",
        L"\t\t\tlet\t\tobj_G_W =  1000 ;",
        L"\t\t\tlet\t\tobj_G_D =  1000 ;",
        L"\t\t\tlet\t\tobj_G_H =  1000 ;",
        L"/*#",
        L"\t\t\t\t\teqaFile\t= \"%eqa_file%\";",
        L"\t\t\t\t\tobj_L_W =  %obj_lt_w% ;",
        L"\t\t\t\t\tobj_L_D =  %obj_lt_d% ;",
        L"\t\t\t\t\tobj_L_H =  %obj_lt_h% ;",
        L"\t\t\t\t\tobj_G_W =  %obj_gt_w% ;",
        L"\t\t\t\t\tobj_G_D =  %obj_gt_d% ;",
        L"\t\t\t\t\tobj_G_H =  %obj_gt_h% ;",
        L"#*/",
        L"\t\t\tThreeStart10\t(eqaFile,obj_L_W,obj_L_D,obj_L_H,obj_G_W,obj_G_D,obj_G_H) ;",
        L"\t\t\t</script>",
        L"",
        L"\t\t<!--\tEH_mark\t-->",
        L"",
        L"\t\t</body>",
        L"\t</html>",
        L"",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return JoinLinesCrLf(lines);
}

// The script server and scheme settings enter a template only when it is made here; an existing,
// recent enough file keeps the addresses it has.
std::wstring EnsureThreeJsTemplate(const std::wstring& path, bool* written)
{
    const std::wstring t = GetThreeJsTemplatePath(path);
    if (F_Stat(t).GetMTime() < LocalTimeOf(kOldestDate))
        RetireTemplate(t);
    // Stays true when the file is already there, so a false result means that a needed write
    // failed.
    bool ok = true;
    if (!FileExistsW(t)) {
        CreateFolders(GetFolder(t));
        ok = SaveTextUTF8(t, NewTemplateText(), false);
    }
    if (written)
        *written = ok;
    return t;
}

// Works in one pass over the characters, so the "&" of an entity just written is not escaped
// again: "a<b & c" becomes "a&lt;b &amp; c".
std::wstring HtmlEscapeText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsFiniteExtent(const Box3& box)
{
    for (const double v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
        if (!std::isfinite(v))
            return false;
    return true;
}

// The escaping comes first and the hyphens are judged on the output so far: "a---b" becomes
// "a-&#45;-b", as the third hyphen follows a semicolon.
std::wstring HtmlCommentText(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t c : HtmlEscapeText(text)) {
        // Two hyphens in a row may not stand inside a comment.
        if (c == L'-' && !out.empty() && out.back() == L'-')
            out += L"&#45;";
        else
            out += c;
    }
    return out;
}

// The result is plain ASCII without quotes or backslashes, so it fits both the URL and the script
// string around it: "a b.eqa" becomes "a%20b.eqa".
std::wstring PercentEncodeSegment(const std::wstring& name) { return Utf8ToWide(PercentEncode(WideToUtf8(name))); }

std::wstring FillThreeJsTemplate(const std::wstring& templateText, const ThreeJsPageValues& values)
{
    std::wstring text = templateText;
    // Both absent gives npos twice: nothing to take away.
    if (text.find(L"/*#") != text.find(L"#*/")) {
        RemoveAll(text, L"/*#");
        RemoveAll(text, L"#*/");
    }
    const Box3& box = values.extent;
    // The page's width, depth and height are the box's x, y and z; "lt" takes the minimum and "gt"
    // the maximum.
    const std::pair<const wchar_t*, std::wstring> fills[] = {
        {L"%tmpl_nam%", HtmlCommentText(values.templatePath)},
        {L"%m_d_time%", values.time},
        {L"%3d_title%", HtmlEscapeText(values.title)},
        {L"%eqa_file%", PercentEncodeSegment(values.dataFile)},
        {L"%obj_lt_w%", Extent(box.min.x)},
        {L"%obj_lt_d%", Extent(box.min.y)},
        {L"%obj_lt_h%", Extent(box.min.z)},
        {L"%obj_gt_w%", Extent(box.max.x)},
        {L"%obj_gt_d%", Extent(box.max.y)},
        {L"%obj_gt_h%", Extent(box.max.z)},
    };
    for (const auto& [placeholder, value] : fills)
        text = ReplaceAll(text.c_str(), placeholder, value.c_str());
    return text;
}

bool WriteThreeJsPage(const std::wstring& pagePath, const std::wstring& title, const std::wstring& dataPath,
                      const Box3& extent, const wchar_t* templateName)
{
    // The extents become script numbers: "nan" or "inf" there stops the page.
    if (!IsFiniteExtent(extent))
        return false;
    // The rescue copy comes before the steps that can fail. If one of them then stops the work
    // before saving, the page on disk is still the former one.
    if (FileExistsW(pagePath))
        CopyToRescue(pagePath, true);
    bool templateWritten = true;
    // The site is looked up from the data file's path, not the page's. The standard template is
    // made even when a name is given, since it is the fallback for a name that is not found.
    std::wstring templatePath = EnsureThreeJsTemplate(dataPath, &templateWritten);
    if (!templateWritten)
        return false;
    if (templateName) {
        const std::wstring named = NamedTemplate(dataPath, templateName);
        if (!named.empty())
            templatePath = named;
    }
    const WStrVec lines = LoadLines(templatePath);
    if (lines.empty())
        return false;
    // Only the data file's bare name goes into the page, so the browser looks for the model in the
    // page's own folder.
    const ThreeJsPageValues values{templatePath, NowToText(L"%Y/%m/%d %H:%M:%S"),
                                   title.empty() ? GetBaseName(pagePath) : title, GetFileName(dataPath), extent};
    const std::wstring page = FillThreeJsTemplate(JoinLinesCrLf(lines), values);
    if (!SaveLinesUTF8(pagePath, SplitLines(page, true), false))
        return false;
    if (GetScriptServer().empty())
        CopyPageLibrary(pagePath);
    return true;
}

bool WriteThreeJsPageFiles(const std::wstring& path, const Box3& extent, const wchar_t* templateName)
{
    const std::wstring ext = GetExtLower(path);
    const bool isPage = ext == L"html" || ext == L"htm";
    const std::wstring page = isPage ? path : ChangeExt(path, L"html");
    const std::wstring data = isPage ? ChangeExt(path, L"eqa") : path;
    return WriteThreeJsPage(page, GetBaseName(page), data, extent, templateName);
}

std::wstring GetPageLibraryFolder() { return AddLastSep(GetFolder(GetModulePathW()), L'\\') + L"_lib"; }

// The returned paths point into the program's own library, not to the copies beside the page. A
// second call on the same page finds only bare names and returns nothing.
std::vector<std::wstring> FlattenPageLibrary(const std::wstring& pagePath)
{
    std::vector<std::wstring> lines = LoadLines(pagePath);
    std::vector<std::wstring> used;
    for (const std::wstring& file : PageLibraryFiles()) {
        // The quotes belong to the search text, so only a complete quoted address matches, not
        // part of a longer one.
        std::wstring relative = L"\"_lib/" + file + L"\"";
        for (wchar_t& c : relative)
            if (c == L'\\')
                c = L'/';
        const std::wstring bare = L"\"" + GetFileName(file) + L"\"";
        bool found = false;
        for (std::wstring& line : lines) {
            for (size_t at = line.find(relative); at != std::wstring::npos; at = line.find(relative, at)) {
                line.replace(at, relative.size(), bare);
                found = true;
            }
        }
        if (found)
            used.push_back(AddLastSep(GetPageLibraryFolder(), L'\\') + file);
    }
    // The page is saved only when a reference was changed; otherwise the file is left untouched.
    if (!used.empty() && !SaveLinesUTF8(pagePath, lines, false))
        return {};
    return used;
}

const std::vector<std::wstring>& PageLibraryFiles()
{
    // Built once, on the first call, so the returned reference stays valid and the order stays
    // that of kScripts.
    static const std::vector<std::wstring> files = [] {
        std::vector<std::wstring> out;
        for (const ScriptLine& s : kScripts) {
            // "/_lib/js/..." as "js\..."
            std::wstring relative = std::wstring(s.path).substr(6);
            for (wchar_t& c : relative)
                if (c == L'/')
                    c = L'\\';
            out.push_back(relative);
        }
        return out;
    }();
    return files;
}
