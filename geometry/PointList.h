// Functions on standard-vector point lists, used by the mesh readers and
// writers: search, append-unique, safe access, closing, record conversion,
// offset, scale, rotation, extents and polygon normals.
#pragma once

#include <vector>

#include "geometry/PointIndex.h"
#include "system/P3.h"

using Vector2List = std::vector<Vector2<double>>;
using Vector3List = std::vector<Vector3<double>>;
using Double4List = std::vector<Vector4<double>>;

// The search from both ends over data[0..count): for i = 0, 1, ... while
// i < count and i < limit, element i, then element count-1-i while that lies
// above i. The first element for which same(element, p) holds; -1 when none.
template <typename Pt, typename Same>
int FindFromBothEnds(const Pt* data, size_t count, const Pt& p, size_t limit, Same same)
{
    for (size_t i = 0; i < count && i < limit; ++i) {
        if (same(data[i], p))
            return int(i);
        const size_t j = count - 1 - i;
        if (i >= j)
            break;
        if (same(data[j], p))
            return int(j);
    }
    return -1;
}

// Index of a point exactly equal to p, testing from both ends at once: for
// i = 0, 1, ... while i < size and i < limit, element i then size-1-i. The
// limit is read as unsigned 32-bit, so -1 means no limit. -1 when absent.
int FindVector2(const Vector2List& list, const Vector2<double>& p, int limit = -1);
int FindVector3(const Vector3List& list, const Vector3<double>& p, int limit = -1);
// Index of the first exactly equal point among the first limit entries.
int FindVector3Fwd(const Vector3List& list, const Vector3<double>& p, int limit = -1);
// The found index (FindVector2/3 with the limit), else p appended and its index.
int AddUniqueVector2(Vector2List& list, const Vector2<double>& p, int limit = -1);
int AddUniqueVector3(Vector3List& list, const Vector3<double>& p, int limit = -1);
// The same answers with the search done by a hashed index of the list, for
// callers that add many points one by one. The index follows appends; a
// caller that changes points in place calls index.Invalidate().
int AddUniqueVector2(Vector2List& list, const Vector2<double>& p, int limit, EndsIndex<Vector2<double>>& index);
int AddUniqueVector3(Vector3List& list, const Vector3<double>& p, int limit, EndsIndex<Vector3<double>>& index);

// Copy of element i; the zero point when i is out of range.
Vector2<double> Vector2At(const Vector2List& list, int i);
Vector3<double> Vector3At(const Vector3List& list, int i);
Vector3<double> Vector3At_3ds(const Vector3List& list, int i);
Vector3<double> Vector3At_Out(const Vector3List& list, int i);

// Copy with the first point appended when there are at least two points and
// the last differs from the first.
Vector3List ClosePolyline3(const Vector3List& list);
std::vector<int> CloseIndexList(const std::vector<int>& list);
// At least two entries, some entry after the first differs from it, and the
// last equals the first.
bool IsClosedDouble4List(const Double4List& list);

Vector2List Vector2ListOffset(const Vector2List& list, const Vector2<double>& d);
Vector3List Vector3ListOffset(const Vector3List& list, const Vector3<double>& d);
// Each coordinate times the matching factor; with keepOrientation and an odd
// number of negative factors the point order is reversed.
Vector3List ScaleVector3List(const Vector3List& list, const Vector3<double>& f, bool keepOrientation);
Vector3List NormalizeVector3List(const Vector3List& list);
// Every point turned about X, then Y, then Z (radians); exact at whole degrees
// of the special angles.
Vector3List RotateVector3List(const Vector3List& list, const Vector3<double>& angles);
// The same three on the list itself (no second list is held).
void ScaleVector3ListInPlace(Vector3List& list, const Vector3<double>& f, bool keepOrientation);
void NormalizeVector3ListInPlace(Vector3List& list);
void RotateVector3ListInPlace(Vector3List& list, const Vector3<double>& angles);

// Negates each coordinate whose flag is nonzero; with keepOrientation and an
// odd flag sum, reverses the order. False for n <= 0.
bool MirrorP3Array(P3* points, int n, const int (&flags)[3], bool keepOrientation);
bool TranslateP3Array(P3* points, int n, const P3& d);

// 2D points by plane code: 13 (x, z), 23 (y, z), 31 (z, x), else (x, y).
Vector2List Vector2ListByPlane(const Double4List& list4, int plane);
Vector2List Vector2ListByPlane(const Vector3List& list, int plane);
// The points at the indices, in index order; the zero point out of range.
Vector2List Vector2ListPick(const Vector2List& list, const std::vector<int>& indices);

std::vector<Vector2<double>> Vector2ListFromFloat(const std::vector<Vector2<float>>& list);
std::vector<Vector2<float>> Vector2ListToFloat(const Vector2List& list);
std::vector<Vector3<double>> Vector3ListFromFloat(const std::vector<Vector3<float>>& list);
std::vector<Vector3<float>> Vector3ListToFloat(const Vector3List& list);
Vector2List Vector2ListFromVector3(const Vector3List& list);
Vector3List Vector3ListFromDouble4(const Double4List& list);
std::vector<Vector3List> Vector3ListsFromDouble4(const std::vector<Double4List>& lists);
// w = 1.
Double4List Double4ListFromVector3(const Vector3List& list);
std::vector<Double4List> Double4ListsFromVector3(const std::vector<Vector3List>& lists);
Double4List Double4ListOf4(const Vector4<double>& a, const Vector4<double>& b, const Vector4<double>& c,
                           const Vector4<double>& d);

// Extent of a list; the zeroed box for an empty list.
Box3 BoundsOfVector3(const Vector3List& list);
// Sum of (p[i] - p[0]) x (p[i+1] - p[0]), not normalised.
Vector3<double> PolygonNormal3(const Vector3List& list);
