// The progress display of a decoder that walks pixels: the position moves
// once per step of pixels (a row, say), not per pixel.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/CString.h"
#include "system/Message.h"

class PixelProgress {
public:
    PixelProgress(const CString& text, int64_t total, int64_t step) : m_step(std::max<int64_t>(step, 1))
    {
        m_message.SetTextRange(text, int(std::min<int64_t>(total, INT32_MAX)));
    }
    // Index is the pixels done so far.
    void At(int64_t index)
    {
        if (index >= m_next) {
            m_message.SetPos(int(std::min<int64_t>(index, INT32_MAX)));
            m_next = index + m_step;
        }
    }

private:
    Message m_message{L""};
    int64_t m_step;
    int64_t m_next = 0;
};
