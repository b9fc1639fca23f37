// The drawing of a placed pattern: the OpenGL slots (a pattern model's own,
// or the legacy arrays switched by "BAPat\DrawFlags"), the body layer into
// a device context, the off-screen rendering and the pattern's picture.
#include <algorithm>
#include <vector>

#include "draw2d/MetaFile.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "gl/OpGL.h"
#include "image/ImageAlpha.h"
#include "pattern/BAPat.h"
#include "pattern/PatternGL.h"
#include "platform/CDC.h"
#include "platform/GL.h"
#include "platform/MessageBox.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

// The four line groups of the legacy edges by display character.
enum EdgeGroup { kGroupA, kGroupH, kGroupW, kGroupOther, kGroups };

// The tests run in this order and the first match wins, so each edge lands in exactly one group.
EdgeGroup GroupOf(const PatEdge& e)
{
    return e.IsA() ? kGroupA : e.IsH() ? kGroupH : e.IsW() ? kGroupW : kGroupOther;
}

} // namespace

// For a legacy pattern the six slots go to DrawPatternScene as callbacks. They capture the
// arguments by reference and so are valid only during this call. The slots are virtual, so an
// override in a derived class is the one that runs.
int BAPat::DrawGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawGL(gl, eye, view);
    const PatDrawFlags flags = BAPatDrawFlags();
    gl.ClearBack(nullptr);
    DrawPatternScene(gl, eye, GetBox(), flags.lighting != 0,
                     {[&] { DrawFacesGL(gl, eye, view); }, [&] { DrawJointsGL(gl, eye, view); },
                      [&] { DrawLinesGL(gl, eye, view); }, [&] { DrawSizesGL(gl, eye, view); },
                      [&] { DrawVertsGL(gl, eye, view); }, [&] { DrawExtraGL(gl, eye, view); }});
    return 1;
}

int BAPat::Draw(CDC* dc, const EyeM* eye, const Map2D* map)
{
    if (!dc || !eye || !map)
        return 1;
    // No vertices means the layer was not built yet or was emptied by a change of placement;
    // GetParts fills it before it is drawn.
    if (GetPlacedLayer(kBody).GetVertexCount() == 0)
        GetParts();
    GetPlacedLayer(kBody).DrawDC(dc, *eye, *map, 0);
    return 1;
}

int BAPat::DrawFacesGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawFacesGL(gl, eye, view);
    const PatDrawFlags flags = BAPatDrawFlags();
    if (!flags.faceA)
        return 1;
    glColor3d(0.7, 0.7, 0.7);
    gl.SetPaletteColor(7);
    // This way bypasses the cached layer: the points of each face are fetched and tessellated on
    // every call, and a face without points is skipped. The other way draws the placed layer and
    // builds it only when it is empty.
    if (flags.faceTess) {
        PatTess tess;
        P3A points;
        for (int i = 0; i < GetFaceCount(); ++i)
            if (GetFacePoints(i, points))
                tess.Polygon(points);
        return 1;
    }
    if (GetPlacedLayer(kFaceEdge).GetVertexCount() == 0)
        GetEdgeParts(true);
    GetPlacedLayer(kFaceEdge).DrawGL(gl, view, 0);
    return 1;
}

// Takes the outline of each joint's face, cuts it into triangles and gathers them in one temporary
// part, which is drawn once at the end. Nothing is cached, so the division is repeated on every
// call.
int BAPat::DrawJointsGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawJointsGL(gl, eye, view);
    if (!BAPatDrawFlags().mejiA)
        return 1;
    Parts part;
    P3A points, piece;
    for (int i = 0; i < Legacy->Joints.GetCount(); ++i) {
        if (!GetFaceOutline(Legacy->Joints.GetFaceIndex(i), points) || points.GetSize() < 3)
            continue;
        Pgon polygon(points);
        // Must come before Divide: it may reorder the points and rebuild the polygon, and the
        // pieces are taken from that polygon.
        StartAfterBridge(points, polygon);
        polygon.Divide(Pgon::kTriangles);
        for (int k = 0; k < polygon.GetPieceCount(); ++k) {
            if (!polygon.GetPiece(k, piece) || piece.GetSize() != 3)
                continue;
            // Both windings, so that the joint shows from either side.
            part.AddFace(piece, 0);
            P3A back;
            for (int j : {0, 2, 1})
                back.Add(piece.GetAt(j));
            part.AddFace(back, 0);
        }
    }
    gl.SetPaletteColor(10);
    part.DrawGL(gl, view, 0);
    return 1;
}

// First sorts the line pieces of all edges into four parts, then draws each part with its own
// colour and stipple, so the GL state changes once per group and not once per edge. A width of 0
// switches the whole slot off.
int BAPat::DrawLinesGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawLinesGL(gl, eye, view);
    const PatDrawFlags f = BAPatDrawFlags();
    const float width = EdgeLineWidth(f);
    if (width == 0)
        return 1;
    glLineWidth(width);
    SetLineSmooth(f);
    // With lighting off the lines show the current colour itself, not one shaded by normals.
    glDisable(GL_LIGHTING);
    if (f.faceTess)
        glColor3d(1, 0.8, 0.8);
    else
        glColor3d(1, 1, 1);
    Parts groups[kGroups];
    std::vector<P3> points(kPatEdgePoints);
    for (int i = 0; i < Legacy->Edges.GetCount(); ++i) {
        int n = 0;
        if (!Legacy->EdgePointsOf(n, points.data(), kPatEdgePoints, i))
            continue;
        Parts& group = groups[GroupOf(Legacy->Edges.GetAt(i))];
        for (int k = 0; k + 1 < n; k += 2)
            group.AddLine(points[size_t(k)], points[size_t(k + 1)]);
    }
    glLineWidth(2);
    if (f.lineA) {
        gl.SetPaletteColor(7);
        groups[kGroupA].DrawLinesGL(gl, view, 0);
    }
    const struct {
        EdgeGroup group;
        int on, palette;
        unsigned short stipple;
    } stippled[3] = {{kGroupH, f.lineH, 13, 0x0F0F}, {kGroupW, f.lineW, 3, 0x2727}, {kGroupOther, f.lineN, 9, 0x3333}};
    for (const auto& s : stippled) {
        if (!s.on)
            continue;
        SetStipple(gl, s.palette, s.stipple);
        groups[s.group].DrawLinesGL(gl, view, 0);
        // Stippling is GL state that persists, so it is switched off after each group; otherwise
        // it would carry over to lines drawn later.
        glDisable(GL_LINE_STIPPLE);
    }
    glLineWidth(1);
    glDisable(GL_LINE_STIPPLE);
    return 1;
}

int BAPat::DrawSizesGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawSizesGL(gl, eye, view);
    if (!BAPatDrawFlags().sizPA)
        return 1;
    // The diagonal of the box sets the scale: at 500, DrawSizeLine gets 50, so the value grows
    // with the pattern.
    const double d = BoxDiagonal(GetBox());
    const SizeLineColours colours{P3(0.5, 1, 1), P3(0.5, 0.5, 1), -1, -1};
    P3 s, e;
    CString name;
    // There is no count here: the first index for which GetSizeLine returns false ends the loop.
    for (int i = 0; GetSizeLine(i, s, e, name); ++i)
        DrawSizeLine(gl, s, e, name, d / 10, false, colours);
    return 1;
}

int BAPat::DrawVertsGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawVertsGL(gl, eye, view);
    if (!BAPatDrawFlags().vertA)
        return 1;
    const double d = BoxDiagonal(GetBox());
    const PointColours colours{P3(1, 0, 0), P3(1, 1, 0), -1, -1};
    for (size_t i = 0; i < Legacy->Points.Points.size(); ++i)
        DrawNumberedPoint(gl, int(i), Legacy->Points.Points[i], d / 20, colours);
    return 1;
}

int BAPat::DrawExtraGL(OpGL& gl, const EyeV& eye, int view)
{
    if (IsMaPat())
        return PatM->DrawExtraGL(gl, eye, view);
    // A legacy pattern has nothing extra to draw, but the slot must exist because DrawGL passes it
    // along with the others.
    return 1;
}

CSize BAPat::ImageSize(int size)
{
    CSize side(size, size);
    if (size < 50) {
        const CPoint setting = Env(KAVO_ProfileName()).GetPointXY(L"BAPat", L"EMFImageSize", CPoint(600, 600));
        side = CSize(setting.x, setting.y);
    }
    // The floor matters for the setting, which may be small, zero or negative: 10 x 600 becomes 16
    // x 600. A size of 50 or more is never changed by it.
    return CSize(std::max(16, int(side.cx)), std::max(16, int(side.cy)));
}

// The memory context has to exist before any GL call, and it is released only after the picture
// was copied into target. The view and eye are set from GetBox, so the box must already be known;
// MakeImage calls GetParts first for that reason.
int BAPat::DrawOffScreen(CDC* target, const EyeM& eye, const CRect& rect, COLORREF background)
{
    OpGL gl;
    if (!gl.InitMemDC(rect.Width(), rect.Height()))
        return 0;
    const BYTE rgb[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    gl.ClearBack(rgb);
    // The scene is rendered at the origin of the memory picture; the offset of rect is applied
    // only when copying.
    const CRect picture(0, 0, rect.Width(), rect.Height());
    gl.SetView(eye, GetBox(), picture, 1.0);
    gl.SetEye(eye, GetBox());
    gl.SetLight(&eye.m_pos);
    glShadeModel(GL_SMOOTH);
    DrawGL(gl, eye, 0);
    const int drawn = gl.Draw(target, rect.left, rect.top, rect.right, rect.bottom);
    gl.TermMemDC();
    return drawn;
}

bool BAPat::MakeImage(const wchar_t* path, int kind, int size)
{
    const CSize side = ImageSize(size);
    const CRect rect(0, 0, side.cx, side.cy);
    MetaFile picture(0);
    if (!picture.Create(AfxGetMainWnd(), &rect, path))
        return false;
    CDC* dc = picture.GetDC();
    GetParts();
    const Box3 box = GetBox();
    const double d = BoxDiagonal(box);
    // The eye looks at the middle of the box. For a diagonal of 100 it stands at (700, -1000,
    // 600), so its distance grows with the pattern.
    const EyeM eye = EyeM::EyeM_Pos(P3(7 * d, -10 * d, 6 * d), 'P', (box.min + box.max) * 0.5);
    Box2 projected;
    // The projected box is mapped to the picture rectangle, which fits the drawing to the picture
    // whatever the pattern's size.
    eye.ProjectBox(box.min, box.max, projected);
    Map2D map;
    map.SetRects(rect, projected);
    dc->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    if (kind == 2) {
        ImageAlpha alpha(rect);
        if (alpha.Prepare()) {
            const CRect inside(0, 0, alpha.GetWidth(), alpha.GetHeight());
            // The same scene is drawn over grey and over white. A pixel that differs between the
            // two lets the background through, while an equal one belongs to the pattern. Both
            // calls therefore need the same eye and rectangle.
            DrawOffScreen(alpha.GetDCGrey(), eye, inside, 0x808080);
            DrawOffScreen(alpha.GetDCWhite(), eye, inside, 0xFFFFFF);
            DrawImageToDC(dc, rect, alpha.GetDIB());
        }
    } else {
        Draw(dc, &eye, &map);
    }
    picture.Close();
    return true;
}
