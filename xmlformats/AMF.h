// The AMF reader: a document (bare, or the first "*.amf" of a ZIP archive)
// into polygon sets, one Gons1 per volume of every mesh, with the volume's
// colour, name, triangles, normals and texture coordinates, and a picture
// assembled from the document's single-channel textures. Element and
// attribute names are compared exactly.
//
// The element forms below (AMF_ToGonsA and the readers of one element) work
// on a whole element tree; GonsA_FromAMF gives the same sets from a
// streaming walk that keeps only the small elements it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "platform/WinTypes.h"
#include "system/Xml_E.h"

// The vertex list of one mesh: coordinates and normals in document order,
// two independent lists (a vertex without a normal adds none).
class AMF_Vertices {
public:
    const Vector3List& GetPoints() const { return m_points; }
    const Vector3List& GetNormals() const { return m_normals; }
    void SetPoints(Vector3List points) { m_points = std::move(points); }
    void SetNormals(Vector3List normals) { m_normals = std::move(normals); }
    Vector3List& Points() { return m_points; }
    Vector3List& Normals() { return m_normals; }

private:
    Vector3List m_points;
    Vector3List m_normals;
};

// The texture mapping of one triangle: four channel texture ids and one
// texture coordinate per corner; valid when all six coordinates were given.
class AMF_Texmap {
public:
    bool IsValid() const { return m_valid; }
    const std::wstring& GetRTexId() const { return m_ids[0]; }
    const std::wstring& GetGTexId() const { return m_ids[1]; }
    const std::wstring& GetBTexId() const { return m_ids[2]; }
    const std::wstring& GetATexId() const { return m_ids[3]; }
    Vector2<double> GetUV1() const { return m_uv[0]; }
    Vector2<double> GetUV2() const { return m_uv[1]; }
    Vector2<double> GetUV3() const { return m_uv[2]; }
    void SetValid(bool valid) { m_valid = valid; }
    void SetRTexId(const std::wstring& id) { m_ids[0] = id; }
    void SetGTexId(const std::wstring& id) { m_ids[1] = id; }
    void SetBTexId(const std::wstring& id) { m_ids[2] = id; }
    void SetATexId(const std::wstring& id) { m_ids[3] = id; }
    void SetUV1(const Vector2<double>& uv) { m_uv[0] = uv; }
    void SetUV2(const Vector2<double>& uv) { m_uv[1] = uv; }
    void SetUV3(const Vector2<double>& uv) { m_uv[2] = uv; }
    // "R=<red> G=<green> B=<blue> a=<alpha> ", the prefixes also for empty
    // ids: a volume's texture name until its picture replaces it.
    std::wstring ToText() const;

private:
    bool m_valid = false;
    std::wstring m_ids[4];
    Vector2<double> m_uv[3] = {};
};

// One single-channel texture: id, size and one byte a pixel, row after row
// (the data length is whatever the document held).
class AMF_Texture {
public:
    const std::wstring& GetId() const { return m_id; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetDepth() const { return m_depth; }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    void SetId(const std::wstring& id) { m_id = id; }
    void SetWidth(int32_t width) { m_width = width; }
    void SetHeight(int32_t height) { m_height = height; }
    void SetDepth(int32_t depth) { m_depth = depth; }
    void SetData(std::vector<uint8_t> data) { m_data = std::move(data); }

private:
    std::wstring m_id;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 1;
    std::vector<uint8_t> m_data;
};

// The document at the path as polygon sets, scaled to millimetres by the
// root's "unit" ("millimeter" 1, "meter" 1000, "inch" 25.4, "feet" 304.8,
// "micron" 0.001, anything else 1), named after the path, flag set. A file
// with a ZIP signature is unpacked into a fresh private folder (deleted at
// exit) with at most maxBytes inflated (and the engine's bounds); inflated,
// when given, receives the bytes inflated; the first "*.amf" below it in name
// order (either case) is read. Empty and unnamed for a refused archive, no
// AMF file in it, an unreadable file or a root other than "amf". Triangles
// with a vertex number outside their mesh's list are dropped and counted in
// one log line per file.
GonsA GonsA_FromAMF(const wchar_t* path, uint64_t maxBytes, uint64_t* inflated);
// The same within the archive engine's own bound.
GonsA GonsA_FromAMF(const wchar_t* path);

// The sets of every "mesh" at or below the element, in document order
// (a mesh's own sets before those of meshes inside it); unscaled, without
// pictures (texture names stay texmap texts).
GonsA AMF_ToGonsA(const Xml_E& element);
// One Gons1 per "volume" child of a "mesh" element (see AMF_volume_To);
// empty for an element of another name.
GonsA AMF_mesh_To(const Xml_E& mesh);
// The lists of the first "vertices" below the mesh (depth first): of every
// child of it, each grandchild "coordinates" adds a point and each "normal"
// a normal.
AMF_Vertices AMF_vertices_To(const Xml_E& mesh);
// One volume: colour 0xC0C0C0 unless a "color" child says otherwise, the
// last "metadata" text as name, one face per "triangle" (corners: vertex
// number, the same number as normal index when it lies in the normal list,
// the texmap's coordinates when valid), the first texmap's ToText as texture
// name. A triangle with a vertex number outside the points is dropped. With
// onlyVolume the set holds the whole vertex list; otherwise only the
// vertices its triangles use, in document order, corners renumbered.
// Without mesh normals, normals come from CalcNormal at 30 degrees.
Gons1 AMF_volume_To(const Xml_E& volume, const AMF_Vertices& vertices, bool onlyVolume = true);
// The point of the children "x", "y", "z" (the last of each name; 0 when
// missing); (0, 0, 0) for an element not named "coordinates".
Vector3<double> AMF_coordinates_To(const Xml_E& coordinates);
// The same of "nx", "ny", "nz" for an element named "normal".
Vector3<double> AMF_normal_To(const Xml_E& normal);
// The COLORREF of the children "r", "g", "b" (fractions times 255, rounded
// to the nearest byte and clamped to 0..255; a missing child reads 0); -1
// for an element not named "color".
COLORREF AMF_color_To(const Xml_E& color);
// The texmap of a "texmap" or "map" element: attributes "rtexid" to
// "atexid", coordinates "utex1"/"u1" ... "vtex3"/"v3" (the last child of a
// value counts); valid when all six are there. Empty for another name.
AMF_Texmap AMF_texmap_To(const Xml_E& texmap);
// The texture of a "texture" element: "id", "width" and "height" (unsigned
// decimal, 0 when missing), the text decoded as Base64; empty for another
// name.
AMF_Texture AMF_texture_To(const Xml_E& texture);
// The picture of a texmap text (see AMF_Texmap::ToText): the red, green and
// blue textures named by its ids (fallbacks: red to green, green to blue,
// blue to red, then the first texture), written as a 32-bit BMP in a new
// conversion folder for ".amf", the first data row on top, under the text
// with every character but letters and digits made "_"; file and folder
// deleted at exit. Pixels past a texture's data are 255. Empty (nothing
// written) for an empty list, a red texture whose width x height exceeds
// both 1,048,576 and 4 times its data length, an empty size or a failed
// write.
std::wstring AMF_TexmapToBMP(const std::wstring& texmapText, const std::vector<AMF_Texture>& textures);
