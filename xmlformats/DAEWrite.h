// Polygon sets written as a COLLADA 1.4.1 document: Y-up metres, one
// geometry, effect and material per set with faces (and an image when it is
// textured), two cameras right and left of the model looking at its centre,
// one visual scene and the scene. The mesh lists go to the sink as they are
// made, so a streamed file holds no element tree of the mesh.
//
// Ids come from a set's name n: n (geometry), n_P, n_N, n_T (sources),
// their arrays n_P_A, n_N_A, n_T_A, n_V (vertices), I_n, E_n, M_n and the
// symbol M_S_n; names are first made so that no two of these ids are equal.
// Validity: an input is written only with its source, a corner without an
// index of a written source takes index 0 of it, diffuse alpha is 1.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"

// ---- ids ----

// id + suffix.
std::wstring dae_IdWithSuffix(const std::wstring& id, const std::wstring& suffix);
// id + "_P", "_N", "_T", "_V", "_A".
std::wstring dae_PositionId(const std::wstring& id);
std::wstring dae_NormalId(const std::wstring& id);
std::wstring dae_TexCoordId(const std::wstring& id);
std::wstring dae_VerticesId(const std::wstring& id);
std::wstring dae_ArrayId(const std::wstring& id);
// "#" + id + suffix.
std::wstring dae_UrlWithSuffix(const std::wstring& id, const std::wstring& suffix = L"");
// "#" + the element's "id" value.
std::wstring DAE_Url(const Xml_E& element);

// The names, each made an XML identifier (XmlIdName) and changed as little
// as needed so that the ids of all sets (the list above, and the writer's
// fixed ids) are distinct: a name whose
// ids meet one already given takes "_" and its set number from 1 (three
// digits at least), as often as it meets one.
std::vector<std::wstring> DAE_UniqueIdNames(std::vector<std::wstring> names);

// ---- number texts ----

// The two writers' number forms: the polygon-set writer's 15-decimal texts
// (Gons) and the drawing-side writer's 15-digit texts (Pgons).
enum class DaeForm { Gons, Pgons };

// ---- element builders ----

// "COLLADA" with the 1.4.1 namespace and "version".
Xml_E DAE_Root();
// "asset": created and modified (UTC "%Y-%m-%dT%H:%M:%SZ", the clock read
// for each), unit meter 1 and up_axis Y_UP.
Xml_E DAE_Asset();

// The float array "float_array" with id, count and the text as given.
Xml_E DAE_FloatArray(const std::wstring& id, size_t count, const std::wstring& text);
// "param" with the name and type "float".
Xml_E DAE_Param(const wchar_t* name);
// "accessor" of count, source url, stride 3 (params X Y Z) or 2 (S T).
Xml_E DAE_Accessor3(size_t count, const std::wstring& sourceUrl);
Xml_E DAE_Accessor2(size_t count, const std::wstring& sourceUrl);

// "source" of the id: the float array id + "_A" of the vectors (for Gons:
// x, tab, y, tab, z then two tabs per vector; s, tab, t, two tabs), then
// technique_common with the accessor. Without vectors the comment "source
// - count == 0" instead.
void DAE_Source3(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors);
void DAE_Source2(Xml_Sink& out, const std::wstring& id, const Vector2List& vectors);
Xml_E DAE_Source3(const std::wstring& id, const Vector3List& vectors);
Xml_E DAE_Source2(const std::wstring& id, const Vector2List& vectors);
// The three sources of the set n (ids n_P, n_N, n_T).
void DAE_PositionSource(Xml_Sink& out, const std::wstring& n, const Vector3List& points);
void DAE_NormalSource(Xml_Sink& out, const std::wstring& n, const Vector3List& normals);
void DAE_TexCoordSource(Xml_Sink& out, const std::wstring& n, const Vector2List& texCoords);

// "vertices" n_V with the POSITION input of n_P.
Xml_E DAE_Vertices(const std::wstring& n);
// The polylist inputs at their offsets: VERTEX of n_V, NORMAL of n_N,
// TEXCOORD of n_T (set 0).
Xml_E DAE_VertexInput(const std::wstring& n, int offset);
Xml_E DAE_NormalInput(const std::wstring& n, int offset);
Xml_E DAE_TexCoordInput(const std::wstring& n, int offset);

// Which indices a polylist's p holds after the vertex: the normal (when the
// normal source was written) and the texture coordinate (when textured and
// the texture-coordinate source was written).
struct DaeCorners {
    bool normals = false;
    bool texCoords = false;
};
// "vcount": every face's corner count followed by a blank.
void DAE_VCount(Xml_Sink& out, const GonsFaceList& faces);
Xml_E DAE_VCount(const GonsFaceList& faces);
// "polylist" material symbol, count, its inputs, vcount and p: CR LF, then
// one line per face, every line followed by CR LF; a corner is its indices
// each followed by a blank (Gons: single blanks, the last one a tab;
// Pgons: "%d  %d  %d  \t" textured, "%d  %d     \t" not). A corner index
// that is negative gives 0.
void DAE_Polylist(Xml_Sink& out, const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces,
                  DaeCorners corners, DaeForm form = DaeForm::Gons);
Xml_E DAE_Polylist(const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces,
                   DaeCorners corners, DaeForm form = DaeForm::Gons);
// "mesh" of the set named n: position and normal sources, the texture
// coordinate source when textured, vertices and the polylist; for Pgons
// then "lines" (DAE_LinesCS) or the comment "lines == 0".
void DAE_Mesh(Xml_Sink& out, const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured,
              DaeForm form = DaeForm::Gons);
Xml_E DAE_Mesh(const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured);

// "image" I_n with init_from of the texture name as it is; the comment
// "texPath ... empty" when the name is empty.
Xml_E DAE_Image(const std::wstring& imageId, const std::wstring& texture);
Xml_E DAE_InitFrom(const std::wstring& text);
// "source" holding the text.
Xml_E DAE_SourceText(const std::wstring& text);
// The effect's newparams: "surface" (2D, init_from the image id) and
// "sampler" (sampler2D of "surface").
Xml_E DAE_SurfaceParam(const std::wstring& imageId);
Xml_E DAE_SamplerParam();
// "color": red, green and blue of the COLORREF over 255 and alpha 1 (Gons:
// 15-decimal texts, single blanks; Pgons: "%f %f %f %f").
Xml_E DAE_Color(int color, DaeForm form = DaeForm::Gons);
Xml_E DAE_DiffuseColor(int color, DaeForm form = DaeForm::Gons);
Xml_E DAE_DiffuseTexture(const std::wstring& texcoord);
Xml_E DAE_ColorPhong(int color, DaeForm form = DaeForm::Gons);
Xml_E DAE_TexturePhong(const std::wstring& texcoord);
// "technique" sid "t0" holding the phong.
Xml_E DAE_ColorTechnique(int color, DaeForm form = DaeForm::Gons);
Xml_E DAE_TextureTechnique(const std::wstring& texcoord);
// "effect" E_n with profile_COMMON: the two newparams and the texture
// technique when textured, else the colour technique.
Xml_E DAE_Effect(const std::wstring& effectId, bool textured, const std::wstring& imageId,
                 const std::wstring& texcoord, int color, DaeForm form = DaeForm::Gons);
// "material" M_n with instance_effect of the url.
Xml_E DAE_Material(const std::wstring& materialId, const std::wstring& effectUrl);
// "bind_material" / technique_common / instance_material (symbol, target)
// binding the texcoord name to TEXCOORD set 0.
Xml_E DAE_BindMaterial(const std::wstring& symbol, const std::wstring& targetUrl, const std::wstring& texcoord);
// "instance_geometry" of #n with its bind_material.
Xml_E DAE_InstanceGeometry(const std::wstring& n, const std::wstring& materialId, const std::wstring& symbol,
                           const std::wstring& texcoord);
// "camera" with optics / technique_common / perspective: xfov, znear
// "0.0001", zfar (Gons: fixed with 6 decimals; Pgons: 15-digit texts).
Xml_E DAE_Camera(const std::wstring& id, double xfov, double zfar, DaeForm form = DaeForm::Gons);
// A camera's "node": lookat (eye, target, up 0 1 0), then instance_camera.
Xml_E DAE_CameraNode(const std::wstring& nodeId, const std::wstring& cameraId, const P3& eye, const P3& target,
                     DaeForm form = DaeForm::Gons);

// ---- the writer ----

// The exporter header text for the output path: the model's size before
// any turn (in metres), its name and the path.
std::wstring GonsA_ToDAE_Header(const GonsA& model, const std::wstring& outputPath,
                                const ExportStamps& stamps = CurrentExportStamps());

// The document of the model (taken by value: a model moved in is turned and
// scaled in place) into the sink, the header lines as comments in asset
// (empty: GonsA_ToDAE_Header of the model and an empty path, split at CR
// LF). Progress "Export DAE ...". The sink is left with everything closed.
void GonsA_WriteDAE(Xml_Sink& out, GonsA model, const std::vector<std::wstring>& header,
                    const ExportStamps& stamps = CurrentExportStamps());
// The same as a tree.
Xml_E GonsA_ToDAE(GonsA model, const std::vector<std::wstring>& header,
                  const ExportStamps& stamps = CurrentExportStamps());
// GonsA_WriteDAE streamed into the file; false when it cannot be written
// (the old file then stays whole).
bool GonsA_SaveDAEFile(GonsA model, const std::vector<std::wstring>& header, const std::wstring& path,
                       const ExportStamps& stamps = CurrentExportStamps());
