// The reference check of a layout's placed parts as a plain walk over every
// part and vertex, in the order the search is defined in: the oracle that
// BlockLay::CheckVertices, which searches through a spatial index, must
// agree with.
#pragma once

#include "blocklayout/BlockLay.h"

namespace checkwalk {

// Null and deleted parts are neither checked nor offered as something to lean on.
inline bool Valid(const DaverErf* p) { return p && p->HasColorAndSizes(); }

inline const Parts& Geometry(DaverErf& p)
{
    // GetExtent is called here for its effect on the drawn layer, not for its result.
    if (p.GetDrawnLayer(0).GetVertexCount() == 0)
        p.GetExtent();
    return p.GetDrawnLayer(0);
}

inline bool Near(const P3& a, const P3& b) { return a.IsNear(b, 1e-7); }

// Takes the box by value because it is scaled in place. An axis without thickness puts no limit on
// the point.
inline bool InScaledBox(Box3 box, const P3& p)
{
    const P3 c = (box.min + box.max) * 0.5;
    box.ScaleAbout(1.1, c);
    const double lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    const double v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a)
        if (lo[a] != hi[a] && !(lo[a] <= v[a] && v[a] <= hi[a]))
            return false;
    return true;
}

// True for the head, which carries the number as its id, as well as for the members; a null part
// belongs to no composite.
inline bool SameComposite(const DaverErf* p, int id)
{
    return p && ((p->HasCompoundId() && p->GetCompoundId() == id) || (p->InCompound() && p->GetCompoundNo() == id));
}

// Runs the check on the layout the straightforward way; 1 or 0 as
// CheckVertices.
inline int CheckVerticesWalk(BlockLay& layout)
{
    layout.CheckPatUnit();
    const int n = layout.GetPartCount();
    int result = 1;
    for (int k = 0; k < n; ++k) {
        DaverErf* q = layout.GetPart(k);
        if (!Valid(q))
            continue;
        const P3 r1 = q->GetPlacePoint1(), r2 = q->GetPlacePoint2();
        int a1 = q->GetPlace1Part(), a2 = q->GetPlace2Part();
        int c1 = q->GetPlace1Vertex(), c2 = q->GetPlace2Vertex();
        P3 at;
        // Sound means that the vertex exists and still lies at the stored position. Setting the
        // vertex to -1 marks the reference as broken for the search below.
        if (c1 >= 0 && !(layout.FindPointPos(a1, c1, at) && Near(at, r1)))
            c1 = -1;
        if (c2 >= 0 && !(layout.FindPointPos(a2, c2, at) && Near(at, r2)))
            c2 = -1;
        if (q->InCompound()) {
            const int id = q->GetCompoundNo();
            // A reference to the site, part -1, ends up as null here and so is broken for a member
            // as well.
            if (!SameComposite(a1 >= 0 && a1 < n ? layout.GetPart(a1) : nullptr, id))
                c1 = -1;
            if (!SameComposite(a2 >= 0 && a2 < n ? layout.GetPart(a2) : nullptr, id))
                c2 = -1;
        }
        if (c1 < 0 || c2 < 0) {
            // A side that is still sound starts as found, so the search cannot overwrite it.
            bool ok1 = c1 >= 0, ok2 = c2 >= 0;
            for (int m = 0; m < n && !(ok1 && ok2); ++m) {
                DaverErf* other = layout.GetPart(m);
                if (m == k || !Valid(other))
                    continue;
                // A head skips its own members here, in the search alone; a sound reference to one
                // of them has already been kept.
                if (q->HasCompoundId() && other->InCompound() && other->GetCompoundNo() == q->GetCompoundId())
                    continue;
                if (q->InCompound() && !SameComposite(other, q->GetCompoundNo()))
                    continue;
                const Box3 box = other->GetExtent();
                // One position inside the box is enough, and then both are compared with the
                // part's vertices.
                if (!InScaledBox(box, r1) && !InScaledBox(box, r2))
                    continue;
                const Parts& g = Geometry(*other);
                for (int i = 0; i < g.GetPointCount() && !(ok1 && ok2); ++i) {
                    if (!ok1 && Near(g.GetPointPos(i), r1)) {
                        a1 = m, c1 = i, ok1 = true;
                    }
                    if (!ok2 && Near(g.GetPointPos(i), r2)) {
                        a2 = m, c2 = i, ok2 = true;
                    }
                }
            }
            // The site comes after the parts, so a part's vertex at the same point wins over it.
            const Parts& site = layout.GetSiteParts();
            for (int i = 0; i < site.GetPointCount() && !(ok1 && ok2); ++i) {
                if (!ok1 && Near(site.GetPointPos(i), r1)) {
                    a1 = -1, c1 = i, ok1 = true;
                }
                if (!ok2 && Near(site.GetPointPos(i), r2)) {
                    a2 = -1, c2 = i, ok2 = true;
                }
            }
            // A side not found keeps its old part number and loses its vertex.
            q->SetPlace1(a1, ok1 ? c1 : -1);
            q->SetPlace2(a2, ok2 ? c2 : -1);
            if (!ok1 || !ok2)
                result = 0;
        }
        int o1 = q->GetPart1Vertex(), o2 = q->GetPart2Vertex();
        if (o1 >= 0 && o2 >= 0)
            continue;
        const Parts& own = Geometry(*q);
        // Without points there is nothing to look up, and the result stays as the references left
        // it.
        if (own.GetPointCount() == 0)
            continue;
        bool f1 = o1 >= 0, f2 = o2 >= 0;
        // First pass, by the stored reference positions. A match here rules out the second pass
        // for that side.
        for (int i = 0; i < own.GetPointCount() && !(f1 && f2); ++i) {
            if (!f1 && Near(own.GetPointPos(i), r1))
                o1 = i, f1 = true;
            if (!f2 && Near(own.GetPointPos(i), r2))
                o2 = i, f2 = true;
        }
        // Second pass, for sides still open: the offsets are relative to the part's first point,
        // so that point is added before comparing.
        const P3 v0 = own.GetPointPos(0);
        for (int i = 0; i < own.GetPointCount() && !(f1 && f2); ++i) {
            if (!f1 && Near(own.GetPointPos(i), q->GetPartPoint1() + v0))
                o1 = i, f1 = true;
            if (!f2 && Near(own.GetPointPos(i), q->GetPartPoint2() + v0))
                o2 = i, f2 = true;
        }
        q->SetPartVertices(o1, o2);
        // Even with both references sound, an own vertex that cannot be found turns the result to
        // 0.
        if (!f1 || !f2)
            result = 0;
    }
    return result;
}

} // namespace checkwalk
