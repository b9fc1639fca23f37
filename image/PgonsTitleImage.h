// The title image of a file written from drawing-side polygon sets.
#pragma once

#include <string>

#include "geometry/d3D_Polygons.h"

// The sets rendered at 500 x 500 with alpha from a parallel eye in the
// direction (700, -1000, 400) at ten times the box's diagonal, looking at
// the box's centre, stored as an EMF under the file's title-image cache
// name with the file's modification time (MakeThumbnailEMF: a protected
// cache file is opened for the write and protected again). The cache name,
// also when no image could be stored.
std::wstring PgonsA_MakeTitleImage(const std::wstring& path, const d3D_PgonsA& sets);
