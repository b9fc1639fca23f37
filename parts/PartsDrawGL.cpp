// OpenGL drawing of parts into the context the renderer prepared.
#include "parts/Parts.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "platform/GL.h"
#include "system/Profile.h"
#include "view3d/OpGL.h"

namespace {

// One triangle; never two threads at once, whatever renderer they draw into.
void TriangleGL(OpGL& gl, const P3& a, const P3& b, const P3& c)
{
#pragma omp critical(PartsDrawFacesGL)
    gl.Triangle(a, b, c);
}

// The positions as one list of points of size 5, flushed.
template <typename Position> void DrawPointListGL(int count, Position position)
{
    glPointSize(5);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        const P3 p = position(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    glFlush();
    glPointSize(1);
}

int AlphaSupport()
{
    static Profile profile;
    return profile.GetInt(L"Debug", L"OpenGL_AlphaSupport", 0);
}

} // namespace

bool Parts::DrawGL(OpGL& gl, int arg1, int arg2)
{
    if (!GetDisplayCopy())
        MakeConvex();
    if (Parts* copy = GetDisplayCopy())
        return copy->DrawGL(gl, arg1, arg2);
    glEnable(GL_LIGHTING);
    DrawFacesGL(gl, arg1, arg2);
    glDisable(GL_LIGHTING);
    DrawLinesGL(gl, arg1, arg2);
    DrawSharpEdgesGL(gl, arg1, arg2);
    DrawPointsGL(gl, arg1, arg2);
    DrawPoints2GL(gl, arg1, arg2);
    return true;
}

bool Parts::DrawFacesGL(OpGL& gl, int, int)
{
    for (int i = 0; i < GetFaceCount(); ++i) {
        const Face& face = m_faces.GetAt(i);
        const int n = int(face.m_vertices.GetSize());
        if (n < 3)
            continue;
        if (n == 3 || (n == 4 && face.m_vertices[2] == face.m_vertices[3])) {
            TriangleGL(gl, GetVertex(face.m_vertices[0]), GetVertex(face.m_vertices[1]),
                       GetVertex(face.m_vertices[2]));
            continue;
        }
        Pgon pgon(GetFacePolygon(i));
        pgon.Divide(Pgon::kTriangles);
        P3A piece;
        for (int k = 0; k < pgon.GetPieceCount(); ++k) {
            if (pgon.GetPiece(k, piece) && piece.GetSize() == 3)
                TriangleGL(gl, piece.GetAt(0), piece.GetAt(1), piece.GetAt(2));
        }
    }
    return true;
}

bool Parts::DrawLinesGL(OpGL& gl, int, int)
{
    for (int i = 0; i < GetLineCount(); ++i)
        gl.Line(GetLineStart(i), GetLineEnd(i));
    return true;
}

bool Parts::DrawSharpEdgesGL(OpGL& gl, int, int)
{
    for (int i = 0; i < GetEdgeCount(); ++i) {
        if (m_edges.GetAt(i).m_kind == 'N')
            gl.Line(GetEdgeStart(i), GetEdgeEnd(i));
    }
    glLineWidth(1);
    return true;
}

bool Parts::DrawPointsGL(OpGL&, int, int)
{
    if (m_draw[kDrawPoints] && GetPointCount() > 0)
        DrawPointListGL(GetPointCount(), [this](int i) { return GetPointPos(i); });
    return true;
}

bool Parts::DrawPoints2GL(OpGL&, int, int)
{
    if (!m_draw[kDrawPoints2] || GetPoint2Count() == 0)
        return true;
    P3A marked;
    for (int i = 0; i < GetPoint2Count(); ++i) {
        if (m_points2.GetAt(i).m_value != 0)
            marked.Add(GetPoint2Pos(i));
    }
    DrawPointListGL(int(marked.GetSize()), [&marked](int i) { return marked.GetAt(i); });
    return true;
}

bool Parts1::DrawGL(OpGL& gl, int arg1, int arg2)
{
    const COLORREF colour = GetPenColor();
    const float r = GetRValue(colour) / 255.0f;
    const float g = GetGValue(colour) / 255.0f;
    const float b = GetBValue(colour) / 255.0f;
    const int style = GetPenStyle();
    if (style == 1 || style == 2) {
        glLineStipple(1, style == 1 ? 0xFF00 : 0xCCCC);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glLineStipple(1, 0xFFFF);
        glDisable(GL_LINE_STIPPLE);
    }
    gl.SetMaterial(r, g, b, 1.0f);
    if (AlphaSupport() != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.SetMaterial(r, g, b, 0.5f);
    }
    return Parts::DrawGL(gl, arg1, arg2);
}

bool PartsA::MakeDisplayData2(OpGL& gl, int arg1, int arg2)
{
    ForEachPartShown([&](Parts1& part) { part.DrawGL(gl, arg1, arg2); });
    return true;
}
