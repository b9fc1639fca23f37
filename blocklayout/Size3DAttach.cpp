// 3D dimensions: attaching to placed parts, value texts and text placement.
#include <algorithm>

#include "blocklayout/EnvSize3.h"
#include "blocklayout/Size3D.h"
#include "pattern/DaverErf.h"
#include "system/NumberText.h"

namespace {

P3 Midpoint(const P3& a, const P3& b)
{
    return (a + b) * 0.5;
}

// 0, 1 or 2 for a direction along +-X, +-Y or +-Z (1e-7), else -1.
int AxisOf(const P3& d)
{
    const P3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k)
        if (d.IsNear(axes[k], 1e-7) || d.IsNear(-axes[k], 1e-7))
            return k;
    return -1;
}

double& Coord(P3& p, int k)
{
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

double Coord(const P3& p, int k)
{
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

// m moved by o along axis k, away from the centre.
void Away(P3& m, const P3& centre, int k, double o)
{
    if (Coord(centre, k) >= Coord(m, k))
        Coord(m, k) -= o;
    else
        Coord(m, k) += o;
}

// The joint choice of a value text: the layout's joints, or the kind's own
// setting when the kind does not follow the layout.
int JointChoice(int kind, int joints)
{
    EnvSize3& env = TheEnvSize3();
    switch (kind) {
    case 0: return env.CalcJointFollow() ? joints : env.CalcJoint();
    case 1: return env.LineJointFollow() ? joints : env.LineJoint();
    case 2: return env.ParaJointFollow() ? joints : env.ParaJoint();
    default: return 0;
    }
}

// The first vertex equal to p (1e-7), else -1.
int FindVertex(const P3A& vertices, const P3& p)
{
    for (int i = 0; i < vertices.GetSize(); ++i)
        if (vertices.GetAt(i).IsNear(p, 1e-7))
            return i;
    return -1;
}

} // namespace

int Size3D::AttachToPart(DaverErf& part, int index)
{
    m_colour = part.GetColor();
    if (TheEnvSize3().AutoViews())
        SetViews(1, 1, 1, 1);
    SetPartIndex(index);
    m_part1 = m_part2 = index;
    const Box3 box = part.GetExtent();
    m_textPos = Midpoint(box.min, box.max);
    return 1;
}

int Size3D::Recalculate(const DaverErf& part, int joints, int u)
{
    if (m_kind < 0 || m_kind > 2)
        return 1;
    EnvSize3& env = TheEnvSize3();
    const int j = JointChoice(m_kind, joints);
    DaverErf copy(part);
    copy.FoldJointsIntoSizes(j);
    if (m_kind == 0) {
        const int shaku = env.Shaku3();
        const int pad = env.KeepZeros() ? '0' : 0;
        CString text;
        const bool cutFirst = env.CalcCutFirst() != 0;
        const double first = cutFirst ? copy.CalcCutCount(j, shaku, u, &text, m_unit, -1, m_decimals, pad)
                                      : copy.CalcVolume(j, shaku, u, &text, m_unit, -1, m_decimals, pad);
        if (first == 0) {
            if (cutFirst)
                copy.CalcVolume(j, shaku, u, &text, m_unit, -1, m_decimals, pad);
            else
                copy.CalcCutCount(j, shaku, u, &text, m_unit, -1, m_decimals, pad);
        }
        if (env.AddUnitName())
            text += UnitNameCS(m_unit);
        return SetText(text);
    }
    // The geometry is rebuilt so that it shows the joint choice.
    copy.SetParts(Parts());
    const Parts geometry = copy.GetParts();
    const int n = geometry.GetPointCount();
    if (m_point1Number < n && m_point2Number < n) {
        const double length = geometry.GetPointPos(m_point1Number).Distance(geometry.GetPointPos(m_point2Number));
        SetText(FormatSize3Length(u, length, part.GetPartUnit(), m_unit));
    }
    return 1;
}

void Size3D::TakePointElements(const Parts& geometry, int e1, int e2)
{
    m_point1 = geometry.GetPointPos(e1);
    m_point2 = geometry.GetPointPos(e2);
    m_textPos = Midpoint(m_point1, m_point2);
    m_point1Number = e1;
    m_point2Number = e2;
}

int S3Expr::AttachToPart(DaverErf& part, int index)
{
    Size3D::AttachToPart(part, index);
    if (!TheEnvSize3().AutoViews())
        return 1;
    const Box3 box = part.GetExtent();
    const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
    // Each rule overrides the one before, so the last that holds decides.
    if (dx >= std::max(dy, dz)) {
        m_front = 1;
        m_plan = 1;
        m_side = 0;
    }
    if (dy >= std::max(dx, dz)) {
        m_side = 1;
        m_plan = 1;
        m_front = 0;
    }
    if (dz >= std::max(dx, dy)) {
        m_side = 1;
        m_front = 1;
        m_plan = 0;
    }
    return 1;
}

int S3Line::AttachPoints(DaverErf& part, int index, int e1, int e2)
{
    AttachToPart(part, index);
    const Parts geometry = part.GetParts();
    TakePointElements(geometry, e1, e2);
    const int n = geometry.GetPointCount();
    if (e1 >= n || e2 >= n) {
        // Numbers past the point elements count placed vertices; both
        // points are taken from them where they exist.
        P3A vertices;
        part.GetVertexPoints(vertices);
        if (e1 >= 0 && e1 < vertices.GetSize())
            m_point1 = vertices.GetAt(e1);
        if (e2 >= 0 && e2 < vertices.GetSize())
            m_point2 = vertices.GetAt(e2);
        m_textPos = Midpoint(m_point1, m_point2);
    }
    ChooseViewsByDirection();
    return 1;
}

void S3Line::ChooseViewsByDirection()
{
    const bool autoViews = TheEnvSize3().AutoViews() != 0;
    switch (AxisOf((m_point1 - m_point2).Unit())) {
    case 0:
        if (autoViews)
            SetViews(m_external, 1, 1, 0);
        else
            m_side = 0;
        break;
    case 1:
        if (autoViews)
            SetViews(m_external, 1, 0, 1);
        else
            m_front = 0;
        break;
    case 2:
        if (autoViews)
            SetViews(m_external, 0, 1, 1);
        else
            m_plan = 0;
        break;
    default:
        break;
    }
}

int S3Para::AttachTwoParts(DaverErf& p1, int i1, int e1, DaverErf& p2, int i2, int e2)
{
    m_colour = p1.GetColor();
    if (TheEnvSize3().AutoViews())
        SetViews(1, 1, 1, 1);
    m_partIndex = -1;
    m_point1 = p1.GetParts().GetPointPos(e1);
    m_point2 = p2.GetParts().GetPointPos(e2);
    m_textPos = Midpoint(m_point1, m_point2);
    SetRef1(i1, e1);
    SetRef2(i2, e2);
    return 1;
}

int S3Para::PlaceText(const P3& centre)
{
    EnvSize3& env = TheEnvSize3();
    return PlaceAway(centre, env.ParaGap(), env.ParaModeX(), env.ParaModeY(), env.ParaModeZ());
}

int S3Para::PlaceAway(const P3& centre, int percent, int mx, int my, int mz)
{
    const double offset = percent * 2 * std::min(centre.x, centre.y) / 100;
    P3 m = Midpoint(m_point1, m_point2);
    // For the axis of the line: the two other axes (first, second), their
    // view flags, and the mode that picks the first or the second.
    const int axis = AxisOf((m_point1 - m_point2).Unit());
    if (axis < 0) {
        m_textPos = m;
        return 1;
    }
    struct AxisRule {
        int first, second;
        int firstMode, secondMode;
    };
    // X: Y by mode 0, Z by 2; Y: X by 0, Z by 1; Z: Y by 1, X by 2.
    static const AxisRule rules[3] = {{1, 2, 0, 2}, {0, 2, 0, 1}, {1, 0, 1, 2}};
    const AxisRule& rule = rules[axis];
    const int mode = axis == 0 ? mx : axis == 1 ? my : mz;
    // The view flag that shows an offset in the first (second) axis.
    int* views[3][2] = {{&m_plan, &m_front}, {&m_plan, &m_side}, {&m_side, &m_front}};
    // The view looking along the line cannot show it.
    (axis == 0 ? m_side : axis == 1 ? m_front : m_plan) = 0;
    if (mode == rule.firstMode) {
        Away(m, centre, rule.first, offset);
    } else if (mode == rule.secondMode) {
        Away(m, centre, rule.second, offset);
    } else {
        const int firstView = *views[axis][0], secondView = *views[axis][1];
        if (!firstView && !secondView) {
            Away(m, centre, rule.first, offset / 2);
            Away(m, centre, rule.second, offset / 2);
        }
        if (firstView)
            Away(m, centre, rule.first, offset);
        if (secondView)
            Away(m, centre, rule.second, offset);
    }
    m_textPos = m;
    return 1;
}

int S3Site::PlaceText(const P3& centre)
{
    return PlaceAway(centre, TheEnvSize3().SiteGap(), 0, 0, 0);
}

int S3Mark::AttachFace(DaverErf& part, int index, int face, int shape)
{
    AttachToPart(part, index);
    if (TheEnvSize3().AutoViews())
        SetViews(1, 1, 1, 1);
    SetPartIndex(index);
    P3A points;
    part.GetFacePoints(face, points);
    const Box3 corners = points.GetExtent();
    m_point1 = corners.min;
    m_point2 = corners.max;
    m_direction = points.GetAreaVector().Unit();
    P3A vertices;
    part.GetVertexPoints(vertices);
    m_point1Number = FindVertex(vertices, corners.min);
    m_point2Number = FindVertex(vertices, corners.max);
    const Box3 box = part.GetExtent();
    const P3 centre = Midpoint(box.min, box.max);
    m_textPos = Midpoint(m_point1, m_point2) + m_direction.Unit() * (centre.Length() * 0.3);
    SetText(ShapeText(shape));
    m_part1 = m_part2 = index;
    m_faceNumber = face;
    m_markShape = shape;
    return 1;
}

int S3Mark::PlaceText(const P3& centre)
{
    m_textPos = Midpoint(m_point1, m_point2) + m_direction.Unit() * (centre.Length() * 0.3);
    return 1;
}
