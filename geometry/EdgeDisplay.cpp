#include "geometry/EdgeDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsAxisDirection(int code)
{
    return code == AXIS_PX || code == AXIS_MX || code == AXIS_PY || code == AXIS_MY || code == AXIS_PZ || code == AXIS_MZ;
}
bool IsPlaneCode(int code) { return code == AXIS_IN_XY || code == AXIS_IN_YZ || code == AXIS_IN_XZ; }

// 'N' when either normal is an axis direction, or the codes differ and one
// of them names a principal plane; else 'h'.
char AxisRefined(const P3& p, const P3& q)
{
    const int a = p.AxisCode();
    const int b = q.AxisCode();
    if (IsAxisDirection(a) || IsAxisDirection(b))
        return 'N';
    if (a != b && (IsPlaneCode(a) || IsPlaneCode(b)))
        return 'N';
    return 'h';
}

// 'w' when along one of the three preset directions one component is
// negative and the other is not.
bool TurnsAcrossPreset(const P3& p, const P3& q)
{
    static const P3 kPresets[] = {P3(0, 0, 1), P3(0, -1, 0), P3(1, 0, 0)};
    return std::any_of(std::begin(kPresets), std::end(kPresets), [&](const P3& d) {
        const double a = std::clamp(p.Dot(d), -1.0, 1.0);
        const double b = std::clamp(q.Dot(d), -1.0, 1.0);
        return (a < 0) != (b < 0);
    });
}

} // namespace

char EdgeDispChar(const P3& left, const P3& right, char current)
{
    const P3 p = left.Unit();
    const P3 q = right.Unit();
    const double t = std::acos(std::clamp(p.Dot(q), -1.0, 1.0)) * 180.0 / M_PI;
    if (std::fabs(t) < 1e-7)
        return 'e';
    if (!(std::fabs(t) < 30) && current != 'h')
        return current;
    char c = AxisRefined(p, q);
    if (c == 'h' && TurnsAcrossPreset(p, q))
        c = 'w';
    return c;
}
