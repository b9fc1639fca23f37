// The system's own XML mesh exchange files (dqv): every "geometry" element
// becomes one polygon set of indexed triangles.
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "system/Xml_E.h"

// The "geometry" sets below the root "dqv" in document order (nested ones
// after their enclosing one), turned by (pi/2, 0, 0), named after the path.
// Empty and unnamed when the root is not "dqv".
GonsA GonsA_FromDQV(const wchar_t* path);
// Appends DQV_ReadGeometry of the element when it is a "geometry", then
// does the same for each child in order. A "geometry" that stands for a
// handed-out one (Xml_WalkFile) gives handedOut's sets of its number,
// moved out of handedOut.
void DQV_CollectGeometry(GonsA& result, const Xml_E& element, const std::wstring& path,
                         std::vector<GonsA>* handedOut = nullptr);
// Points, normals and texture coordinates of the first "coords", "normals"
// and "texcoords" below the element, triangles of the "indices" (counted
// from 1, one index for point, normal and texture coordinate; -1 outside
// the normals or the texture coordinates; a triangle with a corner outside
// the points is left out), named by the "name" attribute; normals from CalcNormal at
// 30 degrees when the file gives none. Empty without "coords" or for an
// element of another name.
Gons1 DQV_ReadGeometry(const Xml_E& element, const std::wstring& path);
