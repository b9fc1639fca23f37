// The drawing-side sets written as COLLADA 1.4.1: the document of
// DAEWrite.h in the drawing side's number forms, with every set's edges as
// "lines", an asset without unit and up_axis (the data are metres and Y up,
// as readers assume) and its own exporter header. The CS builders are the
// builders of DAEWrite.h in these forms.
#pragma once

#include <string>

#include "geometry/d3D_Polygons.h"
#include "xmlformats/DAEWrite.h"

// id + suffix + suffix2.
std::wstring dae_IdWithSuffixCS(const std::wstring& id, const std::wstring& suffix, const std::wstring& suffix2 = L"");
std::wstring dae_PositionIdCS(const std::wstring& id);
std::wstring dae_NormalIdCS(const std::wstring& id);
std::wstring dae_TexCoordIdCS(const std::wstring& id);
std::wstring dae_VerticesIdCS(const std::wstring& id);
std::wstring dae_ArrayIdCS(const std::wstring& id);
// "#" + id + suffix + suffix2.
std::wstring dae_UrlWithSuffixCS(const std::wstring& id, const std::wstring& suffix = L"",
                                 const std::wstring& suffix2 = L"");
std::wstring DAE_UrlCS(const Xml_E& element);

Xml_E DAE_RootCS();
// "asset" with created and modified only.
Xml_E DAE_AssetCS();
// Sources with float arrays of "x y z" per vector (15-digit texts), vectors
// separated by " \t"; an empty position or normal source is an element of
// count 0, an empty texture-coordinate source the comment "source - count
// == 0".
void DAE_Source3CS(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors);
void DAE_PositionSourceCS(Xml_Sink& out, const std::wstring& n, const Vector3List& points);
void DAE_NormalSourceCS(Xml_Sink& out, const std::wstring& n, const Vector3List& normals);
void DAE_TexCoordSourceCS(Xml_Sink& out, const std::wstring& n, const Vector2List& texCoords);
Xml_E DAE_Source3CS(const std::wstring& id, const Vector3List& vectors);
Xml_E DAE_TexCoordSourceCS(const std::wstring& n, const Vector2List& texCoords);
Xml_E DAE_Accessor3CS(size_t count, const std::wstring& sourceUrl);
Xml_E DAE_Accessor2CS(size_t count, const std::wstring& sourceUrl);
Xml_E DAE_VerticesCS(const std::wstring& n);
Xml_E DAE_VertexInputCS(const std::wstring& n, int offset);
Xml_E DAE_NormalInputCS(const std::wstring& n, int offset);
Xml_E DAE_TexCoordInputCS(const std::wstring& n, int offset);
// The polylist with corners "%d  %d  %d  \t" (textured) or "%d  %d     \t".
Xml_E DAE_PolylistCS(const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces,
                     DaeCorners corners);
// "lines" material symbol, count (of edges), the VERTEX input of n_V at
// offset 0 and p: CR LF, then "%d  %d  \t" per edge (each consecutive pair
// of a line), every one followed by CR LF; the comment "lines == 0"
// without edges. A negative index gives 0.
void DAE_LinesCS(Xml_Sink& out, const std::wstring& n, const std::wstring& symbol, const GonsLineList& lines);
Xml_E DAE_LinesCS(const std::wstring& n, const std::wstring& symbol, const GonsLineList& lines);
// The mesh of the set (its lists as d3D_Polygons::GetAll of a copy gives
// them): the sources, vertices, polylist and the lines.
void DAE_MeshCS(Xml_Sink& out, const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured);
Xml_E DAE_MeshCS(const d3D_Pgons1& set, const std::wstring& n, const std::wstring& symbol, bool textured);
Xml_E DAE_ImageCS(const std::wstring& imageId, const std::wstring& texture);
Xml_E DAE_SurfaceParamCS(const std::wstring& imageId);
Xml_E DAE_SamplerParamCS();
// "color" as "%f %f %f %f" of red, green, blue over 255 and alpha 1.
Xml_E DAE_ColorCS(int color);
Xml_E DAE_ColorTechniqueCS(int color);
Xml_E DAE_TextureTechniqueCS(const std::wstring& texcoord);
Xml_E DAE_EffectCS(const std::wstring& effectId, bool textured, const std::wstring& imageId,
                   const std::wstring& texcoord, int color);
Xml_E DAE_MaterialCS(const std::wstring& materialId, const std::wstring& effectUrl);
Xml_E DAE_BindMaterialCS(const std::wstring& symbol, const std::wstring& targetUrl, const std::wstring& texcoord);
// xfov and zfar in 15-digit texts.
Xml_E DAE_CameraCS(const std::wstring& id, double xfov, double zfar);
// lookat "%s\t%s\t%s\t\t%s\t%s\t%s\t\t0\t1\t0" of eye and target in 15-digit
// texts.
Xml_E DAE_CameraNodeCS(const std::wstring& nodeId, const std::wstring& cameraId, const P3& eye, const P3& target);

// The header text of the drawing-side writer: the size of the model as
// given (in metres, 15-digit texts), its name and the output path, then the
// extra text when there is one.
std::wstring PgonsA_ToDAE_Header(const d3D_PgonsA& model, const std::wstring& outputPath,
                                 const std::wstring& extra = L"", const ExportStamps& stamps = CurrentExportStamps());
// The document of a copy of the model turned to Y up, scaled to metres and
// named uniquely (MakeMaterialNamesUnique, then unique ids), texture names
// relative to the output path's folder, into the sink.
void PgonsA_WriteDAE(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const std::wstring& extra = L"", const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteDAE streamed into the file; false when it cannot be written
// (the old file then stays whole).
bool PgonsA_ToDAE(const d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& extra = L"",
                  const ExportStamps& stamps = CurrentExportStamps());
