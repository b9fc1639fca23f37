// The one save of polygon sets by the extension of the output name, and the
// writers that only join others (3DS file, COLLADA file, zae archive).
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"

// The writer of the htm and html rows (the model's web page with its eqa
// file), which lives in a folder above this one, so its caller hands it in.
using GonsPageWriter = bool (*)(const GonsA& model, const std::wstring& pagePath, const ExportStamps& stamps);

// Writes the model by the lower-case extension of the output path: obj,
// wrl, x3d, x3dv (VRML), ac, ply, dqv, amf, 3mf, mqo, 3ds, dae, zae, stl,
// ew7, efk, eqa, ey7 (VRML), htm and html (through pageWriter). The model
// handed over is the one working copy: for a writer that names texture
// files, those outside the output's folder are copied into it
// (GonsA_CopyTexturesBeside); sets without normals get 30-degree normals;
// then it moves on into the writer with the stamps of its header block.
// True when the writer reports its file written; false, nothing written and
// no message, for any other extension. A page row without a page writer is
// a fault of the caller: false, nothing written, the fault logged and
// written to standard error.
bool GonsA_Save(GonsA model, const std::wstring& outputPath, GonsPageWriter pageWriter = nullptr,
                const ExportStamps& stamps = CurrentExportStamps());

// True for exactly the 20 extensions of GonsA_Save, in any case.
bool IsGonsAExportType(const std::wstring& outputPath);

// The model's 3DS chunk tree (GonsA_To3DS) written through the safe-replace
// writer; false, the old file whole, when it cannot be written.
bool GonsA_Save3DS(GonsA model, const std::wstring& outputPath);

// The COLLADA document of the model with its texture names made URLs
// relative to the output's folder (GonsA_TexturePathsForOutput) and the exporter header
// for the output path as its comments; false, the old file whole, when it
// cannot be written.
bool GonsA_SaveDAE(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());

// The model as a zae archive: in a new conversion folder (handed to the
// deletion at exit) the triangulated model with its normals as the COLLADA
// file <output base>.dae (through GonsA_Save), "manifest.xml" naming it and
// the copies of its texture files that are regular image files (7-bit
// names); the folder is packed into an archive there, which replaces the
// output through the safe-replace writer. False, the output as it was, when
// the COLLADA file, the manifest, the archive or the replacement fails.
bool GonsA_ToZAE(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());
