/*
 * Holds a viewing position with its projection kind and turns model points into view coordinates.
 * The EyeV part keeps the values and a preset letter that DeriveCode works out from position and
 * kind; ProjectPoint picks its shortcuts by that letter. The EyeM part adds a matrix that
 * BuildMatrix makes from the same values, and rows and boxes are projected through it alone. After
 * SetEyeV, SetPos or SetKind the caller must therefore run BuildMatrix before projecting.
 */
#include "geometry/Eye.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Preset {
    const wchar_t* name;
    int code;
    P3 pos;
};

// The first entry is also SetPreset's fallback for an unknown letter, so it must stay first. The
// 0.01 offsets keep the horizontal length above zero, so BuildMatrix finds a heading: PlnL gets
// asin(0.01 / 0.01), a quarter turn, where PlnF keeps 0.
const Preset kPresets[] = {
    {L"StdR", 'R', {7000, -10000, 6000}},     {L"StdL", 'L', {-7000, -10000, 6000}},
    {L"StBR", 'B', {7000, 10000, 6000}},      {L"StBL", 'b', {-7000, 10000, 6000}},
    {L"StUR", 's', {7000, -10000, -6000}},    {L"StUL", 't', {-7000, -10000, -6000}},
    {L"SUBR", 'U', {7000, 10000, -6000}},     {L"SUBL", 'u', {-7000, 10000, -6000}},
    {L"IsoR", 'I', {10000, -10000, 10000}},   {L"IsoL", 'S', {-10000, -10000, 10000}},
    {L"IsBR", 'J', {10000, 10000, 10000}},    {L"IsBL", 'j', {-10000, 10000, 10000}},
    {L"IsUR", 'K', {10000, -10000, -10000}},  {L"IsUL", 'k', {-10000, -10000, -10000}},
    {L"IUBR", 'H', {10000, 10000, -10000}},   {L"IUBL", 'h', {-10000, 10000, -10000}},
    {L"PlnF", 'n', {0, 0, 10000}},            {L"PlnL", 'p', {0.01, 0, 10000}},
    {L"PlnB", 'm', {0, -0.01, -10000}},       {L"Rght", 'r', {10000, 0, 0}},
    {L"Left", 'l', {-10000, 0, 0}},           {L"Frnt", 'f', {0, -10000, 0}},
    {L"Back", 'c', {0, 10000, 0}},
};

// The order in which DeriveCode tries the presets.
constexpr char kDeriveOrder[] = "npmrlfcRLBbstUuISJjKkHh";

const Preset* PresetOfCode(int code)
{
    for (const Preset& p : kPresets)
        if (p.code == code)
            return &p;
    return nullptr;
}

// Compares with ==, so -0 matches 0 and a NaN matches nothing.
bool SameBits(const P3& a, const P3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr double kDeg = std::numbers::pi / 180.0;

// The elevation bounds of a vertical turn, in degrees.
double ClampElevationDeg(double a)
{
    // Past the vertical the result is the bound on the side the angle has reached: 100 gives 89,
    // 200 (the direction of -160) gives -89. From 271 on it passes unchanged, as 280 is the
    // direction of -80.
    if (a >= 89 && a < 180)
        return 89;
    if (a >= 180 && a < 271)
        return -89;
    if (a >= -180 && a < -89)
        return -89;
    if (a >= -271 && a < -180)
        return 89;
    return a;
}

// The eight corners in the order of the box projection.
void BoxCorners(const P3& lo, const P3& hi, P3 (&c)[8])
{
    const double xs[4] = {lo.x, hi.x, hi.x, lo.x};
    const double ys[4] = {lo.y, lo.y, hi.y, hi.y};
    for (int i = 0; i < 8; ++i)
        c[i] = P3(xs[i % 4], ys[i % 4], i < 4 ? lo.z : hi.z);
}

} // namespace

// ---- EyeV ----

EyeV EyeV::EyeV_Pos(const P3& pos, int kind, const P3& center)
{
    EyeV e;
    e.Set(pos, kind, center);
    return e;
}

EyeV EyeV::EyeV_Preset(int code)
{
    EyeV e;
    e.m_pos = P3();
    e.m_center = P3();
    e.SetPreset(code);
    return e;
}

void EyeV::Set(const P3& pos, int kind, const P3& center)
{
    m_pos = pos;
    m_kind = kind;
    m_center = center;
    DeriveCode();
}

bool EyeV::SetPreset(int code)
{
    const Preset* p = PresetOfCode(code);
    m_pos = p ? p->pos : kPresets[0].pos;
    m_kind = 'P';
    m_code = code;
    return true;
}

bool EyeV::SetPresetName(const std::wstring& name)
{
    for (const Preset& p : kPresets)
        if (name == p.name)
            return SetPreset(p.code);
    return false;
}

void EyeV::DeriveCode()
{
    m_code = 'o';
    if (m_kind != 'P')
        return;
    const P3 u = m_pos.Unit();
    // Each letter of kDeriveOrder must have an entry in kPresets, since the lookup's result is
    // used without a null test. Unit vectors are compared, so the distance from the centre does
    // not matter.
    for (const char* c = kDeriveOrder; *c; ++c)
        if (SameBits(u, PresetOfCode(*c)->pos.Unit())) {
            m_code = *c;
            return;
        }
}

bool EyeV::IsEqual(const EyeV& o) const
{
    return m_pos == o.m_pos && m_kind == o.m_kind && m_center == o.m_center;
}

double EyeV::Elevation() const
{
    const double len = std::sqrt(m_pos.y * m_pos.y + m_pos.z * m_pos.z);
    return len == 0 ? 0.0 : std::asin(m_pos.z / len);
}

EyeV EyeV::RotateH(double angle) const
{
    const P2 turned = P2().Rotate(P2(m_pos.x, m_pos.y), angle);
    return EyeV_Pos(P3(turned.x, turned.y, m_pos.z), m_kind, m_center);
}

EyeV EyeV::RotateV(double delta) const
{
    const double before = Elevation();
    double a = (before + delta) / kDeg;
    a = ClampElevationDeg(a);
    if (m_kind == '2' && std::fabs(a) > 75)
        a = a < 0 ? -75 : 75;
    // The turn leads from the old elevation to the bounded one: 80 degrees plus 20 is held to 89,
    // so r is 9; for kind '2' it is held to 75 and r becomes -5.
    double r = a * kDeg - before;
    // Elevation measures against |y|, so with y below 0 the same rise needs the opposite turn in
    // the y-z plane.
    if (m_pos.y < 0)
        r = -r;
    const P2 turned = P2().Rotate(P2(m_pos.y, m_pos.z), r);
    return EyeV_Pos(P3(m_pos.x, turned.x, turned.y), m_kind, m_center);
}

double EyeV::FieldOfView(const Box3& box) const
{
    P3 corners[8];
    BoxCorners(box.min, box.max, corners);
    int farthest = 0;
    double r = -1;
    for (int i = 0; i < 8; ++i) {
        const double d = m_center.Distance(corners[i]);
        if (d > r) {
            r = d;
            farthest = i;
        }
    }
    double e = m_pos.Distance(corners[farthest]);
    if (e == 0)
        e = 1;
    return 2 * std::atan2(r, e);
}

int EyeKindOf(int kind)
{
    return kind == '2' || kind == '3' ? kind : 'P';
}

// ---- EyeM ----

EyeM::EyeM() : m_transform(4, 4)
{
    BuildMatrix();
}

EyeM::EyeM(const EyeM& other) : EyeV(other)
{
    // The matrix is copied as it stands, not rebuilt: if the source's values changed without
    // BuildMatrix, the copy carries the same older matrix.
    m_transform.Copy(other.m_transform);
}

EyeM& EyeM::operator=(const EyeM& other)
{
    if (this != &other) {
        EyeV::operator=(other);
        MatrixD copy;
        copy.Copy(other.m_transform);
        m_transform = std::move(copy);
    }
    return *this;
}

EyeM EyeM::EyeM_Copy(const EyeV& eye)
{
    EyeM m;
    // SetEyeV derives the code anew: an eye preset with an unknown letter has the StdR position,
    // so here its code becomes 'R'.
    m.SetEyeV(eye);
    m.BuildMatrix();
    return m;
}

EyeM EyeM::EyeM_Pos(const P3& pos, int kind, const P3& center)
{
    EyeM m;
    m.Set(pos, kind, center);
    m.BuildMatrix();
    return m;
}

EyeM EyeM::EyeM_PosVal(P3 pos, int kind, P3 center)
{
    return EyeM_Pos(pos, kind, center);
}

EyeM EyeM::EyeM_PresetCenter(int code, const P3& center)
{
    EyeM m;
    m.SetPreset(code);
    m.m_center = center;
    m.BuildMatrix();
    return m;
}

EyeV EyeM::SetEyeV(const EyeV& eye)
{
    Set(eye.m_pos, eye.m_kind, eye.m_center);
    return *this;
}

EyeV EyeM::SetPos(const P3& pos)
{
    m_pos = pos;
    DeriveCode();
    return *this;
}

void EyeM::SetKind(int kind)
{
    m_kind = kind;
    // The code must follow the kind: an 'f' left on an eye turned to '3' would make ProjectPoint
    // skip the perspective.
    DeriveCode();
}

bool EyeM::Assign(const EyeM& other)
{
    SetEyeV(other);
    return BuildMatrix();
}

bool EyeM::SetPosKind(const P3& pos, int kind)
{
    m_pos = pos;
    SetKind(kind);
    return BuildMatrix();
}

bool EyeM::SetPosKindXYZ(double x, double y, double z, int kind)
{
    return SetPosKind(P3(x, y, z), kind);
}

bool EyeM::SetPresetCode(int code)
{
    SetPreset(code);
    return BuildMatrix();
}

bool EyeM::SetCenter(double x, double y, double z)
{
    m_center = P3(x, y, z);
    return BuildMatrix();
}

bool EyeM::SetCenterMid(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return SetCenter((x0 + x1) * 0.5, (y0 + y1) * 0.5, (z0 + z1) * 0.5);
}

bool EyeM::BuildMatrix()
{
    if (m_kind != 'P' && m_kind != '2' && m_kind != '3')
        SetKind('P');
    // The centre enters for the perspective kinds alone; ProjectPoint's direct cases, meant for
    // kind 'P', leave it out as well.
    const P3 t = m_kind == 'P' ? m_pos : m_pos + m_center;
    const double x = m_pos.x, y = m_pos.y, z = m_pos.z;
    const double s = std::sqrt(x * x + y * y);
    const double d = std::sqrt(s * s + z * z);
    // a is the heading, b the tilt. asin covers half a turn, so y > 0 is mirrored: (7000, 10000)
    // gives 35 degrees, then 145. Straight above or below, s is 0 and must not divide: the heading
    // stays 0, the tilt a quarter turn.
    double a = 0;
    double b = z > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    if (s != 0) {
        a = std::asin(x / s);
        if (y > 0)
            a = std::numbers::pi - a;
        b = std::acos(s / d);
        if (z < 0)
            b = -b;
    }
    // Just the entries that differ from the identity are set, so MatrixD(4, 4) has to start as
    // one. Working in locals keeps m_transform whole on failure.
    MatrixD tm(4, 4), rz(4, 4), rx(4, 4), q(4, 4);
    if (tm.IsEmpty() || rz.IsEmpty() || rx.IsEmpty() || q.IsEmpty())
        return false;
    tm.Set(3, 0, -t.x);
    tm.Set(3, 1, -t.y);
    tm.Set(3, 2, -t.z);
    rz.Set(0, 0, std::cos(-a));
    rz.Set(0, 1, std::sin(-a));
    rz.Set(1, 0, -std::sin(-a));
    rz.Set(1, 1, std::cos(-a));
    rx.Set(1, 1, std::cos(b));
    rx.Set(1, 2, std::sin(b));
    rx.Set(2, 1, -std::sin(b));
    rx.Set(2, 2, std::cos(b));
    // For a row at depth d this gives W = 0.0006 d and depth 0.0006 d - 6. After the division d =
    // 10000 scales x and z by 1/6 with depth 0, and d = 20000 by 1/12 with depth 0.5.
    q.Set(1, 1, 6.0 / 10000);
    q.Set(1, 3, 6.0 / 10000);
    q.Set(3, 1, -6);
    q.Set(3, 3, 0);
    tm.Multiply(rz);
    // Without the tilt, vertical edges of the model stay vertical in the view.
    if (m_kind != '2')
        tm.Multiply(rx);
    if (m_kind != 'P')
        tm.Multiply(q);
    m_transform = std::move(tm);
    return true;
}

P3 EyeM::TransformDivided(double x, double y, double z, double w) const
{
    const double row[4] = {x, y, z, w};
    double v[4];
    for (int j = 0; j < 4; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += row[k] * m_transform.Value(k, j);
        v[j] = sum;
    }
    // The smallest normal float stands in for a zero w.
    const double d = v[3] == 0 ? 1.1754943508222875e-38 : v[3];
    return P3(v[0] / d, v[1] / d, v[2] / d);
}

P2 EyeM::ProjectPoint(double x, double y, double z, double* depth) const
{
    P3 v;  // (view x, depth, view z)
    // The axis cases avoid the rounding of cos(pi / 2), which is not exactly 0 in doubles. They
    // must keep BuildMatrix's signs: for 'r' with the eye at x = 10000, a point at x = 0 has depth
    // 10000.
    switch (m_code) {
    case 'n': v = P3(x, m_pos.z - z, y); break;
    case 'f': v = P3(x, y - m_pos.y, z); break;
    case 'c': v = P3(-x, m_pos.y - y, z); break;
    case 'r': v = P3(y, m_pos.x - x, z); break;
    case 'l': v = P3(-y, x - m_pos.x, z); break;
    default: v = TransformDivided(x, y, z); break;
    }
    if (depth)
        *depth = v.y;
    return P2(v.x, v.z);
}

bool EyeM::ProjectRows(const MatrixD& rows, MatrixD& out) const
{
    const int n = rows.Rows();
    if (rows.Columns() != 4)
        return false;
    // An out with n rows and at least 3 columns is reused, its further columns untouched.
    if ((out.Rows() != n || out.Columns() < 3) && !out.Alloc(n, 3))
        return false;
    for (int i = 0; i < n; ++i) {
        const P3 v = TransformDivided(rows.Value(i, 0), rows.Value(i, 1), rows.Value(i, 2), rows.Value(i, 3));
        out.Set(i, 0, v.x);
        out.Set(i, 1, v.y);
        out.Set(i, 2, v.z);
    }
    return true;
}

bool EyeM::ProjectBox(const P3& min, const P3& max, Box2& out) const
{
    P3 corners[8];
    BoxCorners(min, max, corners);
    for (int i = 0; i < 8; ++i) {
        const P3 v = TransformDivided(corners[i].x, corners[i].y, corners[i].z);
        // The first corner seeds the extent. Swapped min and max give the same corners in another
        // order, hence the same result.
        if (i == 0) {
            out = Box2{v.x, v.z, v.x, v.z};
            continue;
        }
        out.minX = std::min(out.minX, v.x);
        out.minY = std::min(out.minY, v.z);
        out.maxX = std::max(out.maxX, v.x);
        out.maxY = std::max(out.maxY, v.z);
    }
    return true;
}

bool EyeM::ProjectBoxCoords(double x0, double y0, double z0, double x1, double y1, double z1, Box2& out) const
{
    return ProjectBox(P3(x0, y0, z0), P3(x1, y1, z1), out);
}

bool EyeM::ProjectBoxMax(const P3& max, Box2& out) const
{
    return ProjectBox(P3(), max, out);
}

bool EyeM::ProjectBoxXYZ(double x, double y, double z, Box2& out) const
{
    return ProjectBox(P3(), P3(x, y, z), out);
}
