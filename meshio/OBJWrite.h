// Polygon sets written as Wavefront OBJ with their MTL material library, and
// as eqa (the same text with the material lines at its end, one file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/Material.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"
#include "system/TextFiles.h"

// The MTL lines of one material for a file written at the output path, each
// followed by CR LF: "newmtl " name; with a texture reference
// (TexturePathForOutput, refused by TextureRefForText when it holds a line
// break) "map_Kd " reference and "#   Kd " colour, else "Kd " colour, where
// colour is R G B (bytes / 255, DoubleToWStr 15, single blanks), " #" and
// the colour as 8 lower-case hex digits; then "Ks 0.1 0.1 0.1", "Ns 100",
// "illum 2". A textured material named exactly "bg": "newmtl", "map_Kd",
// "Ks 0.0 0.0 0.0", "Ns 100", "illum 2". Last line "#\t".
std::wstring Material_ToMTL(Material material, const std::wstring& outputPath);

// The material library's file name for an OBJ writer's output path: for
// "obj" the base name and ".mtl"; for any other extension the output's own
// file name.
std::wstring ObjMaterialLibraryName(const std::wstring& outputPath);
// The library's path: beside the output (in the current folder for an
// output name without a folder).
std::wstring ObjMaterialLibraryPath(const std::wstring& outputPath, const std::wstring& name);

// Writes the model as OBJ (lines of every set in the four sections vertex,
// texture, normal and face, then the material lines) at the output path,
// turned to Y-up ((x, y, z) as (x, z, -y)), every set one group with a
// unique 7-bit material name, after the exporter header block. For "obj" the
// material lines also go to their own library file; for every other
// extension ("eqa") the file is its own library and is written once. UTF-8
// with a byte-order mark, CR LF; streamed through the safe-replace writer.
// False when the OBJ or the MTL file cannot be written (logged; the other
// is still written).
bool GonsA_ToOBJ(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());

// The frame both OBJ writers share: for "obj" the material library file
// (the header entry, "#", the material blocks); then the output itself: the
// header entry, "#", "mtllib  " and the library's name, "#", what sections
// writes, and the same material lines. UTF-8 with a mark, CR LF, through the
// safe-replace writer. False when either file could not be written.
bool WriteObjWithLibrary(const std::wstring& outputPath, const std::wstring& header,
                         const std::vector<std::wstring>& materials,
                         const std::function<void(Utf8LinesWriter&)>& sections);

// The material text of one drawing-side set for an OBJ file at the output
// path, each line followed by CR LF: "newmtl " name; without a texture
// "Kd " R G B ("%f" of each byte / 255); with one "map_Kd " and the texture
// (bare when it lies in the output's folder, else as stored; refused by
// TextureRefForText when it holds a line break) and
// "#   Kd " R G B " #" and the colour as 8 lower-case hex digits; then
// "Ks 0.1 0.1 0.1", "Ns 100", "illum 2", "#\t".
std::wstring PgonsA_ToMTL(const d3D_Pgons1& set, const std::wstring& outputPath);

// Writes the drawing-side sets as OBJ at the output path (in the frame of
// WriteObjWithLibrary: a library file beside an "obj", one file for any
// other extension): turned to Y-up by -90 degrees about X, unique material
// names, a set without texture coordinates given planar ones, sections
// vertex, texture, normal, face with numbers from 1 across the file
// ("v/t/n", a missing index empty), DoubleToCStr 15 numbers. True only when
// every file it writes was written.
bool PgonsA_ToOBJ(d3D_PgonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());
