// A test window with a known picture in its backing image, its pixels read
// back through a client DC, and a recorder of the commands posted to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/CDC.h"
#include "platform/GuiApp.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"

class ViewWindow {
public:
    ViewWindow(int w, int h, int x = 40, int y = 30) : m_w(w), m_h(h)
    {
        EXPECT_TRUE(m_wnd.Create(L"view", CRect(x, y, x + w, y + h)));
        m_wnd.ShowWindow(SW_SHOW);
        GuiApplication::ProcessEvents();
        Paint();
    }
    ~ViewWindow() { SetWindowMessageHandler(m_wnd.m_hWnd, nullptr); }

    CWnd* Wnd() const { return const_cast<CWnd*>(&m_wnd); }
    HWND Handle() const { return m_wnd.m_hWnd; }

    // A picture where neighbouring pixels differ.
    static COLORREF PatternAt(int x, int y)
    {
        return RGB((x * 7 + y) & 0xFF, (y * 5 + 3 * x) & 0xFF, (x ^ y) & 0xFF);
    }
    void Paint()
    {
        std::vector<uint32_t> bits(size_t(m_w) * m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const COLORREF c = PatternAt(x, y);
                bits[size_t(y) * m_w + x] = 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_w;
        info.bmiHeader.biHeight = -m_h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        CClientDC dc(&m_wnd);
        dc.StretchDIBits(0, 0, m_w, m_h, 0, 0, m_w, m_h, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    // Every pixel of the backing image, row by row.
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> out(size_t(m_w) * m_h);
        CClientDC dc(&m_wnd);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                out[size_t(y) * m_w + x] = dc.GetPixel(x, y);
        return out;
    }
    // The pixels where a and b differ, as y * width + x.
    std::vector<int> Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) const
    {
        std::vector<int> out;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                out.push_back(int(i));
        return out;
    }
    // A client point in screen coordinates.
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        m_wnd.ClientToScreen(&p);
        return p;
    }
    // A mouse message at the client point.
    MSG Mouse(UINT message, int x, int y, WPARAM keys = 0) const
    {
        MSG msg;
        msg.hwnd = m_wnd.m_hWnd;
        msg.message = message;
        msg.wParam = keys;
        msg.lParam = MAKELPARAM(WORD(x), WORD(y));
        msg.pt = Screen(x, y);
        return msg;
    }
    MSG Command(UINT id, WORD high = 0) const
    {
        MSG msg;
        msg.hwnd = m_wnd.m_hWnd;
        msg.message = WM_COMMAND;
        msg.wParam = MAKEWPARAM(WORD(id), high);
        return msg;
    }
    MSG Wheel(int delta, UINT keys, int x, int y) const
    {
        MSG msg = Mouse(WM_MOUSEWHEEL, x, y);
        msg.wParam = MAKEWPARAM(WORD(keys), WORD(short(delta)));
        return msg;
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

private:
    int m_w, m_h;
    CWnd m_wnd;
};

// Records the commands posted to a window.
class PostedCommands {
public:
    explicit PostedCommands(HWND hwnd) : m_hwnd(hwnd)
    {
        SetWindowMessageHandler(hwnd, [this](const MSG& msg) -> LRESULT {
            if (msg.message == WM_COMMAND)
                m_ids.push_back(LOWORD(DWORD(msg.wParam)));
            return 1;
        });
    }
    ~PostedCommands() { SetWindowMessageHandler(m_hwnd, nullptr); }
    // The commands delivered so far (queued ones first run).
    std::vector<UINT> Take()
    {
        GuiApplication::ProcessEvents();
        return std::exchange(m_ids, {});
    }

private:
    HWND m_hwnd;
    std::vector<UINT> m_ids;
};
