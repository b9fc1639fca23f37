// Drawing-side polygon sets written as a binary 3DS file over the 3DS chunk
// tree: all material blocks first, then either one object holding every set
// as a face group of one mesh (with a keyframer node), or one object per
// set (no keyframer). Every mesh carries the identity local axes.
#pragma once

#include <string>

#include "cad/Chunk_3DS.h"
#include "geometry/d3D_Polygons.h"

// The tree of the sets for a file at outputPath, lengths computed. Names
// are made unique by d3D_PgonsA::MakeMaterialNamesUnique. Each set goes
// through Polygons_Triangulate; a textured set's diffuse colour is white.
// Single-object mode: one object named after the joined names (dateName
// when that passes 10 characters), points and faces merged, one face group
// per set; when the merged mesh would pass 65535 points or faces the tree
// is that of per-set mode. Per-set mode: names cut to their last 10
// characters (made unique again when any was), one object per set, a set
// past 65535 points or faces cut in face order into objects of at most
// 65535 of each, their names made by the same rule. Counts are never cut.
Chunk_3DS PgonsA_To3DSTree(const d3D_PgonsA& model, const std::wstring& outputPath, bool singleObject,
                           const std::wstring& dateName);

// Names longer than 10 characters cut to their last 10, then made unique
// again (MakeMaterialNamesUnique) when any was cut.
void PgonsA_CutNamesTo10(d3D_PgonsA& sets);

// Writes the tree (dateName the local date "%Y%m%d") with Chunk3DS_SaveFile;
// 1 when written, else 0 with an old file left whole.
int PgonsA_To3DS(const d3D_PgonsA& model, const std::wstring& outputPath, bool singleObject);

// 0x4160: the identity axes and the origin as 12 floats.
Chunk_3DS Chunk3DS_MakeAxes();
