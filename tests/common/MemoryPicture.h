// A memory context drawing on a zeroed 32-bit bitmap of the given size.
#pragma once

#include "platform/CDC.h"

struct MemoryPicture {
    CDC dc;
    CBitmap bitmap;
    MemoryPicture(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
    }
};
