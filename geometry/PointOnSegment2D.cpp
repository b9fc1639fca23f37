/*
 * Tests whether a 2D point lies on a segment or strictly inside a triangle, with the tolerant
 * segment test settling endpoints and axis-parallel segments before it falls back to the slope
 * comparison.
 */
#include "geometry/PointOnSegment2D.h"

namespace {

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

bool Outside(double v, double a, double b) { return (v < a && v < b) || (v > a && v > b); }

} // namespace

bool OnSegment2D(const P2& p, const P2& a, const P2& b)
{
    if (Outside(p.x, a.x, b.x) || Outside(p.y, a.y, b.y))
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y, ex = p.x - a.x, ey = p.y - a.y;
    if ((dx == 0 && ex == 0) || (dy == 0 && ey == 0))
        return true;
    // Past this point all four differences are nonzero, so both slopes can be divided. For a (0,
    // 0), b (4, 2), p (2, 1) both are 0.5.
    if (dx == 0 || dy == 0 || ex == 0 || ey == 0)
        return false;
    return NearlyEqual(ey / ex, dy / dx);
}

bool PointOnSegment2D(const P2& p, const P2& a, const P2& b)
{
    if ((NearlyEqual(p.x, a.x) && NearlyEqual(p.y, a.y)) || (NearlyEqual(p.x, b.x) && NearlyEqual(p.y, b.y)))
        return true;
    if (NearlyEqual(b.y, a.y) && NearlyEqual(p.y, b.y))
        return Between(p.x, a.x, b.x);
    if (NearlyEqual(b.x, a.x) && NearlyEqual(p.x, b.x))
        return Between(p.y, a.y, b.y);
    return OnSegment2D(p, a, b);
}

bool InsideTriangle2D(const P2& p, const P2& a, const P2& b, const P2& c)
{
    if (p.IsEqual(a) || p.IsEqual(b) || p.IsEqual(c) || a.IsEqual(b) || b.IsEqual(c) || c.IsEqual(a))
        return false;
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (d == 0)
        return false;
    // u and v are the weights in p = a + u(b - a) + v(c - a). The strict comparisons leave out the
    // edges, and dividing by the signed d makes either winding work.
    const double u = ((p.x - a.x) * (c.y - a.y) - (p.y - a.y) * (c.x - a.x)) / d;
    const double v = ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / -d;
    return u > 0 && v > 0 && u + v < 1;
}
