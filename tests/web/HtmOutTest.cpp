/*
 * Checks the HTML builders at three stages: the text of a single element, a tree read back by an
 * XML parser, and the bytes of a written document. The builders return Xml_E values that are
 * nested with AddChild and turned into text at the end, so escaping shows in the finished text.
 * Tabs, blanks and line ends are part of what is compared, so a change of layout fails here even
 * where a browser would show the same page.
 */
#include <gtest/gtest.h>

#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_Out.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "web/htmout.h"

namespace {

// Gives the file undecoded and with its line ends as they are, so CR LF and the encoding can be
// compared too.
std::string ReadBytes(const std::wstring& path)
{
    const ByteVec bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(HtmlStyle, ListsSkipHalfEntriesAndJoinByTabs)
{
    // Both half entries are stored, hence the count of 2, and are left out only when the text is
    // made. Indexes outside the list, here 2 and -1, give an empty entry.
    v_Xml_Style none;
    none.Add(L"color", L"");
    none.Add(L"", L"red");
    EXPECT_EQ(L"", none.ToText());
    EXPECT_EQ(2, none.GetCount());
    EXPECT_EQ(L"", none.GetAt(2).GetName());
    EXPECT_EQ(L"", none.GetAt(-1).GetValue());
    EXPECT_EQ(L"red", none.GetAt(1).GetValue());

    EXPECT_EQ(L"margin-left : auto ;\tmargin-right : auto ;", StyleCenterBlock());
    EXPECT_EQ(L"text-align : center ;", StyleTextCenter());
    EXPECT_EQ(L"text-align : right ;", StyleTextRight());
}

// Each builder's one-line markup: optional attributes and children dropped
// for empty arguments, end tags kept where a text of one blank or tab stands.
TEST(HtmlElements, BuildersGiveTheirMarkup)
{
    // An empty link text becomes one blank, an empty script source drops the src attribute, and a
    // missing thumbnail leaves a link around a blank instead of an img. The alt text is repeated
    // as title.
    const struct {
        Xml_E element;
        const wchar_t* markup;
    } cases[] = {
        {HT_a(L"x.htm", L""), L"<a\thref=\"x.htm\"\t> </a>"},
        {HT_a(L"x.htm", L"X"), L"<a\thref=\"x.htm\"\t>X</a>"},
        {HT_img(L"", L"p.png"), L"<img\tsrc=\"p.png\"\t/>"},
        {HT_img_alt(L"c", L"p.png", L"cap"), L"<img\tclass=\"c\"\tsrc=\"p.png\"\talt=\"cap\"\ttitle=\"cap\"\t/>"},
        {HT_a_img(L"c", L"", L"h.htm"), L"<a\thref=\"h.htm\"\t> </a>"},
        {HT_a_img(L"c", L"t.jpg", L"h.htm"),
         L"<a\thref=\"h.htm\"\t><img\tclass=\"c\"\tsrc=\"t.jpg\"\talt=\"h.htm\"\ttitle=\"h.htm\"\t/></a>"},
        {HT_script_js(L""), L"<script\ttype=\"text/javascript\"\t>\t</script>"},
        {HT_script_js(L"a.js"), L"<script\ttype=\"text/javascript\"\tsrc=\"a.js\"\t>\t</script>"},
        {HT_link_stylesheet(L"s.css"), L"<link\trel=\"stylesheet\"\thref=\"s.css\"\t/>"},
        {HT_div_right_text(L"now"), L"<div\tstyle=\"text-align : right ;\"\t>now</div>"},
        {HT_meta_viewport(), L"<meta\tname=\"viewport\"\tcontent=\"width=device-width,initial-scale=1.0\"\t/>"},
        {HT_html_lang(), L"<html\tlang=\"ja\"\t/>"},
        {HT_style(L"a > b { }"), L"<style\t>a > b { }</style>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.markup, c.element.ToText());
}

TEST(HtmlElements, ContainersAddTheirChildrenOrNothing)
{
    // An empty title gives an element that AddChild does not take, so a caller can add optional
    // parts without testing them first.
    Xml_E head(L"head");
    head.AddChild(HT_title(L""));
    EXPECT_EQ(0, head.GetChildCount());
    head.AddChild(HT_title(L"T"));
    EXPECT_EQ(1, head.GetChildCount());

    Xml_E row(L"tr");
    // One call yields two cells, and AddChild puts them into the row as two children. The
    // thumbnail is empty here, so the first cell holds just a blank and the link stands in the
    // second.
    row.AddChild(HT_td_pair(L"data_ia", L"", L"m.obj", L"m.obj"));
    ASSERT_EQ(2, row.GetChildCount());
    EXPECT_EQ(L"<td\tstyle=\"text-align : center ;\"\t> </td>", row.GetChild(0).ToText());
    EXPECT_EQ(L"<td\t>\t\t<a\thref=\"m.obj\"\t>m.obj</a>\t</td>", row.GetChild(1).ToText());

    // A tile is one cell with three children: the text link, the line break and the image link.
    Xml_E tile = HT_td_tile(L"data_br", L"t.jpg", L"m.obj", L"m.obj");
    ASSERT_EQ(3, tile.GetChildCount());
    EXPECT_EQ(L"br", tile.GetChild(1).GetName());
}

// A name from a file shows as text; markup the builders made stays markup.
TEST(HtmlElements, NamesAreEscapedAndBuiltMarkupIsNot)
{
    // The name holds the four characters that matter in markup: two angle brackets, the ampersand
    // and the quote.
    const std::wstring name = L"a<b>&\"c.png";
    Xml_E body(L"body");
    body.AddChild(HT_a(name, name));
    body.AddChild(HT_a_img(L"c", name, name));
    body.AddChild(HT_td_pair(L"c", name, name, name));
    const std::string bytes = Xml_Out::DocumentUtf8(body);
    ExpatRead read = ParseWithExpat(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    // One link comes from HT_a, one from HT_a_img and two from the pair, one for each cell. The
    // parser undoes the escaping, so each must equal the raw name.
    ASSERT_EQ(4u, read.values["a@href"].size());
    for (const std::string& href : read.values["a@href"])
        EXPECT_EQ("a<b>&\"c.png", href);
    // HT_a_img and the first cell of the pair each hold one image.
    EXPECT_EQ(2u, read.values["img@src"].size());
    EXPECT_EQ(std::string::npos, bytes.find("<b>"));
}

TEST(HtmlElements, FileNameSafeMapsAndCuts)
{
    // Colon, backslash and blank each become one underscore, so a whole path turns into a single
    // file name that still shows its parts.
    EXPECT_EQ(L"C__a_b_c.htm", FileNameSafe(L"C:\\a b\\c.htm"));
    // Seven characters, from the tab to the bar, become dots; the others become an underscore, a
    // hyphen, an x or round brackets.
    EXPECT_EQ(L".......__-_-x()__", FileNameSafe(L"\t\n\r\",;| /#?%*<>\\:"));
    EXPECT_EQ(L"plain-name.png", FileNameSafe(L"plain-name.png"));

    // 300 three-byte characters: cut to 255 bytes of UTF-8, ".htm" kept.
    const std::wstring long_name = std::wstring(300, L'\u3042') + L".htm";
    // The name starts at 300 * 3 + 4 = 904 bytes. Beside the ending 251 bytes are left, room for
    // 83 whole characters, so the result is 249 + 4 = 253 bytes. A cut inside a character would
    // break the UTF-8.
    const std::wstring cut = FileNameSafe(long_name);
    const std::string utf8 = ToUtf8(cut.c_str());
    EXPECT_LE(utf8.size(), 255u);
    EXPECT_GE(utf8.size(), 252u);
    EXPECT_EQ(L".htm", cut.substr(cut.size() - 4));
    EXPECT_EQ(L"", FileNameSafe(L""));
}

class HtmlDocument : public ::testing::Test {
protected:
    TempFolder m_dir;
};

TEST_F(HtmlDocument, DoctypeTreeAndHeaderCommentInCrLfLines)
{
    Xml_E html = HT_html_lang();
    Xml_E head(L"head");
    // Fixed stamps keep the times and the program path in the comment constant; real ones would
    // change the bytes from run to run.
    head.AddChild(HT_header_comment(kFixedStamps));
    head.AddChild(HT_meta_charset());
    html.AddChild(std::move(head));
    const std::wstring path = m_dir.Path() + L"\\page.htm";
    ASSERT_TRUE(HT_WriteDocument(html, path));
    const std::string expected = "<!DOCTYPE html>\r\n"
                                 "<html\tlang=\"ja\"\t>\r\n"
                                 "\t<head\t>\r\n"
                                 "\t\t<!--\t\r\n"
                                 "HTML Exporter\t1.02\t2021/07/07 16:51:38\thtmout.cpp\r\n"
                                 "EXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
                                 "Time         \t    \t2026/12/14 14:20:05\r\n"
                                 " \t    \t\r\n"
                                 "\t-->\r\n"
                                 "\t\t<meta\tcharset=\"UTF-8\"\t/>\r\n"
                                 "\t\t</head>\r\n"
                                 "\t</html>\r\n";
    EXPECT_EQ(expected, ReadBytes(path));
}

TEST_F(HtmlDocument, UnwritablePathGoesToTheWorkFolderAndReportsFalse)
{
    // The folder "missing" is never created, so the page cannot be written where it was asked for.
    const std::wstring path = m_dir.Path() + L"\\missing\\p a.htm";
    EXPECT_FALSE(HT_WriteDocument(HT_div_text(L"x"), path));
    EXPECT_FALSE(FileExistsW(path));
    // The fallback name is made from the full path, not just from the file's own name. The call
    // returns false although the text was kept.
    const std::wstring kept = GetWorkFolder() + L"\\" + FileNameSafe(path);
    EXPECT_EQ("<!DOCTYPE html>\r\n<div\t>x</div>\r\n", ReadBytes(kept));
    // The kept page is in the work folder, not below m_dir, so the test removes it itself.
    DeleteFileW(kept.c_str());
}
