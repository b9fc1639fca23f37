// Device contexts that need the toolkit: the screen's, a window's client
// area, and the clipboard copy of a memory DC; judged through Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>

#include <cmath>

#include "draw2d/MemoryDC.h"
#include "platform/CDC.h"
#include "platform/Monitors.h"
#include "platform/QtWnd.h"
#include "tests/common/Widgets.h"

// Draws or measures through the Windows-style calls and then compares with a second source: the
// monitor data, a grab of the Qt widget, or the image on Qt's clipboard. The tests need a running
// widget application, which the macro below is there to provide. Pixels read from Qt get their
// alpha bits set before comparing, since qRgb always yields an opaque colour.
QUELT_TESTS_USE_WIDGETS();

TEST(DeviceContextGui, ScreenReportsTheDesktop)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(nullptr, screen);
    CDC* dc = CDC::FromHandle(screen);
    const int dpi = int(GetDpiForWindow(nullptr));
    EXPECT_EQ(dpi, dc->GetDeviceCaps(LOGPIXELSX));
    EXPECT_EQ(dpi, dc->GetDeviceCaps(LOGPIXELSY));
    EXPECT_EQ(DT_RASDISPLAY, dc->GetDeviceCaps(TECHNOLOGY));
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{}, MONITOR_DEFAULTTOPRIMARY), &info));
    const int width = info.rcMonitor.right - info.rcMonitor.left;
    EXPECT_EQ(width, dc->GetDeviceCaps(HORZRES));
    // The size in millimetres follows from pixels and DPI: 1920 pixels at 96 DPI make 1920 x 25.4
    // / 96 = 508.
    EXPECT_EQ(int(std::lround(width * 25.4 / dpi)), dc->GetDeviceCaps(HORZSIZE));
    EXPECT_EQ(1, ReleaseDC(nullptr, screen));
    // The handle is already given back, so a second release reports 0.
    EXPECT_EQ(0, ReleaseDC(nullptr, screen));
}

TEST(DeviceContextGui, ClientDCDrawsOnTheWindow)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(L"client", CRect(10, 10, 90, 70)));
    wnd.ShowWindow(SW_SHOW);
    QWidget* widget = WidgetFromHandle(wnd.m_hWnd);
    ASSERT_NE(nullptr, widget);
    {
        // The block ends the DC's life before the widget is grabbed.
        CClientDC dc(&wnd);
        ASSERT_NE(nullptr, dc.GetSafeHdc());
        CBrush red(RGB(255, 0, 0));
        // The right and bottom edges are not filled, so the box covers x 5 to 24 and y 5 to 14;
        // (30, 30) lies outside it.
        const RECT box{5, 5, 25, 15};
        dc.FillRect(&box, &red);
        EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(10, 10));
    }
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(qRgb(255, 0, 0), shown.pixel(10, 10) | 0xFF000000);
    EXPECT_NE(qRgb(255, 0, 0), shown.pixel(30, 30) | 0xFF000000);
    CClientDC none(nullptr);
    EXPECT_EQ(nullptr, none.GetSafeHdc());
}

TEST(DeviceContextGui, MemoryDCCopiesToTheClipboard)
{
    MemoryDC mem;
    ASSERT_EQ(1, mem.Create(6, 4, 24));
    // The three channels differ and the pixel sits in the top right corner, so swapped colours or
    // a flipped picture would fail the checks below.
    mem.GetCDC()->SetPixel(5, 0, RGB(0, 128, 255));
    CDC reference;
    reference.CreateCompatibleDC(nullptr);
    ASSERT_EQ(1, mem.CopyClipboard(&reference));
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(QSize(6, 4), copied.size());
    EXPECT_EQ(qRgb(0, 128, 255), copied.pixel(5, 0) | 0xFF000000);
    EXPECT_EQ(qRgb(0, 0, 0), copied.pixel(0, 3) | 0xFF000000);
}
