// The OpenGL and OSMesa entry points the program calls, each passed on to
// Mesa's off-screen library, which is loaded at the first call: a process
// that never draws with OpenGL never maps it (nor the LLVM it brings). GLU
// stays linked; its own calls into OpenGL bind to these entries too, as the
// executable exports the ones GLU names.
#include "platform/GLLibrary.h"

#include <dlfcn.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdio>

namespace {

// The outcome of the one attempt to open the library: either handle is set and failure is empty,
// or handle is null and failure holds the reason.
struct Library {
    // Never passed to dlclose, so the function addresses that the entries below keep stay valid
    // until the process ends.
    void* handle = nullptr;
    std::string failure;
};

// Everything in this file reaches the library through here, so whichever call comes first, an
// entry or one of the two status functions, does the loading.
const Library& OffScreenLibrary()
{
    // A function-local static is initialised exactly once, and threads arriving meanwhile wait for
    // it to finish. A failure is kept just like a success: later calls do not try to open the
    // library again.
    static const Library library = [] {
        Library l;
        // The versioned name is tried first and the plain one only if that fails. With just
        // libOSMesa.so present, the first pass leaves handle null and the second sets it and
        // returns with failure still empty.
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"}) {
            // RTLD_NOW resolves the library's symbols at once, so an unresolvable one fails here,
            // where it can be reported, rather than in the middle of drawing. RTLD_LOCAL keeps the
            // library's own gl* names out of the global scope, apart from the functions of the
            // same names defined below.
            l.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (l.handle)
                return l;
        }
        // dlerror describes the latest failure, so when both names fail the text is about the
        // second one. It may return null, which a std::string must not be built from, hence the
        // fallback text.
        const char* why = dlerror();
        l.failure = why ? why : "libOSMesa.so.8 not found";
        // Printed at most once per process, as it runs inside the static's initialisation.
        std::fprintf(stderr, "OpenGL: off-screen library not loaded: %s\n", l.failure.c_str());
        return l;
    }();
    return library;
}

// Looks up one function by its exported name; null when the library did not open or does not have
// that name. The caller casts the address to the function's real type, which nothing checks at run
// time.
void* Entry(const char* name)
{
    const Library& library = OffScreenLibrary();
    // The handle must be tested first: glibc takes a null handle as RTLD_DEFAULT and searches the
    // program's global scope, where it could find the exported function below that is asking,
    // which would then call itself without end. With a real handle the search covers only the
    // library and its dependencies.
    return library.handle ? dlsym(library.handle, name) : nullptr;
}

} // namespace

// Asking loads the library if nothing has yet. True means that it opened, not that every entry
// below was found in it.
bool GLLibraryLoaded()
{
    return OffScreenLibrary().handle != nullptr;
}

// Also triggers the load. The reference is to the static's own string, empty after a successful
// load, and needs no copying while the program runs.
const std::string& GLLibraryFailure()
{
    return OffScreenLibrary().failure;
}

// Without the library every entry does nothing and answers zero, as Mesa
// answers a call made without a current context; OSMesaCreateContextExt's
// null tells the caller.
#define QUELT_GL_ENTRY(Ret, name, params, args)                                                         \
    extern "C" GLAPI Ret GLAPIENTRY name params                                                          \
    {                                                                                                    \
        using Result = Ret;                                                                              \
        using Function = Result(GLAPIENTRY*) params;                                                     \
        static const auto entry = reinterpret_cast<Function>(Entry(#name));                              \
        return entry ? entry args : Result();                                                            \
    }

// Each use below defines one C function with a static pointer of its own, so a name is looked up
// on its first call and later calls go straight through the pointer. A name the library lacks
// stays null for good, and only that function turns into a no-op returning zero; the others keep
// working. For void functions Result() is a void expression, so the same return statement serves
// them too. The parameter list must agree with the declaration in the GL headers, and the argument
// list must repeat its names in the same order.
QUELT_GL_ENTRY(OSMesaContext, OSMesaCreateContextExt,
               (GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits, OSMesaContext sharelist),
               (format, depthBits, stencilBits, accumBits, sharelist))
QUELT_GL_ENTRY(void, OSMesaDestroyContext, (OSMesaContext ctx), (ctx))
QUELT_GL_ENTRY(GLboolean, OSMesaMakeCurrent,
               (OSMesaContext ctx, void* buffer, GLenum type, GLsizei width, GLsizei height),
               (ctx, buffer, type, width, height))
QUELT_GL_ENTRY(OSMesaContext, OSMesaGetCurrentContext, (void), ())
QUELT_GL_ENTRY(void, OSMesaPixelStore, (GLint pname, GLint value), (pname, value))
QUELT_GL_ENTRY(GLboolean, OSMesaGetDepthBuffer,
               (OSMesaContext c, GLint* width, GLint* height, GLint* bytesPerValue, void** buffer),
               (c, width, height, bytesPerValue, buffer))

QUELT_GL_ENTRY(void, glBegin, (GLenum mode), (mode))
QUELT_GL_ENTRY(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
QUELT_GL_ENTRY(void, glCallList, (GLuint list), (list))
QUELT_GL_ENTRY(void, glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists))
QUELT_GL_ENTRY(void, glClear, (GLbitfield mask), (mask))
QUELT_GL_ENTRY(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha),
               (red, green, blue, alpha))
QUELT_GL_ENTRY(void, glColor3d, (GLdouble red, GLdouble green, GLdouble blue), (red, green, blue))
QUELT_GL_ENTRY(void, glColor4fv, (const GLfloat* v), (v))
QUELT_GL_ENTRY(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))
QUELT_GL_ENTRY(void, glDisable, (GLenum cap), (cap))
QUELT_GL_ENTRY(void, glDisableClientState, (GLenum array), (array))
QUELT_GL_ENTRY(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
QUELT_GL_ENTRY(void, glEnable, (GLenum cap), (cap))
QUELT_GL_ENTRY(void, glEnableClientState, (GLenum array), (array))
QUELT_GL_ENTRY(void, glEnd, (void), ())
QUELT_GL_ENTRY(void, glEndList, (void), ())
QUELT_GL_ENTRY(void, glFinish, (void), ())
QUELT_GL_ENTRY(void, glFlush, (void), ())
QUELT_GL_ENTRY(GLuint, glGenLists, (GLsizei range), (range))
QUELT_GL_ENTRY(void, glGetBooleanv, (GLenum pname, GLboolean* params), (pname, params))
QUELT_GL_ENTRY(void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params))
QUELT_GL_ENTRY(GLenum, glGetError, (void), ())
QUELT_GL_ENTRY(void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params))
QUELT_GL_ENTRY(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
QUELT_GL_ENTRY(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat* params), (light, pname, params))
QUELT_GL_ENTRY(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat* params), (face, pname, params))
QUELT_GL_ENTRY(const GLubyte*, glGetString, (GLenum name), (name))
QUELT_GL_ENTRY(GLboolean, glIsEnabled, (GLenum cap), (cap))
QUELT_GL_ENTRY(void, glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params))
QUELT_GL_ENTRY(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))
QUELT_GL_ENTRY(void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))
QUELT_GL_ENTRY(void, glLineWidth, (GLfloat width), (width))
QUELT_GL_ENTRY(void, glListBase, (GLuint base), (base))
QUELT_GL_ENTRY(void, glLoadIdentity, (void), ())
QUELT_GL_ENTRY(void, glLoadMatrixd, (const GLdouble* m), (m))
QUELT_GL_ENTRY(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
QUELT_GL_ENTRY(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))
QUELT_GL_ENTRY(void, glMatrixMode, (GLenum mode), (mode))
QUELT_GL_ENTRY(void, glMultMatrixd, (const GLdouble* m), (m))
QUELT_GL_ENTRY(void, glMultMatrixf, (const GLfloat* m), (m))
QUELT_GL_ENTRY(void, glNewList, (GLuint list, GLenum mode), (list, mode))
QUELT_GL_ENTRY(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))
QUELT_GL_ENTRY(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))
QUELT_GL_ENTRY(void, glNormal3fv, (const GLfloat* v), (v))
QUELT_GL_ENTRY(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer),
               (type, stride, pointer))
QUELT_GL_ENTRY(void, glOrtho,
               (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal),
               (left, right, bottom, top, nearVal, farVal))
QUELT_GL_ENTRY(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
QUELT_GL_ENTRY(void, glPointSize, (GLfloat size), (size))
QUELT_GL_ENTRY(void, glPopMatrix, (void), ())
QUELT_GL_ENTRY(void, glPushMatrix, (void), ())
QUELT_GL_ENTRY(void, glReadPixels,
               (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels),
               (x, y, width, height, format, type, pixels))
QUELT_GL_ENTRY(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z))
QUELT_GL_ENTRY(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
QUELT_GL_ENTRY(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
QUELT_GL_ENTRY(void, glShadeModel, (GLenum mode), (mode))
QUELT_GL_ENTRY(void, glTexCoord2d, (GLdouble s, GLdouble t), (s, t))
QUELT_GL_ENTRY(void, glTexCoord2fv, (const GLfloat* v), (v))
QUELT_GL_ENTRY(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
QUELT_GL_ENTRY(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
QUELT_GL_ENTRY(void, glVertex3dv, (const GLdouble* v), (v))
QUELT_GL_ENTRY(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
QUELT_GL_ENTRY(void, glVertex3fv, (const GLfloat* v), (v))
QUELT_GL_ENTRY(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
               (size, type, stride, pointer))
QUELT_GL_ENTRY(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
