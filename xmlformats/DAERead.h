// The COLLADA 1.4.1 reader: the parts of a document the conversion into
// polygon sets needs (unit and up axis, images, effects, materials,
// geometries, node records), read from an element tree or walked from a
// file without building the whole tree. It never fails: a missing or odd
// element yields fewer objects. Names compare exactly; a reference is stored
// without its first character, and only when it has at least two.
//
// Node records carry the transform composed as COLLADA defines it: a node's
// matrix, translate, rotate and scale children multiply in document order
// (lookat and skew unread), a nested node's records carry the product of
// all enclosing transforms, and an instance_node places the library_nodes
// node its url names under the transform it stands in, at most
// kDaeMaxInstanceLevels deep; an instance_node that names a node it stands
// in places nothing. Nesting is followed with an explicit stack.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FillingBytes.h"
#include "system/Xml_E.h"
#include "xmlformats/DAE.h"

inline constexpr int kDaeMaxInstanceLevels = 32;
// instance_node elements followed for one library's nodes together; beyond
// it an instance_node places nothing (nesting fans out exponentially).
inline constexpr size_t kDaeMaxInstances = 1000000;

// The nodes of library_nodes by id, at every depth; the first of an id wins.
using DaeNodeIndex = std::unordered_map<std::wstring, const Xml_E*>;
DaeNodeIndex DAE_IndexLibraryNodes(const Xml_E& libraryNodes);

// The document of a "COLLADA" root; a default one for any other root. Of
// two library elements of one kind, the later counts; other children are
// reported.
dae_COLLADA DAE_Parse(const Xml_E& root);
// DAE_Parse of the file, walked: each geometry is read into its polygon
// sets as soon as the walk has it and its element let go. The same document
// as DAE_Parse(Xml_ReadFile(path)).
dae_COLLADA DAE_ParseFile(const std::wstring& path);
// The same of a file's bytes held in memory (Xml_WalkBytes).
dae_COLLADA DAE_ParseBytes(const unsigned char* data, size_t size);
// The same of bytes read while they arrive (Xml_WalkFilling): whole when it
// is DAE_ParseBytes of them, else the document counts for nothing.
dae_COLLADA DAE_ParseFilling(FillingBytes& bytes, bool& whole);

// Unit (a finite "meter" above 0, else 1) and up axis ("Y_UP" gives y_up 1,
// any other text 0; "X_UP" and "Z_UP" set the axis; Y without up_axis).
dae_asset DAE_ReadAsset(const Xml_E& asset);
// Images with a non-empty id and init_from text.
std::vector<dae_image> DAE_ReadImages(const Xml_E& library);
// Effects with a profile_COMMON: the diffuse colour, and the first
// init_from of the effect as image when a child of the profile holds a
// surface.
std::vector<dae_effect> DAE_ReadEffects(const Xml_E& library);
// The first "color" in the diffuse: components (missing: 0.75 for RGB, 1 for
// alpha) times 256, truncated, negative as 0, above 255 as 255; red in the
// lowest byte. 0xFFC0C0C0 without a color.
uint32_t DAE_ReadColor(const Xml_E& diffuse);
// Materials whose instance_effect url has at least two characters.
std::vector<dae_material> DAE_ReadMaterials(const Xml_E& library);
// One geometry per "geometry" child whose mesh gives at least one set.
std::vector<dae_geometry> DAE_ReadGeometries(const Xml_E& library);
// The geometry's id and its first mesh's sets; false when it gives none.
bool DAE_ReadGeometry(const Xml_E& geometry, dae_geometry& out);
// The records of every node of every visual_scene.
std::vector<dae_node> DAE_ReadVisualScenes(const Xml_E& library, const DaeNodeIndex* libraryNodes = nullptr);
// The records of each top-level node of library_nodes.
std::vector<dae_node> DAE_ReadLibraryNodes(const Xml_E& library, const DaeNodeIndex* libraryNodes = nullptr);
// The node's records in document order, under the parent transform;
// instance_node followed through the index (none without one) while
// instancesLeft (kDaeMaxInstances when null) lasts; it is counted down.
std::vector<dae_node> DAE_ReadNode(const Xml_E& node, const DaeNodeIndex* libraryNodes = nullptr,
                                   const DaeMatrix& parent = kDaeIdentity, size_t* instancesLeft = nullptr);
// The first 16 numbers row by row, missing ones 0; the identity for another
// element.
DaeMatrix DAE_ReadMatrix(const Xml_E& matrix);
// The element's transform (matrix, translate, rotate in degrees about an
// axis, scale); the identity for another element.
DaeMatrix DAE_ReadTransform(const Xml_E& element);
DaeMatrix DAE_Multiply(const DaeMatrix& a, const DaeMatrix& b);
// The url and the last instance_material's target and symbol in its
// technique_common; a null record without one.
dae_node DAE_ReadInstanceGeometry(const Xml_E& instance);
dae_node DAE_ReadInstanceNode(const Xml_E& instance);
