#include "platform/GLContext.h"

#include <GL/osmesa.h>

namespace {

// The layer's context current on this thread, kept beside OSMesa's own record
// so that a context made elsewhere is never taken for one of ours.
thread_local GLContext* t_current = nullptr;

} // namespace

std::unique_ptr<GLContext> GLContext::Create(int depthBits)
{
    if (depthBits != 16 && depthBits != 24 && depthBits != 32)
        return nullptr;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_BGRA, depthBits, 0, 0, nullptr);
    if (!context)
        return nullptr;
    return std::unique_ptr<GLContext>(new GLContext(context));
}

GLContext::~GLContext()
{
    if (Current() == this)
        ReleaseCurrent();
    OSMesaDestroyContext(m_context);
}

bool GLContext::MakeCurrent(void* pixels, int width, int height, int rowBytes)
{
    ReleaseCurrent();
    if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    if (rowBytes % 4 != 0 || rowBytes / 4 < width)
        return false;
    if (!OSMesaMakeCurrent(m_context, pixels, GL_UNSIGNED_BYTE, width, height))
        return false;
    // Row 0 of a DIB section's bits is the top row of the picture.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    OSMesaPixelStore(OSMESA_ROW_LENGTH, rowBytes / 4);
    m_width = width;
    m_height = height;
    t_current = this;
    return true;
}

void GLContext::ReleaseCurrent()
{
    if (!Current())
        return;
    // Mesa copies the picture into the caller's buffer only when asked.
    glFinish();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    t_current = nullptr;
}

GLContext* GLContext::Current()
{
    if (t_current && OSMesaGetCurrentContext() != t_current->m_context)
        t_current = nullptr;
    return t_current;
}

const void* GLContext::DepthBuffer(int* bytesPerValue) const
{
    if (Current() != this)
        return nullptr;
    GLint width = 0, height = 0, bytes = 0;
    void* buffer = nullptr;
    if (!OSMesaGetDepthBuffer(m_context, &width, &height, &bytes, &buffer) || width != m_width
        || height != m_height)
        return nullptr;
    if (bytesPerValue)
        *bytesPerValue = bytes;
    return buffer;
}
