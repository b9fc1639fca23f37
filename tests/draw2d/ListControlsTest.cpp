// Lists in real controls on the offscreen platform: a dialog with the
// static texts, the report-view list (QTreeWidget) and the list box found by
// id; column widths and order kept in settings; combo and list-box rows;
// the system colours and the menu actions of the command updates.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QTreeWidget>

#include "draw2d/List.h"
#include "platform/CDC.h"
#include "platform/CmdUI.h"
#include "platform/Controls.h"
#include "platform/QtWnd.h"
#include "platform/SysColors.h"
#include "system/Profile.h"
#include "tests/common/Widgets.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

// Widths below are expected as multiples of this average, read from the control's own device
// context, so the expectations follow the font the platform gives the control instead of fixed
// pixel counts. The context is released before the value is returned.
int AverageWidth(CWnd* control)
{
    CDC* dc = control->GetDC();
    TEXTMETRICW tm;
    dc->GetTextMetrics(&tm);
    control->ReleaseDC(dc);
    return tm.tmAveCharWidth;
}

// The three arrays run in parallel: entry i of each describes cell i. So "Code" is 4 wide and
// left-aligned, "Amount" 6 wide and right-aligned. Lists select the definition later by this name.
void DefineTwoCells(const wchar_t* name)
{
    CStringArray captions;
    captions.Add(L"Code");
    captions.Add(L"Amount");
    CArray<int> widths;
    widths.Add(4);
    widths.Add(6);
    CArray<int> right;
    right.Add(0);
    right.Add(1);
    DefineTableList(name, captions, widths, right);
}

class ListControls : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the dialog
    // as a parent without checking it again.
    void SetUp() override { ASSERT_TRUE(m_dialog.Create(L"list dialog", CRect(10, 10, 610, 410))); }
    CWnd m_dialog;
};

} // namespace

TEST_F(ListControls, ListViewColumnsRowsWidthsAndOrder)
{
    DefineTwoCells(L"ViewList");
    CListCtrl view;
    ASSERT_TRUE(view.Create(0, CRect(0, 0, 300, 200), &m_dialog, 2201));
    List list;
    ASSERT_EQ(1, list.Select(L"ViewList"));
    // With two cells a row, the four strings make the rows A1, 10 and B2, 200.
    for (const wchar_t* s : {L"A1", L"10", L"B2", L"200"})
        list.AddItem(s);
    ASSERT_EQ(1, list.FillListView(&view));

    const int average = AverageWidth(&view);
    ASSERT_GT(average, 0);
    ASSERT_EQ(2, view.GetHeaderCtrl()->GetItemCount());
    // A defined width of 4 becomes 4 + 1 averages plus a third of one, in integer division. With
    // an average of 6 that is 30 + 2 = 32 pixels, and the width of 6 gives 42 + 2 = 44.
    EXPECT_EQ(5 * average + average / 3, view.GetColumnWidth(0));
    EXPECT_EQ(7 * average + average / 3, view.GetColumnWidth(1));
    LVCOLUMNW column;
    // The mask says which members GetColumn is to fill in; here that is just the alignment.
    column.mask = LVCF_FMT;
    view.GetColumn(1, &column);
    EXPECT_EQ(LVCFMT_RIGHT, column.fmt);
    ASSERT_EQ(2, view.GetItemCount());
    EXPECT_EQ(CString(L"B2"), view.GetItemText(1, 0));
    EXPECT_EQ(CString(L"200"), view.GetItemText(1, 1));

    // The user widens a column and drags the second one to the front.
    view.SetColumnWidth(0, 9 * average + 1);
    // The drag is made on the Qt header behind the handle. moveSection takes visual positions, so
    // column 1 moves to the front and column 0 follows it.
    auto* tree = qobject_cast<QTreeWidget*>(WidgetFromHandle(view.m_hWnd));
    tree->header()->moveSection(1, 0);
    EXPECT_EQ(1, list.SaveColumnWidths(&view));
    EXPECT_EQ(1, list.SaveColumnOrder(&view));
    Profile app(L"");
    // The width is saved in characters, not pixels: 9 * average + 1 comes back as 9, the odd pixel
    // lost.
    EXPECT_EQ(9, app.GetInt(L"List\\ViewList", L"Code", 0));
    // The order is saved as column indexes from left to right with a space after each, the last
    // one included.
    EXPECT_EQ(CString(L"1 0 "), app.GetString(L"List\\ViewList", L"Order", L""));

    // Filled again, the view takes both back.
    ASSERT_EQ(1, list.FillListView(&view));
    int order[2] = {};
    view.GetColumnOrderArray(order, 2);
    EXPECT_EQ(1, order[0]);
    EXPECT_EQ(0, order[1]);
    // A saved 9 gives 9 averages and a third, without the extra character that the defined width
    // of 4 got above.
    EXPECT_EQ(9 * average + average / 3, view.GetColumnWidth(0));
    // Filling again must replace the columns; adding them a second time would give 4.
    EXPECT_EQ(2, view.GetHeaderCtrl()->GetItemCount());
}

TEST_F(ListControls, DialogShowsTitlesFieldsAndLists)
{
    CStringArray lines;
    // The first line announces 1 title, 2 fields and 1 cell, and the detail lines follow in that
    // order. The second field starts with 0 and is therefore off. The cell's width of -5 makes it
    // right-aligned.
    for (const wchar_t* l : {L"DialogList:1:2:1:0:2:10:1:1:5:0:dialog:", L"0:0:5:1:0:0:0:0:1:Title:",
                             L"1:0:1:8:1:3:15:0", L"0:0:1:8:1:3:15:0", L"1:0:0:-5:1:5:15:0:Num"})
        lines.Add(l);
    ParseListDefinitions(lines, TheListDefinitions().table);
    CStatic title, field0, field1;
    ASSERT_TRUE(title.Create(L"", 0, CRect(0, 0, 80, 20), &m_dialog, 2001));
    ASSERT_TRUE(field0.Create(L"", 0, CRect(0, 20, 80, 40), &m_dialog, 2101));
    ASSERT_TRUE(field1.Create(L"old", 0, CRect(0, 40, 80, 60), &m_dialog, 2102));
    CListBox box;
    ASSERT_TRUE(box.Create(0, CRect(0, 60, 200, 160), &m_dialog, 2211));
    EXPECT_EQ(&box, m_dialog.GetDlgItem(2211));
    // There is no control 2201 in this dialog, so the rows are looked for in the list box 2211.
    EXPECT_EQ(nullptr, m_dialog.GetDlgItem(2201));
    EXPECT_EQ(2101, field0.GetDlgCtrlID());

    List list;
    ASSERT_EQ(1, list.Select(L"DialogList"));
    list.AddField(L"abcdef");
    list.AddField(L"hidden");
    list.AddItem(L"ab");
    list.AddItem(L"123456");
    EXPECT_EQ(1, list.ShowInDialog(&m_dialog));
    EXPECT_EQ(CString(L"Title"), title.GetWindowText());
    EXPECT_EQ(CString(L"abc"), field0.GetWindowText());
    // The field that is off leaves its control alone: the old text stays and "hidden" does not
    // appear.
    EXPECT_EQ(CString(L"old"), field1.GetWindowText());
    ASSERT_EQ(2, box.GetCount());
    CString row;
    box.GetText(0, row);
    // "ab" is set right in 5 columns and followed by one space; "123456" below is cut to 5
    // characters.
    EXPECT_EQ(CString(L"   ab "), row);
    box.GetText(1, row);
    EXPECT_EQ(CString(L"12345 "), row);
    EXPECT_GT(box.GetHorizontalExtent(), 0u);
}

TEST_F(ListControls, ComboRowsJoinTheCellsThatAreOn)
{
    DefineTwoCells(L"ComboList");
    CComboBox combo;
    ASSERT_TRUE(combo.Create(0, CRect(0, 0, 120, 24), &m_dialog, 300));
    List list;
    list.Select(L"ComboList");
    for (const wchar_t* s : {L"K", L"ＡＢ", L"toolong", L"7"})
        list.AddItem(s);
    ASSERT_EQ(1, list.FillCombo(&combo));
    CString text;
    combo.GetLBText(0, text);
    // "K" is padded to 4 columns plus a space. The two full-width letters count as 4 of the 6
    // columns, so 2 more spaces go before them, and a space ends the row.
    EXPECT_EQ(CString(L"K      ＡＢ "), text);
    combo.GetLBText(1, text);
    EXPECT_EQ(CString(L"tool      7 "), text);
    // The 12 columns are (4 + 1) + (6 + 1), the cells with their separating spaces.
    EXPECT_EQ(UINT(AverageWidth(&combo) * 12 * 0.75), combo.GetHorizontalExtent());
    EXPECT_EQ(0, list.FillCombo(nullptr));
}

TEST(SysColors, FromTheApplicationPaletteUnlessSet)
{
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    EXPECT_EQ(RGB(base.red(), base.green(), base.blue()), GetSysColor(COLOR_WINDOW));
    const int element = COLOR_HIGHLIGHT;
    const COLORREF value = 0x123456;
    EXPECT_TRUE(SetSysColors(1, &element, &value));
    EXPECT_EQ(0x123456u, GetSysColor(COLOR_HIGHLIGHT));
    // The override lasts beyond this call chain, so it is taken back for the tests that follow.
    ResetSysColors();
    EXPECT_EQ(0u, GetSysColor(99));
}

TEST(CmdUI, UpdatesReachTheMenuActions)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 10, L"one"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 11, L"two"));
    QMenu* qmenu = menu.GetQMenu();
    ASSERT_NE(nullptr, qmenu);
    CCmdUI first(10, &menu);
    first.SetCheck(1);
    first.SetText(L"ONE");
    CCmdUI second(11, &menu);
    second.Enable(FALSE);
    second.SetRadio(TRUE);
    const QList<QAction*> actions = qmenu->actions();
    ASSERT_EQ(2, actions.size());
    // A QAction can be checked only if it is checkable, so this also shows that SetCheck made it
    // so.
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(QString("ONE"), actions[0]->text());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[1]->isChecked());
    // The radio mark is reported together with the check bit, not in place of it.
    EXPECT_EQ(MF_GRAYED | MF_CHECKED | MFT_RADIOCHECK, menu.GetMenuState(11, MF_BYCOMMAND));
    // No item has the id 12, which is answered with all bits set, not with 0, a valid state.
    EXPECT_EQ(0xFFFFFFFFu, menu.GetMenuState(12, MF_BYCOMMAND));
}
