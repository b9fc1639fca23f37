// A small 32-bit DIB section (rows top-down, bytes B, G, R, A) with the
// layer's OpenGL context current on it: the projection maps x 0..width and y
// 0..height (y up, z -10..10) onto the pixels, lighting and depth test off,
// the picture cleared to one colour.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/GdiObjects.h"

class GLPicture {
public:
    // background: 0xAARRGGBB.
    explicit GLPicture(int width = 64, int height = 64, uint32_t background = 0xFF000000)
        : m_width(width), m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pixels = static_cast<uint32_t*>(bits);
        if (m_pixels)
            std::fill(m_pixels, m_pixels + size_t(width) * height, 0x5A5A5A5Au);
        m_context = GLContext::Create();
        if (!m_pixels || !m_context || !m_context->MakeCurrent(m_pixels, width, height, width * 4)) {
            ADD_FAILURE() << "no OpenGL context";
            return;
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(((background >> 16) & 0xFF) / 255.0f, ((background >> 8) & 0xFF) / 255.0f,
                     (background & 0xFF) / 255.0f, (background >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~GLPicture()
    {
        GLContext::ReleaseCurrent();
        m_context.reset();
        DeleteObject(m_section);
    }
    GLPicture(const GLPicture&) = delete;
    GLPicture& operator=(const GLPicture&) = delete;

    // The pixel at (x, y), y counted up from the bottom row as OpenGL does, as
    // 0xAARRGGBB, with every drawing so far finished.
    uint32_t At(int x, int y)
    {
        glFinish();
        return m_pixels[size_t(m_height - 1 - y) * m_width + x];
    }
    // The number of pixels of the colour.
    int Count(uint32_t colour)
    {
        glFinish();
        return int(std::count(m_pixels, m_pixels + size_t(m_width) * m_height, colour));
    }
    std::vector<uint32_t> Pixels()
    {
        glFinish();
        return std::vector<uint32_t>(m_pixels, m_pixels + size_t(m_width) * m_height);
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_section = nullptr;
    uint32_t* m_pixels = nullptr;
    std::unique_ptr<GLContext> m_context;
};
