/*
 * Builds small folders in a scratch area and checks the index page made from them, first by its
 * parts and then as a whole. The parts are the thumbnail paths and links, the grouping of cells
 * into rows, the style sheet, the link block at the top and the splitting of a folder listing. The
 * last test then joins handwritten pieces in page order and compares every byte. Settings, the
 * clock, the time zone and the link file live outside the scratch folder, so whoever changes one
 * also puts it back.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "image/FilePreview.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "system/SmallUtils.h"
#include "system/ToolPreferences.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "web/IndexPage.h"
#include "web/ThumbLinks.h"
#include "web/UploadFolder.h"

namespace {

// Makes a file of one byte together with its folders. A time of 0 means that the file keeps the
// time of writing.
void Touch(const std::wstring& path, int64_t time = 0)
{
    CreateFolders(GetFolder(path));
    // The stream is a temporary and closes at the end of this statement; a write still pending
    // would otherwise overwrite the time set below.
    std::ofstream(ToSysPath(path)) << "x";
    if (time)
        TouchFile(path, time);
}

// A value of the product profile; null removes the key.
void ProductSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    Env(KAVO_ProfileName()).WriteString(section, key, value);
}

// Makes numbered cells without attributes, so the row test can count them by searching for the
// bare opening tag.
std::vector<std::wstring> Cells(int n)
{
    std::vector<std::wstring> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(L"<td>" + std::to_wstring(i) + L"</td>");
    return cells;
}

// A site below a web folder: <scratch>\www\site.
class WebSite : public testing::Test {
protected:
    // Removes the three settings after each test, also when an assertion ended it early, so the
    // next one starts with the defaults.
    ~WebSite() override
    {
        ProductSetting(L"FilePath", L"htm_out_thumb_ext", nullptr);
        ProductSetting(L"Preference", L"other_tr_count", nullptr);
        ProductSetting(L"Preference", L"other_tr_is_Tile", nullptr);
    }
    std::wstring Site() const { return m_scratch.WidePath("/www/site"); }
    ScratchFolder m_scratch;
};

} // namespace

TEST_F(WebSite, ThumbnailPathsAndLinks)
{
    const std::wstring file = Site() + L"\\sub\\model.png";
    Touch(file);
    // The thumbnail path repeats the subfolder below images and adds .jpg to the full name, so
    // model.png and model.obj would not share a thumbnail. Asking for the path also creates the
    // folder.
    EXPECT_EQ(Site() + L"\\images\\sub\\model.png.jpg", MakeThumbImagePath(file));
    EXPECT_TRUE(IsFolderW(Site() + L"\\images\\sub"));
    // The way up follows the depth below the site: one level for a file in sub, and "./" for a
    // file in the site folder itself.
    EXPECT_EQ(L"../", UpToSiteRoot(file));
    EXPECT_EQ(L"", ThumbLinkOf(file, L"")) << "no thumbnail yet";
    Touch(Site() + L"\\images\\sub\\model.png.jpg");
    // The link is the way up to the site followed by the way down through images, so it holds from
    // the page's own folder.
    EXPECT_EQ(L"../images/sub/model.png.jpg", ThumbLinkOf(file, L""));

    const std::wstring top = Site() + L"\\a b#c.obj";
    Touch(top);
    // The blank becomes an underscore and the hash a hyphen, so the link needs no escaping; an
    // unescaped hash would start a fragment.
    EXPECT_EQ(Site() + L"\\images\\a_b-c.obj.jpg", MakeThumbImagePath(top));
    EXPECT_EQ(L"./", UpToSiteRoot(top));
    // The png form is found when the jpg form is missing.
    Touch(Site() + L"\\images\\a_b-c.obj.png");
    EXPECT_EQ(Site() + L"\\images\\a_b-c.obj.png", FindThumbImage(top));
    EXPECT_EQ(L"./images/a_b-c.obj.png", ThumbLinkOf(top, L""));

    ProductSetting(L"FilePath", L"htm_out_thumb_ext", L"png");
    // The setting changes the ending that is added, not the one the file has, so a.jpg becomes
    // a.jpg.png. The file itself need not exist.
    EXPECT_EQ(Site() + L"\\images\\a.jpg.png", MakeThumbImagePath(Site() + L"\\a.jpg"));
}

// Thumbnail and file times in one four-second step keep the thumbnail.
TEST_F(WebSite, OutdatedThumbnailsGo)
{
    // The base time is a multiple of four, so the steps can be read from the small numbers: 12 and
    // 15 both fall in step 3, while 15 and 16 fall in steps 3 and 4. The last case shows that a
    // thumbnail far newer than its file goes as well.
    const struct {
        int64_t thumb, file;
        bool kept;
    } cases[] = {{12, 15, true}, {15, 16, false}, {20, 20, true}, {100, 4, false}};
    for (const auto& c : cases) {
        const std::wstring file = Site() + L"\\f.txt";
        const std::wstring thumb = Site() + L"\\images\\f.txt.jpg";
        // Both files are made anew for every case, since the case before may have deleted the
        // thumbnail.
        Touch(file, 1700000000 + c.file);
        Touch(thumb, 1700000000 + c.thumb);
        // The call returns true whether it deleted the thumbnail or kept it, so only the file's
        // existence tells the cases apart.
        EXPECT_TRUE(DeleteIfTimeDiffers(thumb, file));
        EXPECT_EQ(c.kept, FileExistsW(thumb)) << c.thumb << " " << c.file;
    }
}

TEST_F(WebSite, RowsOfCells)
{
    // Without a setting a row takes 3 cells, so 7 cells give 3, 3 and 1. 0 means one cell a row,
    // while 9 and -1 both end at 5, so 6 cells give 5 and 1. No cells give no row at all, not an
    // empty one.
    const struct {
        const wchar_t* count;
        int cells;
        std::vector<size_t> rows; // cells per row
    } cases[] = {
        {nullptr, 7, {3, 3, 1}}, {L"3", 7, {3, 3, 1}}, {L"0", 2, {1, 1}}, {L"9", 6, {5, 1}}, {L"-1", 6, {5, 1}}, {L"2", 0, {}},
    };
    for (const auto& c : cases) {
        ProductSetting(L"Preference", L"other_tr_count", c.count);
        const std::vector<std::wstring> rows = HT_Make_tr(Cells(c.cells));
        // Stops here on a wrong number of rows, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(c.rows.size(), rows.size()) << (c.count ? c.count : L"none");
        for (size_t i = 0; i < rows.size(); ++i) {
            size_t n = 0;
            for (size_t at = rows[i].find(L"<td>"); at != std::wstring::npos; at = rows[i].find(L"<td>", at + 1))
                ++n;
            EXPECT_EQ(c.rows[i], n) << (c.count ? c.count : L"none");
        }
    }
    ProductSetting(L"Preference", L"other_tr_count", L"0");
    // The setting 0 also changes the layout: the cell follows the row tag directly, while with
    // other counts a line end comes between. The page test relies on the same difference.
    EXPECT_EQ(L"<tr\t><td>0</td>\r\n</tr>", HT_Make_tr(Cells(1))[0]) << "one cell: no leading line end";
    ProductSetting(L"Preference", L"other_tr_count", L"2");
    EXPECT_EQ(L"<tr\t>\r\n<td>0</td>\r\n<td>1</td>\r\n</tr>", HT_Make_tr(Cells(2))[0]);
}

TEST_F(WebSite, TilesOrPairsAndThumbnailedFilesFirst)
{
    const std::wstring plain = Site() + L"\\b.eqa";
    const std::wstring shown = Site() + L"\\c.emf";
    Touch(plain);
    Touch(shown);
    Touch(MakeThumbImagePath(shown));
    // Gives the thumbnail the file's own time; two files made one after the other could otherwise
    // fall into different four-second steps.
    TouchFile(MakeThumbImagePath(shown), F_Stat(shown).GetMTime());
    ProductSetting(L"Preference", L"other_tr_count", L"1");
    // The plain file comes first both in the list and by name, so c.emf can lead only because it
    // has a thumbnail.
    const std::wstring rows = HT_Make_other_tr({plain, shown});
    EXPECT_LT(rows.find(L"c.emf"), rows.find(L"b.eqa")) << rows;
    EXPECT_NE(std::wstring::npos, rows.find(L"src=\"./images/c.emf.jpg\"")) << rows;
    EXPECT_NE(std::wstring::npos, HT_Make_other_td(plain).find(L"<br")) << "a tile";
    // With the key unset the cell was a tile; 0 and 2 both give a pair, so a value other than 0 is
    // not enough to ask for tiles.
    for (const wchar_t* off : {L"0", L"2"}) {
        ProductSetting(L"Preference", L"other_tr_is_Tile", off);
        const std::wstring pair = HT_Make_other_td(plain);
        EXPECT_EQ(std::wstring::npos, pair.find(L"<br")) << pair;
        // The tab before the tag belongs to the second cell, so finding it shows that the one call
        // gave two.
        EXPECT_NE(std::wstring::npos, pair.find(L"\t<td")) << "two cells: " << pair;
    }
}

TEST(IndexPageParts, StyleSheetAndDefaultMainLink)
{
    // Checks the beginning, the slider rule and the end of the sheet; the page test holds the full
    // text.
    const std::wstring sheet = HT_StyleSheetText();
    EXPECT_TRUE(sheet.starts_with(L"\r\n\t\t\timg\t{\r\n\t\t\t\tborder-width\t:\tthin\t;\r\n"));
    EXPECT_NE(std::wstring::npos, sheet.find(L"\t\t\t.slider\t{\r\n\t\t\t\twidth\t\t\t:\t100%\t;\r\n"
                                             L"\t\t\t\tborder-style\t:\thidden\t;\r\n\t\t\t\t}\r\n"));
    EXPECT_TRUE(sheet.ends_with(L"\t\t\t.index\t{\r\n\t\t\t\twidth\t\t\t:\t200px\t;\r\n\t\t\t\t}\r\n"));
    EXPECT_EQ(L"<div\tstyle=\"text-align : center ;\tfont-size : 300% ;\"\t>\r\n"
              L"\t<a\thref=\"/\"\t><img\tsrc=\"/favicon.ico\"\talt=\"favicon\"\ttitle=\"favicon\"\t/></a>\r\n"
              L"\t<a\thref=\"/\"\t><script\ttype=\"text/javascript\"\t>\tdocument.write (location.hostname) ;\t"
              L"</script></a>\r\n"
              L"\t<hr\t/>\r\n"
              L"\t</div>\r\n",
              DefaultMainLinkText());
    // The file is written once; an edited file is used as it stands.
    DeleteFileW(MainLinkPath().c_str());
    EXPECT_EQ(DefaultMainLinkText(), MainLinkText());
    ASSERT_TRUE(SaveTextUTF8(MainLinkPath(), L"<b>mine</b>", false));
    EXPECT_EQ(L"<b>mine</b>", MainLinkText());
    // The file is not in a scratch folder, so the edited text would turn up in every page made by
    // later tests.
    DeleteFileW(MainLinkPath().c_str());
}

// The page of a folder of two pictures, a page, an eqa and an emf file,
// without a script host: no slider, the tables in their order.
class IndexPageFile : public ::testing::Test {
protected:
    // Takes the fixed clock away again, which would otherwise stay in force for the tests that
    // follow.
    ~IndexPageFile() override { SetWallClockSource(nullptr); }
    ScratchFolder m_scratch;
};

TEST_F(IndexPageFile, FolderListingWithoutScriptHost)
{
    // A fixed clock keeps the time printed on the page the same in each run.
    SetWallClockSource([] { return int64_t(1700000000); });
    const std::wstring folder = m_scratch.WidePath("/pub");
    // The names are created out of order, so a sorted listing cannot come from the order of
    // creation. The last one holds angle brackets to test the escaping.
    for (const wchar_t* name : {L"b.png", L"a.jpg", L"page.htm", L"m.eqa", L"m.emf", L"x<y>.bmp"})
        Touch(folder + L"\\" + name);
    ASSERT_TRUE(HT_MakeIndexPage(folder, L"u_index.htm", kFixedStamps));
    const std::wstring page = LoadText(folder + L"\\u_index.htm");
    EXPECT_TRUE(page.starts_with(L"<!DOCTYPE html>\r\n<html\tlang=\"ja\"\t>\r\n")) << page;
    EXPECT_NE(std::wstring::npos, page.find(L"<title\t>u_index</title>"));
    EXPECT_EQ(std::wstring::npos, page.find(L"bxslider")) << "no script host, no slider";
    EXPECT_EQ(std::wstring::npos, page.find(L"jquery"));
    EXPECT_NE(std::wstring::npos, page.find(L"<!--\tEH_mark\t-->"));
    // Pictures (sorted), then pages, then the other files, the index page itself among them.
    const size_t pictures = page.find(L">a.jpg<");
    const size_t pages = page.find(L">page.htm<");
    const size_t others = page.find(L">m.emf<");
    EXPECT_LT(page.find(L">b.png<"), pages);
    EXPECT_LT(pictures, page.find(L">b.png<"));
    EXPECT_LT(pages, others);
    EXPECT_LT(others, page.find(L">m.eqa<"));
    // A name from the folder stays text.
    EXPECT_NE(std::wstring::npos, page.find(L"x&lt;y&gt;.bmp")) << page;
    EXPECT_EQ(std::wstring::npos, page.find(L"<y>"));
    // An existing page is rescued before it is written again.
    ASSERT_TRUE(HT_MakeIndexPage(folder, L"u_index.htm", kFixedStamps));
}

TEST(FileSplits, PicturesAndNameEnds)
{
    // The list holds the edge cases: an ending in capitals, a gif, an ending without its dot and a
    // folder, which is marked by its closing backslash.
    const std::vector<std::wstring> entries = {L"\\f\\a.PNG", L"\\f\\b.svg", L"\\f\\c.gif", L"\\f\\pa.jpg",
                                               L"\\f\\x.html", L"\\f\\yhtm", L"\\f\\z.htm", L"\\f\\sub\\"};
    const FileSplit pictures = SplitImageFiles(entries, L"");
    EXPECT_EQ((std::vector<std::wstring>{L"\\f\\a.PNG", L"\\f\\b.svg", L"\\f\\pa.jpg"}), pictures.matching);
    // Nothing is lost in the split: 3 of the 8 entries match and the other 5, with the gif and the
    // folder among them, are handed back.
    EXPECT_EQ(5u, pictures.others.size());
    // The second argument is the start of the file's own name without its folder, so p picks
    // pa.jpg alone.
    EXPECT_EQ((std::vector<std::wstring>{L"\\f\\pa.jpg"}), SplitImageFiles(entries, L"p").matching);
    // "yhtm" ends in "htm" without a dot: a page, and not dropped as ".htm".
    EXPECT_EQ((std::vector<std::wstring>{L"\\f\\yhtm", L"\\f\\z.htm"}), FilesMatching(entries, L"", L"htm"));
    const std::vector<std::wstring> rest = FilesNotMatching(FilesNotMatching(entries, L"", L".html"), L"", L".htm");
    EXPECT_NE(rest.end(), std::find(rest.begin(), rest.end(), L"\\f\\yhtm"));
    // A start longer than the whole name does not match, and with both texts empty every name
    // does.
    EXPECT_EQ((std::vector<std::wstring>{}), FilesMatching({L"\\f\\ab"}, L"abc", L""));
    EXPECT_EQ((std::vector<std::wstring>{L"\\f\\ab"}), FilesMatching({L"\\f\\ab"}, L"", L""));
}

// Within a scope the site roots are found once per folder; the thumbnail
// paths and links are those found without it.
TEST_F(WebSite, SiteRootScopeGivesTheSameAnswers)
{
    // The files lie at three depths, and two share the site folder, so within the scope the second
    // of them can be answered from the root already found.
    std::vector<std::wstring> files;
    for (const wchar_t* name : {L"\\a.obj", L"\\sub\\b.obj", L"\\sub\\deep\\c.obj", L"\\d.png"}) {
        files.push_back(Site() + name);
        Touch(files.back());
        // With the thumbnails in place ThumbLinkOf returns real links, so the comparison covers
        // more than empty texts.
        Touch(MakeThumbImagePath(files.back()));
    }
    // A folder entry, with its closing backslash, has to give the same answers in both ways too.
    files.push_back(Site() + L"\\sub\\");
    // These answers must be collected before the scope opens, or both sides of the comparison
    // would come from it.
    std::vector<std::wstring> plain;
    for (const std::wstring& f : files)
        plain.push_back(MakeThumbImagePath(f) + L"|" + ThumbLinkOf(f, L"") + L"|" + UpToSiteRoot(f));
    const SiteRootScope scope;
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(plain[i], MakeThumbImagePath(files[i]) + L"|" + ThumbLinkOf(files[i], L"") + L"|" +
                                UpToSiteRoot(files[i]));
}

namespace {

// The page's parts as written by hand for a folder of a.png, b.png,
// page.htm, m.eqa and m.emf without thumbnails, at 2023/11/14 22:13:20 UTC.
const std::wstring kHead = L"<!DOCTYPE html>\r\n"
                           L"<html\tlang=\"ja\"\t>\r\n"
                           L"\t<head\t>\r\n"
                           L"\t\t<meta\tcharset=\"UTF-8\"\t/>\r\n"
                           L"\t\t<meta\tname=\"viewport\"\tcontent=\"width=device-width,initial-scale=1.0\"\t/>\r\n"
                           L"\t\t<title\t>u_index</title>\r\n";
// Stands between kHead and kHeadEnd only when a script host is set: two scripts, the slider's
// style sheet and the code that starts it.
const std::wstring kSliderHead =
    L"\t\t<script\ttype=\"text/javascript\"\tsrc=\"https://scripts.example/_lib/js/jquery/jquery/1.9.1/jquery.min.js\"\t>"
    L"\t</script>\r\n"
    L"\t\t<script\ttype=\"text/javascript\"\t"
    L"src=\"https://scripts.example/_lib/js/jquery/bxslider/4.1.2/jquery.bxslider.min.js\"\t>\t</script>\r\n"
    L"\t\t<link\trel=\"stylesheet\"\thref=\"https://scripts.example/_lib/js/jquery/bxslider/4.1.2/jquery.bxslider.css\"\t/>"
    L"\r\n"
    L"\t\t<script\ttype=\"text/javascript\"\t>\t\r\n$(document).ready(\tfunction()\t{\t\r\n\t$('.bxslider').bxSlider(\t{\t"
    L"\r\n\t\tmode      \t:\t'fade'  ,\t\r\n\t\tauto      \t:\ttrue    , \t\r\n\t\tcaption   \t:\ttrue    ,\t\r\n"
    L"\t\tslideWidth\t:\t500     ,\t\r\n\t//\tcontrols  \t:\tfalse   \t\r\n\t\t}\t) ;\t\r\n\t}\t) ;\t\t\r\n</script>\r\n";
// Runs from the header comment to the link block at the top of the body. The texts of the style
// sheet and of the link block are repeated here by hand, so a change to either has to be made here
// as well.
const std::wstring kHeadEnd =
    L"\t\t<!--\t\r\nHTML Exporter\t1.02\t2021/07/07 16:51:38\thtmout.cpp\r\n"
    L"EXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
    L"Time         \t    \t2026/12/14 14:20:05\r\n \t    \t\r\n\t-->\r\n"
    L"\t\t<!--\thttps:///Wrenkit/upload/share/data/\t-->\r\n"
    L"\t\t<style\t>\r\n"
    L"\t\t\timg\t{\r\n\t\t\t\tborder-width\t:\tthin\t;\r\n\t\t\t\tborder-style\t:\tsolid\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.slider\t{\r\n\t\t\t\twidth\t\t\t:\t100%\t;\r\n\t\t\t\tborder-style\t:\thidden\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.n_view\t{\r\n\t\t\t\twidth\t\t\t:\t600px\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.data_3d\t{\r\n\t\t\t\twidth\t\t\t:\t600px\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.data_br\t{\r\n\t\t\t\twidth\t\t\t:\t300px\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.data_ia\t{\r\n\t\t\t\twidth\t\t\t:\t100px\t;\r\n\t\t\t\t}\r\n"
    L"\t\t\t.index\t{\r\n\t\t\t\twidth\t\t\t:\t200px\t;\r\n\t\t\t\t}\r\n"
    L"</style>\r\n"
    L"\t\t</head>\r\n"
    L"\t<body\t>\r\n"
    L"\t\t<div\t><div\tstyle=\"text-align : center ;\tfont-size : 300% ;\"\t>\r\n"
    L"\t<a\thref=\"/\"\t><img\tsrc=\"/favicon.ico\"\talt=\"favicon\"\ttitle=\"favicon\"\t/></a>\r\n"
    L"\t<a\thref=\"/\"\t><script\ttype=\"text/javascript\"\t>\tdocument.write (location.hostname) ;\t</script></a>\r\n"
    L"\t<hr\t/>\r\n"
    L"\t</div>\r\n"
    L"</div>\r\n";
// The slider holds the pictures themselves, one to a block and in sorted order, and does not
// depend on the number of cells a row.
const std::wstring kSlider = L"\t\t<div\tclass=\"bxslider\"\t>\r\n"
                             L"\t\t\t<div\t><a\thref=\"a.png\"\t><img\tclass=\"slider\"\tsrc=\"a.png\"\talt=\"a.png\"\t"
                             L"title=\"a.png\"\t/></a></div>\r\n"
                             L"\t\t\t<div\t><a\thref=\"b.png\"\t><img\tclass=\"slider\"\tsrc=\"b.png\"\talt=\"b.png\"\t"
                             L"title=\"b.png\"\t/></a></div>\r\n"
                             L"\t\t\t</div>\r\n";

// One tile cell of a file without a thumbnail.
std::wstring Tile(const std::wstring& name)
{
    // The text link comes first, then the line break, then a second link around a blank, where the
    // image would stand if there were a thumbnail.
    return L"<td\tstyle=\"text-align : center ;\"\t>\t\t<a\thref=\"" + name + L"\"\t>" + name + L"</a>\t<br\t/>\t<a\thref=\"" +
           name + L"\"\t> </a>\t</td>";
}

// A table of rows, each row's cells given.
std::wstring Table(const std::vector<std::vector<std::wstring>>& rows, bool oneCellRows)
{
    // Gives the table with its centring block around it. The empty lines before and after the rows
    // belong to the page and are compared too.
    std::wstring text = L"\t\t<div\tstyle=\"text-align : center ;\"\t>\r\n"
                        L"\t\t\t<table\tstyle=\"margin-left : auto ;\tmargin-right : auto ;\"\t>\r\n\r\n";
    for (const auto& cells : rows) {
        // Follows the row layout of HT_Make_tr: a line end after the row tag, except when the
        // setting asks for one cell a row.
        text += L"<tr\t>" + std::wstring(oneCellRows ? L"" : L"\r\n");
        for (const std::wstring& cell : cells)
            text += Tile(cell) + L"\r\n";
        text += L"</tr>\r\n";
    }
    return text + L"\r\n\r\n</table>\r\n\t\t\t</div>\r\n";
}

// The time is the fixed clock's value in UTC, so it matches only while the test has set that time
// zone.
const std::wstring kTail = L"\t\t<hr\t/>\r\n"
                           L"\t\t<div\tstyle=\"text-align : right ;\"\t>2023/11/14 22:13:20</div>\r\n"
                           L"\t\t<!--\tEH_mark\t-->\r\n"
                           L"\t\t</body>\r\n"
                           L"\t</html>\r\n";

} // namespace

// The whole page, byte for byte: without a script host (no slider) at 3
// cells a row; with one (the slider's head and block) at 0 and at 9.
TEST_F(IndexPageFile, PageBytesWithAndWithoutScriptHost)
{
    // The page prints local time, so the zone is fixed as well; tzset makes the C library read the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockSource([] { return int64_t(1700000000); });
    const std::wstring folder = m_scratch.WidePath("/pub");
    for (const wchar_t* name : {L"b.png", L"a.png", L"page.htm", L"m.eqa", L"m.emf"})
        Touch(folder + L"\\" + name);
    const auto page = [&] {
        // Removes the page of the call before, so every page is made from the same five files and
        // the old page is not listed.
        DeleteFileW((folder + L"\\u_index.htm").c_str());
        EXPECT_TRUE(HT_MakeIndexPage(folder, L"u_index.htm", kFixedStamps));
        return LoadText(folder + L"\\u_index.htm");
    };
    // Puts the three tables in page order, pictures, pages and other files, with a rule between
    // them; the row layout is the same for all three.
    const auto body = [](bool one, const std::vector<std::vector<std::wstring>>& pictures,
                         const std::vector<std::vector<std::wstring>>& others) {
        return Table(pictures, one) + L"\t\t<hr\t/>\r\n" + Table({{L"page.htm"}}, one) + L"\t\t<hr\t/>\r\n" +
               Table(others, one) + kTail;
    };
    // Nothing is set yet: no slider parts, and the default of 3 cells puts both pictures in one
    // row.
    EXPECT_EQ(kHead + kHeadEnd + body(false, {{L"a.png", L"b.png"}}, {{L"m.emf", L"m.eqa"}}), page());

    ASSERT_TRUE(CreateFolders(GetPrefFolder()));
    // The value begins with two slashes, and the page puts the scheme before it, as the addresses
    // in kSliderHead show.
    ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\nserver_2019_10=//scripts.example\r\n"));
    // The preference file has only just been written, so what was remembered about reading it has
    // to be dropped before the next page.
    ResetPreferenceReadMode();
    Env(KAVO_ProfileName()).WriteString(L"Preference", L"other_tr_count", L"0");
    // The setting 0 splits each table into rows of one cell, while the head and the slider stay as
    // they are.
    EXPECT_EQ(kHead + kSliderHead + kHeadEnd + kSlider + body(true, {{L"a.png"}, {L"b.png"}}, {{L"m.emf"}, {L"m.eqa"}}),
              page());
    Env(KAVO_ProfileName()).WriteString(L"Preference", L"other_tr_count", L"9");
    // A setting of 9 is held to 5 cells, which still puts the two files of each table in one row,
    // now with the slider parts present.
    EXPECT_EQ(kHead + kSliderHead + kHeadEnd + kSlider + body(false, {{L"a.png", L"b.png"}}, {{L"m.emf", L"m.eqa"}}),
              page());
    // The setting, the preference file and the time zone all outlast the fixture. The read mode is
    // reset after the file is deleted, so that the script host is forgotten too.
    Env(KAVO_ProfileName()).WriteString(L"Preference", L"other_tr_count", nullptr);
    DeleteFileW(GetPrefFilePath().c_str());
    ResetPreferenceReadMode();
    unsetenv("TZ");
    tzset();
}
