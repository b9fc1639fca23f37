// VRML 1.0, VRML 2.0 and x3dv (X3D's classic encoding) files read into
// polygon sets. The text is cut into a bracket-text tree; walkers chosen by
// the file's vocabulary and generator find the parts (VRML 1 Separator or
// Group, VRML 2 Shape), and each part becomes one set with its material.
//
// Every function comes in two forms: on a value tree (Nst_E) and on a
// compact tree node (Nst_Tree, what the file readers walk); both give the
// same sets.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/Nst_E.h"

// One part read from its head element (keyword Separator, Group or Shape):
// points, texture coordinates, faces (normal index -1) and the material of
// the first coordinates, texture-coordinates, material, texture and face-set
// nodes found depth-first; a corner outside the points is dropped (its face
// stays), a texture index outside its list is -1. A VRML 2 Shape written "DEF name Shape" names the
// material. The texture file is the first quoted string after the file field
// (also inside a bracketed list), else its first word. Without a coordinates
// node: an empty set with the default material. Gons1: packed first when it
// has more than twice as many points as faces, then CalcNormal at 30
// degrees; d3D_Pgons1: vertex normals at 30 degrees, else face normals.
Gons1 WRL1_ReadSeparator(const Nst_E& element);
Gons1 WRL2_ReadShape(const Nst_E& element);
d3D_Pgons1 WRL1_ReadSeparatorPgons(const Nst_E& element);
d3D_Pgons1 WRL2_ReadShapePgons(const Nst_E& element);
Gons1 WRL1_ReadSeparator(const Nst_Tree& tree, uint32_t element);
Gons1 WRL2_ReadShape(const Nst_Tree& tree, uint32_t element);
d3D_Pgons1 WRL1_ReadSeparatorPgons(const Nst_Tree& tree, uint32_t element);
d3D_Pgons1 WRL2_ReadShapePgons(const Nst_Tree& tree, uint32_t element);

// A Separator or Group with a "Coordinate3" or "IndexedFaceSet" block (or,
// for HasMaterial, a "Material" block) directly inside its braces.
bool WRL1_HasGeometry(const Nst_E& element);
bool WRL1_HasMaterial(const Nst_E& element);
bool WRL1_HasGeometry(const Nst_Tree& tree, uint32_t element);
bool WRL1_HasMaterial(const Nst_Tree& tree, uint32_t element);

// Walkers, each on one element. Ordinary: one set per part (a VRML 1 part's
// subtree is not walked further; a VRML 2 Shape's is). Merging: the parts
// side by side under one element become one set with the first part's
// material, after the sets of the elements descended into. Without
// recursion; the GonsA forms show progress "Import WRL ..." ("Import WRL 1
// ..." for the merging VRML 1 walker) for elements with children.
GonsA WRL1_Collect(const Nst_E& element);
GonsA WRL2_Collect(const Nst_E& element);
GonsA WRL1_CollectMerged(const Nst_E& element);
GonsA WRL2_CollectMerged(const Nst_E& element);
d3D_PgonsA WRL1_CollectPgons(const Nst_E& element);
d3D_PgonsA WRL2_CollectPgons(const Nst_E& element);
d3D_PgonsA WRL1_CollectMergedPgons(const Nst_E& element);
d3D_PgonsA WRL2_CollectMergedPgons(const Nst_E& element);
GonsA WRL1_Collect(const Nst_Tree& tree, uint32_t element);
GonsA WRL2_Collect(const Nst_Tree& tree, uint32_t element);
GonsA WRL1_CollectMerged(const Nst_Tree& tree, uint32_t element);
GonsA WRL2_CollectMerged(const Nst_Tree& tree, uint32_t element);
d3D_PgonsA WRL1_CollectPgons(const Nst_Tree& tree, uint32_t element);
d3D_PgonsA WRL2_CollectPgons(const Nst_Tree& tree, uint32_t element);
d3D_PgonsA WRL1_CollectMergedPgons(const Nst_Tree& tree, uint32_t element);
d3D_PgonsA WRL2_CollectMergedPgons(const Nst_Tree& tree, uint32_t element);

// The line cut before the first marker outside a double-quoted string (a
// string ends at its closing quote or the line's end).
std::wstring_view CutLineComment(std::wstring_view line, std::wstring_view marker);
// Each line cut by CutLineComment; a line emptied by the cut is dropped, one
// empty before stays.
std::vector<std::wstring> StripLineComments(const std::vector<std::wstring>& lines, const wchar_t* marker);

// A VRML file's text as the readers take it: lines cut before "#"
// comments, each followed by CR LF, in 16-bit units; and what its header
// and marker words decide.
struct WRL_Source {
    std::u16string text;
    // VRML 2 vocabulary: "#VRML V2.0" or "#X3D" header; without a header
    // ("#VRML V1.0" gives VRML 1), "utf8" anywhere in the file.
    bool vrml2 = false;
    // "Rockhelm", "PHOTRON" or "Q.Vantor": no turn, no scale.
    bool signature = false;
    // "Rockhelm" or "PHOTRON": merging walkers.
    bool merging = false;
};
WRL_Source WRL_ReadSource(const std::wstring& path);

// The model of a wrl or x3dv file: the chosen walker on the tree; without
// a signature turned by (pi/2, 0, 0) and scaled by 1000; named after the
// path (GonsA: flag set, textures resolved beside the file; d3D_PgonsA:
// textures by ResolveTexturePath before the turn). A text whose blocks nest
// deeper than kMaxNestDepth is refused: no sets, and a log line.
GonsA GonsA_FromWRL(const wchar_t* path);
d3D_PgonsA PgonsA_FromWRL(const wchar_t* path);
