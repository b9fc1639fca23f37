// Operations on the main dialog's shape (one PLF_List per part, glyph or
// polyline group): from a model, joining chains, the orientation split and
// the turn to counter-clockwise, mirroring, and the bare point lists. Every
// function leaves its input unchanged and returns a new value.
#pragma once

#include <utility>
#include <vector>

#include "geometry/PLF.h"
#include "outline/PackedOutlines.h"

class PartsA;

// A record of at least two points whose first and last are the same point.
bool IsClosedRecord(const PLF_Rec& rec);

// Per part of the model's display form: its point records ('P': lines of
// equal ends, then all point elements as one record), its line records
// ('L': other lines, faces of the first and second face lists), its 3D
// faces ('F'). Parts without any of these give no list.
PLF_Sets PartsAToOutlineSets(const PartsA& model);
// Whether some part has an element PartsAToOutlineSets takes: a line, a
// point or a face of any list (circles, texts and edges are not taken).
bool PartsA_HasOutlines(const PartsA& model);

// Open 'L' records that continue one another in list order joined into one
// chain; other kinds pass in place; closed records end the chain; empty
// records and 'L' records of one point or two equal points are dropped.
// Taken by value: the records are moved over, not copied.
PLF_List JoinChainsOfPLFList(PLF_List list);
PLF_Sets JoinChainsOfSets(PLF_Sets sets);
// JoinChainsOfSets(PartsAToOutlineSets(model)) packed, made part by part
// with each face packed as it is read: the wide form is never held whole.
PackedOutlines PackedOutlinesOfParts(const PartsA& model);

// The counter-clockwise outline contours of every list, and all others.
std::pair<PLF_List, PLF_List> SplitSetsByOrientation(const PLF_Sets& sets);
// Exactly one list of SplitSetsByOrientation is non-empty.
bool IsSingleOrientationSets(const PLF_Sets& sets);
bool IsSingleOrientationSets(const PackedOutlines& sets);
// Every record of at least three points that does not turn counter-
// clockwise in x-y replaced by its x-y points reversed (z 0, weight 1).
// For flat sets only: a reversed record loses its z.
PLF_List OrientPLFListCCW(const PLF_List& list);
PLF_Sets OrientOutlineSetsCCW(const PLF_Sets& sets);

// Coordinates with a non-zero flag negated; with reverse and an odd number
// of mirrored axes the order is reversed. A copy when no flag is set.
Vector3List MirrorPolylines(const Vector3List& points, int fx, int fy, int fz, bool reverse);
PLF_List MirrorPLFList(const PLF_List& list, int fx, int fy, int fz, bool reverse);

// The point lists of each list's records, one entry per list.
std::vector<std::vector<Double4List>> OutlineSetsPointLists(const PLF_Sets& sets);
