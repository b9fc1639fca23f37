// The drawing of a pattern: its OpenGL scene (faces, joints, edges, size
// lines, reference vertices and component parts, switched by
// "MaPat\DrawFlags") and its drawing into a device context.
#include <algorithm>
#include <memory>
#include <utility>

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "gl/OpGL.h"
#include "pattern/DisplayPieces.h"
#include "pattern/MaPat.h"
#include "pattern/PatternGL.h"
#include "platform/CDC.h"
#include "platform/GL.h"

namespace {

// Every piece of the polygon as one GL polygon with the polygon's normal.
void DrawPieces(Pgon& polygon)
{
    // One normal serves every piece, so a face cut into several pieces is still lit as a single
    // flat surface.
    const P3 n = polygon.GetNormal();
    P3A piece;
    for (int k = 0; k < polygon.GetPieceCount(); ++k) {
        polygon.GetPiece(k, piece);
        // OpenGL defines GL_POLYGON only for convex outlines, so the polygon has to be divided
        // into convex pieces before it comes here.
        glBegin(GL_POLYGON);
        glNormal3d(n.x, n.y, n.z);
        for (int j = 0; j < piece.GetSize(); ++j) {
            const P3 p = piece.GetAt(j);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
}

// Each piece is closed as a loop of its own, so the cuts inside a face show as well as its border,
// and a side shared by two pieces is drawn twice.
void DrawPieceOutlines(Pgon& polygon)
{
    P3A piece;
    for (int k = 0; k < polygon.GetPieceCount(); ++k) {
        polygon.GetPiece(k, piece);
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j < piece.GetSize(); ++j) {
            const P3 p = piece.GetAt(j);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
}

// Each face's convex polygon: divided anew (the straightforward form), or
// from the cache, which is built once when empty.
template <typename Draw> void ForEachFacePolygon(MaPat& pattern, PgonA& cache, bool anew, Draw draw)
{
    // This branch neither reads nor fills the cache; a face whose points cannot be fetched is left
    // out.
    if (anew) {
        P3A points;
        for (int i = 0; i < pattern.GetFaceCount(); ++i)
            if (pattern.GetFacePoints(i, points)) {
                Pgon polygon = ConvexFacePolygon(points);
                draw(polygon);
            }
        return;
    }
    // The cache passed in has to be the pattern's own, because MakeFacePolygons is given no
    // target. Changed faces show up here only after the cache has been emptied.
    if (cache.GetSize() == 0)
        pattern.MakeFacePolygons();
    for (int i = 0; i < cache.GetSize(); ++i)
        draw(cache.At(i));
}

// The layer drawers pass m_referenceForm, so only the straightforward form flushes at the end of a
// layer.
void FlushIf(bool each)
{
    if (each)
        glFlush();
}

// The style of one edge line: palette colour and stipple (0 solid).
struct LineStyle {
    int palette = 0;
    unsigned short stipple = 0;
    bool operator==(const LineStyle&) const = default;
};

// A solid style sets the colour alone and relies on stippling being off already. LineRuns::End and
// DrawStyledLine keep that true by disabling it after each run or line.
void ApplyStyle(OpGL& gl, const LineStyle& style)
{
    if (style.stipple)
        SetStipple(gl, style.palette, style.stipple);
    else
        gl.SetPaletteColor(style.palette);
}

// Segments sent in runs of one style, one GL_LINES each: the stipple
// starts anew at every segment of a run as it does for a line of its own.
class LineRuns {
public:
    explicit LineRuns(OpGL& gl) : m_gl(gl) {}
    ~LineRuns() { End(); }
    void Add(const LineStyle& style, const P3& a, const P3& b)
    {
        // Only neighbouring segments of equal style share a run, as the drawing order is kept:
        // styles h, h, w, h give three runs, not two.
        if (!m_open || !(style == m_style)) {
            // The open run has to be closed before the style changes, since OpenGL does not accept
            // line stipple changes between glBegin and glEnd.
            End();
            ApplyStyle(m_gl, style);
            m_style = style;
            m_open = true;
            glBegin(GL_LINES);
        }
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    void End()
    {
        // Makes a second call harmless, so a caller may end the runs early and the destructor can
        // still call End.
        if (!m_open)
            return;
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        m_open = false;
    }

private:
    OpGL& m_gl;
    LineStyle m_style;
    bool m_open = false;
};

// One line with its own style calls, stippling off after it.
void DrawStyledLine(OpGL& gl, const LineStyle& style, bool restyle, const P3& a, const P3& b)
{
    // Without restyle the line takes whatever colour the last palette call left, which DrawLinesGL
    // tracks in its variable current.
    if (restyle)
        ApplyStyle(gl, style);
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

// The style of an edge other than 'N' drawn after the current colour, or
// false when its switch hides it. restyle: the edge sets its own style.
bool EdgeStyle(char c, const PatDrawFlags& f, int current, LineStyle& style, bool& restyle)
{
    restyle = true;
    switch (c) {
    case 'h': style = {13, 0x0F0F}; return f.lineH != 0;
    case 'w': style = {3, 0x2727}; return f.lineW != 0;
    case 'e': style = {9, 0x3333}; return f.lineN != 0;
    case 'l': style = {12, 0}; return f.lineA != 0;
    case 'a': style = {11, 0x3333}; return f.lineN != 0;
    // Any other kind has no switch: it is shown solid, in the colour of the edge drawn before it.
    default: style = {current, 0}; restyle = false; return true;
    }
}

bool HasNoExtent(const Box3& box)
{
    // Only a box that is zero along all three axes counts; a flat pattern of 100 by 50 by 0 still
    // has an extent.
    const P3 d = box.max - box.min;
    return d.x == 0 && d.y == 0 && d.z == 0;
}

P3 TextColour(int axis)
{
    return axis == 0 ? P3(1, 0.5, 0.5) : axis == 1 ? P3(0.5, 1, 0.5) : P3(0.5, 0.5, 1);
}

} // namespace

int MaPat::DrawGL(OpGL& gl, const EyeV& eye, int view)
{
    const PatDrawFlags flags = MaPatDrawFlags();
    Relink();
    gl.ClearBack(nullptr);
    Box3 box = GetBox();
    // Without an extent there is nothing to fit the scene to, so the extent of the lines is used
    // instead.
    if (HasNoExtent(box))
        box = GetLineExtent();
    // The layers are handed over as callbacks that capture this call's arguments by reference, so
    // they must not be kept after it returns.
    DrawPatternScene(gl, eye, box, flags.lighting != 0,
                     {[&] { DrawFacesGL(gl, eye, view); }, [&] { DrawJointsGL(gl, eye, view); },
                      [&] { DrawLinesGL(gl, eye, view); }, [&] { DrawSizesGL(gl, eye, view); },
                      [&] { DrawVertsGL(gl, eye, view); }, [&] { DrawExtraGL(gl, eye, view); }});
    // The component parts are built on the first drawing and then reused; they are made only while
    // both part lists are empty. Draw applies the same test, so whichever runs first fills them
    // for both.
    if (m_partsA->GetSize() == 0 && m_parts1->GetVertexCount() == 0)
        MakePartsA();
    m_partsA->MakeDisplayData2(gl, view, 0);
    return 1;
}

int MaPat::DrawGLReference(OpGL& gl, const EyeV& eye, int view)
{
    // The layer drawers read this flag while DrawGL runs. It makes them divide faces anew, use a
    // tessellator per face, send each edge in its own glBegin block and flush after each layer. It
    // has to be cleared afterwards, or later DrawGL calls would draw that way too.
    m_referenceForm = true;
    DrawGL(gl, eye, view);
    m_referenceForm = false;
    return 1;
}

int MaPat::Draw(CDC* dc, const EyeM* eye, const Map2D* map)
{
    // A missing argument is not reported: nothing is drawn and the result is 1, as after a full
    // drawing.
    if (!dc || !eye || !map)
        return 1;
    if (m_partsA->GetSize() == 0 && m_parts1->GetVertexCount() == 0)
        MakePartsA();
    m_partsA->MakeDisplayData(dc, *eye, *map);
    if (m_parts->GetVertexCount() == 0)
        GetDisplayParts();
    m_parts->DrawDC(dc, *eye, *map, 0);
    return 1;
}

int MaPat::DrawFacesGL(OpGL& gl, const EyeV&, int)
{
    const PatDrawFlags flags = MaPatDrawFlags();
    if (!flags.faceA)
        return 1;
    glColor3d(0.7, 0.7, 0.7);
    gl.SetPaletteColor(7);
    if (flags.faceTess) {
        // The straightforward form makes a tessellator for every face.
        std::unique_ptr<PatTess> shared = m_referenceForm ? nullptr : std::make_unique<PatTess>();
        P3A points;
        for (int i = 0; i < GetFaceCount(); ++i) {
            if (!GetFacePoints(i, points))
                continue;
            // The shared tessellator is null exactly in the straightforward form, so this test
            // also picks the form.
            if (shared) {
                shared->Polygon(points);
            } else {
                PatTess own;
                own.Polygon(points);
            }
        }
    } else {
        ForEachFacePolygon(*this, m_pgons, m_referenceForm, DrawPieces);
    }
    FlushIf(m_referenceForm);
    return 1;
}

int MaPat::DrawJointsGL(OpGL& gl, const EyeV&, int)
{
    if (!MaPatDrawFlags().mejiA)
        return 1;
    gl.SetPaletteColor(10);
    P3A points;
    for (int i = 0; i < GetMejiCount(); ++i) {
        const MaMeji* joint = GetMeji(i);
        for (int k = 0; joint && k < joint->GetFaceCount(); ++k) {
            if (!GetFacePoints(joint->GetFace(k), points))
                continue;
            // The loop is cut before the polygon is made, so the division into convex pieces works
            // on the shortened point list. Joint faces are divided at each drawing and do not use
            // the m_pgons cache.
            CutAtRepeatedStart(points);
            Pgon polygon(points);
            polygon.Divide(Pgon::kKeepConvex);
            DrawPieces(polygon);
        }
    }
    FlushIf(m_referenceForm);
    return 1;
}

int MaPat::DrawLinesGL(OpGL& gl, const EyeV&, int)
{
    const PatDrawFlags f = MaPatDrawFlags();
    const float width = EdgeLineWidth(f);
    // Width 0 switches off the whole layer, including the edges drawn further down at the fixed
    // width 2.
    if (width == 0)
        return 1;
    glLineWidth(width);
    SetLineSmooth(f);
    int current = 8;
    if (f.faceTess) {
        glColor3d(1, 0.8, 0.8);
        current = 6;
    } else {
        if (f.faceEdge) {
            glColor3d(0.8, 0.8, 0.6);
            SetStipple(gl, 10, 0xF0F0);
            ForEachFacePolygon(*this, m_pgons, m_referenceForm, DrawPieceOutlines);
        }
        glColor3d(1, 1, 1);
    }
    // The face outlines above may have left palette colour 10 and a stipple behind. Both are reset
    // here, because the 'N' edges of the straightforward form are drawn without any style call of
    // their own.
    gl.SetPaletteColor(current);
    glDisable(GL_LINE_STIPPLE);

    // The 'N' edges at the width chosen, start to end.
    const auto ends = [this](const MaEdge& e, P3& a, P3& b) {
        // An edge naming a vertex that does not exist is skipped by both loops below.
        const MaVert* s = GetVert(e.GetStart());
        const MaVert* t = GetVert(e.GetEnd());
        if (!s || !t)
            return false;
        a = s->GetPosition();
        b = t->GetPosition();
        return true;
    };
    {
        // The inner block matters: leaving it destroys runs and so ends the last GL_LINES, which
        // has to happen before glLineWidth is called.
        LineRuns runs(gl);
        P3 a, b;
        for (int i = 0; i < GetEdgeCount(); ++i) {
            const MaEdge* e = GetEdge(i);
            if (!e || !e->IsN() || !ends(*e, a, b))
                continue;
            if (m_referenceForm)
                DrawStyledLine(gl, {current, 0}, false, a, b);
            else
                runs.Add({current, 0}, a, b);
        }
    }

    // Every other shown edge at width 2 in its kind's style, from the
    // lower vertex number to the higher.
    glLineWidth(2);
    LineRuns runs(gl);
    P3 a, b;
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const MaEdge* e = GetEdge(i);
        LineStyle style;
        bool restyle = false;
        if (!e || e->IsN() || !EdgeStyle(e->GetDispChar(), f, current, style, restyle) || !ends(*e, a, b))
            continue;
        // An edge from 7 to 3 is drawn from 3 to 7, so its dashes start at the same end whichever
        // way the edge is stored.
        if (e->GetStart() > e->GetEnd())
            std::swap(a, b);
        // Carries the colour on to later edges without a style of their own: after a shown 'h'
        // edge they are drawn in 13. A hidden edge never gets here and leaves the colour alone.
        current = style.palette;
        if (m_referenceForm)
            DrawStyledLine(gl, style, restyle, a, b);
        else
            runs.Add(style, a, b);
    }
    // Closes the last run now, as glFlush is not allowed between glBegin and glEnd and the
    // destructor would run only after it.
    runs.End();
    FlushIf(m_referenceForm);
    return 1;
}

int MaPat::DrawSizesGL(OpGL& gl, const EyeV&, int)
{
    if (!MaPatDrawFlags().sizPA)
        return 1;
    const double d = BoxDiagonal(GetBox());
    if (GetVersion() >= 19970920) {
        for (int i = 0; i < GetSizPCount(); ++i) {
            const MaSizP* s = GetSizP(i);
            if (!s)
                continue;
            const int direction = s->GetDirection();
            // Directions 1, 2 and 3 give palette colours 9, 11 and 13, used for both entries
            // below. Any other direction gives -1, which selects the pair 12 and 13.
            const int byDirection = direction >= 1 && direction <= 3 ? 7 + 2 * direction : -1;
            const SizeLineColours colours{P3(0.5, 1, 1), P3(0.5, 0.5, 1), byDirection >= 0 ? byDirection : 12,
                                          byDirection >= 0 ? byDirection : 13};
            // The size passed grows with the pattern and with the value: a diagonal of 200 and a
            // value of 100 give 10 + 2 = 12.
            DrawSizeLine(gl, s->GetStartPoint(), s->GetEndPoint(), s->GetName(), d / 20 + s->GetValue() / 50, true,
                         colours);
        }
    } else {
        static const int palettes[3] = {9, 3, 13};
        static const P3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < GetVertCount(); ++i) {
            const MaVert* v = GetVert(i);
            if (!v)
                continue;
            const Vector3<int> refs = v->GetIndices();
            const int index[3] = {refs.x, refs.y, refs.z};
            for (int a = 0; a < 3; ++a) {
                const MaVarS* var = GetVarS(index[a]);
                // Only variables whose name starts with '$' are labelled. The empty test has to
                // come first, since the next one reads the first character.
                if (!var || var->GetName().IsEmpty() || var->GetName()[0] != L'$')
                    continue;
                const P3 c = TextColour(a);
                glColor3d(c.x, c.y, c.z);
                gl.SetPaletteColor(palettes[a]);
                gl.Text3D(v->GetPosition(), var->GetName(), d / 15, axes[a]);
            }
            // Every vertex gets its point, with or without labels. The colour is set again each
            // time because the labels change it.
            glPointSize(5);
            glColor3d(0, 1, 1);
            gl.SetPaletteColor(2);
            const P3 p = v->GetPosition();
            glBegin(GL_POINTS);
            glVertex3d(p.x, p.y, p.z);
            glEnd();
        }
    }
    FlushIf(m_referenceForm);
    return 1;
}

int MaPat::DrawVertsGL(OpGL& gl, const EyeV&, int)
{
    if (!MaPatDrawFlags().vertA)
        return 1;
    const double d = BoxDiagonal(GetBox());
    // Only the low 16 bits of the reference count are used, and the vertex count caps it: 10
    // references in a pattern of 6 vertices draw 6 points.
    const int count = std::min(int(WORD(GetRefVertexCount())), GetVertCount());
    const PointColours colours{P3(1, 0, 0), P3(1, 1, 0), 9, 2};
    for (int i = 0; i < count; ++i)
        if (const MaVert* v = GetVert(i))
            DrawNumberedPoint(gl, i, v->GetPosition(), d / 20, colours);
    FlushIf(m_referenceForm);
    return 1;
}

// Draws nothing, but DrawGL still passes it to the scene as the last of the six layers.
int MaPat::DrawExtraGL(OpGL&, const EyeV&, int)
{
    return 1;
}
