// The 3MF writers: the model part (a 2013/01 core document in millimetres)
// from polygon sets and from drawing-side polygon sets, and the package that
// holds it with its content types, relationships, thumbnail and textures.
// The mesh is streamed: vertices and triangles go to the file as they are
// made, in the bytes that the document's tree saved by Xml_Out::ExportI has.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"
#include "xmlformats/ThreeMFRecords.h"

// The 3D-model relationship type; the document's namespace is it without
// its last segment "/3dmodel".
extern const wchar_t tMF_kModelRelationship[];

// The texture resources of one document: every distinct non-empty texture
// name, keyed on the whole name, in order of first use, with its name in the
// package (TextureCopyNames: "wood.png", then "wood_2.png" for another file
// of that name).
class tMF_TextureList {
public:
    tMF_TextureList() = default;
    // The list of the sets' texture names, in set order.
    explicit tMF_TextureList(const std::vector<std::wstring>& textures);
    // The list of the model's sets.
    explicit tMF_TextureList(const GonsA& model);
    explicit tMF_TextureList(const d3D_PgonsA& model);
    size_t Size() const { return m_sources.size(); }
    const std::wstring& Source(size_t i) const { return m_sources[i]; }
    const std::wstring& Name(size_t i) const { return m_names[i]; }
    // The position of the texture name; Size() when it is not listed.
    size_t Find(const std::wstring& texture) const;

private:
    std::vector<std::wstring> m_sources;
    std::vector<std::wstring> m_names;
    std::unordered_map<std::wstring, size_t> m_index;
};

// What the resources know of one set: its texture name and its colour.
struct tMF_SetLook {
    std::wstring texture;
    int color = 0;
};

// The resource elements of the sets' looks, in document order, and the
// colour list (one per set). Ids come from ids: per set a texture
// met for the first time takes its id, then the set's colour. Every
// "texture" element ("id", "path" = "/" + package name, "contenttype" by
// the name's extension: png, jpeg, bmp or empty; "image/png" always with
// pngOnly) stands before every "color" element ("id", "value" = "tex(id)"
// or tMF_ColorValue of the colour).
struct tMF_Resources {
    std::vector<Xml_E> elements;
    std::vector<tMF_Color> colors;
};
tMF_Resources tMF_MakeResources(const std::vector<tMF_SetLook>& looks, const tMF_TextureList& textures,
                                bool pngOnly, IdCounter& ids = tMF_RunIds());

// The texture and colour elements of the model appended to resources (its
// textures listed by tMF_TextureList of the sets); the colour list.
std::vector<tMF_Color> GonsA_To_model_Resources(Xml_E& resources, const GonsA& model,
                                                IdCounter& ids = tMF_RunIds());

// The model part of the model into the sink: "model" ("unit", "xmlns"), the
// exporter header as comments (its Save line names outputPath), "resources"
// (textures, colours, then per set its object or, for a set without
// vertices after triangulation, a comment of its unique name) and "build"
// with one item per object, every id drawn from ids. Each set is
// triangulated on its own; faces of
// fewer than three corners are skipped, a corner's "cvN" is written only
// for a texture index of 0 or more. Logs "add object\t" n per object and
// "free GonsA".
void GonsA_WriteModel(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                      const tMF_TextureList& textures, IdCounter& ids = tMF_RunIds(),
                      const ExportStamps& stamps = CurrentExportStamps());

// GonsA_WriteModel streamed to the path, its textures listed from the
// model. False (the old file whole) when the file cannot be written.
bool GonsA_To_model(const GonsA& model, const std::wstring& path, IdCounter& ids = tMF_RunIds(),
                    const ExportStamps& stamps = CurrentExportStamps());
// The same with the package's texture list; the header names outputPath.
bool GonsA_To_model(const GonsA& model, const std::wstring& path, const std::wstring& outputPath,
                    const tMF_TextureList& textures, IdCounter& ids = tMF_RunIds(),
                    const ExportStamps& stamps = CurrentExportStamps());

// The drawing side. The texture and colour elements of the sets appended to
// resources, every "contenttype" "image/png"; the colour list.
std::vector<tMF_Color> PgonsA_To_model_Resources(Xml_E& resources, const d3D_PgonsA& model,
                                                 IdCounter& ids = tMF_RunIds());
// The model part as GonsA_WriteModel writes it, from a copy whose material
// names are made unique (MakeMaterialNamesUnique): the drawing-side header
// (the model's extent, its name on the Read line), every texture "image/png",
// each set through Polygons_Triangulate and GetAll (planar texture
// coordinates for a set without them), "free d3D_PgonsA" logged.
void PgonsA_WriteModel(Xml_Sink& out, d3D_PgonsA model, const std::wstring& outputPath,
                       const tMF_TextureList& textures, IdCounter& ids = tMF_RunIds(),
                       const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteModel streamed to the path, textures listed from the model;
// false (the old file whole) when the file cannot be written.
bool PgonsA_To_model(const d3D_PgonsA& model, const std::wstring& path, IdCounter& ids = tMF_RunIds(),
                     const ExportStamps& stamps = CurrentExportStamps());
// The same with the package's texture list; the header names outputPath.
bool PgonsA_To_model(const d3D_PgonsA& model, const std::wstring& path, const std::wstring& outputPath,
                     const tMF_TextureList& textures, IdCounter& ids = tMF_RunIds(),
                     const ExportStamps& stamps = CurrentExportStamps());
