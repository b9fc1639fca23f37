// A 3D dimension brought up to date with its layout.
#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "pattern/DaverErf.h"

namespace {

// As the last argument of FormatSiteLength this is no valid unit code (valid is below 6), so
// SelectSiteUnit makes the choice.
constexpr int kNoUnit = 0x7FFF;

P3 Centre(const Box3& box)
{
    return (box.min + box.max).Scale(0.5);
}

// A point number beyond the part's point elements names a placed vertex.
bool TakeVertex(DaverErf& part, int number, P3* point)
{
    P3A vertices;
    part.GetVertexPoints(vertices);
    // Only the upper end is checked here; the caller must rule out negative numbers. On failure
    // *point stays untouched.
    if (number >= vertices.GetSize())
        return false;
    *point = vertices.GetAt(number);
    return true;
}

} // namespace

int Size3BL::Refresh(const Size3Layout& layout, Size3D& d)
{
    const P3 centre = Centre(layout.partBox);
    P3 p1, p2;
    bool found1 = layout.find(d.GetPart1(), d.GetPoint1Number(), p1);
    bool found2 = layout.find(d.GetPart2(), d.GetPoint2Number(), p2);
    DaverErf* part1 = layout.part(d.GetPart1());
    DaverErf* part2 = layout.part(d.GetPart2());
    const int n1 = d.GetPoint1Number();
    const int n2 = d.GetPoint2Number();
    // One number past the point elements moves both lookups to the placed vertices, as in
    // S3Line::AttachPoints. With 8 point elements, numbers 3 and 10 are both read as vertices.
    if (part1 && part2 && n1 >= 0 && n2 >= 0 &&
        (n1 >= part1->GetParts().GetPointCount() || n2 >= part2->GetParts().GetPointCount())) {
        found1 = TakeVertex(*part1, n1, &p1) || found1;
        found2 = TakeVertex(*part2, n2, &p2) || found2;
    }
    // A missing part or point keeps the stored point.
    if (!found1)
        p1 = d.GetPoint1();
    if (!found2)
        p2 = d.GetPoint2();
    P3 m = (p1 + p2).Scale(0.5);
    const int partUnit = layout.partUnit;
    switch (d.GetKind()) {
    case 0:
        if (d.GetPart1() >= 0 && part1) {
            m = Centre(part1->GetExtent());
            // A centre exactly at the origin counts as no usable extent.
            if (m == P3())
                m = (p1 + p2).Scale(0.5);
        }
        d.SetTextPos(m);
        break;
    case 4:
        // AttachFace renews points, direction, symbol and text position together, so p1, p2 and m
        // go unused for marks.
        if (part1)
            static_cast<S3Mark&>(d).AttachFace(*part1, d.GetPart1(), d.GetFaceNumber(), d.GetMarkShape());
        break;
    default: {
        d.SetPoint1(p1);
        d.SetPoint2(p2);
        d.SetTextPos(m);
        const double length = p1.Distance(p2);
        d.SetText(d.GetKind() == 3 ? FormatSiteLength(partUnit, length, d.GetUnit(), kNoUnit)
                                   : FormatSize3Length(partUnit, length, d.GetUnit(), d.GetUnit()));
        break;
    }
    }
    // Must follow the switch: parallel and site dimensions are placed from the points just stored,
    // replacing m as the text position.
    d.PlaceText(centre);
    const int index = d.GetPartIndex();
    DaverErf* own = index >= 0 && index < layout.partCount ? layout.part(index) : nullptr;
    // Dimensions between two parts have part index -1, so they keep the text formatted above.
    if (own) {
        const DaverErf copy(*own);
        d.Recalculate(copy, layout.joint, partUnit);
    }
    return 1;
}
