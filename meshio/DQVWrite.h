// Polygon sets written as a dqv scene: per set a geometry of unshared
// triangle corners, a material and a scene group that joins them.
#pragma once

#include <array>
#include <string>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"

// The texts of a geometry, each CR LF followed by one line per face of at
// least three corners (its first three; fewer are left out), every line
// ended by CR LF: coords ("\t" x "\t" y "\t" z per corner), normals (the
// same), texcoords ("\t" u "\t" v per corner), indices ("\t" 3k+1 "\t",
// "\t" 3k+2 "\t", "\t" 3k+3 "\t" for the k-th triangle written, from 0).
// A corner's point, normal and texture coordinate are taken by its own
// three indices, zero when out of range; numbers single precision with 7
// decimals, trailing zeros dropped.
enum class DQV_Text { Coords, Normals, TexCoords, Indices };
std::array<std::wstring, 4> GonsA_DQV_GeometryTexts(const Vector3List& points, const Vector3List& normals,
                                                    const Vector2List& texCoords, const GonsFaceList& faces);

// The same texts for arrays parallel to the points: each corner's normal
// and texture coordinate taken at its vertex index (a zero normal and 0 0
// when the list has none there).
std::array<std::wstring, 4> DQV_GeometryTexts(const Vector3List& points, const Vector3List& normals,
                                              const Vector2List& texCoords, const GonsFaceList& faces);

// "dqv" with "version" = "1.0" and "type" = "scene".
Xml_E DQV_Root();
// "geometry" with "name" and "type" = "polymesh", holding "coords",
// "normals", "texcoords" and "indices" with the texts of the set (the set is
// not triangulated here). The stream form writes the same element into the
// sink without holding the texts.
void GonsA_ToDQV_Geometry(Xml_Sink& out, const std::wstring& name, const Gons1& set);
Xml_E GonsA_ToDQV_Geometry(const std::wstring& name, const Gons1& set);
// "material" with "name": "type" = "clearcoat", "operation" = "Decal",
// "specular" 1 1 1, "specularRollOff" 1 and "eccentricity" 0.1 (with
// lambert, "type" = "lambert" and none of these); then with a texture
// reference "diffuse" 0.8 0.8 0.8, "texture" ("type" = "diffuse", "url")
// and "projection0" ("type" = "uv"), else "diffuse" of the colour (7
// decimals, single blanks).
Xml_E DQV_Material(const std::wstring& name, const std::wstring& texture, const Vector3<float>& color,
                   bool lambert = false);
// "model" with "name", holding "shape" with "geometry" ("ref" =
// "/geometry/" + geometry name) and "material" ("ref" = "/material/" +
// material name).
Xml_E DQV_Model(const std::wstring& model, const std::wstring& geometry, const std::wstring& material);
// "group" with "name" holding DQV_Model of the other three names.
Xml_E DQV_Group(const std::wstring& group, const std::wstring& model, const std::wstring& geometry,
                const std::wstring& material);

// The document of the model for the output path, into the sink: the root
// with the exporter header block as comments, then "geometries",
// "materials" and "scene" with one entry each per set that has points, of a
// copy turned to Y-up ((x, y, z) as (x, z, -y)) in model units with unique
// 7-bit names n (G_n, M_n, Group_n, Model_n). A texture reference goes
// through TexturePathForOutput. Faces are written by their first three
// corners: the sets are to be triangles.
void GonsA_WriteDQV(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                    const ExportStamps& stamps = CurrentExportStamps());

// GonsA_WriteDQV streamed into the file; true when the file was written.
bool GonsA_ToDQV(const GonsA& model, const std::wstring& outputPath,
                 const ExportStamps& stamps = CurrentExportStamps());

// "geometry" of a triangulated drawing-side set: GonsA_ToDQV_Geometry's
// element with the texts of DQV_GeometryTexts over its arrays (GetAll: planar
// texture coordinates made when its first corner has none).
void PgonsA_ToDQV_Geometry(Xml_Sink& out, const std::wstring& name, d3D_Pgons1 set);
Xml_E PgonsA_ToDQV_Geometry(const std::wstring& name, const d3D_Pgons1& set);

// The document of the drawing-side sets for the output path, into the sink:
// the root with the exporter header block (sizes of the sets as handed
// over) as comments, then "geometries", "materials" and "scene" with one
// entry each per set that has a face, named by MakeMaterialNamesUnique (G_n,
// M_n, Group_n, Model_n): the set turned to Y-up in model units and
// triangulated (Polygons_Triangulate); its texture through TexturePathForOutput.
// The caller's sets stay as they are.
void PgonsA_WriteDQV(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteDQV streamed into the file; false (the old file whole) when it
// cannot be written.
bool PgonsA_ToDQV(const d3D_PgonsA& model, const std::wstring& outputPath,
                  const ExportStamps& stamps = CurrentExportStamps());
