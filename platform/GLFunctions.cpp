// The gl* functions of GL.h, each forwarding to the off-screen renderer's
// library, which is opened only when the first context is made. They are
// defined in the program itself, so that GLU's own gl* calls land here too
// (the linker exports what GLU asks for) rather than in the GL dispatch
// library that Qt brings along, which has no renderer behind it.
#include "platform/GLLibrary.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <atomic>
#include <type_traits>

// Every gl* function the program, its tests and GLU's matrix helpers call:
// X(return type, name, parameters, arguments). A call missing here binds to
// the GL dispatch library Qt links, which draws nothing: add each new one.
#define QUELT_GL_FUNCTIONS(X) \
    X(void, glBegin, (GLenum mode), (mode)) \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, glCallList, (GLuint list), (list)) \
    X(void, glCallLists, (GLsizei n, GLenum type, const GLvoid *lists), (n, type, lists)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha)) \
    X(void, glColor3d, (GLdouble red, GLdouble green, GLdouble blue), (red, green, blue)) \
    X(void, glColor4fv, (const GLfloat *v), (v)) \
    X(void, glDeleteLists, (GLuint list, GLsizei range), (list, range)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels), (width, height, format, type, pixels)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glEnd, (void), ()) \
    X(void, glEndList, (void), ()) \
    X(void, glFinish, (void), ()) \
    X(void, glFlush, (void), ()) \
    X(GLuint, glGenLists, (GLsizei range), (range)) \
    X(void, glGetBooleanv, (GLenum pname, GLboolean *params), (pname, params)) \
    X(void, glGetDoublev, (GLenum pname, GLdouble *params), (pname, params)) \
    X(GLenum, glGetError, (void), ()) \
    X(void, glGetFloatv, (GLenum pname, GLfloat *params), (pname, params)) \
    X(void, glGetIntegerv, (GLenum pname, GLint *params), (pname, params)) \
    X(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat *params), (light, pname, params)) \
    X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat *params), (face, pname, params)) \
    X(const GLubyte *, glGetString, (GLenum name), (name)) \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap)) \
    X(void, glLightModelfv, (GLenum pname, const GLfloat *params), (pname, params)) \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat *params), (light, pname, params)) \
    X(void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern)) \
    X(void, glLineWidth, (GLfloat width), (width)) \
    X(void, glListBase, (GLuint base), (base)) \
    X(void, glLoadIdentity, (void), ()) \
    X(void, glLoadMatrixd, (const GLdouble *m), (m)) \
    X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param)) \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat *params), (face, pname, params)) \
    X(void, glMatrixMode, (GLenum mode), (mode)) \
    X(void, glMultMatrixd, (const GLdouble *m), (m)) \
    X(void, glMultMatrixf, (const GLfloat *m), (m)) \
    X(void, glNewList, (GLuint list, GLenum mode), (list, mode)) \
    X(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz)) \
    X(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz)) \
    X(void, glNormal3fv, (const GLfloat *v), (v)) \
    X(void, glOrtho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val), (left, right, bottom, top, near_val, far_val)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, glPointSize, (GLfloat size), (size)) \
    X(void, glPopMatrix, (void), ()) \
    X(void, glPushMatrix, (void), ()) \
    X(void, glRasterPos2f, (GLfloat x, GLfloat y), (x, y)) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels), (x, y, width, height, format, type, pixels)) \
    X(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z)) \
    X(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, glShadeModel, (GLenum mode), (mode)) \
    X(void, glTexCoord2d, (GLdouble s, GLdouble t), (s, t)) \
    X(void, glTexCoord2fv, (const GLfloat *v), (v)) \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, glVertex3dv, (const GLdouble *v), (v)) \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, glVertex3fv, (const GLfloat *v), (v)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

namespace {

struct GLTable {
#define QUELT_GL_POINTER(ret, name, params, args) decltype(&::name) name;
    QUELT_GL_FUNCTIONS(QUELT_GL_POINTER)
#undef QUELT_GL_POINTER
};

struct Library {
    OSMesaEntries osmesa;
    GLTable gl;
};

// Published once the library is open and every entry bound; read with
// acquire, so a thread that sees it sees every pointer filled.
std::atomic<const Library*> g_library{nullptr};

// The soname the package installs, then the development link.
void* OpenRenderer()
{
    for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"})
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return handle;
    return nullptr;
}

template <class F>
bool Bind(void* handle, const char* name, F* out)
{
    *out = reinterpret_cast<F>(dlsym(handle, name));
    return *out != nullptr;
}

// The library with every entry bound, or null. The handle stays open for
// the life of the process: contexts and their threads may outlive any owner.
const Library* Load()
{
    void* handle = OpenRenderer();
    if (!handle)
        return nullptr;
    static Library library;
    OSMesaEntries& m = library.osmesa;
    bool bound = Bind(handle, "OSMesaCreateContextExt", &m.createContextExt)
        && Bind(handle, "OSMesaDestroyContext", &m.destroyContext) && Bind(handle, "OSMesaMakeCurrent", &m.makeCurrent)
        && Bind(handle, "OSMesaPixelStore", &m.pixelStore)
        && Bind(handle, "OSMesaGetCurrentContext", &m.getCurrentContext)
        && Bind(handle, "OSMesaGetDepthBuffer", &m.getDepthBuffer);
#define QUELT_GL_BIND(ret, name, params, args) bound = bound && Bind(handle, #name, &library.gl.name);
    QUELT_GL_FUNCTIONS(QUELT_GL_BIND)
#undef QUELT_GL_BIND
    return bound ? &library : nullptr;
}

// What a gl* function returns while the library is not open.
template <class R>
R Nothing()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

} // namespace

const OSMesaEntries* OSMesaLibrary()
{
    static const Library* const library = [] {
        const Library* loaded = Load();
        g_library.store(loaded, std::memory_order_release);
        return loaded;
    }();
    return library ? &library->osmesa : nullptr;
}

// Before the library is open no context exists, so a call has nothing to act on.
#define QUELT_GL_FORWARD(ret, name, params, args)                     \
    extern "C" ret name params                                        \
    {                                                                 \
        const Library* library = g_library.load(std::memory_order_acquire); \
        return library ? library->gl.name args : Nothing<ret>();      \
    }
QUELT_GL_FUNCTIONS(QUELT_GL_FORWARD)
#undef QUELT_GL_FORWARD
