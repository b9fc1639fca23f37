// Polygon sets written as an X3D document (XML encoding): a fixed
// background and one Shape per set with its appearance, a comment with its
// counts and its faces and lines as indexed sets, in metres and Y-up.
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"
#include "system/Xml_Out.h"

// The three numbers with 7 decimals (trailing zeros dropped), single blanks.
std::wstring WRL_PointText(const Vector3<float>& v);

// The element builders. Each list builder writes its element into a sink
// (the stream form) and also returns it as a tree; both give the same bytes.
namespace X3D_out {

// "X3D" with "profile" = "Immersive", no children.
Xml_E Root();
// "Background" with "skyColor" = WRL_PointText of the colour.
Xml_E Background(const Vector3<float>& sky);
// "Material" with "diffuseColor" = WRL_PointText of the colour.
Xml_E Material(const Vector3<float>& color);
// "Appearance" holding "ImageTexture" with "url" = the reference as it is.
Xml_E TextureAppearance(const std::wstring& url);
// "Appearance" holding Material of the colour.
Xml_E ColorAppearance(const Vector3<float>& color);

// "Coordinate" with "point" = CR LF, then one line per point (x, y, z with
// 15 decimals, tab-separated), every line ended by CR LF; CR LF CR LF
// without points. Progress "X3D_out::Coordinate ...".
void Coordinate(Xml_Sink& out, const Vector3List& points);
Xml_E Coordinate(const Vector3List& points);
// "TextureCoordinate" the same way with u, tab, v per line. Progress
// "X3D_out::TextureCoordinate ...".
void TextureCoordinate(Xml_Sink& out, const Vector2List& texCoords);
Xml_E TextureCoordinate(const Vector2List& texCoords);
// "IndexedFaceSet": "coordIndex" = CR LF and one line per face of at least
// three corners (each point index and -1, every number followed by a tab,
// the line ended by CR LF); with texture coordinates also "texCoordIndex"
// in the same form, where a corner without one (negative) gets 0 so that
// both lists keep the same faces. Children Coordinate of the points, then
// TextureCoordinate when there are texture coordinates. Nothing (an empty
// element as a tree) when no face has three corners. Indices are written as
// they stand. Progress "X3D_out::IndexedFaceSet ...".
void IndexedFaceSet(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces,
                    const Vector2List& texCoords);
Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords);
// "IndexedLineSet": "coordIndex" = CR LF and one line per line of at least
// two indices, in the same form; child Coordinate of the points. Nothing
// (an empty element) without lines; lines of fewer indices are left out
// but the element stays.
void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const GonsLineList& lines);
Xml_E IndexedLineSet(const Vector3List& points, const GonsLineList& lines);

// Background(205/255, 230/255, 1) with "groundColor" "1.0 1.0 0.0 \t0.7
// 0.7 0.0 \t0.4 0.4 0.0" and "groundAngle" "0.7848\t1.3952" after it, as
// every document has it.
Xml_E SceneBackground();

} // namespace X3D_out

// The geometry builders of the drawing-side writer: the same elements from
// plain lists, no progress, and always an element.
namespace PgA_X3D {

// "Coordinate" / "TextureCoordinate" as X3D_out's.
void Coordinate(Xml_Sink& out, const Vector3List& points);
Xml_E Coordinate(const Vector3List& points);
void TextureCoordinate(Xml_Sink& out, const Vector2List& texCoords);
Xml_E TextureCoordinate(const Vector2List& texCoords);
// "IndexedFaceSet" as X3D_out's, also when no face has three corners
// ("coordIndex" then CR LF alone).
void IndexedFaceSet(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces,
                    const Vector2List& texCoords);
Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords);
// "IndexedLineSet": "coordIndex" = CR LF and one line per edge (first, tab,
// second, tab, -1, tab, CR LF), child Coordinate; also without edges.
void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const Int2List& edges);
Xml_E IndexedLineSet(const Vector3List& points, const Int2List& edges);
// The arrays of a set as lists into IndexedFaceSet (without texture
// coordinates: none) and IndexedLineSet.
void FaceSet(Xml_Sink& out, const P3A& vertices, const Pi3AArray& faces, const P2A& texCoords);
void FaceSet(Xml_Sink& out, const P3A& vertices, const Pi3AArray& faces);
Xml_E FaceSet(const P3A& vertices, const Pi3AArray& faces, const P2A& texCoords);
Xml_E FaceSet(const P3A& vertices, const Pi3AArray& faces);
void LineSet(Xml_Sink& out, const P3A& vertices, const Pi2A& edges);
Xml_E LineSet(const P3A& vertices, const Pi2A& edges);

} // namespace PgA_X3D

// The writer's exporter header block as comment children of the open
// element, one per line.
void Xml_WriteHeaderComments(Xml_Sink& out, ExportWriter writer, const ExportHeaderModel& sizes);

// The document of the model for the output path, into the sink: the root
// with the exporter header block as comments, then "Scene" with the
// background and one Shape per set of a copy turned to Y-up ((x, y, z) as
// (x, z, -y)), scaled to metres and given unique 7-bit names; each set is
// packed (Gons1_Pack) first. A textured set (texture reference through
// TextureUrlForOutput) writes its faces with texture coordinates and no
// lines; an untextured one its faces without texture coordinates. One
// geometry node a Shape: an untextured set's lines beside its faces go into
// a Shape of their own after the set's, without DEF, with the same
// appearance and a Coordinate that USEs the faces' (DEF the set's name and
// "_points", kept distinct); without faces its lines stand in the set's
// Shape. The sink is left with everything closed.
void GonsA_WriteX3D(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                    const ExportStamps& stamps = CurrentExportStamps());

// GonsA_WriteX3D streamed into the file; true when the file was written
// (false, the old file whole, when it cannot be written).
bool GonsA_ToX3D(const GonsA& model, const std::wstring& outputPath,
                 const ExportStamps& stamps = CurrentExportStamps());

// The document of the drawing-side sets for the output path, into the sink:
// the root with the exporter header block (sizes of the sets as handed
// over) as comments, "Scene" with SceneBackground and one "Shape" per set,
// also without faces, DEF = its name by MakeMaterialNamesUnique. Each set is
// copied, turned to Y-up and scaled to metres in turn (the caller's sets
// stay). A textured set (its texture through TextureUrlForOutput) gets
// ImageAppearance and its face set with texture coordinates; an untextured
// one the colour and its face set without them, its edges' line set in a
// Shape of its own as GonsA_WriteX3D puts lines (in the set's Shape when
// no face has three corners).
void PgonsA_WriteX3D(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps = CurrentExportStamps());
// PgonsA_WriteX3D streamed into the file through the safe-replace writer;
// false (the old file whole) when it cannot be written.
bool PgonsA_ToX3D(const d3D_PgonsA& model, const std::wstring& outputPath,
                  const ExportStamps& stamps = CurrentExportStamps());
