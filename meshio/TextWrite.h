// Polygon sets written as the line-based exchange texts: VRML 2 (also x3dv
// and ey7), AC3D, Metasequoia and ASCII PLY. Each starts with the exporter
// header block and streams its lines (UTF-8 without byte-order mark, CR LF)
// through the safe-replace writer, so a large model is never held again as
// text. A texture reference that holds a double quote or a line break is not
// written (TextureRefForText, one log line): its set is written untextured.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"

// The texture reference of every set as a quoting text writer writes it
// for the output path (TexturePathForOutput, or TextureUrlForOutput with
// asUrl, then TextureRefForText with quotes refused); empty for an
// untextured set.
std::vector<std::wstring> GonsA_QuotedTextureRefs(const GonsA& model, const std::wstring& outputPath,
                                                  bool asUrl = false);

// VRML 2: the model turned to Y-up ((x, y, z) as (x, z, -y)) and scaled to
// metres, every set with points one DEF Shape named by its unique 7-bit
// material name made a VRML identifier (WRL_DefNames), with an ImageTexture or a diffuse colour, its points, its
// texture coordinates and index lists. The first line is "#X3D V3.0 utf8"
// for an "x3dv" output (any case), else "#VRML V2.0 utf8". Faces of fewer
// than three corners are left out; in a set with texture coordinates a
// corner without one takes index 0. Progress "Export WRL ...". False when
// the file cannot be written (logged).
bool GonsA_ToWRL(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());

// AC3D ("AC3Db"): a white material 0, one material per set (rgb 1 1 1 for a
// textured set), one world object with one poly object per set: Y-up, model
// units, one SURF 0x30 per face with the corners' point indices and texture
// coordinates (0 0 for a corner without one); a textured set's surfaces use
// material 0, the others their set's position + 1. False when the file
// cannot be written (logged).
bool GonsA_ToAC3D(GonsA model, const std::wstring& outputPath);

// Metasequoia text ("Format Text Ver 1.0"): one material per set (col with
// opacity 1, dif(1.0), tex for a textured set) and one Object per set: Y-up,
// model units, every face with its corners reversed, its material number
// and UV (u, 1 - v; 0 1 for a corner without one). False when the file
// cannot be written (logged).
bool GonsA_ToMQO(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps = CurrentExportStamps());

// ASCII PLY in the model's own axes: every face corner a vertex of its own
// (position, normal, flags 0, RGBA: white for a textured set, else the
// material colour opaque), every face its vertex indices, flags 0, texture
// coordinates and texture number (the running number of the textured sets,
// or -(position + 1) for an untextured set); "comment TextureFile" names
// each textured set's reference. Faces of fewer than three corners and their
// corners are left out. Progress "GonsA_ToPLY ...". False when the file
// cannot be written (logged).
bool GonsA_ToPLY(const GonsA& model, const std::wstring& outputPath,
                 const ExportStamps& stamps = CurrentExportStamps());

// What the text writers share.
class Utf8LinesWriter;

// A copy of the model turned to Y-up ((x, y, z) as (x, z, -y)) with unique
// 7-bit material names (GonsA_Rotate by (-pi/2, 0, 0), GonsA_UniqueName).
GonsA GonsA_TurnedYUpNamed(GonsA model);
// The writer's exporter header block for the model as handed over
// (ExportHeaderModelOf), one line per entry.
void WriteExportHeader(Utf8LinesWriter& out, ExportWriter writer, const ExportHeaderModel& header);
// The red (low byte), green and blue bytes of the colour divided by 255,
// 6 decimals, each followed by sep but the last.
void AppendColorFractions(std::wstring& line, int color, const wchar_t* sep);
