// Outline-font display lists and 3D text: each glyph's outline, flattened by
// the glyph-outline helpers, tessellated with GLU into filled faces (with side
// walls and a back face when extruded), one display list per character code.
#include "gl/OpGL.h"

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "geometry/GlyphOutline.h"
#include "platform/GL.h"
#include "system/Error.h"

namespace {

constexpr int kGlyphCount = 128;
// The font's em in device units; the lists measure one em as 1.
constexpr int kFontHeight = 12;

using Vertex = std::array<GLdouble, 3>;

// Vertices made by the tessellator's combine step live until the polygon ends.
struct TessStore {
    std::deque<Vertex> extra;
};

void TessVertex(void* data)
{
    glVertex3dv(static_cast<const GLdouble*>(data));
}

void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* store)
{
    auto* s = static_cast<TessStore*>(store);
    s->extra.push_back({coords[0], coords[1], coords[2]});
    *out = s->extra.back().data();
}

// The glyph's contours (closed point lists) in ems, at depth z.
std::vector<std::vector<Vertex>> Contours(const CUIntArray& counts, const P2A& points, double z)
{
    std::vector<std::vector<Vertex>> contours;
    int at = 0;
    for (int c = 0; c < counts.GetSize(); ++c) {
        std::vector<Vertex> contour;
        const int n = int(counts.GetAt(c));
        // The closing point repeats the first.
        for (int i = 0; i < n - 1 && at + i < points.GetSize(); ++i) {
            const P2 p = points.GetAt(at + i);
            contour.push_back({p.x / kFontHeight, p.y / kFontHeight, z});
        }
        at += n;
        if (contour.size() >= 3)
            contours.push_back(std::move(contour));
    }
    return contours;
}

// One filled face of the contours, facing +z (or -z).
void TessellateFace(GLUtesselator* tess, std::vector<std::vector<Vertex>>& contours, double facing)
{
    TessStore store;
    gluTessNormal(tess, 0, 0, facing);
    glNormal3d(0, 0, facing);
    gluTessBeginPolygon(tess, &store);
    for (auto& contour : contours) {
        gluTessBeginContour(tess);
        for (Vertex& v : contour)
            gluTessVertex(tess, v.data(), v.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

// The side walls between the face at z 0 and the back face at -depth.
void SideWalls(const std::vector<std::vector<Vertex>>& contours, double depth)
{
    glBegin(GL_QUADS);
    for (const auto& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const Vertex& a = contour[i];
            const Vertex& b = contour[(i + 1) % contour.size()];
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double len = std::hypot(dx, dy);
            if (len > 0)
                glNormal3d(dy / len, -dx / len, 0);
            glVertex3d(a[0], a[1], 0);
            glVertex3d(a[0], a[1], -depth);
            glVertex3d(b[0], b[1], -depth);
            glVertex3d(b[0], b[1], 0);
        }
    }
    glEnd();
}

void GlyphList(CDC* dc, GLUtesselator* tess, UINT ch, float extrusion)
{
    GLYPHMETRICS gm;
    CUIntArray counts;
    P2A points;
    GlyphOutline(dc, ch, gm, counts, points);
    auto front = Contours(counts, points, 0);
    TessellateFace(tess, front, 1);
    if (extrusion > 0) {
        auto back = Contours(counts, points, -extrusion);
        TessellateFace(tess, back, -1);
        SideWalls(front, extrusion);
    }
    glTranslated(double(gm.gmCellIncX) / kFontHeight, double(gm.gmCellIncY) / kFontHeight, 0);
}

// The 128 lists from base on, in the font selected into dc. False when the
// tessellator cannot be had.
bool BuildGlyphLists(CDC* dc, GLuint base, float extrusion)
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return false;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&glBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&glEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    for (UINT ch = 0; ch < kGlyphCount; ++ch) {
        glNewList(base + ch, GL_COMPILE);
        GlyphList(dc, tess, ch, extrusion);
        glEndList();
    }
    gluDeleteTess(tess);
    return true;
}

} // namespace

int OpGL::MakeFontList(const wchar_t* face, float extrusion)
{
    if (!m_currentDC) {
        TheError().Add(L"OpGL MakeFontList  CurrentDC が NULL");
        return 0;
    }
    const GLuint base = glGenLists(kGlyphCount);
    if (!base)
        return 0;
    LOGFONTW desc;
    desc.lfHeight = -kFontHeight;
    desc.lfWeight = 400;
    desc.lfOutPrecision = 7;
    wcsncpy(desc.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    CFont font;
    bool built = false;
    if (font.CreateFontIndirect(&desc)) {
        CFont* previous = m_currentDC->SelectObject(&font);
        built = BuildGlyphLists(m_currentDC.get(), base, extrusion);
        m_currentDC->SelectObject(previous);
    }
    if (!built)
        glDeleteLists(base, kGlyphCount);
    m_fontListBase = built ? base : 0;
    return 1;
}

int OpGL::Text3D(const P3& position, const wchar_t* text, double scale, const P3& direction)
{
    if (!m_fontListBase && !MakeFontList(L"Ariel", 0))
        return 0;
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    const P3 u = direction.Unit();
    auto near = [&u](double x, double y, double z) {
        return std::fabs(u.x - x) <= 1e-7 && std::fabs(u.y - y) <= 1e-7 && std::fabs(u.z - z) <= 1e-7;
    };
    if (near(1, 0, 0) || near(0, 1, 0) || near(0, 0, 1)) {
        // Upright first; then turned to read along Y or Z.
        glRotated(90, 1, 0, 0);
        if (near(0, 1, 0))
            glRotated(90, 0, 1, 0);
        else if (near(0, 0, 1))
            glRotated(90, 0, 0, 1);
    } else {
        glRotated(90, u.x, u.y, u.z);
    }
    glScaled(scale, scale, scale);
    glListBase(m_fontListBase);
    std::vector<GLuint> codes;
    for (const wchar_t* c = text; c && *c; ++c)
        codes.push_back(GLuint(*c));
    if (!codes.empty())
        glCallLists(GLsizei(codes.size()), GL_UNSIGNED_INT, codes.data());
    glPopMatrix();
    return 1;
}
