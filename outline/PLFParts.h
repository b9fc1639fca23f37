// Polyline sets into the parts model: records as points, outlines and
// faces, lists as parts coloured by their index, and the grid and loft
// builders of the polyline-file readers.
#pragma once

#include <algorithm>
#include <vector>

#include "geometry/CurveSampling.h"
#include "geometry/PLF.h"
#include "outline/PackedOutlines.h"
#include "system/P3.h"

class Parts;
class PartsA;
class PartsA_C3D;

// 'P' the points, 'L' one face of the first face list, 'F' one 3D face
// (attribute 0); false, adding nothing, for any other kind.
bool AddPLFToParts(const PLF_Rec& rec, Parts& parts);
// The records of at least two points in order: 'F', 'L', 'P' by
// AddPLFToParts; another kind in a list of one record as its points and
// one first-list face; other kinds in a longer list add the whole list as a
// grid (every point, the row and column edges, the loft faces), once per list.
Parts PLFToParts(const PLF_List& list);
// One part per non-empty list: PLFToParts, pen style 0, pen colour
// IndexToColor8 of the list's index (empty lists keep their index).
PartsA OutlineSetsToPartsA(const PLF_Sets& sets);
PartsA OutlineSetsToPartsA(const PackedOutlines& sets);
// model = OutlineSetsToPartsA(sets), given the solid clean-up when it has
// width, depth and height, no edges and a face, through
// PartsA_CleanSolidLike(model, cleaned): the model rebuilt from the outlines
// of the cleaned parts read. Where every list would make a part that reads
// the same to the clean-up as its cleaned twin, no part is made: each
// twin's contents go into a part of the list's pen in the twin's place and
// that list becomes the model (cleaned left empty); else cleaned is left
// as PartsA_CleanSolidLike leaves it. The extent of the parts as the lists
// make them (PartsA::GetExtent before the clean-up).
Box3 OutlineSetsToCleanedParts(PartsA_C3D& model, const PackedOutlines& sets, PartsA&& cleaned);

// Each row one 3D face (attribute 0); true.
bool AddFacesToParts(const Vector3Lists& rows, Parts& parts);
// The triangles of LoftPolylines between consecutive rows as 3D faces.
bool AddLoftToParts(const Vector3Lists& rows, int flag1, int flag2, Parts& parts);
// A line and an edge ('l', no faces, attribute 0) per consecutive pair; true.
bool AddPolylineEdges(const Vector3List& points, Parts& parts);
// AddPolylineEdges along every row and every column; true.
bool AddGridEdges(const Vector3Lists& rows, Parts& parts);

// Column i holds the i-th point of every row that has one, in row order;
// as many columns as the longest row has points (none for no rows).
template <typename List> std::vector<List> TransposePointLists(const std::vector<List>& rows)
{
    size_t longest = 0;
    for (const List& r : rows)
        longest = std::max(longest, r.size());
    std::vector<List> columns(longest);
    for (const List& r : rows)
        for (size_t i = 0; i < r.size(); ++i)
            columns[i].push_back(r[i]);
    return columns;
}

// All points of the lists in order.
Double4List JoinPLFPoints(const std::vector<Double4List>& lists);
// Each record's points as (x, y, z).
Vector3Lists Vector3ListsFromPLF(const PLF_List& list);
// (x, y, 0) for each point.
Vector3List Vector3ListFromVector2(const Vector2List& points);
