// The drawing switches, line styles, size-line labels and tessellator the
// OpenGL drawing of patterns shares.
#include "pattern/PatternGL.h"

#include "geometry/Eye.h"
#include "gl/OpGL.h"
#include "parts/Pgon.h"
#include "platform/GL.h"
#include "system/Profile.h"

namespace {

// Defaults in the order of the flags' fields.
PatDrawFlags ReadFlags(const wchar_t* section, const std::array<int, 12>& def)
{
    // Position alone ties a key to its default and to its field in the returned aggregate, so a
    // new switch goes to the same place in all three.
    static const wchar_t* const keys[12] = {L"Lighting",   L"DrawFaceA", L"DrawFaceTess", L"DrawFaceEdge",
                                            L"DrawMejiA",  L"DrawSizPA", L"DrawVertA",    L"DrawLineA",
                                            L"DrawLineW",  L"DrawLineH", L"DrawLineN",    L"LineSmooth"};
    // The application's profile as it is now (a test or the user may have
    // moved its store since the last drawing).
    Profile profile(L"");
    std::array<int, 12> v{};
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = profile.GetInt(section, keys[k], def[k]);
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
}

void SetColour(OpGL& gl, const P3& rgb, int palette)
{
    // The palette colour is set second, so it follows the plain colour; a negative index leaves
    // the plain colour current.
    glColor3d(rgb.x, rgb.y, rgb.z);
    if (palette >= 0)
        gl.SetPaletteColor(palette);
}

} // namespace

PatDrawFlags MaPatDrawFlags()
{
    // Where the profile holds no values, only lighting and lineW are on.
    return ReadFlags(L"MaPat\\DrawFlags", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
}

PatDrawFlags BAPatDrawFlags()
{
    return ReadFlags(L"BAPat\\DrawFlags", {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0});
}

float EdgeLineWidth(const PatDrawFlags& flags)
{
    if (flags.lineA)
        return flags.faceA ? 2.0f : 1.0f;
    // OpenGL accepts no line width of 0, so a caller tests for it and skips the edges instead of
    // passing it on.
    return flags.faceA ? 0.0f : 1.0f;
}

void SetLineSmooth(const PatDrawFlags& flags)
{
    if (flags.lineSmooth)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}

void SetStipple(OpGL& gl, int palette, unsigned short pattern)
{
    gl.SetPaletteColor(palette);
    glLineStipple(1, pattern);
    // Stippling is still enabled on return; solid lines afterwards need it disabled by the caller.
    glEnable(GL_LINE_STIPPLE);
}

P3 SizeLabelPoint(const P3& s, const P3& e, double o, bool coordinateRules)
{
    P3 at = (s + e) * 0.5;
    const P3 u = (e - s).Unit();
    auto along = [&u](double x, double y, double z) { return u.IsNear(P3(x, y, z)); };
    // The branches run from the axis directions to the shared coordinates, and the first match
    // wins. With o 0.5 the line (0,0,0)-(4,0,0) has its label at (2,-0.5,0). The slanted line
    // (1,0,0)-(1,3,3) matches no axis; with coordinateRules its equal x moves the middle to
    // (0.5,1.5,1.5), without them the middle stays.
    if (along(1, 0, 0))
        at.y -= o;
    else if (along(-1, 0, 0) || along(0, 1, 0))
        at.x += o;
    else if (along(0, -1, 0))
        at.x -= o;
    else if (along(0, 0, 1))
        at.x += o;
    else if (along(0, 0, -1))
        at.x -= o;
    else if (coordinateRules && s.x == e.x)
        at.x -= o;
    else if (coordinateRules && s.y == e.y)
        at.y -= o;
    else if (coordinateRules && s.z == e.z)
        at.z -= o;
    return at;
}

void DrawSizeLine(OpGL& gl, const P3& s, const P3& e, const wchar_t* name, double o, bool coordinateRules,
                  const SizeLineColours& colours)
{
    const P3 at = SizeLabelPoint(s, e, o, coordinateRules);
    SetColour(gl, colours.text, colours.textPalette);
    gl.Text3D(at, name, o, (e - s).Unit());
    glLineWidth(1);
    SetColour(gl, colours.line, colours.linePalette);
    // The label's offset from the middle also moves both ends, which gives an open bracket. For
    // (0,0,0)-(4,0,0) and o 0.5 the strip runs (0,0,0), (0,-0.5,0), (4,-0.5,0), (4,0,0). With an
    // unmoved label it lies on the line itself.
    const P3 shift = at - (s + e) * 0.5;
    const P3 strip[4] = {s, s + shift, e + shift, e};
    glBegin(GL_LINE_STRIP);
    for (const P3& p : strip)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void DrawNumberedPoint(OpGL& gl, int i, const P3& p, double h, const PointColours& colours)
{
    // OpenGL takes no new point size between glBegin and glEnd, so it is set ahead of them.
    glPointSize(5);
    if (i == 0)
        SetColour(gl, colours.first, colours.firstPalette);
    else
        SetColour(gl, colours.others, colours.othersPalette);
    glBegin(GL_POINTS);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
    // Room for the longest int, "-2147483648" with 11 characters, and its NUL.
    wchar_t number[16];
    swprintf(number, 16, L"%d", i);
    gl.Text3D(p, number, h, P3(1, 0, 0));
}

PatTess::PatTess() : m_tess(gluNewTess())
{
    // GLU calls these while a polygon is being tessellated, so Polygon needs a current GL context
    // and must not be called between glBegin and glEnd.
    gluTessCallback(m_tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&glBegin));
    gluTessCallback(m_tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&glVertex3dv));
    gluTessCallback(m_tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&glEnd));
}

PatTess::~PatTess()
{
    gluDeleteTess(m_tess);
}

void PatTess::Polygon(const P3A& points)
{
    // GLU keeps the vertex pointers until the polygon ends.
    m_coords.resize(size_t(points.GetSize()));
    for (int k = 0; k < points.GetSize(); ++k) {
        const P3 p = points.GetAt(k);
        m_coords[size_t(k)] = {p.x, p.y, p.z};
    }
    gluBeginPolygon(m_tess);
    gluNextContour(m_tess, GLU_UNKNOWN);
    // The normal has to be current before GLU emits triangles, which may happen as late as
    // gluEndPolygon; the vertex callback sends positions only.
    const P3 n = Pgon(points).GetNormal();
    glNormal3d(n.x, n.y, n.z);
    // Each array is passed twice, as the coordinates to tessellate and as the data the vertex
    // callback receives. The vector must not grow in this loop, or the pointers already given
    // would dangle.
    for (auto& c : m_coords)
        gluTessVertex(m_tess, c.data(), c.data());
    gluEndPolygon(m_tess);
}

void DrawPatternScene(OpGL& gl, const EyeV& eye, const Box3& box, bool lighting, const PatSceneSlots& slots)
{
    gl.SetEye(eye, box);
    if (lighting) {
        // An eye at (3,4,5) puts the light at (3,4,10).
        const P3 light(eye.m_pos.x, eye.m_pos.y, 2 * eye.m_pos.z);
        gl.SetLight(&light);
    }
    gl.SetPaletteColor(7);
    // The slots are called without a test, and an empty std::function throws when called, so a
    // caller fills all six, if need be with a function that does nothing.
    slots.faces();
    gl.SetPaletteColor(2);
    slots.joints();
    const P3 n = eye.m_pos.Unit();
    glNormal3d(n.x, n.y, n.z);
    // Faces and joints come before this because they may be lit; nothing here turns lighting on
    // again for the later slots.
    glDisable(GL_LIGHTING);
    gl.SetPaletteColor(7);
    slots.lines();
    gl.SetPaletteColor(12);
    slots.sizes();
    gl.SetPaletteColor(10);
    slots.verts();
    gl.SetPaletteColor(0);
    slots.extra();
    glFlush();
}

double BoxDiagonal(const Box3& box)
{
    return (box.max - box.min).Length();
}
