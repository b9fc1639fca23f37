// A 3DS chunk tree into vector polygon sets: the editor's materials, and
// each face material group of each object's triangle mesh as one Gons1.
#pragma once

#include <vector>

#include "cad/Chunk_3DS.h"
#include "geometry/Gons.h"
#include "geometry/Material.h"

// The materials of the editor chunk's 0xAFFF children in order: name (0xA000),
// diffuse colour (first 0x0011 below 0xA020), texture (first 0xA300 below
// 0xA200); "", "", 0xC0C0C0 where missing.
std::vector<Material> Chunk3DS_ReadMaterials(const Chunk_3DS& edit);

// What the conversion left out of the tree.
struct Chunk3DSDrops {
    int faces = 0;   // faces naming a point outside their object's points
    int indices = 0; // group indices outside their face list
};

// Chunk3DS_ToGonsA of the file's tree (Chunk3DS_ReadFile), named with the
// path as passed (flag set) even when empty, its texture names resolved
// inside the model's folder tree (GonsA_ResolveTextures). Not turned.
GonsA GonsA_From3DS(const wchar_t* path);

// One Gons1 per 0x4130 group of every object's 0x4120 faces, in tree order,
// with all the object's points and texture coordinates packed to the
// group's faces, vertex normals at 30 degrees and the group's material.
// Unnamed; empty for a tree that is not a main chunk 0x4D4D with an editor
// 0x3D3D child. A face with a point index outside its object's points is
// dropped, as is a group index outside the face list (counted in drops).
// Progress "3DS to GonsA ...".
GonsA Chunk3DS_ToGonsA(const Chunk_3DS& tree, Chunk3DSDrops* drops = nullptr);
// The same from a tree handed over: each object's subtree is let go once
// its sets are made, so the tree and the model are not held whole together.
GonsA Chunk3DS_ToGonsA(Chunk_3DS&& tree, Chunk3DSDrops* drops = nullptr);
