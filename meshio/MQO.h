// Metasequoia documents (mqo) read into polygon sets: the material list and,
// per object, one set per material its faces use plus "Undefined" for faces
// without a valid material; turned from Y-up to Z-up.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/Nst_E.h"

// One face line's attributes: M (material index, -1 without), V (vertex
// indices), UV (one (u, v) per corner).
struct MQO_Face {
    int material = -1;
    std::vector<int> vertices;
    Vector2List texCoords;
};

// A set of an object while it is read: every set that receives a face
// holds all of the object's points.
struct MQO_Set {
    Vector3List points;
    Vector2List texCoords;
    GonsFaceList faces;
    int color = -1;
};

// The materials of the first top-level block whose head holds "Material":
// the count after that word, then one material per body line (blank lines
// count); name the first word, or a quoted run to its closing quote; col(r
// g b a) fractions to a colour with alpha (fewer than four: -1); tex("file")
// as written. Empty without such a block.
std::vector<Material> MQO_ReadMaterial(const Nst_E& root);
// The attributes of a face line's text after its corner count.
MQO_Face MQO_ReadFaceAttributes(const std::wstring& text);
// Adds the face: the set takes the object's points when it has none;
// corners reversed, a vertex index outside the points giving -1 and no
// texture coordinate, (u, 1 - v) appended per valid corner that has one.
// The set's colour becomes yellow (0x0000FFFF); MQO_AddFacePgons: red
// (0x000000FF).
void MQO_AddFace(MQO_Set& set, const Vector3List& points, const MQO_Face& face);
void MQO_AddFacePgons(MQO_Set& set, const Vector3List& points, const MQO_Face& face);

// The sets of one object block (its head element): per material used, in
// material order, named "<object>_<material>" unless the object has no name
// or the material's own, with normals (Gons1: CalcNormal at 30 degrees;
// d3D_Pgons1: face normals); then "Undefined" when used.
GonsA MQO_ReadObject(const Nst_E& head, const std::vector<Material>& materials);
d3D_PgonsA MQO_ReadObjectPgons(const Nst_E& head, const std::vector<Material>& materials);

// The model of the file turned by (pi/2, 0, 0), named after the path
// (GonsA: flag set, texture names resolved against the path,
// GonsA_ResolveTexturesInPlace).
GonsA GonsA_FromMQO(const wchar_t* path);
d3D_PgonsA PgonsA_FromMQO(const wchar_t* path);
