// A small 32-bit picture (rows top-down, bytes B, G, R, A) with the layer's
// OpenGL context current on it: the projection maps x 0..width and y
// 0..height (y up, z -10..10) onto the pixels, lighting and depth test off,
// the picture cleared to one colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GL.h"
#include "platform/GLContext.h"

class GLPicture {
public:
    // background: 0xAARRGGBB.
    explicit GLPicture(int width = 64, int height = 64, uint32_t background = 0xFF000000)
        : m_width(width), m_height(height), m_pixels(size_t(width) * height, 0x5A5A5A5A)
    {
        m_context = GLContext::Create();
        if (!m_context || !m_context->MakeCurrent(m_pixels.data(), width, height, width * 4)) {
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
    ~GLPicture() { GLContext::ReleaseCurrent(); }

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
        int n = 0;
        for (uint32_t p : m_pixels)
            n += p == colour;
        return n;
    }
    const std::vector<uint32_t>& Pixels()
    {
        glFinish();
        return m_pixels;
    }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    std::unique_ptr<GLContext> m_context;
};
