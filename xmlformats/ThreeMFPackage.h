// The 3MF package: the model part with its content types, relationships,
// thumbnail and textures, laid out in a work folder of its own, packed there
// and committed to the output whole.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "xmlformats/ThreeMFWrite.h"

// The package parts, written into the work folder. Each is false when its
// file cannot be written.
// Makes the folder (and every missing one above it) and its "_rels"; a path
// that names an existing file gives that file's folder. The folder path.
std::wstring tMF_PrepareFolder(const std::wstring& folder);
// "[Content_Types].xml": Default entries for rels, model, png, jpg, bmp and
// emf.
bool tMF_WriteContentTypes(const std::wstring& folder);
// "_rels\.rels": the model part, then the thumbnail unless its path is
// empty (targets their file names, ids "rel" + the next of ids).
bool tMF_WriteRels(const std::wstring& folder, const std::wstring& modelPart, const std::wstring& thumbnail,
                   IdCounter& ids = tMF_RunIds());
// "_rels\<model part's file name>.rels": one relationship per texture, its
// target the path's file name; the root alone without textures.
bool tMF_WriteModelRels(const std::wstring& folder, const std::wstring& modelPart,
                        const std::vector<std::wstring>& textures, IdCounter& ids = tMF_RunIds());

// A package being laid out: its work folder (made, with "_rels") and the
// model part's path there, "_3MF_" + the time "%H%M%S" + ".model".
struct tMF_Package {
    std::wstring folder;
    std::wstring modelPart;
};
tMF_Package tMF_StartPackage(const std::wstring& folder);
// "Thumb.emf" of the sets (MakeThumbnailEMF, the model part's time) and
// "Thumb.png" played from it into the work folder, the EMF then deleted (the
// package names none); the PNG's path, which the relationships name whether
// or not it could be made.
std::wstring tMF_WriteThumbnail(const tMF_Package& package, const d3D_PgonsA& sets);
// A texture file and its name in the package.
struct tMF_PackageFile {
    std::wstring source;
    std::wstring name;
};
// Writes the content types and both relationship parts, copies the files
// in under their names, packs the folder into an archive there and
// replaces the output with it through the safe-replace writer. False, the
// output untouched, when any of it fails.
bool tMF_FinishPackage(const tMF_Package& package, const std::wstring& thumbnail,
                       const std::vector<tMF_PackageFile>& files, const std::wstring& outputPath,
                       IdCounter& ids = tMF_RunIds());

// The 3MF package of the model at the output path. The parts are written
// into a new conversion folder (handed to the deletion at exit): the model
// part "_3MF_<HHMMSS>.model", "Thumb.png" (tMF_WriteThumbnail), the content types, the relationships and the
// model's texture files that are regular image files, under their package
// names; the folder is packed there and the archive replaces the output
// through the safe-replace writer. False, the output as it was, when a
// part, the archive or the replacement fails.
bool GonsA_To3MF(GonsA model, const std::wstring& outputPath, IdCounter& ids = tMF_RunIds(),
                 const ExportStamps& stamps = CurrentExportStamps());

// The drawing side's texture files: for every set with a face, in order,
// its texture name when it names an existing file and is not listed yet
// (exact comparison); names are not resolved.
std::vector<std::wstring> PgonsA_ListTextureFiles(const d3D_PgonsA& model);

// The package of the drawing-side model as GonsA_To3MF makes it, laid out
// in a new time folder WORK\Export.3MF\<%y%m%d>\<%H%M%S> (numbered when it
// exists; kept after the export), the model part by PgonsA_To_model of a
// copy with unique material names, the textures those that
// PgonsA_ListTextureFiles lists and that are regular image files. False,
// the output as it was, when a part, the archive or the replacement fails.
bool PgonsA_Save3MF(d3D_PgonsA model, const std::wstring& outputPath, IdCounter& ids = tMF_RunIds(),
                    const ExportStamps& stamps = CurrentExportStamps());
