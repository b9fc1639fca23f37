// The parts of an upload folder's index page: its style sheet, the slide
// show of its pictures (only with a script host), the tables of files with
// their thumbnails, the date line and the main link block at the top, whose
// text the user may replace by editing a file.
#pragma once

#include <string>
#include <vector>

#include "system/Xml_E.h"

std::wstring HT_StyleSheetText();
std::wstring HT_StyleImg();
std::wstring HT_StyleSlider();
// The rule of one class: its width from the preference "img_width_<class>".
std::wstring HT_StyleClassWidth(const std::wstring& cls, const std::wstring& defaultWidth);
Xml_E HT_StyleElement();

// The slider's jQuery and bxSlider scripts, style sheet and start-up script,
// from the script host.
Xml_E HT_SliderHead();
// The "bxslider" div with one linked picture per file name.
Xml_E HT_Slider(const std::vector<std::wstring>& pictures);
// A rule and the local time "%Y/%m/%d %H:%M:%S" on the right.
Xml_E HT_DateLine();
// A centred table of the files' cells, rows as HT_Make_other_tr.
Xml_E HT_FileTable(const std::vector<std::wstring>& files);

// The rows of the files' cells: files with a current thumbnail first (an
// outdated thumbnail is removed first), then the others; each group in rows
// of GetOtherTrCount cells, each row's markup followed by CR LF.
std::wstring HT_Make_other_tr(const std::vector<std::wstring>& files);
// The markup of one file's tile cell (name link, break, thumbnail link), or
// of its two cells (thumbnail, name) when tiles are off.
std::wstring HT_Make_other_td(const std::wstring& file);
// One "tr" markup per group of GetOtherTrCount cells.
std::vector<std::wstring> HT_Make_tr(const std::vector<std::wstring>& cells);
// "other_tr_count" of the product's "Preference" (3), read as unsigned and
// held to 1..5.
int GetOtherTrCount();
// "other_tr_is_Tile" of the product's "Preference" (1) is 1.
bool IsOtherTrTile();

// <tool-family settings folder>\main_lnk.htm
std::wstring MainLinkPath();
// The main link file's text; the default written there first when missing.
std::wstring MainLinkText();
std::wstring DefaultMainLinkText();
