/*
 * Turns a geometric function code and a flat array of doubles into one length or coordinate.
 * GeomFormulaValue finds the code's row in a table and spreads the arguments over eight slots,
 * with a zero origin where a short form omits a point; FullFormValue groups the slots into points,
 * calls the plane routine and picks x or y. The routines build on small vector helpers and on each
 * other, arcs on MakeArc2D and ArcAt, corners on SegCross2D. Where a construction is impossible
 * they fall back to a straight line, a mean or a point near the input. Nothing is kept between
 * calls.
 */
#include "calc/GeomFormula.h"

#include "calc/ArcRecord.h"
#include "geometry/PointOnSegment2D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

bool Same(const P2& a, const P2& b) { return a.IsEqual(b); }

// Exactly equal or within the tolerance, coordinate by coordinate.
bool NearPt(const P2& a, const P2& b) { return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y); }

bool Finite(const P2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Dist(const P2& a, const P2& b) { return a.Distance(b); }

P2 Add(const P2& p, const P2& v, double f) { return P2(p.x + v.x * f, p.y + v.y * f); }

// Unit direction a -> b; false (u zero) when the points are equal.
bool UnitDir(const P2& a, const P2& b, P2& u)
{
    // Set before the test because OffsetCorner2D ignores the result: a leg without length then has
    // a zero direction, and its normal moves nothing.
    u = P2(0, 0);
    if (Same(a, b))
        return false;
    const double len = Dist(a, b);
    u = P2((b.x - a.x) / len, (b.y - a.y) / len);
    return true;
}

P2 LeftNormal(const P2& u) { return P2(-u.y, u.x); }

P2 Straight(const P2& p1, const P2& p2, double t)
{
    return P2(p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y));
}

P2 Mean4(const P2& a, const P2& b, const P2& c, const P2& d)
{
    return P2((a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4);
}

// Point of the arc's circle at the parameter s of its sweep, at distance r.
P2 ArcAt(const ArcRecord2D& arc, double r, double s)
{
    const double a = arc.start + s * arc.sweep;
    return P2(arc.cx + r * std::cos(a), arc.cy + r * std::sin(a));
}

bool PointLike(const P2& a, const P2& b)
{
    return std::fabs(b.x - a.x) < kGeomTol && std::fabs(b.y - a.y) < kGeomTol;
}

enum class Cross { kNo, kHit, kOpen };

// The tests by end points: point-like segments, equal segments, an end
// lying on the other segment. kOpen when the lines are still to be crossed.
Cross SegCrossByEnds(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2& pt)
{
    if (Same(p1, p2) && Same(p1, q1) && Same(p1, q2)) {
        pt = p1;
        return Cross::kHit;
    }
    const bool pDot = PointLike(p1, p2), qDot = PointLike(q1, q2);
    if (pDot || qDot) {
        // The point is handed out on a miss too, so SegCross2D reports the dot and not the mean of
        // the four points.
        pt = pDot ? p1 : q1;
        const bool hit = pDot ? (qDot ? NearPt(p1, q1) : PointOnSegment2D(p1, q1, q2)) : PointOnSegment2D(q1, p1, p2);
        return hit ? Cross::kHit : Cross::kNo;
    }
    // This has to come before the end tests, which would report p1 of two equal segments as a hit.
    if ((NearPt(p1, q1) && NearPt(p2, q2)) || (NearPt(p1, q2) && NearPt(p2, q1)))
        return Cross::kNo;
    // The first end that fits wins, p before q. Overlapping segments on one line therefore hit:
    // (0,0)-(2,0) and (1,0)-(3,0) give (2,0), the end p2, although their lines are parallel.
    const P2* const tests[4][3] = {{&p1, &q1, &q2}, {&p2, &q1, &q2}, {&q1, &p1, &p2}, {&q2, &p1, &p2}};
    for (const auto& t : tests) {
        if (PointOnSegment2D(*t[0], *t[1], *t[2])) {
            pt = *t[0];
            return Cross::kHit;
        }
    }
    return Cross::kOpen;
}

// Crossing of the unbounded lines; false when parallel or not finite.
bool LinesCrossPoint(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2& pt)
{
    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y, dx2 = q2.x - q1.x, dy2 = q2.y - q1.y;
    if ((dx1 == 0 && dx2 == 0) || (dy1 == 0 && dy2 == 0))
        return false;
    if (dx1 != 0 && dx2 != 0 && std::fabs(dy1 / dx1 - dy2 / dx2) < kGeomTol)
        return false;
    // Both line equations set equal and multiplied by dx1 * dx2, so a vertical line needs no
    // division by its own dx. For (0,0)-(2,2) and (0,2)-(2,0) this is 8 / 8 = 1, and y then comes
    // out as 1 too.
    const double x = ((q1.y - p1.y) * dx2 * dx1 + dy1 * dx2 * p1.x - dy2 * dx1 * q1.x) / (dy1 * dx2 - dy2 * dx1);
    // The second line is used for a near-vertical first line, unless it is
    // itself exactly vertical (its slope would divide by zero).
    const bool second = dx2 != 0 && (std::fabs(dx1) < kGeomTol || (dx1 <= 0 && std::fabs(dx2) > kGeomTol));
    const double y = second ? (x - q1.x) * dy2 / dx2 + q1.y : (x - p1.x) * dy1 / dx1 + p1.y;
    // A zero divisor or an overflow shows up here as infinity or NaN; pt then keeps the value the
    // caller gave it.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    pt = P2(x, y);
    return true;
}

// Radius of the arc of half chord l and rise s (s not 0).
double ChordRise(double l, double s) { return (2 * l) * (2 * l) / (8 * s) + s / 2; }

// The value cut toward zero to a 32-bit integer; INT_MIN outside its range.
int CutToInt(double v)
{
    // Written as a negated range test so that NaN fails it too. The lower bound is one below
    // INT_MIN because -2147483648.5 still cuts to a valid int.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

double RadiusFromChord(double a, double b)
{
    // Order and signs of a and b do not matter: (3, -4) has l = 4 and s = 3, giving 64 / 24 + 1.5,
    // about 4.17.
    const double l = std::max(std::fabs(a), std::fabs(b));
    const double s = std::min(std::fabs(a), std::fabs(b));
    return s == 0 ? l : ChordRise(l, s);
}

P2 PointAlong2D(const P2& p1, const P2& p2, double d)
{
    P2 u;
    return UnitDir(p1, p2, u) ? Add(p1, u, d) : p1;
}

P2 FootPoint2D(const P2& p1, const P2& p2, const P2& q)
{
    P2 u;
    if (!UnitDir(p1, p2, u))
        return p1;
    return Add(p1, u, (q.x - p1.x) * u.x + (q.y - p1.y) * u.y);
}

P2 PerpPoint2D(const P2& p1, const P2& p2, double d)
{
    P2 u;
    return UnitDir(p1, p2, u) ? Add(p1, LeftNormal(u), d) : p1;
}

ArcRecord2D MakeArc2D(const P2& c, const P2& p1, const P2& p2, double r)
{
    ArcRecord2D arc;
    arc.cx = c.x;
    arc.cy = c.y;
    arc.r = r;
    if (Same(p1, p2))
        return arc;
    const double start = std::atan2(p1.y - c.y, p1.x - c.x);
    double end = std::atan2(p2.y - c.y, p2.x - c.x);
    // atan2 gives -pi to pi, so an arc across the negative x axis needs a full turn added: 135 to
    // -135 degrees becomes 135 to 225, a sweep of 90.
    if (start > end)
        end += kTwoPi;
    arc.start = start;
    arc.sweep = end - start;
    return arc;
}

ArcRecord2D ArcFromChord2D(const P2& p1, const P2& p2, double r)
{
    ArcRecord2D arc;
    arc.cx = p1.x;
    arc.cy = p1.y;
    if (Same(p1, p2))
        return arc;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (r == 0)
        r = RadiusFromChord(dx, dy);
    const double c = Dist(p1, p2);
    // Distance from the chord to the centre. fabs keeps rounding from making the root NaN when r
    // is just half the chord. With (0,0), (2,0) and r * r = 2, h is 1 and the centre (1,1).
    const double h = std::sqrt(std::fabs(r * r - (c / 2) * (c / 2)));
    const P2 centre((p1.x + p2.x) / 2 - h * dy / c, (p1.y + p2.y) / 2 + h * dx / c);
    return MakeArc2D(centre, p1, p2, r);
}

P2 ArcChordPoint2D(const P2& p1, const P2& p2, double r, int dir, double t)
{
    if (Same(p1, p2))
        return p1;
    const double ar = std::fabs(r);
    if (Dist(p1, p2) / 2 > ar)
        return Straight(p1, p2, t);
    // Going from p2 to p1 puts the centre on the other side, so the arc bends the other way; 1 - t
    // keeps t = 0 at p1.
    const bool back = dir < 0 || r < 0;
    const ArcRecord2D arc = back ? ArcFromChord2D(p2, p1, ar) : ArcFromChord2D(p1, p2, ar);
    return ArcAt(arc, ar, back ? 1 - t : t);
}

P2 ArcBoxPoint2D(const P2& p1, const P2& p2, int dir, double t)
{
    if (Same(p1, p2))
        return p1;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx != 0 && dy != 0 && dir != 0)
        return ArcChordPoint2D(p1, p2, RadiusFromChord(dx, dy), dir, t);
    return Straight(p1, p2, t);
}

P2 ArcRadiusPoint2D(const P2& p1, const P2& p2, double r, double t)
{
    if (Same(p1, p2))
        return p1;
    if (std::fabs(r) < Dist(p1, p2) / 2)
        return Straight(p1, p2, t);
    return ArcChordPoint2D(p1, p2, std::fabs(r), r < 0 ? -1 : 1, t);
}

P2 PieRadiusPoint2D(const P2& p1, const P2& p2, double r, double t)
{
    if (Same(p1, p2))
        return p1;
    P2 c, other;
    // Two circles of the same radius about p1 and p2 meet at the possible centres; c is the one
    // left of p1 -> p2.
    if (Dist(p1, p2) / 2 > std::fabs(r) || !CircleCircleCross2D(p1, p2, r, r, c, other))
        return Straight(p1, p2, t);
    return ArcAt(MakeArc2D(c, p1, p2, r), r, t);
}

P2 PieCentrePoint2D(const P2& c, const P2& p1, const P2& p2, double t)
{
    if (Same(c, p1) && Same(c, p2))
        return c;
    // p2 sets the radius and p1 only the start angle: about (0,0), p1 (1,0) and p2 (0,2) give
    // (2,0) at t = 0.
    const double r = Same(p2, c) ? Dist(c, p1) : Dist(c, p2);
    return ArcAt(MakeArc2D(c, p1, p2, r), r, t);
}

P2 OffsetCorner2D(const P2& p1, const P2& p2, const P2& p3, double d1, double d2)
{
    if (Same(p1, p3))
        return p1;
    P2 u1, u2;
    UnitDir(p1, p2, u1);
    UnitDir(p2, p3, u2);
    const P2 n1 = LeftNormal(u1), n2 = LeftNormal(u2);
    const P2 a1 = Add(p1, n1, d1), b1 = Add(p2, n1, d1);
    const P2 a2 = Add(p2, n2, d2), b2 = Add(p3, n2, d2);
    P2 x;
    // The legs of (0,0), (4,0), (4,4) moved by 1 and 1 run along y = 1 and x = 3 and meet at
    // (3,1).
    return SegCross2D(a1, b1, a2, b2, &x) ? x : Mean4(a1, b1, a2, b2);
}

bool CircleCircleCross2D(const P2& c1, const P2& c2, double r1, double r2, P2& q1, P2& q2)
{
    r1 = std::fabs(r1);
    r2 = std::fabs(r2);
    // Filled in first, so each early return leaves the fallback points in q1 and q2.
    q1 = PointAlong2D(c1, c2, r1);
    q2 = PointAlong2D(c2, c1, r2);
    if (Same(c1, c2) || r1 == 0 || r2 == 0)
        return false;
    const double d = Dist(c1, c2);
    // Negated so that NaN is refused as well. Circles that just touch from outside get past this
    // test.
    if (!(d <= r1 + r2))
        return false;
    // Distance a from c1 along c1 -> c2 to the common chord, half chord h.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    // Negative when one circle lies inside the other. Centres 6 apart with both radii 5 give a =
    // 36 / 12 = 3 and h2 = 25 - 9 = 16, so the crossings lie 4 to either side.
    const double h2 = r1 * r1 - a * a;
    if (!(h2 >= 0))
        return false;
    P2 u;
    UnitDir(c1, c2, u);
    const P2 m = Add(c1, u, a), n = LeftNormal(u);
    const double h = std::sqrt(h2);
    const P2 left = Add(m, n, h), right = Add(m, n, -h);
    if (!Finite(left) || !Finite(right))
        return false;
    q1 = left;
    q2 = right;
    return true;
}

bool LineCircleCross2D(const P2& p1, const P2& p2, const P2& c, double r, P2& q1, P2& q2)
{
    q1 = PointAlong2D(p1, c, r);
    q2 = PointAlong2D(c, p2, r);
    // Unlike in CircleCircleCross2D, a negative radius is refused here, not made positive.
    if (Same(p1, p2) || !(r > 0))
        return false;
    const P2 f = FootPoint2D(p1, p2, c);
    // From here on a failure leaves the foot in both points; a line that misses or just touches
    // the circle ends this way.
    q1 = q2 = f;
    const double e = Dist(c, f);
    if (!(r > e))
        return false;
    P2 u;
    UnitDir(p1, p2, u);
    // Half the chord, with r * r - e * e in factors, which loses fewer digits when r is close to
    // e. With r = 5 and e = 3 it is 4.
    const double s = std::sqrt((r - e) * (r + e));
    P2 a = Add(f, u, s), b = Add(f, u, -s);
    // First the crossing of larger x (larger y on a vertical line), then the
    // one nearer p1; equal distances keep that order.
    if (u.x < 0 || (u.x == 0 && u.y < 0))
        std::swap(a, b);
    if (Dist(p1, b) < Dist(p1, a))
        std::swap(a, b);
    if (!Finite(a) || !Finite(b))
        return false;
    q1 = a;
    q2 = b;
    return true;
}

bool SegCross2D(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2* out)
{
    P2 pt = Mean4(p1, p2, q1, q2);
    const Cross byEnds = SegCrossByEnds(p1, p2, q1, q2, pt);
    // The end tests look at the segments, but the crossing that follows is of the unbounded lines,
    // so segments that do not reach each other can still hit.
    const bool hit = byEnds == Cross::kOpen ? LinesCrossPoint(p1, p2, q1, q2, pt) : byEnds == Cross::kHit;
    if (out)
        *out = pt;
    return hit;
}

namespace {

// A formula code: its argument count, the full form it computes with the
// origin put in at argument position origin (-1: none), and whether it gives
// the y of its point.
struct GeomCode {
    int code;
    int argc;
    int full;
    int origin;
    bool y;
};

// Short forms borrow a full form: 0x131 has six arguments and computes as 0x133 with the origin as
// its second point, at slot 2. Each value in the full column needs a case label in FullFormValue,
// or the code gives 0.
constexpr GeomCode kGeomCodes[] = {
    {0x110, 2, 0x110, -1, false}, {0x111, 2, 0x111, -1, false}, {0x112, 2, 0x112, -1, false},
    {0x113, 2, 0x113, -1, false}, {0x114, 2, 0x114, -1, false}, {0x118, 5, 0x118, -1, false},
    {0x119, 5, 0x119, -1, true}, {0x11B, 5, 0x11B, -1, false}, {0x11C, 5, 0x11C, -1, true},
    {0x121, 4, 0x123, 0, false}, {0x122, 4, 0x124, 0, true}, {0x123, 6, 0x123, -1, false},
    {0x124, 6, 0x124, -1, true}, {0x131, 6, 0x133, 2, false}, {0x132, 6, 0x134, 2, true},
    {0x133, 8, 0x133, -1, false}, {0x134, 8, 0x134, -1, true}, {0x135, 8, 0x135, -1, false},
    {0x136, 8, 0x136, -1, true}, {0x137, 6, 0x137, -1, false}, {0x138, 6, 0x138, -1, true},
    {0x140, 6, 0x140, -1, false}, {0x141, 6, 0x141, -1, true}, {0x142, 6, 0x142, -1, false},
    {0x143, 6, 0x143, -1, true}, {0x144, 4, 0x140, 0, false}, {0x145, 4, 0x141, 0, true},
    {0x146, 4, 0x142, 0, false}, {0x147, 4, 0x143, 0, true}, {0x148, 7, 0x148, -1, false},
    {0x149, 7, 0x149, -1, true}, {0x14A, 7, 0x14A, -1, false}, {0x14B, 7, 0x14B, -1, true},
    {0x14C, 5, 0x148, 0, false}, {0x14D, 5, 0x149, 0, true}, {0x14E, 5, 0x14A, 0, false},
    {0x14F, 5, 0x14B, 0, true}, {0x160, 4, 0x162, 0, false}, {0x161, 4, 0x163, 0, true},
    {0x162, 6, 0x162, -1, false}, {0x163, 6, 0x163, -1, true}, {0x164, 4, 0x166, 0, false},
    {0x165, 4, 0x167, 0, true}, {0x166, 6, 0x166, -1, false}, {0x167, 6, 0x167, -1, true},
    {0x168, 4, 0x16A, 0, false}, {0x169, 4, 0x16B, 0, true}, {0x16A, 6, 0x16A, -1, false},
    {0x16B, 6, 0x16B, -1, true}, {0x16C, 5, 0x16E, 0, false}, {0x16D, 5, 0x16F, 0, true},
    {0x16E, 7, 0x16E, -1, false}, {0x16F, 7, 0x16F, -1, true}, {0x171, 5, 0x173, 2, false},
    {0x172, 5, 0x174, 2, true}, {0x173, 7, 0x173, -1, false}, {0x174, 7, 0x174, -1, true},
};

const GeomCode* FindGeomCode(int code)
{
    for (const GeomCode& g : kGeomCodes) {
        if (g.code == code)
            return &g;
    }
    return nullptr;
}

double Pick(const P2& p, bool y) { return y ? p.y : p.x; }

// Chord radius variants: 0x110 gives 0 for a zero rise, 0x111 a rise of 1e-6.
double ChordRadiusValue(int code, double a, double b)
{
    const double l = std::max(std::fabs(a), std::fabs(b));
    const double s = std::min(std::fabs(a), std::fabs(b));
    if (code == 0x110 && s == 0)
        return 0;
    // The tiny rise gives a huge radius in place of a division by zero: l = 1 gives about 500000.
    if (code == 0x111)
        return l == 0 ? 0 : ChordRise(l, s == 0 ? 1e-6 : s);
    return RadiusFromChord(a, b);
}

// Hypotenuse of the sides a, b, or with leg the other leg of hypotenuse
// max(|a|, |b|). Sides too large to square are taken apart instead.
double Pythagoras(double a, double b, bool leg)
{
    const double u = a * a, v = b * b;
    const double d = leg ? std::max(u, v) - std::min(u, v) : u + v;
    // Not finite when a square overflowed, as with 1e200; the way below works without the plain
    // squares.
    if (std::isfinite(d))
        return std::sqrt(d);
    const double x = std::fabs(a), y = std::fabs(b);
    return leg ? std::sqrt(std::fabs(x - y)) * std::sqrt(x + y) : std::hypot(x, y);
}

P2 OnLn(const P2& p1, const P2& p2, double e, double f)
{
    P2 u;
    if (!UnitDir(p1, p2, u))
        return p1;
    return Add(Add(p1, u, e), LeftNormal(u), f);
}

P2 LinesCross(const P2& p1, const P2& p2, const P2& p3, const P2& p4)
{
    P2 x;
    // x is not used on a miss, as SegCross2D may have put the point of a point-like segment there.
    return SegCross2D(p1, p2, p3, p4, &x) ? x : Mean4(p1, p2, p3, p4);
}

P2 ThreeArcPoint(const P2& p1, const P2& p2, const P2& p3, double t)
{
    const ArcRecord2D arc = ArcRecordBy3Points(p1, p2, p3);
    return arc.r != 0 ? ArcAt(arc, arc.r, t) : Straight(p1, p3, t);
}

// The value of a full form; a holds eight arguments.
double FullFormValue(int code, bool y, const double* a)
{
    const P2 p(a[0], a[1]), q(a[2], a[3]), r(a[4], a[5]), s(a[6], a[7]);
    P2 c1, c2;
    switch (code) {
    case 0x110: case 0x111: case 0x112: return ChordRadiusValue(code, a[0], a[1]);
    case 0x113: return Pythagoras(a[0], a[1], false);
    case 0x114: return Pythagoras(a[0], a[1], true);
    case 0x118: case 0x119: return Pick(PointAlong2D(p, q, a[4]), y);
    case 0x11B: case 0x11C: return Pick(PerpPoint2D(p, q, a[4]), y);
    case 0x123: case 0x124: return Pick(OnLn(p, q, a[4], a[5]), y);
    case 0x133: case 0x134: return Pick(OffsetCorner2D(p, q, r, a[6], a[7]), y);
    case 0x135: case 0x136: return Pick(LinesCross(p, q, r, s), y);
    case 0x137: case 0x138: return Pick(FootPoint2D(p, q, r), y);
    case 0x140: case 0x141: case 0x142: case 0x143:
        // The result can be ignored: without a crossing c1 and c2 hold the fallback points.
        CircleCircleCross2D(p, q, a[4], a[5], c1, c2);
        return Pick(code < 0x142 ? c1 : c2, y);
    case 0x148: case 0x149: case 0x14A: case 0x14B:
        LineCircleCross2D(p, q, r, a[6], c1, c2);
        return Pick(code < 0x14A ? c1 : c2, y);
    // The direction is cut to an integer, so 0.5 counts as 0 and gives the straight line.
    case 0x162: case 0x163: return Pick(ArcBoxPoint2D(p, q, CutToInt(a[4]), a[5]), y);
    case 0x166: case 0x167: return Pick(ArcRadiusPoint2D(p, q, a[4], a[5]), y);
    case 0x16A: case 0x16B: return Pick(PieRadiusPoint2D(p, q, a[4], a[5]), y);
    case 0x16E: case 0x16F: return Pick(PieCentrePoint2D(p, q, r, a[6]), y);
    case 0x173: case 0x174: return Pick(ThreeArcPoint(p, q, r, a[6]), y);
    default: return 0;
    }
}

} // namespace

int GeomFormulaArgCount(int code)
{
    const GeomCode* g = FindGeomCode(code);
    return g ? g->argc : 0;
}

double GeomFormulaValue(int code, const double* args)
{
    const GeomCode* g = FindGeomCode(code);
    if (!g)
        return 0;
    double full[8] = {};
    for (int i = 0, j = 0; i < g->argc; ++i, ++j) {
        // Steps over the two slots of the origin, which stay 0. For 0x131 the arguments 0 to 5
        // land in slots 0, 1, 4, 5, 6 and 7.
        if (j == g->origin)
            j += 2;
        full[j] = args[i];
    }
    return FullFormValue(g->full, g->y, full);
}
