// COLLADA meshes into polygon sets: one set per polylist or triangles
// element, with the material attribute of that element as its name. The
// points, normals and texture coordinates are the sources the inputs name
// (VERTEX through the vertices' POSITION; NORMAL and TEXCOORD of the
// primitive, else of the vertices; of TEXCOORD the lowest set); only when a
// reference names no source of the mesh, the first two three-component
// sources split by the POSITION id and the single two-component source
// serve. A face with a point index outside the points is dropped, a normal
// or texture index outside its list becomes -1 (counted in DaeCounts). Each
// set keeps only the entries its faces use, in ascending index order.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "system/Xml_E.h"
#include "xmlformats/DAE.h"

// The vertices element: its POSITION source id (without "#"), and the ids
// of its NORMAL and TEXCOORD sources; a flag is 0 when the input is there,
// else -1.
struct DaeVertices {
    std::wstring position;
    std::wstring normalSource;
    std::wstring texSource;
    int positionFlag = -1;
    int normalFlag = -1;
    int texFlag = -1;
};

// A polylist or triangles element: input offsets (-1 none), the NORMAL
// source and the TEXCOORD source of the lowest set (ids without "#"), the
// "count", vcount and p.
struct DaePrimitive {
    int vertexOffset = -1;
    int normalOffset = -1;
    int texOffset = -1;
    std::wstring normalSource;
    std::wstring texSource;
    int count = 0;
    std::vector<int> vcount;
    std::vector<int> p;
};

// The mesh's sets; empty for another element. With diagnostics on, the
// model goes to the eqa dump and unread children to the error stream.
GonsA DAE_ReadMesh(const Xml_E& mesh);
// The source's id and its float_array in groups of the accessor's stride
// (2 or 3; an incomplete last group dropped); only the id without a
// float_array or technique_common, or for another element.
dae_VxA DAE_ReadSource(const Xml_E& source);
// The "stride" of the first accessor in the element; 1 without one or with
// an empty attribute.
int DAE_ReadStride(const Xml_E& element);
DaeVertices DAE_ReadVertices(const Xml_E& vertices);
DaePrimitive DAE_ReadPrimitive(const Xml_E& primitive);
// Faces of index triples as p gives them (indices not checked here); none
// for an element of another name.
GonsFaceList DAE_ReadPolylist(const Xml_E& polylist, const DaeVertices& vertices);
GonsFaceList DAE_ReadTriangles(const Xml_E& triangles, const DaeVertices& vertices);
// The tuples of p (width 1, plus 1 for a NORMAL offset above 0, plus 1 for a
// TEXCOORD offset above 0; inputs through the vertices at the point index)
// cut into faces by vcount; faces of fewer than three corners discarded. A
// triangles element without vcount takes its count of threes, bounded by
// the tuples p holds.
GonsFaceList DAE_BuildFaces(const Xml_E& primitive, const DaeVertices& vertices);
// The same of a record already read; triangles: the element was named so.
GonsFaceList DAE_FacesOf(const DaePrimitive& record, bool triangles, const DaeVertices& vertices);
