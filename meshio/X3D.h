// X3D files in their XML encoding: every Shape of the Scene becomes one
// polygon set with its material, turned to Z-up and scaled by 1000.
#pragma once

#include "geometry/Gons.h"
#include "system/Xml_E.h"

// X3D_ReadScene of the file's root, named after the path, textures resolved
// beside it. Empty and unnamed when the root is not "X3D". A Shape of a line
// set alone whose Coordinate USEs the Coordinate DEF of an earlier Shape's
// set adds its lines to that set (the writers' form of a set's lines beside
// its faces).
GonsA GonsA_FromX3D(const wchar_t* path);
// The Shapes below the root's Scene (transforms ignored), turned by
// (pi/2, 0, 0) and scaled by 1000; empty when the root is not "X3D".
// handedOut: the sets of the Shapes an Xml_WalkFile handed out, by number;
// they are moved into the result.
GonsA X3D_ReadScene(const Xml_E& root, std::vector<GonsA>* handedOut = nullptr);
// Appends X3D_ReadShape of every Shape in the element's subtree,
// depth-first; true. A Shape that stands for a handed-out one gives the
// sets read from it.
bool X3D_CollectShapes(GonsA& list, const Xml_E& element, std::vector<GonsA>* handedOut = nullptr);
// One set: points, normals and texture coordinates, the Shape's DEF as name,
// the diffuse colour, the image texture's url, the faces of the first
// IndexedFaceSet and the polylines of the first IndexedLineSet. Number lists
// split at commas and white space. Corner normals follow normalPerVertex
// (default true) and normalIndex: per vertex, normalIndex at the corner's
// position, else its coordIndex; per face, normalIndex at the face number,
// else the face number. An index outside the normals or the texture
// coordinates is -1; a corner or line index outside the points is dropped
// (its face or line stays). When no corner has a normal, normals come from
// CalcNormal at 30 degrees. Empty without a Coordinate.
Gons1 X3D_ReadShape(const Xml_E& shape);
