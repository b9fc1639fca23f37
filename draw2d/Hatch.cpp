/*
 * Builds hatch line sets and answers how a code is to be drawn. MakeHatchLines lays out horizontal
 * lines and hands them to RotateHatchLines, which turns them in place or appends turned copies.
 * Points are added in pairs throughout, so the line numbering that HatchLineStyle relies on
 * survives both steps.
 */
#include "draw2d/Hatch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxDiagonal = 30000;
// The most lines a set holds about its middle, with margin for the groups.
constexpr double kMaxLinesPerHalf = 50000;

void AddGroup(P2A& points, double cx, double e, double& y, double spacing)
{
    for (int i = 0; i < 3; ++i) {
        points.Add(P2(cx - e, y));
        points.Add(P2(cx + e, y));
        y += spacing;
    }
}

// A copy of the lines turned by angle about the centre, appended.
void AppendTurned(P2A& points, const P2A& lines, const P2& centre, double angle)
{
    P2A copy(lines);
    RotatePointsAbout(copy, centre.x, centre.y, angle);
    for (const P2& p : copy)
        points.Add(p);
}

// The line groups of the period codes, for k mod 4 = 3, 2, 1, 0 (codes 41
// to 53) and k even, odd (21 to 23); 'S' solid, 'D' dashed, '_' none.
const char* PeriodGroups(int code)
{
    static const char* const kFour[] = {"SSS_", "SS__", "S___", "SSD_", "SDD_", "SD__", "DSS_",
                                        "DS__", "D___", "DSD_", "DDD_", "DD__", "SDS_"};
    static const char* const kTwo[] = {"SD", "S_", "D_"};
    if (code >= 41 && code <= 53)
        return kFour[code - 41];
    if (code >= 21 && code <= 23)
        return kTwo[code - 21];
    return nullptr;
}

} // namespace

P2A& MakeHatchLines(P2A& points, double minX, double minY, double maxX, double maxY, int code, double angle,
                    double spacing)
{
    points.RemoveAll();
    const P2 centre((minX + maxX) / 2, (minY + maxY) / 2);
    const double d = std::min(P2(maxX, minY).Distance(P2(minX, maxY)), kMaxDiagonal);
    const double e = 0.51 * d;
    if (!(spacing > 0))
        return points;
    spacing = std::max(spacing, e / kMaxLinesPerHalf);
    double y = centre.y - e;
    int groups = 0;
    do {
        AddGroup(points, centre.x, e, y, spacing);
        ++groups;
    } while (y <= centre.y + e);
    // An odd number of groups of three gives an odd number of lines, so one of them lies on the
    // middle that RotateHatchLines turns about. A box of 300 by 400 with spacing 18 has d = 500
    // and e = 255: ten groups of 54 pass the range of 510, and one more makes 33 lines.
    if (groups > 1 && groups % 2 == 0)
        AddGroup(points, centre.x, e, y, spacing);
    RotateHatchLines(points, code, angle);
    return points;
}

void RotateHatchLines(P2A& points, int code, double angle)
{
    const Box2 box = points.GetExtent();
    const P2 centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    const auto turn = [&](double a) { RotatePointsAbout(points, centre.x, centre.y, a); };
    static const double kFixed[] = {0, 90, 45, 135};
    if (code >= 0 && code <= 3) {
        turn(kFixed[code]);
        return;
    }
    // The appended copies must start from the horizontal lines, so these are saved before turn
    // changes points. With code 5 the copy would otherwise end at 45 + 135 = 180 degrees.
    const P2A lines(points);
    switch (code) {
    case 4:
        AppendTurned(points, lines, centre, 90);
        break;
    case 5:
        turn(45);
        AppendTurned(points, lines, centre, 135);
        break;
    case 17:
        turn(angle);
        AppendTurned(points, lines, centre, angle + 90);
        break;
    case 18:
        turn(angle);
        AppendTurned(points, lines, centre, angle + 60);
        AppendTurned(points, lines, centre, angle + 120);
        break;
    default:
        turn(angle);
        break;
    }
}

void RotatePointsAbout(P2A& points, double cx, double cy, double angle)
{
    const double a = std::fmod(angle, 360.0);
    const double rad = a * M_PI / 180;
    double s = std::sin(rad), c = std::cos(rad);
    ExactSinCosDeg(a, &s, &c);
    for (P2& p : points) {
        const double dx = p.x - cx, dy = p.y - cy;
        p = P2(cx + (dx * c - dy * s), cy + (dx * s + dy * c));
    }
}

UINT HatchLineStyle(int code, int k)
{
    const char* groups = PeriodGroups(code);
    if (!groups)
        return PS_NULL;
    const char g = code <= 23 ? groups[k % 2] : groups[3 - k % 4];
    return g == 'S' ? PS_SOLID : g == 'D' ? PS_DASH : PS_NULL;
}

bool IsSymbolHatch(int code)
{
    return (code >= 81 && code <= 89) || code == 105 || code == 107 || code == 110 || code == 114 || code == 120;
}

double DiagHatchSlope(int code)
{
    switch (code) {
    case 150: return 1;
    case 152: return 0.8;
    case 155: return 2.0 / 3;
    case 157: return 0.5714285714285714;
    case 160: return 0.5;
    case 165: return 0.4;
    case 170: return 1.0 / 3;
    // DrawPatternHatch takes 0 as the sign that the code is no diagonal lattice.
    default: return 0;
    }
}
