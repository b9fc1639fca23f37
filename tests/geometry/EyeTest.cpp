#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "geometry/Eye.h"
#include "platform/Utf8.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

const struct {
    const wchar_t* name;
    int code;
    P3 pos;
} kPresetTable[] = {
    {L"StdR", 'R', {7000, -10000, 6000}},    {L"StdL", 'L', {-7000, -10000, 6000}},
    {L"StBR", 'B', {7000, 10000, 6000}},     {L"StBL", 'b', {-7000, 10000, 6000}},
    {L"StUR", 's', {7000, -10000, -6000}},   {L"StUL", 't', {-7000, -10000, -6000}},
    {L"SUBR", 'U', {7000, 10000, -6000}},    {L"SUBL", 'u', {-7000, 10000, -6000}},
    {L"IsoR", 'I', {10000, -10000, 10000}},  {L"IsoL", 'S', {-10000, -10000, 10000}},
    {L"IsBR", 'J', {10000, 10000, 10000}},   {L"IsBL", 'j', {-10000, 10000, 10000}},
    {L"IsUR", 'K', {10000, -10000, -10000}}, {L"IsUL", 'k', {-10000, -10000, -10000}},
    {L"IUBR", 'H', {10000, 10000, -10000}},  {L"IUBL", 'h', {-10000, 10000, -10000}},
    {L"PlnF", 'n', {0, 0, 10000}},           {L"PlnL", 'p', {0.01, 0, 10000}},
    {L"PlnB", 'm', {0, -0.01, -10000}},      {L"Rght", 'r', {10000, 0, 0}},
    {L"Left", 'l', {-10000, 0, 0}},          {L"Frnt", 'f', {0, -10000, 0}},
    {L"Back", 'c', {0, 10000, 0}},
};

TEST(Eye, PresetsByNameCodeAndDirection)
{
    const P3 centre(1, 2, 3);
    for (const auto& p : kPresetTable) {
        EyeV e;
        e.m_center = centre;
        ASSERT_TRUE(e.SetPresetName(p.name));
        EXPECT_EQ(p.code, e.m_code);
        EXPECT_EQ(p.pos, e.m_pos);
        EXPECT_EQ(centre, e.m_center);
        EXPECT_EQ('P', e.m_kind);
        // The same direction at another distance is recognised again.
        EyeV far = EyeV::EyeV_Pos(p.pos * 4, 'P', centre);
        EXPECT_EQ(p.code, far.m_code) << static_cast<char>(p.code);
        EXPECT_EQ(p.pos, EyeV::EyeV_Preset(p.code).m_pos);
    }
    EyeV e;
    EXPECT_FALSE(e.SetPresetName(L"isul"));
    EXPECT_FALSE(e.SetPresetName(L"IsUL "));
    EXPECT_EQ(P3(0, 0, 1), e.m_pos);
    EXPECT_EQ('n', e.m_code);

    ASSERT_TRUE(e.SetPreset('Z'));
    EXPECT_EQ(P3(7000, -10000, 6000), e.m_pos);
    EXPECT_EQ('Z', e.m_code);
}

// The preset positions from the rule of their names, not from a table: the
// standard presets (St.., SU..) stand 7000 to the side, 10000 in front and
// 6000 above; the isometric ones (Is.., IU..) 10000 on each axis. The last
// letter is the side (R: +x, L: -x), a B among the middle letters puts the
// eye behind (+y), a U below (-z). The plan and side views stand 10000 out
// on one axis (PlnL and PlnB tipped by 0.01 so that their up is defined).
TEST(Eye, PresetPositionsFollowTheirNames)
{
    const std::wstring families[] = {L"StdR", L"StBR", L"StUR", L"SUBR", L"IsoR", L"IsBR", L"IsUR", L"IUBR"};
    int checked = 0;
    for (const std::wstring& right : families) {
        for (const wchar_t side : {L'R', L'L'}) {
            std::wstring name = right;
            name.back() = side;
            const bool iso = name[0] == L'I';
            const std::wstring middle = name.substr(1, 2);
            const double x = (iso ? 10000 : 7000) * (side == L'R' ? 1 : -1);
            const double y = middle.find(L'B') != std::wstring::npos ? 10000 : -10000;
            const double z = (iso ? 10000 : 6000) * (middle.find(L'U') != std::wstring::npos ? -1 : 1);
            EyeV e;
            ASSERT_TRUE(e.SetPresetName(name.c_str())) << WideToUtf8(name);
            EXPECT_EQ(P3(x, y, z), e.m_pos) << WideToUtf8(name);
            ++checked;
        }
    }
    const struct {
        const wchar_t* name;
        P3 pos;
    } views[] = {{L"PlnF", {0, 0, 10000}}, {L"PlnL", {0.01, 0, 10000}}, {L"PlnB", {0, -0.01, -10000}},
                 {L"Rght", {10000, 0, 0}}, {L"Left", {-10000, 0, 0}},   {L"Frnt", {0, -10000, 0}},
                 {L"Back", {0, 10000, 0}}};
    for (const auto& v : views) {
        EyeV e;
        ASSERT_TRUE(e.SetPresetName(v.name));
        EXPECT_EQ(v.pos, e.m_pos);
        ++checked;
    }
    EXPECT_EQ(int(std::size(kPresetTable)), checked) << "every preset";
}

// The view each preset gives: looking from its position at the centre, the
// eye point lies on the line of sight in front of the centre; a horizontal
// direction perpendicular to the sight runs to the right and the model's up
// runs up the view (for the plan presets, which look along Z: x right and y
// up). The isometric presets show the three model axes at equal lengths.
TEST(Eye, PresetViewDirections)
{
    // Where the direction d (a model vector) runs on the view.
    const auto onView = [](const EyeM& e, const P3& d) {
        const P2 o = e.ProjectPoint(0, 0, 0);
        const P2 p = e.ProjectPoint(d.x, d.y, d.z);
        return P2(p.x - o.x, p.y - o.y);
    };
    for (const auto& preset : kPresetTable) {
        const char code = static_cast<char>(preset.code);
        const EyeM e = EyeM::EyeM_PresetCenter(preset.code, P3());
        const P3& pos = e.m_pos;
        double centreDepth = 0, eyeDepth = 0;
        const P2 centre = e.ProjectPoint(0, 0, 0, &centreDepth);
        const P2 eye = e.ProjectPoint(pos.x, pos.y, pos.z, &eyeDepth);
        EXPECT_NEAR(0, centre.Distance(eye), 1e-6) << code;
        EXPECT_NEAR(pos.Length(), centreDepth - eyeDepth, 1e-6) << code;

        const bool plan = pos.x == 0 && pos.y == 0;
        const double s = std::hypot(pos.x, pos.y);
        const P3 right = plan ? P3(1, 0, 0) : P3(-pos.y / s, pos.x / s, 0);
        const P2 r = onView(e, right);
        EXPECT_NEAR(1, r.x, 1e-9) << code;
        EXPECT_NEAR(0, r.y, 1e-9) << code;
        const P2 up = onView(e, plan ? P3(0, 1, 0) : P3(0, 0, 1));
        EXPECT_NEAR(0, up.x, 1e-9) << code;
        EXPECT_GT(up.y, 0) << code;
        if (std::fabs(pos.x) == 10000 && std::fabs(pos.y) == 10000) {
            for (const P3& axis : {P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1)}) {
                const P2 a = onView(e, axis);
                EXPECT_NEAR(std::sqrt(2.0 / 3), std::hypot(a.x, a.y), 1e-12) << code;
            }
        }
    }
    // Spot checks: the front view shows x to the right, the right view y,
    // the back and left views their negatives; the standard view shows the
    // model's right side, so +x runs right and +y (away) runs right as well.
    const struct {
        int code;
        P3 d;
        P2 view;
    } spots[] = {
        {'f', {1, 0, 0}, {1, 0}},  {'r', {0, 1, 0}, {1, 0}}, {'c', {1, 0, 0}, {-1, 0}},
        {'l', {0, 1, 0}, {-1, 0}}, {'n', {0, 1, 0}, {0, 1}}, {'p', {0, 1, 0}, {1, 0}},
    };
    for (const auto& k : spots) {
        const P2 v = onView(EyeM::EyeM_PresetCenter(k.code, P3()), k.d);
        EXPECT_NEAR(k.view.x, v.x, 1e-6) << static_cast<char>(k.code);
        EXPECT_NEAR(k.view.y, v.y, 1e-6) << static_cast<char>(k.code);
    }
    const EyeM standard = EyeM::EyeM_PresetCenter('R', P3());
    EXPECT_GT(onView(standard, P3(1, 0, 0)).x, 0);
    EXPECT_GT(onView(standard, P3(0, 1, 0)).x, 0);
}

TEST(Eye, DerivedCodes)
{
    const struct {
        P3 pos;
        int kind;
        int code;
    } cases[] = {
        {{0, 0, 1}, 'P', 'n'},
        {{0, 0, 5}, 'P', 'n'},
        {{1e-300, 0, 5}, 'P', 'o'},
        {{0, 0, -5}, 'P', 'o'},
        {{3, -3, 3}, 'P', 'I'},
        {{0, -10000, 0}, '3', 'o'},
        {{0, -10000, 0}, '2', 'o'},
        {{0, 0, 0}, 'P', 'o'},
        {{NAN, 0, 1}, 'P', 'o'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, EyeV::EyeV_Pos(c.pos, c.kind, P3()).m_code) << c.pos.x << "," << c.pos.z;
    EXPECT_EQ('n', EyeV().m_code);

    EXPECT_EQ('2', EyeKindOf('2'));
    EXPECT_EQ('3', EyeKindOf('3'));
    EXPECT_EQ('P', EyeKindOf('p'));

    EyeV a = EyeV::EyeV_Pos(P3(1, 2, 3), 'P', P3());
    EyeV b = a;
    b.m_code = 'x';
    EXPECT_TRUE(a.IsEqual(b));
    b.m_kind = '2';
    EXPECT_TRUE(a.IsDifferent(b));
    EXPECT_EQ(P3(2, 4, 6), EyeV::EyeV_Pos(P3(1, 2, 3), 'P', P3(1, 2, 3)).EyePoint());
}

TEST(Eye, FrontTransformIsATranslation)
{
    EyeM front = EyeM::EyeM_PresetCenter('f', P3(5, 6, 7));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double expected = r == 3 && c == 1 ? 10000 : (r == c ? 1 : 0);
            EXPECT_EQ(expected, front.m_transform.Value(r, c)) << r << "," << c;
        }
    double depth = 0;
    const P2 v = front.ProjectPoint(1, 2, 3, &depth);
    EXPECT_EQ(1, v.x);
    EXPECT_EQ(3, v.y);
    EXPECT_EQ(10002, depth);
}

TEST(Eye, AxisPresetsProjectAsTheirTransform)
{
    // The direct projection of the axis presets agrees with the transform.
    MatrixD rows(1, 4);
    rows.Set(0, 0, 1.5);
    rows.Set(0, 1, -2.5);
    rows.Set(0, 2, 3.25);
    rows.Set(0, 3, 1);
    for (int code : {'n', 'f', 'c', 'r', 'l'}) {
        EyeM e = EyeM::EyeM_PresetCenter(code, P3());
        MatrixD out;
        ASSERT_TRUE(e.ProjectRows(rows, out));
        double depth = 0;
        const P2 v = e.ProjectPoint(1.5, -2.5, 3.25, &depth);
        EXPECT_NEAR(v.x, out.Value(0, 0), 1e-9) << static_cast<char>(code);
        EXPECT_NEAR(depth, out.Value(0, 1), 1e-9) << static_cast<char>(code);
        EXPECT_NEAR(v.y, out.Value(0, 2), 1e-9) << static_cast<char>(code);
    }
}

TEST(Eye, ParallelViewAxes)
{
    // From (3, -4, 5) and (3, 4, 5): right is the horizontal perpendicular to the
    // line of sight, up is the model's up, depth runs along the line of sight.
    const struct {
        P3 eye, right;
    } cases[] = {{{3, -4, 5}, {4, 3, 0}}, {{3, 4, 5}, {-4, 3, 0}}, {{-3, 4, -5}, {-4, -3, 0}}};
    for (const auto& c : cases) {
        EyeM e = EyeM::EyeM_Pos(c.eye, 'P', P3());
        ASSERT_EQ('o', e.m_code);
        double d0 = 0, d1 = 0;
        const P2 o = e.ProjectPoint(0, 0, 0, &d0);
        const P2 r = e.ProjectPoint(c.right.x, c.right.y, c.right.z);
        EXPECT_NEAR(5, r.x - o.x, 1e-9);
        EXPECT_NEAR(0, r.y - o.y, 1e-9);
        const P2 up = e.ProjectPoint(0, 0, 1);
        EXPECT_NEAR(0, up.x - o.x, 1e-9);
        EXPECT_GT(up.y - o.y, 0);
        const P2 near = e.ProjectPoint(c.eye.x * 0.5, c.eye.y * 0.5, c.eye.z * 0.5, &d1);
        EXPECT_NEAR(o.x, near.x, 1e-9);
        EXPECT_NEAR(o.y, near.y, 1e-9);
        EXPECT_NEAR(d0 - d1, c.eye.Length() * 0.5, 1e-9);
    }
}

TEST(Eye, PerspectiveKinds)
{
    // At the reference distance 10000 the scale is 1/6.
    EyeM e = EyeM::EyeM_Pos(P3(0, -10000, 0), '3', P3(5, 5, 5));
    const P2 v = e.ProjectPoint(6, 5, 5);
    EXPECT_NEAR(1.0 / 6, v.x, 1e-12);
    EXPECT_NEAR(0, v.y, 1e-12);

    // A point in the eye plane has w = 0: divided by the smallest normal float.
    const P2 edge = e.ProjectPoint(6, -9995, 5);
    EXPECT_EQ(1 / 1.1754943508222875e-38, edge.x);

    // Two-point perspective keeps vertical lines vertical; three-point does not.
    for (int kind : {'2', '3'}) {
        EyeM t = EyeM::EyeM_Pos(P3(3000, -4000, 5000), kind, P3());
        const P2 low = t.ProjectPoint(100, 200, 0);
        const P2 high = t.ProjectPoint(100, 200, 1000);
        if (kind == '2')
            EXPECT_NEAR(low.x, high.x, 1e-9);
        else
            EXPECT_GT(std::fabs(low.x - high.x), 1e-3);
    }

    EyeM bad;
    bad.m_kind = 'x';
    ASSERT_TRUE(bad.BuildMatrix());
    EXPECT_EQ('P', bad.m_kind);
    EXPECT_EQ('n', bad.m_code);
}

TEST(Eye, SettersRebuildOnlyWhereTheySay)
{
    EyeM e = EyeM::EyeM_PresetCenter('f', P3());
    e.SetPos(P3(0, -500, 0));
    EXPECT_EQ('f', e.m_code);
    EXPECT_EQ(10000, e.m_transform.Value(3, 1));
    e.SetKind('3');
    EXPECT_EQ('o', e.m_code);
    EXPECT_EQ(10000, e.m_transform.Value(3, 1));
    ASSERT_TRUE(e.SetPosKind(P3(0, -500, 0), 'P'));
    EXPECT_EQ(500, e.m_transform.Value(3, 1));
    ASSERT_TRUE(e.SetCenterMid(0, 0, 0, 2, 4, 6));
    EXPECT_EQ(P3(1, 2, 3), e.m_center);

    EyeM copy(e);
    EXPECT_EQ(500, copy.m_transform.Value(3, 1));
    EyeM other = EyeM::EyeM_Copy(EyeV::EyeV_Preset('r'));
    EXPECT_EQ('r', other.m_code);
    ASSERT_TRUE(other.Assign(e));
    EXPECT_EQ(500, other.m_transform.Value(3, 1));
    EXPECT_EQ('f', other.m_code);
}

double Degrees(const EyeV& e)
{
    return e.Elevation() / kDeg;
}

TEST(Eye, RotateVClampsTheElevation)
{
    const struct {
        double deltaDeg, expectedDeg;
    } cases[] = {{10, 10}, {95, 89}, {200, -89}, {300, -60}, {-95, -89}, {-200, 89}, {-300, 60}, {400, 40}};
    const EyeV front = EyeV::EyeV_Pos(P3(0, -10000, 0), 'P', P3());
    for (const auto& c : cases)
        EXPECT_NEAR(c.expectedDeg, Degrees(front.RotateV(c.deltaDeg * kDeg)), 1e-9) << c.deltaDeg;

    for (double y : {-1.0, 1.0}) {
        const P3 pos(5, y * std::cos(85 * kDeg), std::sin(85 * kDeg));
        const EyeV high = EyeV::EyeV_Pos(pos, 'P', P3());
        EXPECT_NEAR(85, Degrees(high), 1e-9);
        const EyeV turned = high.RotateV(10 * kDeg);
        EXPECT_NEAR(89, Degrees(turned), 1e-9);
        EXPECT_EQ(5, turned.m_pos.x);
        EXPECT_GT(turned.m_pos.y * y, 0);  // stays on its side
        EXPECT_NEAR(75, Degrees(EyeV::EyeV_Pos(pos, '2', P3()).RotateV(10 * kDeg)), 1e-9);
    }

    const EyeV up = front.RotateV(kPi / 6);
    EXPECT_EQ(5000, up.m_pos.z);
    EXPECT_DOUBLE_EQ(-10000 * std::cos(kPi / 6), up.m_pos.y);
}

TEST(Eye, RotateHRecognisesPresets)
{
    const EyeV right = EyeV::EyeV_Preset('r');
    const EyeV back = right.RotateH(kPi / 2);
    EXPECT_EQ(P3(0, 10000, 0), back.m_pos);
    EXPECT_EQ('c', back.m_code);
    EXPECT_EQ('o', right.RotateH(0.1).m_code);
}

TEST(Eye, FieldOfViewTakesTheFirstFarthestCorner)
{
    const EyeV e = EyeV::EyeV_Pos(P3(0, -10, 0), 'P', P3(10, 0, 0));
    const Box3 box{P3(9, -1, -1), P3(11, 1, 1)};
    // Every corner is sqrt(3) from the centre; the minimum corner is taken,
    // measured from the position itself (not added to the centre).
    EXPECT_DOUBLE_EQ(2 * std::atan2(std::sqrt(3.0), std::sqrt(163.0)), e.FieldOfView(box));

    const EyeV onCorner = EyeV::EyeV_Pos(P3(9, -1, -1), 'P', P3(10, 0, 0));
    EXPECT_DOUBLE_EQ(2 * std::atan2(std::sqrt(3.0), 1.0), onCorner.FieldOfView(box));
}

TEST(Eye, ProjectBoxAndRows)
{
    EyeM front = EyeM::EyeM_PresetCenter('f', P3());
    Box2 b;
    ASSERT_TRUE(front.ProjectBox(P3(-1, 0, -2), P3(2, 3, 4), b));
    EXPECT_EQ(-1, b.minX);
    EXPECT_EQ(-2, b.minY);
    EXPECT_EQ(2, b.maxX);
    EXPECT_EQ(4, b.maxY);
    ASSERT_TRUE(front.ProjectBoxXYZ(2, 3, 4, b));
    EXPECT_EQ(0, b.minX);
    EXPECT_EQ(4, b.maxY);

    MatrixD rows(2, 4);
    const double values[2][4] = {{2, 4, 6, 2}, {1, 1, 1, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            rows.Set(r, c, values[r][c]);
    MatrixD out(7, 7);
    ASSERT_TRUE(front.ProjectRows(rows, out));
    ASSERT_EQ(2, out.Rows());
    ASSERT_EQ(3, out.Columns());
    EXPECT_EQ(1, out.Value(0, 0));
    EXPECT_EQ(2 + 10000, out.Value(0, 1));  // the homogeneous point (1, 2, 3)
    EXPECT_EQ(3, out.Value(0, 2));
    EXPECT_TRUE(std::isfinite(out.Value(1, 0)));
    EXPECT_FALSE(front.ProjectRows(MatrixD(2, 3), out));
}

} // namespace
