/*
 * Finds the circle through three points by crossing two perpendicular bisectors.
 */
#include "calc/ArcRecord.h"

namespace {

P2 Mid(const P2& a, const P2& b) { return P2((a.x + b.x) / 2, (a.y + b.y) / 2); }

} // namespace

ArcRecord2D ArcRecordBy3Points(const P2& a, const P2& b, const P2& c)
{
    ArcRecord2D arc;
    arc.cx = b.x;
    arc.cy = b.y;
    if (a.IsEqual(c) || a.IsEqual(b) || c.IsEqual(b))
        return arc;
    // The centre is equally far from all three points, so it lies on the bisectors of ab and bc.
    const P2 m1 = Mid(a, b), m2 = Mid(b, c);
    P2 centre;
    if (!SegCross2D(m1, PerpPoint2D(m1, b, 1), m2, PerpPoint2D(m2, c, 1), &centre))
        return arc;
    return MakeArc2D(centre, a, c, a.Distance(centre));
}
