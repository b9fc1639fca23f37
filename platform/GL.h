// OpenGL 1.1 and GLU, as the program calls them. Code outside the layer
// includes this header, never the system's GL headers. The calls bind to
// Mesa's off-screen renderer (OSMesa, loaded at the first call:
// GLLibrary.cpp) and libGLU; they act on the context
// that GLContext made current on the calling thread, and change nothing
// while none is current.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
