// An off-screen OpenGL rendering context over a caller's 32-bit pixel buffer
// laid out as a 32-bit DIB section's bits: rows top-down, each pixel the
// bytes B, G, R, A. Mesa renders into a picture of its own and copies it whole
// into the buffer at glFlush, glFinish and ReleaseCurrent: what the buffer
// held before is overwritten then (callers clear first), and between copies
// the buffer must not be drawn into by other means.
#pragma once

#include <cstdint>
#include <memory>

struct osmesa_context;

class GLContext {
public:
    // The largest side a buffer may have.
    static constexpr int kMaxSide = 16384;

    // A context with an RGBA colour buffer and a depth buffer of depthBits
    // (16, 24 or 32). Null when the renderer cannot make one.
    static std::unique_ptr<GLContext> Create(int depthBits = 16);
    // Released from this thread first when it is current here.
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Binds the context to width x height pixels starting at pixels, rowBytes
    // apart (a multiple of 4, at least 4 x width), and makes it current on
    // this thread; a context current here before is released first, as
    // ReleaseCurrent does. False, and no context current on this thread,
    // when the pointer is null, a side is below 1 or above kMaxSide, the row
    // length does not fit, or the renderer refuses.
    bool MakeCurrent(void* pixels, int width, int height, int rowBytes);
    // Finishes the current context's drawing into its buffer and leaves this
    // thread without a current context. Nothing when none is current.
    static void ReleaseCurrent();
    // The context current on this thread, or null.
    static GLContext* Current();

    // The depth buffer of this context while it is current: Width() values
    // a row, rows bottom-up as OpenGL counts them, *bytesPerValue bytes each
    // (the depth bits the lowest ones). Null when there is none.
    const void* DepthBuffer(int* bytesPerValue) const;

    // The bound buffer's size; 0 before the first MakeCurrent.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    explicit GLContext(osmesa_context* context) : m_context(context) {}

    osmesa_context* m_context;
    int m_width = 0;
    int m_height = 0;
};
