// The drawing-side polygon sets (d3D_PgonsA) written as ASCII PLY, AC3D and
// Metasequoia text. Each starts with its exporter header block (the box of
// the array as handed over, in metres) and streams UTF-8 CR LF lines without
// a mark through the safe-replace writer; each returns false, the old file
// whole, when its file cannot be written (logged). Material names lose
// their control characters to "_" and, inside double quotes, their double
// quotes to single ones (LineSafeName) before they are made unique; a
// texture reference holding a double quote or a line break is not written
// and its set goes out untextured (one log line).
#pragma once

#include <string>

#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"

// The point's coordinates through DoubleToWStr(width, precision), joined by
// the separator.
std::wstring DoublePairText(const P2& p, const std::wstring& sep, int width, int precision);

// ASCII PLY in the model's own axes and units: every set triangulated
// (Polygons_Triangulate), every triangle corner a vertex of its own
// (position, normal or 0 0 0, flags 0, the set's colour with alpha 255, or
// white for a textured set), every triangle a face with its three texture
// coordinates and the set's texture number (the running number of the
// textured sets, else the complement of its position); a
// "comment TextureFile" line names each textured set's reference (relative
// to the output's folder when it lies there). Progress "PgonsA_ToPLY ...".
bool PgonsA_ToPLY(const d3D_PgonsA& model, const std::wstring& outputPath,
                  const ExportStamps& stamps = CurrentExportStamps());

// AC3D ("AC3Db"): turned to Y-up by -90 degrees about X, model units, a
// white material 0 and one material per set (white for a textured set), one
// world object with one poly object per set, every face one SURF 0x30 with
// its corners' vertex indices and texture coordinates (0 0 for a corner
// without one; planar ones made first for a set without them); a textured
// set's surfaces use material 0, the others their position + 1.
bool PgonsA_ToAC3D(d3D_PgonsA model, const std::wstring& outputPath);

// Metasequoia ("Format Text Ver 1.0"): turned as AC3D, one material per set
// (col with opacity 1, dif(1.0), tex for a textured set), one Object per set
// with its vertices (6 decimals) and faces, every face with its corners
// reversed, its material number and UV (u, 1 - v with 6 decimals; 0 1 for
// a corner without one).
bool PgonsA_ToMQO(d3D_PgonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());
