/*
 * Converts PLF lists into parts, passing points from Double4 through Vector3 to the parts' own
 * point type. Records of kind P, L or F are added one by one; a longer list with any other kind is
 * also taken as a grid, whose records are the rows. OutlineSetsToPartsA builds one part for each
 * non-empty set.
 */
#include "app/PLFParts.h"

#include "geometry/Gons.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/PartsTake.h"

namespace {

P3A P3AOfRec(const PLF_Rec& rec)
{
    return P3AFromVector3List(Vector3ListFromDouble4(rec.points));
}

P3 P3Of(const Vector3<double>& v)
{
    return P3(v.x, v.y, v.z);
}

void AddGrid(const PLF_List& list, Parts& parts)
{
    parts.AddPoints(P3AFromVector3List(Vector3ListFromDouble4(JoinPLFPoints(PLFPointLists(list)))));
    const Vector3Lists rows = Vector3ListsFromPLF(list);
    AddGridEdges(rows, parts);
    AddLoftToParts(rows, 0, 0, parts);
}

bool IsPLFKind(uint16_t kind)
{
    return kind == 'F' || kind == 'L' || kind == 'P';
}

} // namespace

bool AddPLFToParts(const PLF_Rec& rec, Parts& parts)
{
    switch (rec.kind) {
    case 'P':
        // The comma discards what the add returns: the result says only whether the kind is known.
        return parts.AddPoints(P3AOfRec(rec)), true;
    case 'L':
        return parts.AddFace0(P3AOfRec(rec), 0), true;
    case 'F':
        return parts.AddFace(P3AOfRec(rec), 0), true;
    default:
        return false;
    }
}

Parts PLFToParts(const PLF_List& list)
{
    Parts parts;
    bool gridAdded = false;
    for (const PLF_Rec& rec : list) {
        // A record with fewer than two points is skipped here, yet AddGrid still takes it in, as
        // it works on the whole list.
        if (rec.points.size() < 2)
            continue;
        if (IsPLFKind(rec.kind)) {
            AddPLFToParts(rec, parts);
        } else if (list.size() == 1) {
            parts.AddPoints(P3AOfRec(rec));
            parts.AddFace0(P3AOfRec(rec), 0);
        } else if (!gridAdded) {
            // The grid is the whole list: a second odd record would only add it again.
            AddGrid(list, parts);
            gridAdded = true;
        }
    }
    return parts;
}

PartsA OutlineSetsToPartsA(const PLF_Sets& sets)
{
    PartsA result;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (sets[i].empty())
            continue;
        // The lists are moved, never copied: a model's part is large.
        Parts made = PLFToParts(sets[i]);
        Parts1 part(Parts(), 0, 2, L"");
        part.MoveFrom(made);
        part.SetPenStyle(0);
        // The colour follows the set's index, not the part's: with set 1 empty, sets 0 and 2
        // become parts 0 and 1 in colours 0 and 2.
        part.SetPenColor(IndexToColor8(int(i)));
        // The index one past the last part puts the new part at the end, so skipped sets leave no
        // gaps.
        TakeParts1(result.At(result.GetCount()), part);
    }
    return result;
}

bool AddFacesToParts(const Vector3Lists& rows, Parts& parts)
{
    for (const Vector3List& row : rows)
        parts.AddFace(P3AFromVector3List(row), 0);
    return true;
}

bool AddLoftToParts(const Vector3Lists& rows, int flag1, int flag2, Parts& parts)
{
    return AddFacesToParts(LoftPolylines(rows, flag1, flag2), parts);
}

bool AddPolylineEdges(const Vector3List& points, Parts& parts)
{
    // Starts at 1 so that an empty or one-point list adds nothing. The last point is not joined to
    // the first: four points give three segments.
    for (size_t i = 1; i < points.size(); ++i) {
        parts.AddLine(P3Of(points[i - 1]), P3Of(points[i]));
        parts.AddEdge(P3Of(points[i - 1]), P3Of(points[i]), 'l', -1, -1, 0);
    }
    return true;
}

bool AddGridEdges(const Vector3Lists& rows, Parts& parts)
{
    for (const Vector3List& row : rows)
        AddPolylineEdges(row, parts);
    // The transposed rows supply the cross edges: 3 rows of 4 points give 9 edges along the rows
    // and 8 along the columns.
    for (const Vector3List& column : TransposePointLists(rows))
        AddPolylineEdges(column, parts);
    return true;
}

Double4List JoinPLFPoints(const std::vector<Double4List>& lists)
{
    Double4List all;
    for (const Double4List& l : lists)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

Vector3Lists Vector3ListsFromPLF(const PLF_List& list)
{
    Vector3Lists rows;
    rows.reserve(list.size());
    // Short records keep their row, so row and record indices stay equal.
    for (const PLF_Rec& r : list)
        rows.push_back(Vector3ListFromDouble4(r.points));
    return rows;
}

Vector3List Vector3ListFromVector2(const Vector2List& points)
{
    Vector3List out;
    out.reserve(points.size());
    for (const Vector2<double>& p : points)
        out.push_back({p.x, p.y, 0.0});
    return out;
}
