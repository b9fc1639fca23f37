// Settings in a scratch home and a shown main window that message boxes
// and progress output belong to, for the tests of real widgets.
#pragma once

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "tests/system/SettingsFixture.h"

class GuiTest : public SettingsFixture {
protected:
    CWnd m_main;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_main.Create(L"Quelt main", CRect(20, 20, 620, 420)));
        m_main.ShowWindow(SW_SHOW);
        SetThreadMainWnd(&m_main);
    }
    void TearDown() override
    {
        SetThreadMainWnd(nullptr);
        SetFileDialogHook(nullptr);
        SetMessageBoxResponder(nullptr);
        SettingsFixture::TearDown();
    }
};
