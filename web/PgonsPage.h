// The web page of drawing-side polygon sets: the eqa model file, the
// three.js page that shows it, and their title images.
#pragma once

#include <string>

#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"

// Writes the sets as eqa at the path (its extension made "eqa" unless it is
// that, any case): an existing file is first copied into its rescue folder
// under the next free number; the sets become polygon sets packed, given
// 30-degree normals and packed again (GonsA_PrepareForPage), their texture
// files from elsewhere are copied beside the file (GonsA_CopyTexturesBeside)
// and they go out through the OBJ writer; then the file's title image is made
// (PgonsA_MakeTitleImage). False when the eqa file was not written; a
// missing title image does not fail it.
bool PgonsA_ToEQA(const std::wstring& path, const d3D_PgonsA& sets, const ExportStamps& stamps = CurrentExportStamps());

// The page road: the eqa file beside the page (PgonsA_ToEQA of the path
// with the extension "eqa"), then the page (the path itself for "html" or
// "htm" in any case, else the path with the extension "html") from the
// sets' box, then the page's title image. False when the eqa file or the
// page was not written (no page without its model file); a missing title
// image does not fail it.
bool PgonsA_ToHTML(const std::wstring& path, const d3D_PgonsA& sets,
                   const ExportStamps& stamps = CurrentExportStamps());
