// Drawing-side polygon sets cut into triangles whose corners share one index
// for point, normal and texture coordinate, as the writers that take one
// index per corner (3DS, AMF, 3MF, PLY, dqv, ew7) need them.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/FlatMap.h"
#include "geometry/PointIndex.h"
#include "geometry/d3D_Polygons.h"

// The hashed search state of the find-or-add lookups over one group of
// shared arrays. It follows the arrays by identity, change stamp and count:
// entries appended since the last lookup are taken in, an array changed in
// place, a shorter one or another array rebuilds it. A copy starts empty.
class SharedCornerIndex {
public:
    SharedCornerIndex() = default;
    SharedCornerIndex(const SharedCornerIndex&) {}
    SharedCornerIndex& operator=(const SharedCornerIndex&)
    {
        *this = SharedCornerIndex();
        return *this;
    }
    SharedCornerIndex(SharedCornerIndex&&) noexcept = default;
    SharedCornerIndex& operator=(SharedCornerIndex&&) noexcept = default;

    // One table per kind of lookup: the first index of each exact key.
    template <size_t N> struct Table {
        FlatMap<point_index::Key<N>, int, point_index::KeyHash<N>> firstOf;
        int covered = 0;
        std::array<const void*, 3> lists{};
        std::array<uint64_t, 3> stamps{};
    };
    Table<3> point;
    Table<6> pointNormal;
    Table<5> pointTexCoord;
    Table<8> pointNormalTexCoord;
};

// The find-or-add lookups: the index j of the first entry whose point (and
// normal, and texture coordinate) equal the given ones exactly on every
// coordinate (-0 equals 0, a NaN equals nothing); with no such entry the
// values are appended to their arrays and the new last index of V returned.
// The forms over two or three arrays answer 0 and append nothing when the
// arrays' lengths differ. index holds the search state of these arrays.
int FindOrAddPoint(P3A& V, const P3& p, SharedCornerIndex& index);
int FindOrAddPointNormal(P3A& V, P3A& N, const P3& p, const P3& n, SharedCornerIndex& index);
int FindOrAddPointTexCoord(P3A& V, P2A& T, const P3& p, const P2& t, SharedCornerIndex& index);
int FindOrAddPointNormalTexCoord(P3A& V, P3A& N, P2A& T, const P3& p, const P3& n, const P2& t,
                                 SharedCornerIndex& index);

// The triangles of one face, appended to triangles. Fewer than three points:
// false, nothing appended. Three points, or four whose fourth equals the
// first exactly: the triangle 0, 1, 2. Otherwise the outline is divided into
// triangles (Pgon::Divide, kTriangles) and each piece's points become the
// indices of the first face points exactly equal to them, in the piece's
// order; a piece of other than three points, or with a point that matches
// no face point, is left out (one log line per face names how many). Each
// corner is (i, i, i): the normal index only when normals holds one normal
// per point, the texture index only when texCoords holds one per point,
// else -1. True for three points or more.
bool TriangulateFaceCorners(const P3A& points, const P3A& normals, const P2A& texCoords, Pi3AArray& triangles);

// The set's faces as triangles over shared arrays, one index per corner for
// point, normal and texture coordinate (equal corners merged exactly). The
// set first gets planar texture coordinates (100 x 100) when the first
// corner of its first face has none (d3D_Polygons::GetAll). A corner whose
// vertex index is negative is left out of its face; a face carries normals
// (texture coordinates) only when each remaining corner has one, else its
// corners get -1 for them; faces of fewer than three points are dropped.
// The normals and texture coordinates are either empty or as long as the
// vertices (entries no corner names are zero). Each input edge comes back as
// the pair of its ends added by d3D_Polygons::AddVertex. A set without
// faces gives an empty set, edges included.
d3D_Polygons Polygons_Triangulate(d3D_Polygons set);
