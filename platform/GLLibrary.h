// The off-screen renderer's library (OSMesa and, through it, LLVM), opened on
// first use rather than at process start, so that a process that never draws
// does not load it. Inside the layer only: the rest of the program calls the
// gl* functions of GL.h and makes contexts through GLContext.
#pragma once

#include <GL/osmesa.h>

// The OSMesa entry points GLContext calls.
struct OSMesaEntries {
    decltype(&::OSMesaCreateContextExt) createContextExt;
    decltype(&::OSMesaDestroyContext) destroyContext;
    decltype(&::OSMesaMakeCurrent) makeCurrent;
    decltype(&::OSMesaPixelStore) pixelStore;
    decltype(&::OSMesaGetCurrentContext) getCurrentContext;
    decltype(&::OSMesaGetDepthBuffer) getDepthBuffer;
};

// Opens the library on the first call (any thread; later calls return at
// once) and binds every gl* function of GL.h to it. Null when the library or
// one of its functions is missing; the gl* functions then do nothing and
// return zero.
const OSMesaEntries* OSMesaLibrary();
