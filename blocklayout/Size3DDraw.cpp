// 3D dimensions: display geometry and drawing through the device context.
#include "blocklayout/EnvSize3.h"
#include "blocklayout/Size3D.h"
#include "draw2d/OutputDevice.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/CDC.h"
#include "platform/GdiObjects.h"

namespace {

P3 DrawnMidpoint(const P3& a, const P3& b)
{
    // Gives the centre of the segment; for (0, 0, 0) and (4, 0, 0) that is (2, 0, 0).
    return (a + b) * 0.5;
}

// Whether the view of the eye shows a dimension with these flags at p:
// the plan view by the plan flag, the side and front views by their flags
// on their half of the eye's centre, every other view always.
bool ViewShows(const EyeM& eye, const P3& p, int plan, int front, int side)
{
    // The boundary belongs to both halves: a point exactly on the centre passes for 'l' and 'r'
    // alike, and for 'f' and 'c'.
    const P3& t = eye.m_center;
    switch (eye.m_code) {
    case 'n': return plan != 0;
    case 'l': return side != 0 && p.x <= t.x;
    case 'r': return side != 0 && p.x >= t.x;
    case 'f': return front != 0 && p.y <= t.y;
    case 'c': return front != 0 && p.y >= t.y;
    default: return true;
    }
}

} // namespace

Parts Size3D::MakeTextGeometry() const
{
    EnvSize3& env = TheEnvSize3();
    Parts text;
    text.AddTextH(m_textPos, m_text, env.TextWidth(), env.TextHeight(), 0, 0, L"", 0);
    return text;
}

Parts Size3D::MakeDisplayGeometry() const
{
    Parts geometry;
    geometry.AddLine(m_point1, m_point2);
    geometry.AddPoint(m_textPos);
    geometry += MakeTextGeometry();
    return geometry;
}

void Size3D::EnsureDisplayGeometry()
{
    // A vertex count of zero means not built yet. Geometry that exists is kept as it is, so
    // m_geometry has to be emptied before changed points or text show up.
    if (m_geometry.GetVertexCount() != 0)
        return;
    Parts built = MakeDisplayGeometry();
    m_geometry.MoveFrom(built);
}

int Size3D::Draw(CDC* dc, const EyeM& eye, const Map2D& map, int a, int b, int c)
{
    // The text position alone decides the visibility, and a hidden dimension returns 1 just like a
    // drawn one.
    if (!ViewShows(eye, m_textPos, m_plan, m_front, m_side))
        return 1;
    EnsureDisplayGeometry();
    // The switches are set before each drawing because the geometry is kept between calls; b
    // governs faces and texts together.
    m_geometry.m_draw[Parts::kDrawText0] = a;
    m_geometry.m_draw[Parts::kDrawFaces] = b;
    m_geometry.m_draw[Parts::kDrawTexts] = b;
    m_geometry.m_draw[Parts::kDrawPoints] = c;
    const COLORREF colour = ColorForOutput(dc, GetRGB());
    const COLORREF previousText = dc->SetTextColor(colour);
    CPen pen(PS_SOLID, 1, colour);
    CPen* previousPen = dc->SelectObject(&pen);
    m_geometry.DrawDC(dc, eye, map, -1);
    // The old pen has to go back before the local pen is destroyed at the end of the scope, as GDI
    // must not lose an object still selected into the device context.
    dc->SelectObject(previousPen);
    dc->SetTextColor(previousText);
    return 1;
}

Parts S3Para::MakeDisplayGeometry() const
{
    Parts geometry = Size3D::MakeDisplayGeometry();
    // h leads from the middle of the measured segment to the text. With points (0, 0, 0) and (4,
    // 0, 0) and the text at (2, 3, 0), h is (0, 3, 0), and the shifted line runs from (0, 3, 0) to
    // (4, 3, 0) through the text position.
    const P3 h = m_textPos - DrawnMidpoint(m_point1, m_point2);
    geometry.AddLine(m_point1, m_point1 + h);
    geometry.AddLine(m_point2, m_point2 + h);
    geometry.AddLine(m_point1 + h, m_point2 + h);
    return geometry;
}

int S3Site::Draw(CDC* dc, const EyeM& eye, const Map2D& map, int a, int b, int c)
{
    const int code = eye.m_code;
    // Views other than the plan and the four elevations depend on m_external, which the base class
    // drawing does not look at.
    const int flag = code == 'c' || code == 'f' ? m_front : code == 'l' || code == 'r' ? m_side : code == 'n' ? m_plan
                                                                                                       : m_external;
    if (!flag)
        return 1;
    // The elevations need no further test here, since ViewShows picks the half in the base class.
    if (code == 'l' || code == 'r' || code == 'f' || code == 'c')
        return Size3D::Draw(dc, eye, map, a, b, c);
    const P3& t = eye.m_center;
    const P3& p = m_textPos;
    bool shown;
    if (code == 'n') {
        shown = p.x >= 0 && p.y <= t.y;
    } else {
        // The side of the site the eye looks from.
        const P3& e = eye.m_pos;
        // A raised text is judged by x alone, one at z = 0 by x and y. With the eye at (5, -5),
        // the centre at (10, 8) and the text at (0, 8, 0), both tests hold and it is drawn; at z =
        // 3 it would need x >= 10 and stays hidden.
        if (p.z != 0)
            shown = e.x <= 0 ? p.x <= t.x : p.x >= t.x;
        else
            shown = (e.x <= 0 ? p.x <= t.x : p.x >= 0) && (e.y <= 0 ? p.y <= t.y : p.y >= 0);
    }
    return shown ? Size3D::Draw(dc, eye, map, a, b, c) : 1;
}

Parts S3Mark::MakeDisplayGeometry() const
{
    Parts geometry;
    geometry.AddLine(DrawnMidpoint(m_point1, m_point2), m_textPos);
    geometry += MakeTextGeometry();
    return geometry;
}
