/*
 * Finds the box corner farthest from the centre and returns, in radians, twice the half angle of
 * that distance as seen from the viewing point.
 */
#include "geometry/BoxViewAngle.h"

#include <cmath>

double BoxViewAngle(const P3& center, const P3& from, const Box3& box)
{
    const P3& a = box.min;
    const P3& b = box.max;
    const P3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z},
                           {a.x, a.y, b.z}, {b.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}};
    double m = -1;
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        const double d = center.Distance(corners[i]);
        if (d > m) {
            m = d;
            k = i;
        }
    }
    double r = from.Distance(corners[k]);
    // A zero distance counts as 1, so m = 1 gives pi/2 instead of pi.
    if (r == 0)
        r = 1;
    return 2 * std::atan2(m, r);
}
