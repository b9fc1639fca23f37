/*
 * Solves plane crossings in closed form and builds arcs from points or a radius. P2::LineCross
 * works on infinite lines and carries much of the rest: PerpFoot, the rectangle test and the
 * circle through three points call it, and LineCircleCross uses PerpFoot to measure how far the
 * centre lies from the line. CircleCross2D in turn reduces two circles to a line and a circle. No
 * state is kept between calls.
 */
#include "geometry/LineCircle.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool InSpan(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

bool InBox(const P2& p, const P2& a, const P2& b) { return InSpan(p.x, a.x, b.x) && InSpan(p.y, a.y, b.y); }

P2 Mid(const P2& a, const P2& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

} // namespace

bool P2::LineCross(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2* out)
{
    P2 dummy;
    P2& o = out ? *out : dummy;
    o = p1;
    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y, dx2 = q2.x - q1.x, dy2 = q2.y - q1.y;
    // Two vertical or two horizontal lines are parallel; the division by dx further down also
    // relies on both never being 0 together.
    if ((dx1 == 0 && dx2 == 0) || (dy1 == 0 && dy2 == 0))
        return false;
    if (dx1 == 0 && dy1 == 0)
        return InBox(p1, q1, q2);
    if (dx2 == 0 && dy2 == 0) {
        o = q1;
        return InBox(q1, p1, p2);
    }
    // Slopes closer than kGeomTol count as parallel; a vertical line has no slope and goes on to
    // den.
    if (dx1 != 0 && dx2 != 0 && std::fabs(dy1 / dx1 - dy2 / dx2) < kGeomTol)
        return false;
    const double den = dx2 * dy1 - dy2 * dx1;
    if (den == 0)
        return false;
    // Both line equations set equal and multiplied by dx1 * dx2, so a vertical line needs no
    // division. (0,0)-(2,2) with (0,2)-(2,0): den = 8, x = 4 * 2 / 8 = 1.
    const double x = (dx2 * dy1 * p1.x - dy2 * dx1 * q1.x + dx1 * dx2 * (q1.y - p1.y)) / den;
    // The first line gives y unless it is near vertical; never the exactly vertical second one.
    const bool fromFirst = dx1 >= kGeomTol || (dx1 <= -kGeomTol && std::fabs(dx2) <= kGeomTol) || dx2 == 0;
    const double y = fromFirst ? p1.y + dy1 / dx1 * (x - p1.x) : q1.y + dy2 / dx2 * (x - q1.x);
    o = P2(x, y);
    return true;
}

bool P2::PerpFoot(const P2& p1, const P2& p2, const P2& c, P2* out)
{
    const double angle = p1.Angle(p2) + M_PI / 2;
    // A point one unit from c, square to p1-p2. The foot is sought on the infinite line, so it may
    // lie beyond p1 or p2.
    const P2 toward = c.Rotate(c + P2(1, 0), angle);
    return LineCross(p1, p2, c, toward, out);
}

bool SegmentsCross2D(const P2 (&s)[2], const P2 (&t)[2])
{
    // Cross product whose sign tells the side of the line p lies on; values within kGeomTol become
    // 0, so a touch counts as crossing.
    const auto side = [](const P2& from, const P2& to, const P2& p) {
        const P2 d = to - from, v = p - from;
        const double z = d.x * v.y - d.y * v.x;
        return std::fabs(z) < kGeomTol ? 0.0 : z;
    };
    const double l = side(t[0], t[1], s[0]), o = side(t[0], t[1], s[1]);
    const double r = side(s[0], s[1], t[0]), g = side(s[0], s[1], t[1]);
    return l * o <= 0 && g * r <= 0;
}

bool SegmentCrossesRect(double a, double b, double c, double d, double e, double f, double g, double h, P2* out)
{
    // The bounds must come in order, e <= g and f <= h, as nothing here sorts them.
    if (g < std::min(a, c) || e > std::max(a, c) || h < std::min(b, d) || f > std::max(b, d))
        return false;
    const P2 s0(a, b), s1(c, d);
    // A line through a rectangle parts its corners, so it meets at least one diagonal inside;
    // testing the two diagonals replaces testing four sides.
    const P2 diagonals[2][2] = {{{e, f}, {g, h}}, {{e, h}, {g, f}}};
    for (const auto& diag : diagonals) {
        P2 cross;
        if (P2::LineCross(s0, s1, diag[0], diag[1], &cross) && e <= cross.x && cross.x <= g && f <= cross.y &&
            cross.y <= h) {
            if (out)
                *out = cross;
            return true;
        }
    }
    return false;
}

bool SegmentInRect(const P2 (&seg)[2], double x0, double y0, double x1, double y1)
{
    if (SegmentCrossesRect(seg[0].x, seg[0].y, seg[1].x, seg[1].y, x0, y0, x1, y1, nullptr))
        return true;
    const P2& p = seg[0];
    // In a rectangle without width or height a point fails LineCross as parallel to both
    // diagonals, so it is tested directly.
    return seg[0].IsEqual(seg[1]) && x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1;
}

double ArcBy3Points(const P2& p0, const P2& p1, const P2& p2, P2* centre, P2* start, P2* end)
{
    if (!centre || !start || !end)
        return 0;
    // Two points that nearly coincide leave no unique circle; the remaining pair is then taken as
    // a diameter, with start equal to end.
    if (p0.IsNear(p1)) {
        *centre = Mid(p0, p2);
        *start = *end = p0;
    } else if (p0.IsNear(p2)) {
        *centre = Mid(p0, p1);
        *start = *end = p0;
    } else if (p1.IsNear(p2)) {
        *centre = Mid(p0, p1);
        *start = *end = p1;
    } else {
        // The centre is where the perpendicular bisectors of p0-p2 and p1-p2 meet. Collinear
        // points give parallel bisectors, hence radius 0.
        const P2 m0 = Mid(p0, p2), m1 = Mid(p1, p2);
        P2 c;
        if (!P2::LineCross(m0, m0.Rotate(p2, M_PI / 2), m1, m1.Rotate(p2, M_PI / 2), &c))
            return 0;
        *centre = c;
        // p2 seen with p0 at the origin and p1 along +x. For (0,0), (2,0) and p2 = (1,1), y is 1,
        // so the counter-clockwise arc starts at p1.
        const P2 rel = P2().Rotate(p2 - p0, -p0.Angle(p1));
        const bool left = rel.y > 0;
        *start = left ? p1 : p0;
        *end = left ? p0 : p1;
    }
    return centre->Distance(*start);
}

bool LineCircleCross(const P2& p1, const P2& p2, const P2& c, double r, P2* o1, P2* o2)
{
    P2 d1, d2;
    P2& a = o1 ? *o1 : d1;
    P2& b = o2 ? *o2 : d2;
    // Written before the inputs are read, so o1 and o2 must not point at p2 or c.
    a = b = p1;
    if (p1.IsNear(p2))
        return false;
    P2 foot;
    P2::PerpFoot(p1, p2, c, &foot);
    if (r <= c.Distance(foot))
        return false;
    P2 u, w;
    if (p1.x != p2.x) {
        // The line as y = m * x + k, put into the circle equation, gives a quadratic in x with
        // coefficients A and B.
        const double m = p1.y == p2.y ? 0.0 : (p2.y - p1.y) / (p2.x - p1.x);
        const double k = p2.y - p2.x * m;
        const double B = 2 * (k * m - c.x - c.y * m), A = m * m + 1;
        const double disc = B * B - 4 * A * (c.x * c.x - r * r + (k - c.y) * (k - c.y));
        // Rounding can leave a near tangent without a real crossing.
        if (disc < 0)
            return false;
        const double x1 = (std::sqrt(disc) - B) / (2 * A), x2 = (-B - std::sqrt(disc)) / (2 * A);
        u = P2(x1, k + m * x1);
        w = P2(x2, k + m * x2);
    } else {
        const double dx = p1.x - c.x;
        if (r * r <= dx * dx)
            return false;
        const double s = std::sqrt(r * r - dx * dx);
        u = P2(p1.x, c.y + s);
        w = P2(p1.x, c.y - s);
    }
    if (p1.Distance(w) < p1.Distance(u))
        std::swap(u, w);
    a = u;
    b = w;
    return true;
}

bool CircleCross2D(const P2& c1, double r1, const P2& c2, double r2, P2* o1, P2* o2)
{
    P2 d1, d2;
    P2& a = o1 ? *o1 : d1;
    P2& b = o2 ? *o2 : d2;
    a = c1;
    b = c2;
    // A circle lying inside the other passes this test and fails later, for want of a real root.
    if (c1.IsNear(c2) || c1.Distance(c2) > r1 + r2)
        return false;
    // The sloped formula divides by c2.y - c1.y. With level centres the crossings share one x
    // instead: centres (0,0) and (8,0), both radii 5, give x = 4.
    if (std::fabs(c2.y - c1.y) < kGeomTol) {
        const double x = (c1.x * c1.x - c2.x * c2.x - r1 * r1 + r2 * r2) / (2 * (c1.x - c2.x));
        const bool ok = LineCircleCross(P2(x, -2 * r1), P2(x, 2 * r1), c1, r1, &a, &b);
        // LineCircleCross has set both points to the helper line's start, so the promised starting
        // values are put back.
        if (!ok) {
            a = c1;
            b = c2;
        }
        return ok;
    }
    // Subtracting the two circle equations leaves the line y = k + m * x through both crossings.
    const double m = (c1.x - c2.x) / (c2.y - c1.y);
    const double k = (c2.x * c2.x - c1.x * c1.x - c1.y * c1.y + c2.y * c2.y + r1 * r1 - r2 * r2) / (2 * c2.y - 2 * c1.y);
    const double B = 2 * (k * m - c1.x - c1.y * m), A = m * m + 1;
    const double D = B * B - 4 * A * (k * k + c1.x * c1.x - 2 * k * c1.y + c1.y * c1.y - r1 * r1);
    if (D < 0)
        return false;
    const double x1 = (std::sqrt(D) - B) / (2 * A), x2 = (-B - std::sqrt(D)) / (2 * A);
    a = P2(x1, k + m * x1);
    b = P2(x2, k + m * x2);
    return true;
}

bool ArcByRadius(double r, const P3& p1, const P3& p2, const P3& n, double* angle, P3* centre, P3* u, P3* v)
{
    const double chord = p1.Distance(p2);
    // Shortened a little so that rounding on a half circle does not push h / r above 1, which
    // would give opening 0.
    const double h = chord / 2 - 1e-10;
    const double opening = (r == 0 || h / r > 1) ? 0.0 : 2 * std::asin(h / r);
    const P3 t = chord == 0 ? P3() : (p2 - p1).Scale(1 / chord);
    // Distance from chord to centre: radius 5 and chord 8 give 3. The offset runs along n x t, so
    // n must be of unit length and square to the chord.
    const double a = std::sqrt(std::fabs(r * r - h * h));
    const P3 c = (p1 + p2).Scale(0.5) + n.Cross(t).Scale(a);
    const P3 uu = r == 0 ? P3() : (p1 - c).Scale(1 / r);
    if (angle)
        *angle = opening;
    if (centre)
        *centre = c;
    if (u)
        *u = uu;
    if (v)
        *v = n.Cross(uu);
    return true;
}

P3 ArcPoint(const P3& centre, const P3& u, const P3& v, double r, double t)
{
    return centre + (u.Scale(std::cos(t)) + v.Scale(std::sin(t))).Scale(r);
}

P3 ArcPointByRadius(double r, const P3& p1, const P3& p2, const P3& n, double angle)
{
    P3 c, u, v;
    ArcByRadius(r, p1, p2, n, nullptr, &c, &u, &v);
    return ArcPoint(c, u, v, r, angle);
}

bool LinePlaneParam(const P3& p, const P3& q, const P3& n, const P3& r, double* t)
{
    const double den = (q - p).Dot(n);
    // t may fall outside 0..1, as the line is not cut at p and q.
    if (t)
        *t = den == 0 ? 0 : -(p.Dot(n) - r.Dot(n)) / den;
    return den != 0;
}
