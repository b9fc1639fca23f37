// The records MFC hands to a view's creation and printing handlers.
#pragma once

#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;

struct CREATESTRUCTW {
    void* lpCreateParams = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    const wchar_t* lpszName = nullptr;
    const wchar_t* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using CREATESTRUCT = CREATESTRUCTW;

// A print job's state as the print loop passes it to a view.
struct CPrintInfo {
    UINT m_nCurPage = 1;
    // The printable area of the page in device pixels.
    CRect m_rectDraw;
};
