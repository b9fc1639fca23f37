/*
 * Sends single lines and filled faces to the current OpenGL context in immediate mode. Faces all
 * end in TexturedQuad, which works out the normal and the texture coordinates from the corners, so
 * colour, texture state and m_textureWidth have to be set before the call.
 */
#include "view3d/OpGL.h"

#include "geometry/Eye.h"
#include "platform/GL.h"
#include "system/Error.h"

namespace {

// Texture coordinates of the corners of a face with the given unit normal.
void FaceTexCoords(const P3* corners, const P3& normal, double textureWidth, double (*out)[2])
{
    const EyeM eye = EyeM::EyeM_Pos(normal, 'P', P3());
    // One divisor serves both axes: with a width of 2, a corner projected to (3, 1) gets (1.5,
    // 0.5).
    const double w = textureWidth > 0 ? textureWidth : 1.0;
    for (int i = 0; i < 4; ++i) {
        const P2 q = eye.ProjectPoint(corners[i].x, corners[i].y, corners[i].z);
        out[i][0] = q.x / w;
        out[i][1] = q.y / w;
    }
}

} // namespace

OpGL::OpGL() = default;

OpGL::~OpGL()
{
    TheError().Show();
}

int OpGL::SetMaterial(float r, float g, float b, float a)
{
    const GLfloat colour[4] = {r, g, b, a};
    // With lighting on the material counts, with lighting off the current colour does, so both are
    // set.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glColor4fv(colour);
    return 1;
}

int OpGL::Line(const P3& a, const P3& b)
{
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    return 1;
}

int OpGL::Triangle(const P3& a, const P3& b, const P3& c)
{
    return TexturedQuad(a, b, c, c);
}

int OpGL::TexturedQuad(const P3& p1, const P3& p2, const P3& p3, const P3& p4)
{
    const P3 corners[4] = {p1, p2, p3, p4};
    // Each cross product is as long as twice its triangle's area, so a bent quadrilateral gets an
    // area-weighted mean normal. For a Triangle call the second product is zero and the first
    // alone decides.
    const P3 normal = ((p2 - p1).Cross(p3 - p1) + (p3 - p1).Cross(p4 - p1)).Unit();
    double tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (glIsEnabled(GL_TEXTURE_2D))
        FaceTexCoords(corners, normal, m_textureWidth, tex);
    glBegin(GL_QUADS);
    glNormal3d(normal.x, normal.y, normal.z);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2d(tex[i][0], tex[i][1]);
        glVertex3d(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
    return 1;
}
