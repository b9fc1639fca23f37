// The model page: the template file as written, the page made from it, the
// template's life, and the web and site roots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Gons.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/SmallUtils.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "platform/FileApi.h"
#include "system/SettingsLocations.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "system/ToolPreferences.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"
#include "web/GonsPage.h"
#include "web/ThreeJsPage.h"

namespace {

int64_t PageClock()
{
    return 1781532245; // 2026-06-15 14:04:05 UTC
}

// The six script lines with their addresses before "/_lib".
std::vector<std::wstring> ScriptLines(const std::wstring& host)
{
    return {
        L"\t\t<script src=\"" + host + L"_lib/js/webgl/threejs/r131/build/three.min.js\">                   \t</script>",
        L"\t\t<script src=\"" + host + L"_lib/js/webgl/threejs/r131/examples/js/controls/OrbitControls.js\">\t</script>",
        L"\t\t<script src=\"" + host + L"_lib/js/webgl/threejs/r131/examples/js/loaders/MTLLoader.js\">     \t</script>",
        L"\t\t<script src=\"" + host + L"_lib/js/webgl/threejs/r131/examples/js/loaders/OBJLoader.js\">     \t</script>",
        L"\t\t<script src=\"" + host + L"_lib/js/e_lib/threejs/r131/c_3js_10.js\">                          \t</script>",
        L"\t\t<script src=\"" + host + L"_lib/js/e_lib/2021.07/filePath.js\">                               \t</script>",
    };
}

// The template file as the page writer fills it, with the script host before
// "/_lib" (host + "/"; empty for page-relative addresses) and the sample
// model's address.
std::vector<std::wstring> TemplateLines(const std::wstring& host, const std::wstring& sample)
{
    std::vector<std::wstring> lines = {
        L"<!DOCTYPE html>",
        L"<html\tlang=\"ja\"\t>",
        L"\t<head\t>",
        L"\t\t<meta\tcharset=\"UTF-8\"\t/>",
        L"\t\t<meta\tname=\"viewport\"\tcontent=\"width=device-width,initial-scale=1.0\"\t/>",
        L"\t\t<title>%3d_title%</title>",
        L"\t\t<!--\tname  \t:\t%tmpl_nam%\t\t-->",
        L"\t\t<!--\tcreate\t:\t2021/08/11 14:47:03\thtm_tj_t\t\t-->",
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
    for (const std::wstring& s : ScriptLines(host))
        lines.push_back(s);
    const std::vector<std::wstring> rest = {
        L"",
        L"\t\t</head>",
        L"\t<body>",
        L"",
        L"\t\t<script>",
        L"\t\t\t\"use strict\";",
        L"\t\t\tlet\t\teqaFile\t= '" + sample + L"Wrenkit/3D_Data/color/cube.eqa' ;",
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
    return lines;
}

std::string Bytes(const std::vector<std::wstring>& lines)
{
    std::string out;
    for (const std::wstring& line : lines)
        out += WideToUtf8(line) + "\r\n";
    return out;
}

std::string FileBytes(const std::wstring& path)
{
    const std::string sys = ToSysPath(path);
    return SysFileExists(sys) ? ReadSysFile(sys) : "<missing>";
}

class ThreeJsPageTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetPreferenceReadMode();
        SetWallClockSource(PageClock);
        m_site = m_env.Wide("/site/www/a");
        ASSERT_TRUE(CreateFolders(m_site));
    }
    void TearDown() override
    {
        SetWallClockSource(nullptr);
        ResetPreferenceReadMode();
        SettingsFixture::TearDown();
    }
    // Wrenkit.ini's Preference section holding the lines.
    void Preferences(const std::vector<std::wstring>& lines)
    {
        std::vector<std::wstring> all = {L"[Preference]"};
        all.insert(all.end(), lines.begin(), lines.end());
        ASSERT_TRUE(CreateFolders(GetPrefFolder()));
        ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), JoinLinesCrLf(all)));
        ResetPreferenceReadMode();
    }
    std::wstring Template() const { return m_site + L"\\w_Conf\\three_js_2023_02.html"; }

    std::wstring m_site;
};

} // namespace

// The built-in template as written into w_Conf: 54 lines, CR LF, no mark;
// with no script server its addresses are relative to the page, with one
// the scheme and server stand before them.
TEST_F(ThreeJsPageTest, TemplateFileAsWritten)
{
    const std::wstring data = m_site + L"\\model.eqa";
    EXPECT_EQ(Template(), EnsureThreeJsTemplate(data));
    const std::vector<std::wstring> relative = TemplateLines(L"", L"");
    ASSERT_EQ(54u, relative.size());
    EXPECT_EQ(Bytes(relative), FileBytes(Template()));

    ASSERT_TRUE(DeleteFileW(Template().c_str()));
    Preferences({L"server_2019_10=//127.0.0.1:8080", L"http___2019_10=http:"});
    EnsureThreeJsTemplate(data);
    EXPECT_EQ(Bytes(TemplateLines(L"http://127.0.0.1:8080/", L"http://scripts.quelt.invalid/")),
              FileBytes(Template()));
}

// A page from the template: the placeholders filled, the markers gone, the
// extents "%f" and 2e60 in scientific form.
TEST_F(ThreeJsPageTest, GoldenPage)
{
    const std::wstring data = m_site + L"\\model.eqa";
    const Box3 box{{0, 0, 0}, {1000, 12.5, 2e60}};
    ASSERT_TRUE(WriteThreeJsPageFiles(data, box));
    std::vector<std::wstring> lines = TemplateLines(L"", L"");
    lines[5] = L"\t\t<title>model</title>";
    lines[6] = L"\t\t<!--\tname  \t:\t" + Template() + L"\t\t-->";
    lines[8] = L"\t\t<!--\tmodify\t:\t2026/06/15 14:04:05\t\t-->";
    lines[37] = L"";
    lines[38] = L"\t\t\t\t\teqaFile\t= \"model.eqa\";";
    lines[39] = L"\t\t\t\t\tobj_L_W =  0.000000 ;";
    lines[40] = L"\t\t\t\t\tobj_L_D =  0.000000 ;";
    lines[41] = L"\t\t\t\t\tobj_L_H =  0.000000 ;";
    lines[42] = L"\t\t\t\t\tobj_G_W =  1000.000000 ;";
    lines[43] = L"\t\t\t\t\tobj_G_D =  12.500000 ;";
    lines[44] = L"\t\t\t\t\tobj_G_H =  2.000000e+60 ;";
    lines[45] = L"";
    EXPECT_EQ(Bytes(lines), FileBytes(m_site + L"\\model.html"));
}

// A name with markup and quotes gives no live markup and no broken string:
// the title as entities, the file name percent-encoded.
TEST_F(ThreeJsPageTest, HostileNameStaysText)
{
    const std::wstring name = L"a\";alert(1)//<b>";
    const std::wstring page = m_site + L"\\page.html";
    ASSERT_TRUE(WriteThreeJsPage(page, name, m_site + L"\\" + L"a\";alert(1)<b>.eqa", Box3{{0, 0, 0}, {1, 1, 1}}));
    const std::string text = FileBytes(page);
    EXPECT_NE(std::string::npos, text.find("<title>a&quot;;alert(1)//&lt;b&gt;</title>"));
    EXPECT_NE(std::string::npos, text.find("eqaFile\t= \"a%22%3Balert%281%29%3Cb%3E.eqa\";"));
    EXPECT_EQ(std::string::npos, text.find("<b>"));

    struct Case {
        std::wstring in, html, url;
    } const cases[] = {
        {L"Model-1_x.~eqa", L"Model-1_x.~eqa", L"Model-1_x.~eqa"},
        {L"a b&c", L"a b&amp;c", L"a%20b%26c"},
        {L"\u6a21\u578b", L"\u6a21\u578b", L"%E6%A8%A1%E5%9E%8B"},
        {L"'\"<>", L"'&quot;&lt;&gt;", L"%27%22%3C%3E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.html, HtmlEscapeText(c.in));
        EXPECT_EQ(c.url, PercentEncodeSegment(c.in));
    }
}

// A folder name that closes a comment and opens markup stays inside the
// comment that names the template: no ">" and no "--" of it reach the page.
TEST_F(ThreeJsPageTest, HostileFolderStaysInItsComment)
{
    const std::wstring site = m_env.Wide("/site/www/--><img src=x onerror=alert(1)>--");
    ASSERT_TRUE(CreateFolders(site));
    ASSERT_TRUE(WriteThreeJsPage(site + L"\\m.html", L"", site + L"\\m.eqa", Box3{{0, 0, 0}, {1, 1, 1}}));
    const std::string page = FileBytes(site + L"\\m.html");
    EXPECT_EQ(std::string::npos, page.find("<img")) << page;
    const size_t start = page.find("<!--\tname");
    ASSERT_NE(std::string::npos, start) << page;
    const std::string line = page.substr(start, page.find("\r\n", start) - start);
    // The comment's only "--" after its opening is its end.
    EXPECT_EQ(line.size() - 3, line.find("--", 4)) << line;
    EXPECT_NE(std::string::npos, line.find("-&#45;&gt;&lt;img src=x onerror=alert(1)&gt;-&#45;")) << line;

    struct Case {
        std::wstring in, out;
    } const cases[] = {
        {L"a-b", L"a-b"},
        {L"a--b", L"a-&#45;b"},
        {L"---", L"-&#45;-"},
        {L"--!>", L"-&#45;!&gt;"},
        {L"\\x\\<!--y", L"\\x\\&lt;!-&#45;y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, HtmlCommentText(c.in)) << WideToUtf8(c.in);
}

// An extent with NaN or infinity would be a script error in the page: no
// page, and for a model no model file either.
TEST_F(ThreeJsPageTest, NonFiniteExtentsWriteNoPage)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const Box3 boxes[] = {
        {{nan, 0, 0}, {1, 1, 1}},
        {{0, 0, 0}, {1, 1, inf}},
        {{0, -inf, 0}, {1, 1, 1}},
    };
    for (const Box3& box : boxes) {
        EXPECT_FALSE(IsFiniteExtent(box));
        EXPECT_FALSE(WriteThreeJsPage(m_site + L"\\m.html", L"", m_site + L"\\m.eqa", box));
        EXPECT_EQ("<missing>", FileBytes(m_site + L"\\m.html"));
    }
    EXPECT_TRUE(IsFiniteExtent(Box3{{-1e300, 0, 0}, {1e300, 0, 0}}));

    GonsA model;
    Gons1 set;
    set.SetPoints({{0, 0, 0}, {10, 0, 0}, {0, 20, inf}});
    set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
    model.push_back(set);
    EXPECT_FALSE(GonsA_ToHTML(model, m_site + L"\\n.htm"));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\n.htm"));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\n.eqa"));
}

// The marker and placeholder steps on user templates.
TEST_F(ThreeJsPageTest, FillUserTemplates)
{
    const ThreeJsPageValues v{L"T", L"N", L"t", L"m.eqa", Box3{{1, 2, 3}, {4, 5, 6}}};
    struct Case {
        std::wstring in, out;
    } const cases[] = {
        {L"%3D_TITLE% %eqa_file%", L"t m.eqa"},          // other case still replaced
        {L"/*# a /*# b", L" a  b"},                       // only "/*#": every one goes
        {L"#*/ x", L" x"},                                // only "#*/"
        {L"no markers %obj_lt_w%", L"no markers 1.000000"},
        {L"%c_d_time%", L"%c_d_time%"},                   // only a new template has it filled
        {L"%m_d_time%%tmpl_nam%%obj_gt_h%", L"NT6.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, FillThreeJsTemplate(c.in, v)) << WideToUtf8(c.in);
}

// An edited template survives; one older than 2021/08/11 14:47:03 is
// replaced, kept as ".old" and as numbered rescue copies.
TEST_F(ThreeJsPageTest, TemplateLife)
{
    const std::wstring data = m_site + L"\\model.eqa";
    EnsureThreeJsTemplate(data);
    ASSERT_TRUE(SaveTextUTF8(Template(), L"<p>%3d_title%</p>\r\n", false));
    ASSERT_TRUE(WriteThreeJsPageFiles(data, Box3{}));
    EXPECT_EQ("<p>model</p>\r\n", FileBytes(m_site + L"\\model.html"));
    EXPECT_EQ("<p>%3d_title%</p>\r\n", FileBytes(Template()));

    // 2021-08-11 14:47:02 UTC, one second before the limit.
    ASSERT_TRUE(TouchFile(Template(), 1628693222));
    EnsureThreeJsTemplate(data);
    EXPECT_EQ(Bytes(TemplateLines(L"", L"")), FileBytes(Template()));
    EXPECT_EQ("<p>%3d_title%</p>\r\n", FileBytes(Template() + L".old"));
    const std::wstring rescue = RescueFolderOf(Template(), false) + L"\\three_js_2023_02.000.html";
    EXPECT_EQ("<p>%3d_title%</p>\r\n", FileBytes(rescue));

    // At the limit it stays.
    ASSERT_TRUE(SaveTextUTF8(Template(), L"kept\r\n", false));
    ASSERT_TRUE(TouchFile(Template(), 1628693223));
    EnsureThreeJsTemplate(data);
    EXPECT_EQ("kept\r\n", FileBytes(Template()));
}

// Failures are reported: a template that gives no line, and one that
// cannot be written, leave no page and give false.
TEST_F(ThreeJsPageTest, FailuresAreReported)
{
    const std::wstring data = m_site + L"\\model.eqa";
    EnsureThreeJsTemplate(data);
    ASSERT_TRUE(SaveTextUTF8(Template(), L"", false));
    EXPECT_FALSE(WriteThreeJsPageFiles(data, Box3{}));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\model.html"));

    // A file where the configuration folder goes: the template cannot be made.
    ASSERT_TRUE(DeleteFileW(Template().c_str()));
    RunSh("rmdir \"$0\" && printf x > \"$0\"", {ToSysPath(m_site + L"\\w_Conf")});
    bool written = true;
    EnsureThreeJsTemplate(data, &written);
    EXPECT_FALSE(written);
    EXPECT_FALSE(WriteThreeJsPageFiles(data, Box3{}));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\model.html"));
}

// Page and data names: an "htm" page keeps its name, any other path is the
// data file of an "html" page.
TEST_F(ThreeJsPageTest, PageAndDataNames)
{
    ASSERT_TRUE(WriteThreeJsPageFiles(m_site + L"\\Model.HTM", Box3{}));
    const std::string page = FileBytes(m_site + L"\\Model.HTM");
    EXPECT_NE(std::string::npos, page.find("<title>Model</title>"));
    EXPECT_NE(std::string::npos, page.find("\"Model.eqa\""));
    ASSERT_TRUE(WriteThreeJsPageFiles(m_site + L"\\m.obj", Box3{}));
    EXPECT_NE(std::string::npos, FileBytes(m_site + L"\\m.html").find("\"m.obj\""));
}

// Web root, site root and configuration folder, for the drive examples and
// the program's Linux form, with and without a web-like folder, and with a
// fixed web root that the path does or does not lie below.
TEST_F(ThreeJsPageTest, WebAndSiteRoots)
{
    struct Case {
        std::wstring root, path, web, site;
    } const cases[] = {
        {L"", L"D:\\site\\www\\a\\model.eqa", L"D:\\site\\www", L"D:\\site\\www\\a"},
        {L"", L"C:\\x\\y\\m.eqa", L"C:", L"C:\\x"},
        {L"", L"D:\\Site\\WWW\\m.eqa", L"D:\\Site\\WWW", L"D:\\Site\\WWW\\m.eqa"},
        {L"", L"\\home\\u\\www\\a\\m.eqa", L"\\home\\u\\www", L"\\home\\u\\www\\a"},
        {L"", L"\\home\\u\\Public\\b\\c\\m.eqa", L"\\home\\u\\Public", L"\\home\\u\\Public\\b"},
        {L"", L"\\home\\u\\models\\m.eqa", L"", L""},
        {L"", L"\\\\srv\\share\\web\\s\\m.eqa", L"\\\\srv\\share\\web", L"\\\\srv\\share\\web\\s"},
        {L"E:\\pub", L"e:\\PUB\\s\\t\\m.eqa", L"E:\\pub", L"E:\\pub\\s"},
        {L"E:\\pub", L"D:\\site\\www\\a\\m.eqa", L"E:\\pub", L"E:\\pub"},
        {L"\\srv\\htdocs", L"\\home\\u\\m.eqa", L"\\srv\\htdocs", L"\\srv\\htdocs"},
    };
    EnvKAVO env(KAVO_ProfileName());
    for (const Case& c : cases) {
        env.WriteString(L"FilePath", L"htm_out_root", c.root.c_str());
        EXPECT_EQ(c.web, GetWebRoot(c.path)) << WideToUtf8(c.path);
        EXPECT_EQ(c.site, GetSiteRoot(c.path)) << WideToUtf8(c.path);
    }
    env.WriteString(L"FilePath", L"htm_out_root", L"");

    // An existing file's own name is not a component; a missing site root,
    // or none, gives the tool work folder's w_Conf.
    EXPECT_EQ(m_env.Wide("/site/www"), GetWebRoot(m_site));
    EXPECT_EQ(m_site + L"\\w_Conf", GetPageConfigFolder(m_site + L"\\model.eqa"));
    const std::wstring work = AddLastSep(GetWorkFolder(), L'\\') + L"w_Conf";
    EXPECT_EQ(work, GetPageConfigFolder(L"\\home\\u\\models\\m.eqa"));
    EXPECT_EQ(work, GetPageConfigFolder(m_env.Wide("/site/www/missing/m.eqa")));
}

// The model page of a polygon-set model: eqa and page side by side; no
// page for a model without extent or when the eqa file cannot be written.
TEST_F(ThreeJsPageTest, GonsPage)
{
    GonsA model;
    Gons1 set;
    set.SetPoints({{0, 0, 0}, {10, 0, 0}, {0, 20, 5}});
    set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
    set.SetName(L"s");
    model.push_back(set);
    ASSERT_TRUE(GonsA_ToHTML(model, m_site + L"\\m.txt"));
    EXPECT_NE("<missing>", FileBytes(m_site + L"\\m.eqa"));
    const std::string page = FileBytes(m_site + L"\\m.html");
    EXPECT_NE(std::string::npos, page.find("obj_G_D =  20.000000 ;"));

    GonsA flat = model;
    flat[0].SetPoints({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_FALSE(GonsA_ToHTML(flat, m_site + L"\\flat.htm"));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\flat.htm"));

    ASSERT_TRUE(CreateFolders(m_site + L"\\held.eqa"));
    EXPECT_FALSE(GonsA_ToHTML(model, m_site + L"\\held.htm"));
    EXPECT_EQ("<missing>", FileBytes(m_site + L"\\held.htm"));
}

// With no script server the page library's files are copied beside the
// page, never over a file that is there; with a server nothing is copied.
TEST_F(ThreeJsPageTest, PageLibraryBesideThePage)
{
    const std::wstring lib = m_site + L"\\_lib\\js\\";
    ASSERT_TRUE(CreateFolders(lib + L"e_lib\\2021.07"));
    ASSERT_TRUE(SaveTextUTF8(lib + L"e_lib\\2021.07\\filePath.js", L"mine", false));
    ASSERT_TRUE(WriteThreeJsPageFiles(m_site + L"\\model.eqa", Box3{}));
    EXPECT_EQ("mine", FileBytes(lib + L"e_lib\\2021.07\\filePath.js"));
    for (const std::wstring& file : PageLibraryFiles()) {
        const std::wstring source = GetPageLibraryFolder() + L"\\" + file;
        if (FileExistsW(source) && file != L"js\\e_lib\\2021.07\\filePath.js") {
            EXPECT_EQ(FileBytes(source), FileBytes(m_site + L"\\_lib\\" + file)) << WideToUtf8(file);
        }
    }
    EXPECT_NE("<missing>", FileBytes(lib + L"e_lib\\threejs\\r131\\c_3js_10.js"));

    const std::wstring other = m_env.Wide("/site/www/b");
    ASSERT_TRUE(CreateFolders(other));
    Preferences({L"server_2019_10=//127.0.0.1:8080"});
    ASSERT_TRUE(WriteThreeJsPageFiles(other + L"\\model.eqa", Box3{}));
    EXPECT_EQ("<missing>", FileBytes(other + L"\\_lib\\js\\e_lib\\threejs\\r131\\c_3js_10.js"));
}
