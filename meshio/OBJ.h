// Wavefront OBJ and eqa files with the materials of their MTL library, read
// into polygon sets: one part per object, group or material change, turned
// from Y-up to Z-up unless an exporter signature is found.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/Material.h"
#include "platform/Collections.h"

// The model of the file: one Gons1 per closed part, named after the path
// (flag set), turned by (pi/2, 0, 0) unless one of the three signatures
// lies in the first 16384 bytes. Empty (no name) for a missing or empty file.
GonsA GonsA_FromOBJ(const wchar_t* path);
// GonsA_FromOBJ on either road: Pieces reads a file in a byte encoding in
// pieces on all threads at once (unless a line begins with a quote), Lines
// reads any file line by line; the same parts come out. pieceBytes: about
// the least a piece holds (0 for a megabyte), so a file below it is one piece.
// taken: the road the file was read on (Lines for a file the pieces give
// back: one in another encoding, or with a line that begins with a quote or
// a blank, is not ASCII or holds a quote and gives a point, normal, texture
// coordinate or face; or one that shrank while it was read).
enum class ObjRoad { Pieces, Lines };
GonsA OBJ_ReadGonsA(const wchar_t* path, ObjRoad road, size_t pieceBytes = 0, ObjRoad* taken = nullptr);

// The same parts as d3D_Pgons1 the drawing side's way: every CR and every LF
// ends a numbered piece, quoted words stay whole, no polylines, every "g"
// closes a part, Color16ToRGB fallback colours, Kd times 255, face normals
// when the first corner has none, textures by ResolveTexturePath; turned
// unless "Created with Kaydara FBX" or "1.00.2012." is anywhere in the file.
d3D_PgonsA PgonsA_FromOBJ(const wchar_t* path);

// The MTL path the OBJ file names with its first "mtllib" line, taken below
// the OBJ file's folder only (a name with "." or ".." parts or an absolute
// one by its file name beside the OBJ file), else the OBJ file itself.
std::wstring OBJ_MaterialPath(const std::wstring& objPath);
// The materials of the library the OBJ file names, in file order; only
// materials with a "newmtl" name are kept.
std::vector<Material> OBJ_ReadMaterials(const std::wstring& objPath);
// The same library read the drawing side's way (quoted words whole, Kd
// times 255).
T_Ary<Material> OBJ_ReadMaterialsPgons(const std::wstring& objPath);

// One closed part of the vector reader: built from only the points, normals
// and texture coordinates its faces and lines use (renumbered in first use,
// distinct indices kept apart), normals from CalcNormal at 30 degrees when
// the file has none, then Gons1_Pack; so the same part as from the whole
// lists. Named by the group, else the object; colour light grey.
Gons1 OBJ_MakeGons1(const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords,
                    const GonsFaceList& faces, const GonsLineList& lines, const std::wstring& objectName,
                    const std::wstring& groupName);
// The drawing side's part: face normals when the first corner has none,
// then Compact; a corner index outside its list is none.
d3D_Pgons1 OBJ_MakePgons1(const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords,
                          const GonsFaceList& faces, const std::wstring& objectName, const std::wstring& groupName);

// Corners of the words after "f": vertex, normal and texture-coordinate
// index (fields 1, 3 and 2 of "v/t/n") as written, 0 for a missing field.
std::vector<Vector3<int>> OBJ_ParseFace(const std::vector<std::wstring>& words);
// OBJ_ParseFace into the drawing side's corner array.
Pi3A OBJ_ParseFacePgons(const std::vector<std::wstring>& words);
// The words after "l" as (first, second) pairs; a last odd word is dropped.
std::vector<Vector2<int>> OBJ_ParseLine(const std::vector<std::wstring>& words);

// The drawing-side reader's word operations. SplitWordsCS: the words of the
// text at blanks, tabs, CR and LF (a quoted run stays one word, quotes
// included), empty words dropped; false, with an empty array, for an empty
// text or no array. TokensToP2CS / TokensToP3CS: the first two or three
// words as doubles, the zero point when there are fewer. DropEmptyCS:
// removes the empty items; false only for no array.
bool SplitWordsCS(const CString& text, CStringArray* words);
P2 TokensToP2CS(const CStringArray& words);
P3 TokensToP3CS(const CStringArray& words);
bool DropEmptyCS(CStringArray* words);

// The grey and light colours of a part without a material: only the low
// four bits count; with bit 3 set, each of bits 0 to 2 raises red, green or
// blue from 128 to 255.
int IndexToLightColor(int index);
// Each component times 256, truncated: 0 for a negative one (or NaN), 255
// from 1.0 on. Red | green << 8 | blue << 16.
int RGBFromFractions(double r, double g, double b);
