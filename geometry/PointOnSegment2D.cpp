#include "geometry/PointOnSegment2D.h"

#include <cmath>

namespace {

bool Near(double a, double b) { return a == b || std::fabs(a - b) < 1e-7; }

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

bool Outside(double v, double a, double b) { return (v < a && v < b) || (v > a && v > b); }

} // namespace

bool PointOnSegment2D(const P2& p, const P2& a, const P2& b)
{
    if ((Near(p.x, a.x) && Near(p.y, a.y)) || (Near(p.x, b.x) && Near(p.y, b.y)))
        return true;
    if (Near(b.y, a.y) && Near(p.y, b.y))
        return Between(p.x, a.x, b.x);
    if (Near(b.x, a.x) && Near(p.x, b.x))
        return Between(p.y, a.y, b.y);
    if (Outside(p.x, a.x, b.x) || Outside(p.y, a.y, b.y))
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y, ex = p.x - a.x, ey = p.y - a.y;
    if ((dx == 0 && ex == 0) || (dy == 0 && ey == 0))
        return true;
    if (dx == 0 || dy == 0 || ex == 0 || ey == 0)
        return false;
    const double s1 = ey / ex, s2 = dy / dx;
    return s1 == s2 || std::fabs(s1 - s2) < 1e-7;
}
