// The ew7 writer: a model's 3DS chunk tree stored as XML.
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"

// Writes the chunk tree GonsA_To3DS makes of the model as the document
// "e_xml_3DS": first one comment holding the whole exporter header block,
// then the main chunk's element with its descendants (Chunk3DS_WriteXml).
// No turn, no scaling; the model handed over becomes the tree. True when
// the file was written.
bool GonsA_ToEW7(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());

// The drawing-side sets as the same document without the chunk tree, in
// model units and axes: the header comment (sizes of the sets as handed
// over), then "_4D4D_MAIN3DS" holding "_3D3D_EDIT3DS" with one
// "_AFFF_MATERIAL" per set (names by MakeMaterialNamesUnique, then cut to
// their last 10 characters and made unique again when any was cut; the
// colour's bytes; a texture through TexturePathForOutput) and then one
// "_4000_OBJECT" per set, named by its material name cut to 10 again: the
// set triangulated (Polygons_Triangulate), one "vPosition" and one
// "tPosition" per point (0 0 where it has no texture coordinate), one
// "vIndex" per triangle ("a\tb\tc\t0\t") and "_4130_MATERIAL" numbering
// the triangles. No "ew7_id" or "ew7_len" attributes. The caller's sets
// stay as they are.
void PgonsA_WriteEW7(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteEW7 streamed into the file through the safe-replace writer;
// false (the old file whole) when it cannot be written.
bool PgonsA_ToEW7(const d3D_PgonsA& model, const std::wstring& outputPath,
                  const ExportStamps& stamps = CurrentExportStamps());
