// The OpenGL renderer of the program's pictures: drawing operations on the
// OpenGL context current on the calling thread (the layer's GLContext).
// Nothing is drawn while no context is current.
//
// The operations do not flush after each primitive: on this platform a flush
// copies the whole picture into its pixel buffer, so the picture is complete
// there after the caller's glFlush or glFinish, or when the context is
// released.
#pragma once

#include "geometry/P3.h"

class OpGL {
public:
    // Texture sizes 1.0.
    OpGL();
    // Shows what the error collector holds.
    virtual ~OpGL();
    OpGL(const OpGL&) = delete;
    OpGL& operator=(const OpGL&) = delete;

    // The front material's diffuse colour and the current colour become
    // (r, g, b, a), each 0..1. 1.
    virtual int SetMaterial(float r, float g, float b, float a);
    // One line segment from a to b. 1.
    virtual int Line(const P3& a, const P3& b);
    // The triangle (a, b, c), drawn as TexturedQuad (a, b, c, c). 1.
    virtual int Triangle(const P3& a, const P3& b, const P3& c);
    // One quadrilateral p1..p4 with the unit normal of
    // (p2 - p1) x (p3 - p1) + (p3 - p1) x (p4 - p1) (zero for a degenerate
    // face). While GL_TEXTURE_2D is enabled, a corner's texture coordinates
    // are its point as a parallel eye placed on the normal projects it, divided
    // by the texture width (1 when that is not above 0); otherwise the corners
    // get (0, 0), (1, 0), (1, 1), (0, 1). 1.
    virtual int TexturedQuad(const P3& p1, const P3& p2, const P3& p3, const P3& p4);

    // The length in model units that one texture repeat covers.
    double m_textureWidth = 1.0;
    double m_textureHeight = 1.0;
};
