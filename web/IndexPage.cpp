/*
 * Builds the parts of a generated index page: the style rules, a picture slider, a date line, a
 * table of files with thumbnails, and a link block kept in a file. For the table, HT_FileTable
 * calls HT_Make_other_tr, which gets a cell per file from HT_Make_other_td and groups them with
 * HT_Make_tr. The class names tie the parts together: the cells and slider pictures use names for
 * which the style sheet writes widths. Widths and table layout come from preferences read during
 * the calls.
 */
#include "web/IndexPage.h"

#include "image/FilePreview.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/SmallUtils.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "system/ToolPreferences.h"
#include "system/Xml_Out.h"
#include "web/ThreeJsPage.h"
#include "web/ThumbLinks.h"
#include "web/htmout.h"

namespace {

// The selector has to match the class that HT_Slider gives its outer div, or the pictures stay a
// plain list.
constexpr wchar_t kSliderScript[] =
    L"\t\r\n$(document).ready(\tfunction()\t{\t\r\n\t$('.bxslider').bxSlider(\t{\t\r\n"
    L"\t\tmode      \t:\t'fade'  ,\t\r\n\t\tauto      \t:\ttrue    , \t\r\n"
    L"\t\tcaption   \t:\ttrue    ,\t\r\n\t\tslideWidth\t:\t500     ,\t\r\n"
    L"\t//\tcontrols  \t:\tfalse   \t\r\n\t\t}\t) ;\t\r\n\t}\t) ;\t\t\r\n";

int ProductPreference(const wchar_t* key, int def)
{
    return Env(KAVO_ProfileName()).GetInt(L"Preference", key, def);
}

std::wstring WidthRule(const std::wstring& selector, const std::wstring& width)
{
    // The rule is left open after the width, so that a caller can add properties; the caller must
    // write the closing brace.
    return L"\t\t\t" + selector + L"\t{\r\n\t\t\t\twidth\t\t\t:\t" + width + L"\t;\r\n";
}

// The rows of the cells, each row's markup followed by CR LF.
std::wstring RowsText(const std::vector<std::wstring>& cells)
{
    return JoinLinesCrLf(HT_Make_tr(cells));
}

} // namespace

std::wstring HT_StyleImg()
{
    return L"\t\t\timg\t{\r\n\t\t\t\tborder-width\t:\tthin\t;\r\n\t\t\t\tborder-style\t:\tsolid\t;\r\n\t\t\t\t}\r\n";
}

std::wstring HT_StyleSlider()
{
    return WidthRule(L".slider", GetPreference(L"img_width_slider", L"100%")) +
           L"\t\t\t\tborder-style\t:\thidden\t;\r\n\t\t\t\t}\r\n";
}

std::wstring HT_StyleClassWidth(const std::wstring& cls, const std::wstring& defaultWidth)
{
    // The class name is also part of the preference key: "data_br" is looked up as
    // "img_width_data_br" and falls back to the given width.
    return WidthRule(L"." + cls, GetPreference(L"img_width_" + cls, defaultWidth)) + L"\t\t\t\t}\r\n";
}

std::wstring HT_StyleSheetText()
{
    std::wstring text = L"\r\n" + HT_StyleImg() + HT_StyleSlider();
    const wchar_t* const classes[][2] = {
        {L"n_view", L"600px"}, {L"data_3d", L"600px"}, {L"data_br", L"300px"}, {L"data_ia", L"100px"}, {L"index", L"200px"},
    };
    for (const auto& c : classes)
        text += HT_StyleClassWidth(c[0], c[1]);
    return text;
}

Xml_E HT_StyleElement() { return HT_style(HT_StyleSheetText()); }

Xml_E HT_SliderHead()
{
    const std::wstring base = GetScriptScheme() + GetScriptServer();
    Xml_E head;
    // The order matters: the slider plug-in extends jQuery, and the start script calls both.
    head.AddChild(HT_script_js(base + L"/_lib/js/jquery/jquery/1.9.1/jquery.min.js"));
    head.AddChild(HT_script_js(base + L"/_lib/js/jquery/bxslider/4.1.2/jquery.bxslider.min.js"));
    head.AddChild(HT_link_stylesheet(base + L"/_lib/js/jquery/bxslider/4.1.2/jquery.bxslider.css"));
    Xml_E start = HT_script_js(L"");
    start.SetRawText(kSliderScript);
    head.AddChild(std::move(start));
    return head;
}

Xml_E HT_Slider(const std::vector<std::wstring>& pictures)
{
    Xml_E div(L"div");
    div.AddAttribute(L"class", L"bxslider");
    for (const std::wstring& picture : pictures) {
        // The link holds the file name alone, so the pictures must lie in the page's own folder.
        const std::wstring name = GetFileName(picture);
        Xml_E slide(L"div");
        slide.SetRawText(HT_a_img(L"slider", name, name).ToText());
        div.AddChild(std::move(slide));
    }
    return div;
}

Xml_E HT_DateLine()
{
    Xml_E line;
    line.AddChild(HT_hr());
    line.AddChild(HT_div_right_text(NowToText(L"%Y/%m/%d %H:%M:%S")));
    return line;
}

Xml_E HT_FileTable(const std::vector<std::wstring>& files)
{
    Xml_E table(L"table");
    table.AddAttribute(L"style", StyleCenterBlock());
    table.SetRawText(L"\r\n" + HT_Make_other_tr(files) + L"\r\n\r\n");
    Xml_E div = HT_div_center();
    div.AddChild(std::move(table));
    return div;
}

std::wstring HT_Make_other_tr(const std::vector<std::wstring>& files)
{
    const SiteRootScope sites;
    std::vector<std::wstring> withThumb;
    std::vector<std::wstring> without;
    {
        MessageMFC progress(L"一覧ページの作成中 ...", UINT(files.size()));
        for (const std::wstring& path : files) {
            // Without its trailing separator a folder path still ends in a name, which the cell
            // shows as its text.
            const std::wstring file = DelLastSep(path);
            // A thumbnail whose time no longer matches its file goes before the existence test, so
            // that the file is sorted as one without a thumbnail.
            DeleteIfTimeDiffers(MakeThumbImagePath(file), file);
            if (ThumbImageExists(file))
                withThumb.push_back(HT_Make_other_td(file));
            else
                without.push_back(file);
            progress.Step();
        }
    }
    // The two groups are cut into rows separately, so a file without a thumbnail starts a new row:
    // at three per row, four files with and two without give rows of 3, 1 and 2.
    std::wstring rows = RowsText(withThumb);
    std::vector<std::wstring> cells;
    cells.reserve(without.size());
    for (const std::wstring& file : without)
        cells.push_back(HT_Make_other_td(file));
    return rows + RowsText(cells);
}

std::wstring HT_Make_other_td(const std::wstring& file)
{
    const std::wstring link = ThumbLinkOf(file, L"");
    const std::wstring name = GetFileName(file);
    if (IsOtherTrTile())
        return HT_td_tile(L"data_br", link, name, name).ToText();
    // The element "x" only holds the cells together; ChildrenToText leaves its own tag out of the
    // markup.
    Xml_E pair(L"x");
    pair.AddChild(HT_td_pair(L"data_ia", link, name, name));
    return pair.ChildrenToText();
}

std::vector<std::wstring> HT_Make_tr(const std::vector<std::wstring>& cells)
{
    const size_t n = size_t(GetOtherTrCount());
    std::vector<std::wstring> rows;
    // The step is at least 1 because GetOtherTrCount does not return 0, so the loop ends. Seven
    // cells at three per row give rows of 3, 3 and 1, and no cells give no rows.
    for (size_t at = 0; at < cells.size(); at += n) {
        const std::vector<std::wstring> group(cells.begin() + std::ptrdiff_t(at),
                                              cells.begin() + std::ptrdiff_t(std::min(cells.size(), at + n)));
        Xml_E row(L"tr");
        row.SetRawText((n > 1 ? L"\r\n" : L"") + JoinLinesCrLf(group));
        rows.push_back(row.ToText());
    }
    return rows;
}

int GetOtherTrCount()
{
    // As unsigned, a negative setting becomes a huge number and ends up as 5, while 0 becomes 1.
    const unsigned n = unsigned(ProductPreference(L"other_tr_count", 3));
    return n == 0 ? 1 : n > 5 ? 5 : int(n);
}

bool IsOtherTrTile() { return ProductPreference(L"other_tr_is_Tile", 1) == 1; }

std::wstring MainLinkPath() { return AddLastSep(GetPrefFolder(), L'\\') + L"main_lnk.htm"; }

std::wstring MainLinkText()
{
    const std::wstring path = MainLinkPath();
    // The default text is written only when the file is absent, so edits to it survive. If the
    // folder or the file cannot be made, the result is an empty text.
    if (!FileExistsW(path) && !(CreateFolders(GetFolder(path)) && SaveTextUTF8(path, DefaultMainLinkText(), false)))
        return L"";
    return LoadText(path);
}

std::wstring DefaultMainLinkText()
{
    v_Xml_Style style;
    style.Add(L"text-align", L"center");
    style.Add(L"font-size", L"300%");
    Xml_E div(L"div");
    div.AddAttribute(L"style", style.ToText());
    div.AddChild(HT_a_markup(L"/", HT_img_alt(L"", L"/favicon.ico", L"favicon").ToText()));
    Xml_E script = HT_script_js(L"");
    // The host name is filled in by the browser when the page is shown, so the stored text fits
    // whichever server delivers it.
    script.SetRawText(L"\tdocument.write (location.hostname) ;\t");
    div.AddChild(HT_a_markup(L"/", script.ToText()));
    div.AddChild(HT_hr());
    return JoinLinesCrLf(Xml_Out::CreateElement(div, 0));
}
