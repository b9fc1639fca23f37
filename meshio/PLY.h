// ASCII PLY files read into polygon sets: vertices with position, normal and
// colour; faces with vertex indices, per-corner texture coordinates and a
// texture number; texture names from "comment TextureFile" lines. Faces are
// grouped into sets by (colour of their first vertex, texture number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/PointIndex.h"
#include "meshio/AsciiLines.h"

struct PLY_Vertex {
    double x = 0, y = 0, z = 0;
    double nx = 0, ny = 0, nz = 0;
    // red | green << 8 | blue << 16 | alpha << 24, each 255 by default.
    uint32_t color = 0xFFFFFFFFu;
};

struct PLY_Face {
    std::vector<int> indices;
    Vector2List texCoords;
    int texNumber = -1;
};

// One "element" of the header with its count and "property" lines.
struct PLY_Element {
    std::wstring name;
    uint32_t count = 0;
    std::vector<std::wstring> properties;
};

// The header: elements in order, texture names, and whether "end_header"
// was met (the data follows it; without it the data starts at line 1).
struct PLY_Header {
    std::vector<PLY_Element> elements;
    std::vector<std::wstring> textures;
    bool ended = false;
};

// Reads one header line into the header; false at "end_header". Empty
// lines change nothing. A property line belongs to the element declared
// last; before any, it is ignored. "comment TextureFile" names a texture by
// the rest of its line (blanks inside kept).
bool PLY_HeaderLine(PLY_Header& header, std::wstring_view line);

// The columns of the vertex properties ("x" "y" "z" "nx" "ny" "nz" "red"
// "green" "blue" "alpha"; a later line of a name wins). Colours declared
// float or double are fractions (times 255, truncated, held to 0..255);
// others keep the low 8 bits of their unsigned value.
class PLY_VertexColumns {
public:
    explicit PLY_VertexColumns(const std::vector<std::wstring>& propertyLines);
    PLY_Vertex Read(std::wstring_view line) const;
    // The same from the bytes of an ASCII line.
    PLY_Vertex Read(std::string_view line) const;
    // Whether a normal or colour column is declared (else Read gives the
    // defaults for them).
    bool HasNormals() const { return m_column[NX] || m_column[NY] || m_column[NZ]; }
    bool HasColors() const { return m_column[Red] || m_column[Green] || m_column[Blue] || m_column[Alpha]; }

private:
    template <typename Ch> PLY_Vertex ReadAs(std::basic_string_view<Ch> line) const;

    enum Field { X, Y, Z, NX, NY, NZ, Red, Green, Blue, Alpha, FieldCount };
    int m_column[FieldCount] = {};
    bool m_fraction[FieldCount] = {};
    // The field of each column (-1 for none), from column 1 to the last
    // that names one.
    std::vector<int8_t> m_fieldAt;
};

// The columns of the face properties: which are lists, and the columns of
// "vertex_indices" / "vertex_index", "texcoord" and "texnumber". A list
// count (its low 16 bits) larger than the tokens left takes those that are.
class PLY_FaceColumns {
public:
    explicit PLY_FaceColumns(const std::vector<std::wstring>& propertyLines);
    // Fills face (reusing its lists).
    void Read(std::wstring_view line, PLY_Face& face) const;
    void Read(std::string_view line, PLY_Face& face) const;

private:
    template <typename Ch> void ReadAs(std::basic_string_view<Ch> line, PLY_Face& face) const;

    std::vector<bool> m_isList;
    int m_indices = 0, m_texCoords = 0, m_texNumber = 0;
};

std::vector<PLY_Vertex> PLY_ReadVertices(const std::vector<std::wstring>& propertyLines,
                                         const std::vector<std::wstring>& vertexLines);
std::vector<PLY_Face> PLY_ReadFaces(const std::vector<std::wstring>& propertyLines,
                                    const std::vector<std::wstring>& faceLines);

// The set being assembled and its key.
struct PLY_WorkSet {
    Vector3List points, normals;
    Vector2List texCoords;
    GonsFaceList faces;
    uint32_t color = 0;
    int texNumber = 0;
    UniqueIndex<Vector3<double>> pointIndex, normalIndex;
    UniqueIndex<Vector2<double>> texIndex;
};

// The finished working set: colour of its key; a texture number naming a
// non-empty listed texture gives that name, the texture file found beside
// the PLY file and no colour; normals when it has none (Gons1: CalcNormal
// at 30 degrees; d3D_Pgons1: face normals).
Gons1 PLY_MakeGons1(PLY_WorkSet&& set, const std::vector<std::wstring>& textures, const std::wstring& path);
d3D_Pgons1 PLY_MakePgons1(PLY_WorkSet&& set, const std::vector<std::wstring>& textures, const std::wstring& path);

// The faces grouped into sets in file order (a new set whenever the key
// changes). The key colour is that of the face's first vertex, 0xFFFFFFFF
// when that names no vertex. Corners naming no vertex are dropped. GonsA:
// equal points, normals and texture coordinates shared within a set (a zero
// normal gives none); d3D_PgonsA: one of each per corner.
GonsA PLY_AssembleGons(const std::vector<PLY_Vertex>& vertices, const std::vector<PLY_Face>& faces,
                       const std::vector<std::wstring>& textures, const std::wstring& path);
d3D_PgonsA PLY_AssemblePgons(const std::vector<PLY_Vertex>& vertices, const std::vector<PLY_Face>& faces,
                             const std::vector<std::wstring>& textures, const std::wstring& path);

// Why the file gives no face, told through ReportReadFailure: not a PLY
// file, a binary one (not read), a header without end, an element with
// fewer lines than it counts, a face naming a vertex there is not (each
// with its line), or no face element.
void PLY_ReportWhyNoFaces(const wchar_t* path);
// The model of an ASCII PLY file, named after the path (GonsA: flag set,
// also when nothing was read). Data lines go to the declared elements in
// header order, each taking its count of non-empty lines; elements other
// than vertex and face are skipped. A model without a face tells why
// (PLY_ReportWhyNoFaces).
GonsA GonsA_FromPLY(const wchar_t* path);
d3D_PgonsA PgonsA_FromPLY(const wchar_t* path);
// The same models read on the given road (GonsA_FromPLY and
// PgonsA_FromPLY take Auto).
GonsA PLY_ReadGonsA(const wchar_t* path, TextRoad road);
d3D_PgonsA PLY_ReadPgonsA(const wchar_t* path, TextRoad road);
// The Auto road's first try: an ASCII file whose lines end in LF (or all in
// CR LF), without quotes and with "end_header", is read whole, pieces of
// its data parsed in parallel; nothing for any other file (the lines are
// then read one at a time).
std::optional<GonsA> PLY_ReadGonsAInPieces(const wchar_t* path);
std::optional<d3D_PgonsA> PLY_ReadPgonsAInPieces(const wchar_t* path);
