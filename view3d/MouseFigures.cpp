/*
 * Draws the more elaborate mouse figures: arcs, circles, swept and copied segments, turned frames,
 * scaled or turned shapes, and texts. Each Draw passes a lambda to DrawBand, which calls it only
 * with a window and a placed tool. Point figures convert their references to device pixels first,
 * compute in doubles and truncate at the drawing call. Shape figures compute in world coordinates
 * and go through ToDevice at the end, with WorldCurrentOf supplying the mouse position. Since a
 * second identical drawing erases the first, a figure must depend only on state that stays
 * unchanged between the two, and degenerate input draws nothing both times.
 */
#include "view3d/MouseFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "geometry/LineCircle.h"
#include "platform/CDC.h"
#include "geometry/GlyphOutline.h"
#include "platform/IntCast.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/SmallUtils.h"

namespace {

constexpr double kFigurePi = std::numbers::pi;
constexpr double kTol = 1e-7;

P2 D(CPoint p) { return P2(p.x, p.y); }
CPoint T(const P2& p) { return CPoint(TruncToInt32(p.x), TruncToInt32(p.y)); }
P2 Mid(const P2& a, const P2& b) { return (a + b) * 0.5; }
bool Same(const P2& a, const P2& b) { return a.IsNear(b, kTol); }
// Zero for parallel vectors or when either one is zero; Meet relies on this to detect lines
// without a single crossing.
double Cross(const P2& a, const P2& b) { return a.x * b.y - a.y * b.x; }
P2 Dir(double angle) { return P2(std::cos(angle), std::sin(angle)); }

void StartAt(CDC& dc, const P2& p) { dc.MoveTo(TruncToInt32(p.x), TruncToInt32(p.y)); }
void LineOn(CDC& dc, const P2& p) { dc.LineTo(TruncToInt32(p.x), TruncToInt32(p.y)); }
void Line(CDC& dc, const P2& a, const P2& b)
{
    StartAt(dc, a);
    LineOn(dc, b);
}
void Lines(CDC& dc, std::initializer_list<std::pair<P2, P2>> segments)
{
    for (const auto& [a, b] : segments)
        Line(dc, a, b);
}
void Closed(CDC& dc, const P2* corners, int n)
{
    StartAt(dc, corners[0]);
    // Runs to n inclusive so that the modulo brings the last line back to corner 0: for n = 4 the
    // targets are 1, 2, 3, 0.
    for (int i = 1; i <= n; ++i)
        LineOn(dc, corners[i % n]);
}
void Mark(CDC& dc, const P2& z)
{
    const CPoint c = T(z);
    dc.Ellipse(c.x - 1, c.y - 1, c.x + 1, c.y + 1);
}
void DrawCircle(CDC& dc, const P2& z, double r)
{
    dc.Ellipse(TruncToInt32(z.x - r), TruncToInt32(z.y - r), TruncToInt32(z.x + r), TruncToInt32(z.y + r));
}

double Degrees(const P2& from, const P2& to) { return from.Angle(to) * 180 / kFigurePi; }

// After the figure's first move: line pieces every 5 degrees from a to b about
// z at radius r (b beyond a; the full circle when asked).
void ArcSteps(CDC& dc, const P2& z, double r, double a, double b, bool full)
{
    // The sweep runs towards growing angles, so an end at or before the start is moved one turn
    // on. From 350 to 12 becomes 350 to 372; equal angles give a whole turn.
    if (a >= b)
        b += 360;
    if (full) {
        a = 0;
        b = 360;
    }
    // Steps count from a, so the last one can stop short of b. In a sweep from 350 to 372 it is
    // 370, and a caller that needs the exact end must add its own line.
    for (double h = a; h <= b; h += 5)
        LineOn(dc, z.Rotate(z + P2(r, 0), h * kFigurePi / 180));
}

// The arc with the ends e0, e1 through p: start, arc, a line to its end, the
// centre mark. Nothing when no circle passes.
void Arc3(CDC& dc, const P2& e0, const P2& e1, const P2& p)
{
    P2 z, s, e;
    // The drawing follows the s and e returned here rather than e0 and e1, because ArcSteps needs
    // a start and an end that fit its direction of sweep.
    const double r = ArcBy3Points(e0, e1, p, &z, &s, &e);
    if (r == 0)
        return;
    StartAt(dc, s);
    ArcSteps(dc, z, r, Degrees(z, s), Degrees(z, e), Same(s, e));
    // Covers the remainder of less than 5 degrees that ArcSteps leaves before the end point.
    LineOn(dc, e);
    Mark(dc, z);
}

// Where the line through p along u meets the line through q along v.
std::optional<P2> Meet(const P2& p, const P2& u, const P2& q, const P2& v)
{
    const double den = Cross(u, v);
    if (den == 0)
        return std::nullopt;
    // Solves Cross(p + t * u - q, v) = 0 for t. With p (0, 0), u (1, 0), q (4, -2) and v (0, 1), t
    // is 4 and the crossing is (4, 0). Only an exactly zero denominator counts as parallel, so
    // nearly parallel lines can meet very far away.
    return p + u * (Cross(q - p, v) / den);
}

// The centre on the bisector of A-B at the height of C along A-B.
std::optional<P2> BisectorCentre(const P2& a, const P2& b, const P2& c)
{
    const P2 d = b - a;
    if (Same(a, b))
        return std::nullopt;
    // The line through C parallel to A-B is cut with the bisector, so the result is equally far
    // from A and B. For A (0, 0), B (10, 0) and C (3, 4) it is (5, 4). The vectors are
    // perpendicular, so Meet finds a crossing once A and B differ.
    return Meet(c, d, Mid(a, b), P2(-d.y, d.x));
}

// Side lines through A and B along dir to the line through C (horizontal or
// vertical), then A-B, A-P, B-Q, P-Q.
void SweepTo(CDC& dc, const P2& a, const P2& b, const P2& c, const P2& dir, bool horizontal)
{
    const P2 along = horizontal ? P2(1, 0) : P2(0, 1);
    // When dir is parallel to the line through C, or is zero, there is no crossing and the whole
    // figure is left out, including A-B.
    const auto p = Meet(a, dir, c, along), q = Meet(b, dir, c, along);
    if (!p || !q)
        return;
    Lines(dc, {{a, b}, {a, *p}, {b, *q}, {*p, *q}});
}

void CopyMoved(CDC& dc, const P2& a, const P2& b, const P2& shift)
{
    Lines(dc, {{a, b}, {a, a + shift}, {b, b + shift}, {a + shift, b + shift}});
}

// The limit is 5 degrees in radians, for either sign. At an angle of 0 the slanted sides would run
// parallel to A-B and have no crossing to end at.
bool SlantTooSmall(double theta) { return std::fabs(theta) < 5 * kFigurePi / 180; }

// The turned frame: edges turned towards C about their middles, sides by -theta.
void TurnedFrame(CDC& dc, const P2& a, const P2& b, const P2& c, double theta, double extra)
{
    // The corners go round the frame, so 0-1 and 2-3 are the edges parallel to the x axis and 0-3
    // and 1-2 are the sides.
    P2 k[4] = {a, P2(b.x, a.y), b, P2(a.x, b.y)};
    const double phi = Mid(a, b).Angle(c) + extra;
    const P2 m01 = Mid(k[0], k[1]), m23 = Mid(k[2], k[3]);
    k[0] = m01.Rotate(k[0], phi);
    k[1] = m01.Rotate(k[1], phi);
    k[2] = m23.Rotate(k[2], phi);
    k[3] = m23.Rotate(k[3], phi);
    // These middles must be taken after the first turn, because the sides have moved with their
    // corners by then.
    const P2 m03 = Mid(k[0], k[3]), m12 = Mid(k[1], k[2]);
    k[0] = m03.Rotate(k[0], -theta);
    k[3] = m03.Rotate(k[3], -theta);
    k[1] = m12.Rotate(k[1], -theta);
    k[2] = m12.Rotate(k[2], -theta);
    Closed(dc, k, 4);
}

bool AxisAngle(double w)
{
    // Exact comparison: only these four values are caught, and an angle that differs by rounding
    // passes as an ordinary one.
    return w == 0 || w == kFigurePi / 2 || w == kFigurePi || w == 3 * kFigurePi / 2;
}

} // namespace

P2 DeviceToWorld(const Map2D& map, CPoint device)
{
    // Undoes the mapping: remove the device origin and offset, then divide by scale and sign, none
    // of which may be zero. Note that the offset is added in x but subtracted in y. With an origin
    // of (100, 200), no offset, scale 2 and signs (1, -1), pixel (120, 180) becomes (10, 10).
    return P2((device.x - (map.m_device.x0 + map.m_offsetX)) / map.m_scale / map.m_signX,
              (device.y - (map.m_device.y0 - map.m_offsetY)) / map.m_scale / map.m_signY);
}

P2 WorldCurrentOf(const Mouse0& tool)
{
    if (!tool.m_map)
        return tool.m_cur;
    // The point is truncated to its pixel first, so world figures start from the same pixel that
    // Current gives to the device figures. Without a mapping the fraction is kept.
    return DeviceToWorld(*tool.m_map, T(tool.m_cur));
}

int GetDrawLineMin()
{
    return Env(KAVO_ProfileName()).GetInt(L"Mouse", L"DrawLineMin", 0);
}

// ---- two points

int BandPieByCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        StartAt(dc, a);
        // The pen starts at A, so the first arc step also draws the radius on C's side. The radius
        // is A-C and follows the mouse; no second radius is drawn.
        ArcSteps(dc, a, a.Distance(c), Degrees(a, c), Degrees(a, b), Same(c, b));
    });
}

int BandPieByRef::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        StartAt(dc, a);
        // Here the radius is fixed at A-B and the mouse sets only the starting direction. The line
        // to B after it completes the last partial step.
        ArcSteps(dc, a, a.Distance(b), Degrees(a, c), Degrees(a, b), Same(c, b));
        LineOn(dc, b);
    });
}

int BandArc3PointsSorted::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        const double ab = a.Distance(b), bc = b.Distance(c), ac = a.Distance(c);
        // The two points farthest apart become the ends and the third lies between them; on a tie
        // A-B is preferred. For A (0, 0), B (10, 0) and C (30, 5) the longest distance is A-C, so
        // the arc runs through B.
        if (ab >= bc && ab >= ac)
            Arc3(dc, a, b, c);
        else if (bc >= ac)
            Arc3(dc, b, c, a);
        else
            Arc3(dc, a, c, b);
    });
}

int BandArcThroughRef2::Draw()
{
    return DrawBand(false, [this](CDC& dc) { Arc3(dc, D(DeviceOf(m_ref1)), D(Current()), D(DeviceOf(m_ref2))); });
}

int BandArcThroughCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) { Arc3(dc, D(DeviceOf(m_ref1)), D(DeviceOf(m_ref2)), D(Current())); });
}

int BandArcByBisector::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        const auto z = BisectorCentre(a, b, c);
        if (!z)
            return;
        // Turning by -b.Angle(a) lays A-B along the x axis, so the sign of side.y tells on which
        // side the centre lies. The ends are then ordered so that the growing-angle sweep is the
        // smaller arc. For A (0, 0), B (10, 0) and centre (5, 4), side.y is -4 and the arc runs
        // from A to B, about 103 degrees, away from the centre.
        const P2 side = P2().Rotate(*z - Mid(a, b), -b.Angle(a));
        const P2 s = side.y < 0 ? a : b, e = side.y < 0 ? b : a;
        StartAt(dc, s);
        ArcSteps(dc, *z, z->Distance(b), Degrees(*z, s), Degrees(*z, e), false);
        LineOn(dc, e);
        Mark(dc, *z);
    });
}

int BandCircle3Points::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        P2 z, s, e;
        const double r = ArcBy3Points(D(DeviceOf(m_ref1)), D(DeviceOf(m_ref2)), D(Current()), &z, &s, &e);
        if (r == 0)
            return;
        DrawCircle(dc, z, r);
        Mark(dc, z);
    });
}

int BandCircleByBisector::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 b = D(DeviceOf(m_ref2));
        const auto z = BisectorCentre(D(DeviceOf(m_ref1)), b, D(Current()));
        if (!z)
            return;
        // The distance to B serves as the radius for A as well, since the centre lies on their
        // bisector.
        DrawCircle(dc, *z, z->Distance(b));
        Mark(dc, *z);
    });
}

int BandSweepH::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        // The sides run parallel to the line from the middle of A-B to C, so C ends up as the
        // middle of P-Q. Nothing shows while C is level with that middle.
        SweepTo(dc, a, b, c, c - Mid(a, b), true);
    });
}

int BandSweepV::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        SweepTo(dc, a, b, c, c - Mid(a, b), false);
    });
}

int BandParallelCopy::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2));
        // The shift carries the middle of A-B onto C; the H and V variants keep only one component
        // of it.
        CopyMoved(dc, a, b, D(Current()) - Mid(a, b));
    });
}

int BandParallelCopyH::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2));
        CopyMoved(dc, a, b, P2(Current().x - Mid(a, b).x, 0));
    });
}

int BandParallelCopyV::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2));
        CopyMoved(dc, a, b, P2(0, Current().y - Mid(a, b).y));
    });
}

// ---- one point

int BandCircleAtRef::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1));
        DrawCircle(dc, a, a.Distance(D(Current())));
        Mark(dc, a);
    });
}

int BandCircleAtRefPlain::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1));
        DrawCircle(dc, a, a.Distance(D(Current())));
    });
}

int BandEllipseFixed::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const double k = m_map ? m_map->m_scale : 1.0;
        // m_ref1 is a width and height here, not a point. With (40, 20) and scale 2 the half sizes
        // are (40, 20), giving a box of 80 by 40. The offset is added unscaled, in pixels.
        const P2 c = m_cur + m_offset, half = m_ref1 * (k / 2);
        dc.Ellipse(TruncToInt32(c.x - half.x), TruncToInt32(c.y - half.y), TruncToInt32(c.x + half.x),
                   TruncToInt32(c.y + half.y));
    });
}

int BandHorizontal::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1));
        Line(dc, a, P2(Current().x, a.y));
    });
}

int BandVertical::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1));
        Line(dc, a, P2(a.x, Current().y));
    });
}

int BandRectCentred::Draw()
{
    return DrawBand(true, [this](CDC& dc) {
        const CPoint a = DeviceOf(m_ref1), c = Current();
        // The opposite corner is C mirrored in A: A (50, 50) and C (70, 60) give (30, 40).
        dc.Rectangle(2 * a.x - c.x, 2 * a.y - c.y, c.x, c.y);
        Mark(dc, D(a));
    });
}

// ---- two points and an angle

int BandSlantSweepH::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (SlantTooSmall(m_theta))
            return;
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2));
        // The sides leave at m_theta from the direction B to A, so a right angle makes them
        // perpendicular to A-B.
        SweepTo(dc, a, b, D(Current()), Dir(a.Angle(b) + kFigurePi - m_theta), true);
    });
}

int BandSlantSweepV::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (SlantTooSmall(m_theta))
            return;
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2));
        SweepTo(dc, a, b, D(Current()), Dir(a.Angle(b) + kFigurePi - m_theta), false);
    });
}

int BandTurnedFrame::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        TurnedFrame(dc, D(DeviceOf(m_ref1)), D(DeviceOf(m_ref2)), D(Current()), m_theta, 0);
    });
}

int BandTurnedFrameQuarter::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        TurnedFrame(dc, D(DeviceOf(m_ref1)), D(DeviceOf(m_ref2)), D(Current()), m_theta, kFigurePi / 2);
    });
}

int BandSlantCopy::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (SlantTooSmall(m_theta))
            return;
        const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
        // Finds where the slanted line through C crosses the line A-B; the copy is shifted from
        // there to C and so lies on a line through C. With A (0, 0), B (10, 0), a right angle and
        // C (3, 4), the crossing is (3, 0) and the shift (0, 4). Coinciding A and B give no
        // crossing.
        const auto x = Meet(a, b - a, c, Dir(a.Angle(b) + kFigurePi - m_theta));
        if (x)
            CopyMoved(dc, a, b, c - *x);
    });
}

// ---- one point and a value

int BandThickLine::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), c = D(Current());
        const double d = a.Distance(c), h = m_w / 2, phi = a.Angle(c);
        // Built as if C lay straight to the right of A, then turned about A. The outline reaches
        // half a width past both ends: length 100 and m_w 10 span -5 to 105 along the line. m_w is
        // in pixels and is not scaled by the mapping.
        P2 k[4] = {a + P2(-h, -h), a + P2(d + h, -h), a + P2(d + h, h), a + P2(-h, h)};
        for (P2& p : k)
            p = a.Rotate(p, phi);
        Closed(dc, k, 4);
    });
}

namespace {

// The half sizes of the aspect rectangle reaching C; none on an axis angle.
std::optional<P2> AspectHalf(double w, const P2& a, const P2& c)
{
    if (AxisAngle(w))
        return std::nullopt;
    const P2 e = Dir(std::fabs(w)) * 10;
    // The larger ratio wins, so the result reaches C on one axis and may pass it on the other. For
    // w = pi/4, A (0, 0) and C (30, 10) it is (30, 30). The factor 10 in e cancels out; a zero
    // component of e would spoil the division, hence the axis test.
    const double g = std::max(std::fabs((c.x - a.x) / e.x), std::fabs((c.y - a.y) / e.y));
    return P2(std::fabs(e.x) * g, std::fabs(e.y) * g);
}

} // namespace

int BandRectAspect::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1)), c = D(Current());
        const auto half = AspectHalf(m_w, a, c);
        if (!half)
            return;
        // Here AspectHalf's result is the full side length from corner A, with the signs choosing
        // the quadrant that holds C.
        const P2 far(a.x + (c.x >= a.x ? half->x : -half->x), a.y + (c.y >= a.y ? half->y : -half->y));
        const CPoint p = T(a), q = T(far);
        dc.Rectangle(p.x, p.y, q.x, q.y);
    });
}

int BandRectAspectCentred::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 a = D(DeviceOf(m_ref1));
        const auto half = AspectHalf(m_w, a, D(Current()));
        if (!half)
            return;
        const CPoint p = T(a - *half), q = T(a + *half);
        dc.Rectangle(p.x, p.y, q.x, q.y);
    });
}

// ---- one point and two vectors

P2 BandVectorFigure::Vector(const P2& v, bool withSigns) const
{
    if (!m_map)
        return v;
    // Vectors are lengths, so the mapping's origin plays no part. Callers that go on to turn the
    // vectors by an angle measured in pixels ask for them without the signs.
    const P2 scaled = v * m_map->m_scale;
    return withSigns ? P2(scaled.x * m_map->m_signX, scaled.y * m_map->m_signY) : scaled;
}

int BandSegmentAtMidpoint::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const P2 m = Mid(D(DeviceOf(m_ref1)), D(Current()));
        Line(dc, m + Vector(m_v1, true), m + Vector(m_v2, true));
    });
}

namespace {

void TurnedSegment(CDC& dc, const P2& a, const P2& c, const P2& v1, const P2& v2, double move)
{
    const double phi = a.Angle(c);
    // The vectors are turned about A first and then moved by a fraction of A-C: 1 puts the figure
    // at C, 0.5 halfway and 0 leaves it at A. With A (0, 0), C (0, 10), v1 (5, 0) and move 0.5,
    // the end turns to (0, 5) and lands at (0, 10).
    const P2 shift = (c - a) * move;
    Line(dc, a.Rotate(a + v1, phi) + shift, a.Rotate(a + v2, phi) + shift);
}

} // namespace

int BandSegmentTurnedAtCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        TurnedSegment(dc, D(DeviceOf(m_ref1)), D(Current()), Vector(m_v1, false), Vector(m_v2, false), 1);
    });
}

int BandSegmentTurnedHalfway::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        TurnedSegment(dc, D(DeviceOf(m_ref1)), D(Current()), Vector(m_v1, false), Vector(m_v2, false), 0.5);
    });
}

int BandSegmentTurned::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        TurnedSegment(dc, D(DeviceOf(m_ref1)), D(Current()), Vector(m_v1, false), Vector(m_v2, false), 0);
    });
}

// ---- shapes

P2 BandShapeFigure::WorldCurrent() const { return WorldCurrentOf(*this); }

std::vector<CPoint> BandShapeFigure::ToDevice(const P2A& points)
{
    std::vector<CPoint> out;
    out.reserve(size_t(points.GetSize()));
    for (int i = 0; i < points.GetSize(); ++i) {
        const P2 p = points.GetAt(i);
        out.push_back(m_map ? CPoint(GetMapOrOwn()->ToDevice(p.x, p.y)) : T(p));
    }
    return out;
}

void BandShapeFigure::DrawPairs(CDC& dc, const std::vector<CPoint>& pts, bool filtered, bool once)
{
    const int m = filtered ? GetDrawLineMin() : 0;
    // Short pieces are dropped only for shapes of more than 30 points and a setting from 1 to 100;
    // other values, including the default 0, switch this off.
    const bool thin = m >= 1 && m <= 100 && m_shape.GetSize() > 30;
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> drawn;
    // Points are taken two by two as separate segments; an odd last point is ignored.
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        const CPoint p = pts[i], q = pts[i + 1];
        if (filtered && p == q)
            continue;
        const int64_t dx = q.x - p.x, dy = q.y - p.y;
        // The setting is compared with the squared length, so 25 drops pieces shorter than 5
        // pixels.
        if (thin && dx * dx + dy * dy < m)
            continue;
        // With the inverting pen a second identical segment would wipe out the first. The
        // direction is part of the key, so the same segment drawn backwards counts as another one.
        if (once && !drawn.insert({{p.x, p.y}, {q.x, q.y}}).second)
            continue;
        dc.MoveTo(p.x, p.y);
        dc.LineTo(q.x, q.y);
    }
}

P2A BandShapeFigure::Turned(const P2& to) const
{
    const double phi = m_anchor.Angle(WorldCurrent());
    P2A out;
    // The shape's own (0, 0) is the pivot and is what lands on the target point, wherever its
    // extent lies.
    for (int i = 0; i < m_shape.GetSize(); ++i)
        out.Add(P2().Rotate(m_shape.GetAt(i), phi) + to);
    return out;
}

namespace {

bool Flat(const Box2& b, bool either)
{
    const bool w0 = b.maxX - b.minX == 0, h0 = b.maxY - b.minY == 0;
    // The scaling figures ask for either side, as they divide by both; the others only give up
    // when the extent has shrunk to a point.
    return either ? (w0 || h0) : (w0 && h0);
}

P2A Transformed(const P2A& s, double kx, double ky, const P2& move)
{
    P2A out;
    for (int i = 0; i < s.GetSize(); ++i) {
        const P2 p = s.GetAt(i);
        out.Add(P2(p.x * kx, p.y * ky) + move);
    }
    return out;
}

} // namespace

int BandShapeFit::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const Box2 e = m_shape.GetExtent();
        if (Flat(e, true))
            return;
        const P2 wc = WorldCurrent(), d = wc - m_anchor;
        // One factor for both axes keeps the proportions. An extent of 10 by 20 and a distance of
        // (30, 20) give ratios 3 and 1, so the factor is 3.
        const double k = std::max(std::fabs(d.x / (e.maxX - e.minX)), std::fabs(d.y / (e.maxY - e.minY)));
        bool mirrorY = m_anchor.y > wc.y;
        if (m_map && m_map->m_scale * m_map->m_signY < 0)
            mirrorY = !mirrorY;
        const double kx = m_anchor.x > wc.x ? -k : k, ky = mirrorY ? -k : k;
        DrawPairs(dc, ToDevice(Transformed(m_shape, kx, ky, m_anchor)), false, false);
    });
}

int BandShapeCentred::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        const Box2 e = m_shape.GetExtent();
        if (Flat(e, true))
            return;
        const P2 d = WorldCurrent() - m_anchor;
        // Doubled because only half of the shape lies on each side of the anchor: a width of 10
        // and a distance of 15 give factor 3, a width of 30, and an edge 15 away.
        const double k = 2 * std::max(std::fabs(d.x / (e.maxX - e.minX)), std::fabs(d.y / (e.maxY - e.minY)));
        // Scaling works about the shape's (0, 0), so the scaled centre of the extent is subtracted
        // to bring it onto the anchor.
        const P2 centre((e.minX + e.maxX) / 2 * k, (e.minY + e.maxY) / 2 * k);
        DrawPairs(dc, ToDevice(Transformed(m_shape, k, k, m_anchor - centre)), false, false);
    });
}

int BandShapeTurnedAtCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (!Flat(m_shape.GetExtent(), false))
            DrawPairs(dc, ToDevice(Turned(WorldCurrent())), false, false);
    });
}

int BandShapeTurnedAtMidpoint::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (!Flat(m_shape.GetExtent(), false))
            DrawPairs(dc, ToDevice(Turned(Mid(m_anchor, WorldCurrent()))), false, false);
    });
}

int BandShapeTurnedAtAnchor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (!Flat(m_shape.GetExtent(), false))
            DrawPairs(dc, ToDevice(Turned(m_anchor)), true, false);
    });
}

int BandShapeAtCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (!Flat(m_shape.GetExtent(), false))
            DrawPairs(dc, ToDevice(Transformed(m_shape, 1, 1, WorldCurrent())), true, true);
    });
}

int BandShapeAtMidpoint::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        if (!Flat(m_shape.GetExtent(), false))
            DrawPairs(dc, ToDevice(Transformed(m_shape, 1, 1, Mid(m_anchor, WorldCurrent()))), true, false);
    });
}

namespace {

void PolylineWithMarks(CDC& dc, const std::vector<CPoint>& line, const std::vector<CPoint>& marks)
{
    if (line.empty())
        return;
    dc.Polyline(line.data(), int(line.size()));
    for (const CPoint& p : marks)
        Mark(dc, D(p));
}

} // namespace

int BandPolylineToCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        P2A s = m_shape;
        // The mouse position goes into the local s, so m_shape keeps only the fixed points and the
        // next move can replace the last one.
        s.Add(WorldCurrent());
        const auto pts = ToDevice(s);
        PolylineWithMarks(dc, pts, pts);
    });
}

int BandSplineToCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) {
        P2A s = m_shape;
        s.Add(WorldCurrent());
        P2A curve;
        P3A::P3A_FromP2A(s).SplineToP2A(curve, 20);
        // The marks sit on the given points, not on the computed curve points.
        PolylineWithMarks(dc, ToDevice(curve), ToDevice(s));
    });
}

// ---- measurement texts

namespace {

void DrawMeasureText(CDC& dc, const P2& at, const std::wstring& text)
{
    TextOutlineParams t;
    t.anchor = at;
    t.text = text;
    t.height = 20;
    t.face = DefaultFontNameCS().GetString();
    t.weight = 500;
    DrawTextOutline(&dc, t);
}

// A label at C moved by dx times 10 per character and by dy.
std::wstring LabelAt(const std::wstring& text, CPoint c, int dx, int dy, P2& at)
{
    // For a three-character text at C (200, 100) with dx 1 and dy -30 the anchor is (230, 70); a
    // negative dx shifts longer texts further left.
    at = P2(c.x + dx * 10.0 * double(text.size()), c.y + dy);
    return text;
}

std::wstring OffsetText(const P2& d, bool absolute)
{
    const int x = TruncToInt32(absolute ? std::fabs(d.x) : d.x), y = TruncToInt32(absolute ? std::fabs(d.y) : d.y);
    return std::to_wstring(x) + L" " + std::to_wstring(y);
}

} // namespace

std::wstring BandAngleText::Label(P2& at) const
{
    const P2 a = D(DeviceOf(m_ref1)), b = D(DeviceOf(m_ref2)), c = D(Current());
    // Whole degrees from A-C to A-B, measured in pixels. Directions of 30 for B and 50 for C give
    // -20, shown as 340.
    int degrees = TruncToInt32(Degrees(a, b) - Degrees(a, c));
    if (degrees < 0)
        degrees += 360;
    return LabelAt(std::to_wstring(degrees), Current(), 1, -30, at);
}

std::wstring BandOffsetText::Label(P2& at) const
{
    // m_ref1 is used unmapped because the difference is taken in world units; only the label's
    // place is in pixels.
    return LabelAt(OffsetText(WorldCurrentOf(*this) - m_ref1, true), Current(), -1, -10, at);
}

std::wstring BandOffsetTextSigned::Label(P2& at) const
{
    return LabelAt(OffsetText(WorldCurrentOf(*this) - m_ref1, false), Current(), -1, 10, at);
}

std::wstring BandDistanceText::Label(P2& at) const
{
    const int d = TruncToInt32(WorldCurrentOf(*this).Distance(m_ref1));
    return LabelAt(std::to_wstring(d), Current(), 1, -10, at);
}

template <typename Base> int BandLabel<Base>::Draw()
{
    return this->DrawBand(false, [this](CDC& dc) {
        P2 at;
        // Label runs inside the lambda, so nothing is computed while the tool has no window or is
        // not placed.
        const std::wstring text = Label(at);
        DrawMeasureText(dc, at, text);
    });
}

// Draw is defined in this source file, so the bases that other files use must be instantiated
// here; a label on another base needs its own line.
template class BandLabel<Mouse1>;
template class BandLabel<Mouse2>;

// ---- a text that follows the mouse

void BandTextFigure::DrawTextAt(CDC& dc, const P2& world, double turn)
{
    const double scale = m_map ? m_map->m_scale : 1.0;
    TextOutlineParams t;
    t.anchor = D(DeviceOf(world));
    t.vertical = m_mode;
    t.text = m_text;
    // Sizes follow the mapping's scale and lose their fraction: height 2.5 at scale 10 gives 25.
    t.height = TruncToInt32(m_height * scale);
    t.width = TruncToInt32(m_width * scale);
    // Only the line angle takes the turn; the character angle stays as set.
    t.lineAngle = m_angle1 + turn;
    t.charAngle = m_angle2;
    t.face = m_face.empty() ? std::wstring(DefaultFontNameCS().GetString()) : m_face;
    t.weight = m_weight;
    DrawTextOutline(&dc, t);
}

int BandText::Draw()
{
    // The offset is added before mapping, so with a mapping it is a world length.
    return DrawBand(false, [this](CDC& dc) { DrawTextAt(dc, WorldCurrentOf(*this) + m_offset, 0); });
}

void BandTurnedTextFigure::DrawTurnedAt(CDC& dc, const P2& world)
{
    const double phi = m_anchor.Angle(WorldCurrentOf(*this));
    // The offset turns with the text about the target point, keeping its place relative to the
    // line. phi is in radians for Rotate and is converted to degrees for the text angle.
    DrawTextAt(dc, world + P2().Rotate(m_offset, phi), phi * 180 / kFigurePi);
}

int BandTextTurnedAtCursor::Draw()
{
    return DrawBand(false, [this](CDC& dc) { DrawTurnedAt(dc, WorldCurrentOf(*this)); });
}

int BandTextTurnedAtMidpoint::Draw()
{
    return DrawBand(false, [this](CDC& dc) { DrawTurnedAt(dc, Mid(m_anchor, WorldCurrentOf(*this))); });
}

int BandTextTurnedAtAnchor::Draw()
{
    return DrawBand(false, [this](CDC& dc) { DrawTurnedAt(dc, m_anchor); });
}
