// Polyline records written as efk, the comma-separated polyline text.
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "geometry/PLF.h"
#include "meshio/ExportHeader.h"

// The records as efk at the path: the efk exporter block (its Size line in
// model units with the group count and, unless the box starts at the
// origin, its extent; the source name on its Read line), then per group and
// per item with points: a kind line, every point "x,y,z,w" (up to 15
// decimals) on a line of its own, an empty line. The kind line of "F", "L"
// or "P" is the letter when it differs from the group's last one (each
// group starts without one), else one blank; any other kind gives "L" and
// leaves the last one as it was. UTF-8 CR LF lines without a mark, streamed
// through the safe-replace writer. Progress "To efk ...". False, no file
// made, when no item has a point; false, the old file whole, when the file
// cannot be written.
bool PLF_ToEFK(const PLF_Sets& records, const std::wstring& path, const std::wstring& sourceName,
               const ExportStamps& stamps = CurrentExportStamps());

// The model's faces and lines as polyline records (GonsA_ToPLF without
// outlines) written by PLF_ToEFK with the model's name as the source name,
// the bytes alike; the records are made one set at a time (twice: for the
// header's box, then for the lines), never for the whole model at once.
bool GonsA_ToEFK(const GonsA& model, const std::wstring& path, const ExportStamps& stamps = CurrentExportStamps());
