#include "app/TurnFramesGL.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "parts/PartsA.h"
#include "platform/GL.h"
#include "platform/Wnd.h"

namespace {

// The axis presets project without the transform.
bool ProjectsDirectly(const EyeM& eye) { return std::string_view("nfcrl").find(char(eye.m_code)) != std::string_view::npos; }

// The eye's map of a model row (x, y, z, 1) to (view x, depth, view z, w)
// as rows r[k][j]: the transform, or for the axis presets the affine map
// read off the projection of the origin and the unit points.
void EyeRows(const EyeM& eye, double r[4][4])
{
    if (!ProjectsDirectly(eye)) {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                r[k][j] = eye.m_transform.Value(k, j);
        return;
    }
    auto view = [&eye](double x, double y, double z) {
        double depth = 0;
        const P2 p = eye.ProjectPoint(x, y, z, &depth);
        return P3(p.x, depth, p.y);
    };
    const P3 o = view(0, 0, 0);
    const P3 axes[3] = {view(1, 0, 0), view(0, 1, 0), view(0, 0, 1)};
    for (int k = 0; k < 3; ++k) {
        r[k][0] = axes[k].x - o.x;
        r[k][1] = axes[k].y - o.y;
        r[k][2] = axes[k].z - o.z;
        r[k][3] = 0;
    }
    r[3][0] = o.x;
    r[3][1] = o.y;
    r[3][2] = o.z;
    r[3][3] = 1;
}

// The box corners' depths.
void DepthRange(const EyeM& eye, const Box3& box, double& nearest, double& farthest)
{
    nearest = HUGE_VAL;
    farthest = -HUGE_VAL;
    for (int i = 0; i < 8; ++i) {
        double depth = 0;
        eye.ProjectPoint(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z,
                         &depth);
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    // Room for lines on the box's faces, and a depth range for a flat model.
    const double pad = std::max(1e-3 * std::max(std::fabs(nearest), std::fabs(farthest)), 0.05 * (farthest - nearest));
    nearest -= pad > 0 ? pad : 1;
    farthest += pad > 0 ? pad : 1;
}

} // namespace

ViewMatricesGL MakeViewMatricesGL(const EyeM& eye, const Map2D& map, const CRect& view, const Box3& box)
{
    ViewMatricesGL m;
    double r[4][4];
    EyeRows(eye, r);
    // Eye coordinates (view x, view z, -depth, w): the viewer looks down -z.
    // OpenGL clips away every point of negative w, so a transform whose w
    // is negative is taken negated: the same points.
    const P3 middle = (box.min + box.max) * 0.5;
    const double w = middle.x * r[0][3] + middle.y * r[1][3] + middle.z * r[2][3] + r[3][3];
    const double sign = w < 0 ? -1 : 1;
    for (int k = 0; k < 4; ++k) {
        m.modelview[k * 4 + 0] = sign * r[k][0];
        m.modelview[k * 4 + 1] = sign * r[k][2];
        m.modelview[k * 4 + 2] = -sign * r[k][1];
        m.modelview[k * 4 + 3] = sign * r[k][3];
    }
    // Device x = scale signX vx + (x0 + offsetX), y = scale signY vz + (y0 -
    // offsetY), rows counted from the top; the viewport covers the view.
    const double width = std::max(1, view.Width()), h = std::max(1, view.Height());
    const double ax = map.m_scale * map.m_signX, bx = map.m_device.x0 + map.m_offsetX - view.left;
    const double ay = map.m_scale * map.m_signY, by = map.m_device.y0 - map.m_offsetY - view.top;
    double nearest = 0, farthest = 0;
    DepthRange(eye, box, nearest, farthest);
    const double span = farthest - nearest;
    m.projection[0] = 2 * ax / width;
    m.projection[12] = 2 * bx / width - 1;
    m.projection[5] = -2 * ay / h;
    m.projection[13] = 1 - 2 * by / h;
    m.projection[10] = -2 / span;
    m.projection[14] = -2 * nearest / span - 1;
    m.projection[15] = 1;
    return m;
}

TurnFramesGL::~TurnFramesGL()
{
    if (m_wnd && !m_failed)
        m_gl.OnDestroy();
}

bool TurnFramesGL::Prepare(CWnd* wnd)
{
    if (m_failed)
        return false;
    if (m_wnd == wnd)
        return true;
    if (m_wnd)
        return false;
    m_wnd = wnd;
    m_gl.SetWnd(wnd);
    m_failed = !m_gl.OnCreate(nullptr);
    return !m_failed;
}

bool TurnFramesGL::Draw(CWnd* wnd, PartsA& model, unsigned generation, const EyeM& eye, const Map2D& map,
                        const CRect& view)
{
    if (!wnd || view.Width() <= 0 || view.Height() <= 0 || !Prepare(wnd))
        return false;
    m_gl.OnSize(0, view.Width(), view.Height());
    if (!m_gl.MakeCurrent(this))
        return false;
    glViewport(0, 0, view.Width(), view.Height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    const ViewMatricesGL m = MakeViewMatricesGL(eye, map, view, model.GetExtent());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m.projection.data());
    // The light stays with the viewer while the model turns.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_gl.SetLight(nullptr);
    glLoadMatrixd(m.modelview.data());
    if (!m_list || m_generation != generation) {
        if (!m_list)
            m_list = glGenLists(1);
        m_generation = generation;
        glNewList(m_list, GL_COMPILE);
        // The drawing reads the parts only (a part without display parts
        // makes them first).
        model.MakeDisplayData2(m_gl, 0, 0);
        glEndList();
    }
    glCallList(m_list);
    glFinish();
    return m_gl.MakeCurrent(nullptr) != 0;
}
