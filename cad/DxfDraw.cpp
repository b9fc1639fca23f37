// DXF entities drawn on a device context through an eye and a 2D mapping:
// lines, points with a thickness, circles, arcs, 3D faces and texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "cad/Dxf.h"
#include "draw2d/TempObjects.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"

namespace {

// Turns the stored drawing into pen strokes and text output. Dxf::Draw hands its entities to
// DrawLists, which goes through them kind by kind and calls DrawView on each element. There a
// point passes through the eye's projection and then the mapping to pixels. Strokes are joined
// through the device context's current position, so the order of MoveTo and LineTo calls matters.
// A non-zero keepPen leaves the caller's pen and text colour in force. Several of the methods only
// return true and put nothing on the device.
constexpr double kPi = 3.141592653589793;
// CreateFont's clip precision that turns the clipping with the text.
constexpr BYTE kClipLhAngles = 16;

// A double truncated toward zero into the int range; NaN gives 0.
int TruncInt(double v)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined: 1e12 becomes 2147483647 and -2.7 becomes -2. NaN is caught first, since no clamp
    // bounds it.
    return std::isnan(v) ? 0 : int(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// A device context seen through an eye and a mapping: world points become
// device pixels.
class DxfCanvas {
public:
    DxfCanvas(CDC* dc, const EyeM& eye, const Map2D& map) : m_dc(dc), m_eye(eye), m_map(map) {}

    POINT At(const P3& p) const
    {
        const P2 v = m_eye.ProjectPoint(p.x, p.y, p.z);
        return m_map.ToDevice(v.x, v.y);
    }
    void MoveTo(const P3& p) const { m_dc->MoveTo(At(p)); }
    void LineTo(const P3& p) const { m_dc->LineTo(At(p)); }

private:
    CDC* m_dc;
    const EyeM& m_eye;
    const Map2D& m_map;
};

// The entity's pen selected for the time of one draw unless keepPen.
class EntityPen {
public:
    EntityPen(CDC* dc, int keepPen, COLORREF color)
    {
        // With keepPen set, m_pen stays null and the lines take the pen already in the device
        // context. Callers hold the EntityPen in a named local, since a temporary would be gone
        // before the first line.
        if (!keepPen)
            m_pen = std::make_unique<TempPen>(dc, MakeLogPen(PS_SOLID, 1, color));
    }

private:
    std::unique_ptr<TempPen> m_pen;
};

} // namespace

// ---- Entities ----

bool DxfCommon::Draw(CDC*) const
{
    return true;
}

bool DxfPoint::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert&) const
{
    // A point without thickness has no stroke to draw. With thickness 5 and extrusion (0, 0, 1),
    // the point (1, 2, 0) becomes a line to (1, 2, 5).
    if (m_thickness == 0)
        return true;
    const DxfCanvas canvas(dc, eye, map);
    const EntityPen pen(dc, keepPen, GetColor());
    canvas.MoveTo(m_point);
    canvas.LineTo(m_point + m_extrusion * m_thickness);
    return true;
}

bool DxfLine::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const
{
    const DxfCanvas canvas(dc, eye, map);
    const EntityPen pen(dc, keepPen, GetColor());
    const P3 start = transform.TransformPoint(m_start);
    canvas.MoveTo(start);
    canvas.LineTo(transform.TransformPoint(m_end));
    // Going on from the end point, three more strokes outline a wall: up at the end, back along
    // the top, down to the start.
    if (m_thickness != 0) {
        // The raised corners are not transformed, as in AddToParts.
        const P3 up = m_extrusion * m_thickness;
        canvas.LineTo(m_end + up);
        canvas.LineTo(m_start + up);
        canvas.LineTo(start);
    }
    return true;
}

bool DxfSolid::DrawView(CDC*, const EyeM&, const Map2D&, int, const DxfInsert&) const
{
    return true;
}

bool Dxf3dface::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const
{
    const DxfCanvas canvas(dc, eye, map);
    const EntityPen pen(dc, keepPen, GetColor());
    const P3 first = transform.TransformPoint(m_start);
    canvas.MoveTo(first);
    for (const P3& p : {m_end, m_third, m_fourth})
        canvas.LineTo(transform.TransformPoint(p));
    canvas.LineTo(first);
    return true;
}

void DxfCircle::DrawSamples(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const Degrees& degrees,
                            bool close) const
{
    std::array<P3, 36> ring, top;
    Samples(degrees, ring, top);
    const DxfCanvas canvas(dc, eye, map);
    const EntityPen pen(dc, keepPen, GetColor());
    canvas.MoveTo(ring[0]);
    // With a thickness, the pass for i = 2 draws ring[1] to ring[2], up to top[2], back to top[1],
    // and then moves to ring[2]. That last move is needed because the next pass and the closing
    // stroke start from the current position.
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i > 0)
            canvas.LineTo(ring[i]);
        if (m_thickness == 0)
            continue;
        canvas.LineTo(top[i]);
        if (i > 0)
            canvas.LineTo(top[i - 1]);
        canvas.MoveTo(ring[i]);
    }
    // An arc stops here with 35 chords for its 36 samples. A circle adds the chord from the last
    // sample to the first, and with a thickness the same one above.
    if (!close)
        return;
    canvas.LineTo(ring[0]);
    if (m_thickness != 0) {
        canvas.MoveTo(top.back());
        canvas.LineTo(top[0]);
    }
}

bool DxfCircle::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert&) const
{
    DrawSamples(dc, eye, map, keepPen, RingDegrees(), true);
    return true;
}

bool DxfArc::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert&) const
{
    DrawSamples(dc, eye, map, keepPen, SampleDegrees(), false);
    return true;
}

bool DxfText::DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const
{
    // The text height in device pixels: 2 units at a scale of 10 give a font 20 high, and an
    // m_xScale of 0.5 then a width of 10.
    const double h = m_height * map.m_scale;
    CFont font;
    // Weight 100 asks for the face's lightest weight; character set 128
    // without a face name is the Japanese face.
    font.CreateFont(TruncInt(h), TruncInt(m_xScale * h), TruncInt(m_rotation * 10), TruncInt(m_oblique * 10), 100,
                    FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, kClipLhAngles, 0, 0, L"");
    // The previous font is kept so that it can be selected back before the local font is
    // destroyed; GDI fonts must not be deleted while selected.
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColor = keepPen ? 0 : dc->SetTextColor(GetColor());
    dc->SetBkMode(TRANSPARENT);
    const P3 insertion = transform.TransformPoint(m_start);
    const P2 at = eye.ProjectPoint(insertion.x, insertion.y, insertion.z);
    // By default TextOut places the upper left of the text, while the insertion point is its foot.
    // So the point goes up by m_height and turns about the foot with the text: at rotation 0, foot
    // (10, 20) and height 3 give (10, 23).
    const P2 origin = at.Rotate(P2{at.x, at.y + m_height}, m_rotation * kPi / 180);
    const POINT p = map.ToDevice(origin.x, origin.y);
    dc->TextOut(p.x, p.y, m_text.c_str(), int(std::min<size_t>(m_text.size(), INT32_MAX)));
    if (oldFont)
        dc->SelectObject(oldFont);
    if (!keepPen)
        dc->SetTextColor(oldColor);
    return true;
}

bool DxfPolyline::DrawView(CDC*, const EyeM&, const Map2D&, int, const DxfInsert&) const
{
    return true;
}

bool DxfVertex::DrawSimple(CDC*, const EyeM&, const Map2D&) const
{
    return true;
}

bool DxfSeqend::DrawSimple(CDC*, const EyeM&, const Map2D&) const
{
    return true;
}

bool DxfEndblk::DrawSimple(CDC*, const EyeM&, const Map2D&) const
{
    return true;
}

bool DxfInsert::DrawBlock(CDC*, const EyeM&, const Map2D&, int, const DxfBlocks&) const
{
    return true;
}

// ---- Lists and document ----

bool DxfTCommon::Draw(CDC*) const
{
    return true;
}

bool DxfTable::Draw(CDC* dc) const
{
    const auto walk = [dc](const auto& list) {
        for (const DxfTCommon& e : list)
            e.Draw(dc);
    };
    walk(m_appids);
    walk(m_dimstyles);
    walk(m_ltypes);
    walk(m_layers);
    walk(m_styles);
    walk(m_ucss);
    walk(m_views);
    walk(m_vports);
    return true;
}

bool DxfTables::Draw(CDC* dc) const
{
    for (const DxfTable& t : m_tables)
        t.Draw(dc);
    return true;
}

void DxfEntities::DrawLists(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks,
                            const DxfInsert& transform) const
{
    const auto draw = [&](const auto& list) {
        for (const auto& e : list)
            e.DrawView(dc, eye, map, keepPen, transform);
    };
    // The order of the lists is the painting order, so later kinds cover earlier ones whatever
    // their order in the file. Inserts come last and get the blocks instead of the transform.
    draw(m_lines);
    draw(m_points);
    draw(m_circles);
    draw(m_arcs);
    draw(m_solids);
    draw(m_texts);
    draw(m_polylines);
    draw(m_3dfaces);
    for (const DxfInsert& e : m_inserts)
        e.DrawBlock(dc, eye, map, keepPen, blocks);
}

bool DxfEntities::Draw(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks) const
{
    DrawLists(dc, eye, map, keepPen, blocks, DxfInsert());
    return true;
}

bool DxfBlock::DrawEntities(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks,
                            const DxfInsert& transform) const
{
    DrawLists(dc, eye, map, keepPen, blocks, transform);
    m_end.DrawSimple(dc, eye, map);
    return true;
}

bool DxfBlock::Draw(CDC*) const
{
    return true;
}

bool DxfBlocks::DrawBlocks(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen) const
{
    const DxfInsert identity;
    for (const DxfBlock& b : m_blocks)
        b.DrawEntities(dc, eye, map, keepPen, *this, identity);
    return true;
}

bool DxfBlocks::Draw(CDC*) const
{
    return true;
}

bool Dxf::Draw(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen) const
{
    m_tables.Draw(dc);
    // This puts nothing on the device; the blocks matter here as an argument for the entities'
    // inserts. DrawBlocks, which draws the contents of each block untransformed, is a separate
    // call.
    m_blocks.Draw(dc);
    return m_entities.Draw(dc, eye, map, keepPen, m_blocks);
}
