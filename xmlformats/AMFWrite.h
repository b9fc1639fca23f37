// The AMF writers: polygon sets as one "object" with one "mesh", a "volume"
// per set that has vertices, a "vertex" element for every triangle corner
// (the mesh's last child) and the texture images as single-channel
// "texture" elements with a "texmap" on every triangle of a textured
// volume. Numbers with six decimals, trailing zeros dropped.
//
// The mesh goes to the sink as it is made: the volumes in a first pass over
// the triangulated sets, the vertex elements in a second, so a streamed
// document holds no element tree of the mesh.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/AMFTextures.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"

namespace AMF_out {

// The text of a "vertex" element: a tab, the one-line markup of
// "coordinates" (x, y, z), a tab, that of "normal" (nx, ny, nz), a tab.
std::wstring VertexText(const Vector3<double>& point, const Vector3<double>& normal);
// The text of a "triangle" element whose corners are the vertex elements
// first, first + 1, first + 2: a tab and the markup of "v1", "v2", "v3"
// joined by tabs. With a table holding red, green and blue ids and the
// three corners' texture coordinates: two tabs and the markup of "texmap"
// (attributes "rtexid" to "atexid" for the ids it has, children "utex1",
// "vtex1" ... "vtex3") follow.
std::wstring TriangleText(unsigned long long first, const AMF_Textures* table, const Vector2<double>* uvs);
// "color" with "r", "g", "b": the colour's bytes (red the low byte) / 255.
Xml_E Color(int color);

} // namespace AMF_out

// A copy of the model whose textures are 32-bit BMP files in a new
// conversion folder for the output (deleted at exit): the texture files are
// copied there (GonsA_CopyTextures) and each that is not a "bmp" file is
// converted by ConvertTextureToBMP32 into a file of its path with the
// extension "bmp"; the materials then name those files (7-bit file names).
// A texture that does not convert is named by the BMP path all the same,
// which loads as nothing.
GonsA GonsA_TexturesToBMP(GonsA model, const std::wstring& outputPath);
// One table per set, in order, whose texture loads as a BMP with pixels;
// a texture of several sets gets a table for each. Ids from ids.
std::vector<AMF_Textures> GonsA_ToAMF_Textures(const GonsA& model, IdCounter& ids = AMF_RunIds());

// The model ready for the document: textures made BMP files, their tables
// (ids drawn from ids), unique material names, what the header block
// shows, and the counter the object's id comes from.
struct AMF_Prepared {
    GonsA model;
    std::vector<AMF_Textures> tables;
    ExportHeaderModel header;
    IdCounter* ids = nullptr;
};
AMF_Prepared GonsA_PrepareAMF(GonsA model, const std::wstring& outputPath, IdCounter& ids = AMF_RunIds(),
                              const ExportStamps& stamps = CurrentExportStamps());
// The document of the prepared model into the sink: the object's id drawn
// after the tables'; every set triangulated in place (Gons1_Triangulate);
// the model released before the texture elements go out.
void GonsA_WriteAMF(Xml_Sink& out, AMF_Prepared prepared);
// GonsA_PrepareAMF and GonsA_WriteAMF streamed into the file; false, the
// old file whole, when it cannot be written.
bool GonsA_ToAMF(GonsA model, const std::wstring& outputPath, IdCounter& ids = AMF_RunIds(),
                 const ExportStamps& stamps = CurrentExportStamps());

// The drawing-side sets in the same layout, ids drawn from ids: the tables
// of their textures (PgonsA_ToAMF_Textures) drawn first; a copy with unique material names
// (d3D_PgonsA::MakeMaterialNamesUnique) whose sets are triangulated by
// Polygons_Triangulate (texture coordinates made at 100 x 100 where the
// first corner has none) and written, a set left without vertices as its
// name in comments. The header's size is the model's extent as handed in.
void PgonsA_WriteAMF(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     IdCounter& ids = AMF_RunIds(), const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteAMF streamed into the file; false, the old file whole, when it
// cannot be written.
bool PgonsA_ToAMF(const d3D_PgonsA& model, const std::wstring& outputPath, IdCounter& ids = AMF_RunIds(),
                  const ExportStamps& stamps = CurrentExportStamps());
