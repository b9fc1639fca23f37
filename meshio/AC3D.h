// AC3D text files read into polygon sets: one part per "OBJECT poly" block,
// through the object records that the AC3D writers fill as well.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"

// One surface: material index (-1 without a "mat" line), vertex refs and
// one texture coordinate per ref.
struct AC3D_Surface {
    int material = -1;
    std::vector<int> refs;
    Vector2List texCoords;
};

// One polygon object: name and texture (quotes removed), points already
// moved by the object's "loc", surfaces.
class AC3D_Object {
public:
    AC3D_Object() = default;
    // A deep copy of the other record.
    static AC3D_Object AC3D_Object_Copy(const AC3D_Object& other) { return other; }

    std::wstring name;
    std::wstring texture;
    Vector3List points;
    std::vector<AC3D_Surface> surfaces;
};

// The file's MATERIAL colours and "OBJECT poly" records in file order.
struct AC3D_File {
    std::vector<int> materials;
    std::vector<AC3D_Object> objects;
};

// The two passes over the file's lines: the MATERIAL colours up to the
// world's "kids", then every "OBJECT poly" block from there. A "numsurf"
// block cut by the end of the file keeps its last surface when it has refs.
AC3D_File AC3D_Read(const wchar_t* path);
// The colour of a MATERIAL line: the three numbers after the word "rgb"
// (looked up after the quoted name) times 255, truncated, low eight bits;
// white when fewer than five words run from "rgb" on or there is none.
int AC3D_MaterialColor(const std::wstring& line);
// The text of a "name" or "texture" line: a quoted text runs to its closing
// quote (blanks kept, quotes removed), else the second word.
std::wstring AC3D_QuotedValue(const std::wstring& line);

// One Gons1 per object (faces from surfaces, a ref outside the object's
// points dropped from its face, colour of the last surface
// whose material exists, texture found beside the model with colour -1,
// normals from CalcNormal at 30 degrees), turned by (pi/2, 0, 0), named
// after the path, textures resolved.
GonsA GonsA_FromAC3D(const wchar_t* path);
// The same parts as d3D_Pgons1 with face normals and textures found by
// ResolveTexturePath, turned by (pi/2, 0, 0), named after the path.
d3D_PgonsA PgonsA_FromAC3D(const wchar_t* path);
