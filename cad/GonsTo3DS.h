// Vector polygon sets into a 3DS chunk tree ready for Chunk3DS_Write: one
// material block, one object with one triangle mesh and one face group, and
// one keyframer node per set, all under the set's material name; and the
// builders of each chunk kind, which fill both the decoded fields and the
// payload bytes (names as UTF-8 and a zero byte, numbers little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/Chunk_3DS.h"
#include "geometry/Gons.h"

// A triangle of index-aligned point and texture-coordinate lists: a, b, c
// and a flags word (0).
using PntUvFace = std::array<int, 4>;

// The most points, or faces, one 3DS mesh can count.
inline constexpr size_t k3DSListMax = 65535;

// One mesh's index-aligned lists and faces.
struct MeshPiece {
    Vector3List points;
    Vector2List texCoords;
    std::vector<PntUvFace> faces;
};

// The mesh as it is when it is within the 3DS limits; else cut, in face
// order, into pieces of at most 65535 points and faces, each holding the
// entries its faces use in first use (texCoords as long as points).
std::vector<MeshPiece> Cut3DSPieces(MeshPiece whole);

// The tree of the model for a file written at outputPath (texture names
// inside the output's folder become relative): main chunk 0x4D4D with the
// editor 0x3D3D and the keyframer 0xB000, lengths computed. The model is
// triangulated (To_Triangulate) and each set's lists made index-aligned
// (to_pnt_uv); a set whose lists pass 65535 points or faces is cut, in face
// order, into sets of at most 65535 of each. Then names are made unique
// (GonsA_UniqueName), names longer than 10 characters cut to their last 10
// and, when any was, made unique again. An empty model gives 18 bytes.
// Progress "GonsA to 3DS ...". The model handed over is triangulated in
// place.
Chunk_3DS GonsA_To3DS(GonsA model, const std::wstring& outputPath);

// The set's faces as triangles over index-aligned lists, which it fills
// (replacing what they held): each face of three corners or more gives its
// first three corners; a corner takes the first entry whose point and
// texture coordinate both equal its own exactly (-0 equals 0, NaN equals
// nothing), else its pair is appended. An index outside its list reads the
// zero point or (0, 0). Progress "to_pnt_uv ...".
std::vector<PntUvFace> to_pnt_uv(const Gons1& set, Vector3List& points, Vector2List& texCoords);

// 0xAFFF: the name, the diffuse colour and, for a non-empty texture, the map.
Chunk_3DS Chunk3DS_MakeMaterial(const std::wstring& name, int color, const std::wstring& texture);
// 0xA000 with the name.
Chunk_3DS Chunk3DS_MakeMaterialName(const std::wstring& name);
// 0xA020 holding the 0x0011 of the colour.
Chunk_3DS Chunk3DS_MakeDiffuse(int color);
// 0x0011: value32 the colour (0x00BBGGRR), payload red, green, blue.
Chunk_3DS Chunk3DS_MakeColor(int color);
// 0xA200: percentage, map name, map options.
Chunk_3DS Chunk3DS_MakeTexmap(const std::wstring& texture);
// 0x0030 with 100.
Chunk_3DS Chunk3DS_MakePercent();
// 0xA300 with the texture name.
Chunk_3DS Chunk3DS_MakeMapName(const std::wstring& texture);
// 0xA351 with 0x0010.
Chunk_3DS Chunk3DS_MakeMapOptions();
// 0x4000 with the name; the caller adds the mesh.
Chunk_3DS Chunk3DS_MakeObject(const std::wstring& name);
// 0x4100: points, texture coordinates, then faces with one group of all of
// them named name.
Chunk_3DS Chunk3DS_MakeTrimesh(const Vector3List& points, const Vector2List& texCoords,
                               const std::vector<PntUvFace>& faces, const std::wstring& name);
// 0x4110, 0x4140: the count's low 16 bits, then every entry as floats.
Chunk_3DS Chunk3DS_MakePoints(const Vector3List& points);
Chunk_3DS Chunk3DS_MakeTexCoords(const Vector2List& texCoords);
// 0x4120: the count's low 16 bits, every face with each number cut to 16
// bits, and the group of faces 0 to count - 1 named name.
Chunk_3DS Chunk3DS_MakeFaces(const std::vector<PntUvFace>& faces, const std::wstring& name);
// The same without a group; the caller adds its groups.
Chunk_3DS Chunk3DS_MakeFaceList(const std::vector<PntUvFace>& faces);
// 0x4130: the name, the count's low 16 bits, then the indices.
Chunk_3DS Chunk3DS_MakeFaceGroup(const std::vector<uint16_t>& indices, const std::wstring& name);
// 0xB002 holding the 0xB010 of the name.
Chunk_3DS Chunk3DS_MakeKeyNode(const std::wstring& name);
// 0xB010: the name, then the words 0, 0, 0xFFFF.
Chunk_3DS Chunk3DS_MakeNodeHierarchy(const std::wstring& name);
