// A master table shown in a real report-view list on the offscreen
// platform: its layout and rows, the selected items read back as row
// numbers, and their removal last first.
#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/QtWnd.h"
#include "platform/SysPath.h"
#include "productdata/Master_S.h"
#include "system/EnvKAVO.h"
#include "tests/common/Scratch.h"
#include "tests/common/Widgets.h"

QUELT_TESTS_USE_WIDGETS();

TEST(MasterList, SelectionOfAListViewBecomesRowNumbers)
{
    ScratchFolder scratch;
    WriteSysFile(scratch.Path() + "/UMast.tgw", "\x92\x50\x88\xca\x83\x52\x81\x5b\x83\x68,\x92\x50\x88\xca\x96\xbc\r\n"
                                                "0,a\r\n1,b\r\n2,c\r\n3,d\r\n4,e\r\n5,f\r\n");
    SetUser_Master(scratch.WidePath().c_str());
    CWnd dialog;
    ASSERT_TRUE(dialog.Create(L"masters", CRect(10, 10, 610, 410)));
    CListCtrl view;
    ASSERT_TRUE(view.Create(0, CRect(0, 0, 300, 200), &dialog, 2301));

    Master_S set;
    ASSERT_EQ(1, set.ShowInListControl(L'U', &view));
    ASSERT_EQ(6, view.GetItemCount());
    EXPECT_EQ(CString(L"c"), view.GetItemText(2, 1));
    EXPECT_EQ(-1, set.GetSelection(&view));
    view.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    view.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(2, set.GetSelection(&view));
    EXPECT_EQ((std::vector<int32_t>{2, 5}), set.GetSelectedNumbers());
    ASSERT_EQ(1, set.RemoveSelected());
    Masters* units = set.GetCurrent();
    ASSERT_EQ(4, units->GetRowCount() - 1);
    EXPECT_EQ(CString(L"3"), units->GetRowByNumber(2)->GetCode());
    EXPECT_EQ(CString(L"4"), units->GetRowByNumber(3)->GetCode());
    set.SaveColumnLayout(&view);
}
