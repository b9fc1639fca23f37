// The drawing-side VRML 2 and x3dv writer, beside the polygon-set writer of
// the text writers (TextWrite.h), with which it shares its block lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"

// The name as a VRML identifier: blanks, control characters, quotes, "#",
// ",", ".", brackets, braces and the backslash become "_"; a name that
// starts with a digit, "+" or "-" (or is empty) gets "_" before it. A valid
// name stays as it is.
std::wstring WRL_DefName(const std::wstring& name);
// Unique names as DEF names, in order: WRL_DefName of each, then unique
// again by d3D_PgonsA::MakeMaterialNamesUnique when any name changed (valid
// names come back as they are).
std::vector<std::wstring> WRL_DefNames(std::vector<std::wstring> names);
// The DEF names of the sets, in set order: WRL_DefNames of the names of
// MakeMaterialNamesUnique.
std::vector<std::wstring> PgonsA_WRLNames(const d3D_PgonsA& model);

// The lines of the file, in order, each handed to line (without its CR LF):
// "#VRML V2.0 utf8", or "#X3D V3.0 utf8" for an output whose extension is
// x3dv in any case; the exporter header block framed by "#\t" lines (sizes
// of the sets as handed over); then one DEF Shape block per set, also
// without faces, of a copy turned to Y-up and scaled to metres, named by
// PgonsA_WRLNames. Each block: an ImageTexture of the texture through
// TextureUrlForOutput in double quotes (a reference holding a quote or a line
// break is not written, the set then untextured; one log line) or the
// colour's diffuseColor; the points; the texture coordinates (planar ones
// made when the first corner has none; the node always, empty without
// faces); coordIndex and texCoordIndex lines of every face of three corners
// or more, a corner without a texture coordinate taking 0.
void PgonsA_WriteWRL(const std::function<void(std::wstring_view)>& line, const d3D_PgonsA& model,
                     const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());
// Those lines streamed into the file, UTF-8 without byte-order mark, CR LF
// after each, through the safe-replace writer; false (logged, the old file
// whole) when it cannot be written.
bool PgonsA_ToWRL(const d3D_PgonsA& model, const std::wstring& outputPath,
                  const ExportStamps& stamps = CurrentExportStamps());
