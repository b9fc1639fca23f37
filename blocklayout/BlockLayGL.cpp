// The layout through OpenGL: the frame with its lights, the drawing
// geometry, the placed parts and the join checks; and an off-screen picture
// of it.
#include "blocklayout/BlockLay.h"

#include "draw2d/Layer.h"
#include "gl/OpGL.h"
#include "pattern/DaverErf.h"
#include "platform/CDC.h"
#include "platform/GL.h"
#include "system/Message.h"

namespace {

// Accepts null, so GetPart's result can be passed in unchecked.
bool IsValidPart(const DaverErf* part)
{
    return part && part->HasColorAndSizes();
}

// Front material and the three directional lights placed from the eye
// position and the size of the layout's box.
void SetLayoutLights(const P3& eyePos, const Box3& box)
{
    const GLfloat specular[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 100);
    const double sx = box.max.x - box.min.x;
    const double sy = box.max.y - box.min.y;
    // The x and y factors come to 1.5 and the z factor to 3, which lifts the lights more steeply
    // than the eye.
    const double a = eyePos.x * 5 * 0.3;
    const double b = eyePos.y * 5 * 0.3;
    const double c = eyePos.z * 5 * 0.3 * 2;
    struct Light {
        GLenum id;
        GLfloat diffuse;
        double x, y;
    } const lights[] = {
        {GL_LIGHT0, 1.0f, a, b},
        {GL_LIGHT1, 0.375f, sx - a, b},
        {GL_LIGHT2, 0.188f, a, sy - b},
    };
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1};
    for (const Light& l : lights) {
        const GLfloat diffuse[4] = {l.diffuse, l.diffuse, l.diffuse, 1};
        // The last component 0 makes this a direction, not a place. OpenGL turns it by the
        // modelview matrix current at the call, so the eye has to be set first.
        const GLfloat position[4] = {GLfloat(l.x), GLfloat(l.y), GLfloat(c), 0};
        glLightfv(l.id, GL_AMBIENT, ambient);
        glLightfv(l.id, GL_DIFFUSE, diffuse);
        glLightfv(l.id, GL_POSITION, position);
        glEnable(l.id);
    }
}

} // namespace

int BlockLay::DrawGL(OpGL& gl, const EyeV& eye, const Map2D& /*map*/, Layer& layers, int value)
{
    // A failed clear refuses this frame only: the next call tries again.
    if (!gl.ClearBack(nullptr))
        return 0;
    const Box3 box = GetExtent();
    gl.SetEye(eye, box);
    P3 lightAt = eye.m_pos;
    lightAt.z *= 2;
    gl.SetLight(&lightAt);
    // Comes after SetLight so that these values are the ones left in lights 0 to 2.
    SetLayoutLights(eye.m_pos, box);

    gl.SetColor16(7);
    glDisable(GL_LIGHTING);
    MakeSiteGeometry();
    // Only the lines are copied out of the site geometry, so its ground face and corner points
    // stay out of the frame.
    Parts siteLines;
    for (int i = 0; i < m_siteParts.GetLineCount(); ++i)
        siteLines.AddLine(m_siteParts.GetLineStart(i), m_siteParts.GetLineEnd(i));
    siteLines.DrawGL(gl, 0, value);

    if (IsDisplayDataStale())
        MakeDisplayData();
    // Runs on each frame, even when the data was not stale.
    MakeDisplayDataParallel(0);

    const int names = layers.IsOn(L"LayerName");
    const int points = layers.IsOn(L"LayerSvtx");
    const EyeM eyeM = EyeM::EyeM_Copy(eye);
    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", n, RGB(0, 128, 0));
    for (int i = 0; i < n; ++i) {
        // Stepped before the skip, so hidden and invalid parts count towards n too.
        progress.Step();
        DaverErf* part = GetPart(i);
        if (!IsValidPart(part) || !layers.IsOnColor(part->GetColor()))
            continue;
        part->SetDrawParams(eyeM, names, points);
        part->DrawGL(gl, eye, value);
    }
    // With the point layer on, a second pass redraws layer 0 of each visible part that has a bad
    // join, in colour 9 with thick lines.
    if (points) {
        for (int i = 0; i < n; ++i) {
            DaverErf* part = GetPart(i);
            if (!IsValidPart(part) || !layers.IsOnColor(part->GetColor()))
                continue;
            // A join holds when its vertex number is set and that point lies within 1e-7 of the
            // part's own placing point. The sign test comes first, so a negative number never
            // reaches GetPointPos.
            const auto good = [this](int target, int vertex, const P3& at) {
                return vertex >= 0 && GetPointPos(target, vertex).IsNear(at, 1e-7);
            };
            if (good(part->GetPlace1Part(), part->GetPlace1Vertex(), part->GetPlacePoint1()) &&
                good(part->GetPlace2Part(), part->GetPlace2Vertex(), part->GetPlacePoint2()))
                continue;
            gl.SetColor16(9);
            glLineWidth(3);
            glDisable(GL_LIGHTING);
            part->GetDrawnLayer(0).DrawGL(gl, 0, value);
            glFlush();
        }
        gl.SetColor16(15);
        glLineWidth(1);
        m_verts.DrawGL(gl, 0, value);
    }
    // Line width is context state and would otherwise carry over into later drawing.
    glLineWidth(1);
    return 1;
}

// Renders into an off-screen picture of the rectangle's size, then puts it into memDC. If the
// picture cannot be set up, it returns 0 before drawing anything.
int BlockLay::RenderLayoutGL(BlockLay& layout, CDC* memDC, const EyeV& eye, const Map2D& map, Layer& layers,
                             const CRect& rect, COLORREF background)
{
    OpGL gl;
    if (!gl.InitMemDC(rect.Width(), rect.Height()))
        return 0;
    const BYTE rgb[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    gl.ClearBack(rgb);
    const Box3 box = layout.GetExtent();
    // The view starts at 0,0 because the picture has its own origin; the rectangle's offset counts
    // only in the final Draw. A rectangle from 50,20 to 250,120 is rendered as 200 by 100.
    gl.SetView(eye, box, CRect(0, 0, rect.Width(), rect.Height()), 1.0);
    gl.SetEye(eye, box);
    gl.SetLight(&eye.m_pos);
    glShadeModel(GL_SMOOTH);
    layout.DrawGL(gl, eye, map, layers, -1);
    gl.Draw(memDC, rect.left, rect.top, rect.right, rect.bottom);
    // Has to follow Draw, which still needs the off-screen picture.
    gl.TermMemDC();
    return 1;
}
