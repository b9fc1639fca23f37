// The array polygon sets: d3D_Polygons (one mesh: vertices, normals,
// texture coordinates, faces of corner triples, edges), d3D_Pgons1 (a mesh
// with its material) and d3D_PgonsA (a named array of them, the form in
// which the application holds a model).
//
// Corner and edge indices are stored unchecked; every read of an index that
// came from data is bounds-checked (GetAt), so an index outside its array
// reads as the zero record and never grows an array.
#pragma once

#include <string>

#include "geometry/Material.h"
#include "geometry/P3A.h"
#include "geometry/PointIndex.h"
#include "platform/Collections.h"

class Gons;
class Gons1;
class GonsA;
class Parts;
class PartsA;

// The faces of a set: one Pi3A of corners (vertex, normal, texture
// coordinate; -1 none) per face.
using Pi3AArray = CArray<Pi3A>;

// The unit-cube corner that the direction class of v names ((1, 0, 0) for
// 0x11, (1, -1, 0) for 0x8112, (-1, 1, -1) for 0xF212); v itself for the
// classes 0 and -1.
P3 SnapToDirectionClass(const P3& v);

class d3D_Polygons {
public:
    d3D_Polygons() = default;
    d3D_Polygons(const d3D_Polygons&) = default;
    d3D_Polygons& operator=(const d3D_Polygons&) = default;
    d3D_Polygons(d3D_Polygons&&) noexcept = default;
    d3D_Polygons& operator=(d3D_Polygons&&) noexcept = default;
    virtual ~d3D_Polygons() = default;

    // The arrays. The writable accessors are for filling a set (P3A::Add,
    // Pi3A::Add...); they drop the search indexes of the de-duplicating adders.
    const P3A& Vertices() const { return m_vertices; }
    const P3A& Normals() const { return m_normals; }
    const P2A& TexCoords() const { return m_texCoords; }
    const Pi3AArray& Faces() const { return m_faces; }
    const Pi2A& Edges() const { return m_edges; }
    P3A& Vertices();
    P3A& Normals();
    P2A& TexCoords();
    Pi3AArray& Faces() { return m_faces; }
    Pi2A& Edges() { return m_edges; }

    // Results written as int are 1 whatever happened unless noted.
    int GetVertexCount() const { return m_vertices.GetSize(); }
    int SetVertices(const P3A& vertices);
    int SetFaces(const Pi3AArray& faces);
    // Copy of face i; CInvalidArgException outside 0..count-1.
    Pi3A GetFace(int i) const;
    // Corners (AddVertex of each point, -1, -1); then the face's flat normal.
    int AddFacePoints(const P3A& points);
    // Corners (index, -1, -1); then the face's flat normal.
    int AddFaceIndices(const CArray<int, int>& indices);
    // Appended as given; no normal.
    int AddFace(const Pi3A& face);
    // Index of an exactly equal vertex (search from both ends, no limit),
    // else the point appended and its index.
    int AddVertex(const P3& p);
    int GetCount() const { return int(m_faces.GetSize()); }
    // The vertex of each corner of face i (the zero point for an index
    // outside the vertices); empty for i outside the faces.
    P3A GetFacePoints(int i) const;
    // The same into points, emptied first.
    void FacePointsInto(int i, P3A& points) const;
    // Copy of the vertices; each output given receives a copy of its array.
    // First makes texture coordinates at size (100, 100) when the first
    // corner of the first face has none.
    P3A GetAll(Pi3AArray* faces = nullptr, Pi2A* edges = nullptr, P3A* normals = nullptr, P2A* texCoords = nullptr);

    int GetEdgeCount() const { return m_edges.GetSize(); }
    int SetEdges(const Pi2A& edges);
    // AddVertex of a, then of b; the pair appended to the edges.
    int AddEdge(const P3& a, const P3& b);

    int GetNormalCount() const { return m_normals.GetSize(); }
    int SetNormals(const P3A& normals);
    // 0 without faces; else every face (or the last one) gets its flat normal,
    // made from the corners whose vertex exists.
    int CalcFaceNormals();
    int CalcLastFaceNormal();
    // Index of an exactly equal normal among the first and last 1000, else appended.
    int AddNormal(const P3& n);

    int GetTexCoordCount() const { return m_texCoords.GetSize(); }
    int SetTexCoords(const P2A& texCoords);
    // 0 without faces; else planar coordinates for every corner, each face
    // projected along the snapped direction of its normal, size below 1 taken as 1.
    int MakeTexCoords(const P2& size);
    // As AddNormal on the texture coordinates.
    int AddTexCoord(const P2& t);

    // Extent of all vertices, used or not; the zeroed box when there is none.
    Box3 GetExtent() const { return m_vertices.GetExtent(); }
    // Keeps only what faces and edges use, each exactly equal value once,
    // numbered in first use (corners face by face, then edge ends); a corner
    // index outside its array becomes -1.
    int Compact();
    // Vertices multiplied per axis; an odd number of negative factors
    // reverses every face and negates the normals.
    int Scale(const P3& factors);
    int Translate(const P3& offset);
    // Vertices and normals turned about X, then Y, then Z (radians).
    int Rotate(const P3& angles);

    static d3D_Polygons d3D_Polygons_Gons(const Gons& source);
    // The part's whole vertex table; its lines, then each face of face list
    // 0 as an open chain of edges (no closing pair); each 3D face of three
    // or more corners with its flat normal. No texture coordinates.
    // Defined with the parts (parts/PgonsParts.cpp), which it reads.
    static d3D_Polygons d3D_Polygons_Parts(const Parts& part);

private:
    void SetFaceNormal(int i);

    P3A m_vertices;
    P3A m_normals;
    P2A m_texCoords;
    Pi3AArray m_faces;
    Pi2A m_edges;
    EndsIndex<P3> m_vertexIndex;
    EndsIndex<P3> m_normalIndex;
    EndsIndex<P2> m_texIndex;
};

class d3D_Pgons1 : public d3D_Polygons, public Material {
public:
    // Empty arrays, material ("", "", light grey).
    d3D_Pgons1() : Material(L"", L"", kPgonsDefaultColor) {}
    static d3D_Pgons1 d3D_Pgons1_Set(const d3D_Polygons& polygons, int color, const std::wstring& texture,
                                     const std::wstring& name);
    // Arrays and material.
    int Copy(const d3D_Pgons1& other);
    // The arrays become d3D_Polygons_Merge(this, other) (meshio/PgonsAppend.h);
    // the material stays this set's.
    void Append(const d3D_Pgons1& other);

    static d3D_Pgons1 d3D_Pgons1_Gons1(const Gons1& source);
    // A copy of s with one normal per face corner smoothed at the crease
    // angle in degrees (geometry/Normals.h).
    static d3D_Pgons1 CalcVertexNormals(const d3D_Pgons1& s, double creaseAngle);
};

class d3D_PgonsA {
public:
    int Clear();
    bool IsEmpty() const { return m_sets.IsEmpty(); }
    int GetCount() const { return m_sets.GetSize(); }
    int Add(const d3D_Pgons1& set);
    // Copy of set i; a default set outside 0..count-1.
    d3D_Pgons1 GetAt(int i) const { return m_sets.GetAt(i); }
    d3D_Pgons1 GetCopy(int i) const { return GetAt(i); }
    // Set i read in place; CInvalidArgException outside 0..count-1.
    const d3D_Pgons1& ElementAt(int i) const { return m_sets.Items().ElementAt(i); }
    // Set i; a negative index gives a default set of this array (reset on
    // every such call), an index past the end grows the array.
    d3D_Pgons1& At(int i) { return m_sets.At(i); }
    int SetName(const wchar_t* name);
    std::wstring GetName() const { return m_name; }
    // Box over the sets with a face or an edge; (0,0,0)-(1,1,0) when it has
    // no extent on any axis.
    Box3 GetExtent() const;
    // Empty names become "Pgons1_%03d" of the position from 1, blanks become
    // underscores, a name already given becomes "%s_%03d" of itself and the
    // position until it is unique.
    int MakeMaterialNamesUnique();
    int CompactAll();
    int Scale(const P3& factors);
    int Translate(const P3& offset);
    int Rotate(const P3& angles);
    int NoOp() { return 1; }
    int Copy(const d3D_PgonsA& other);

    // The sets, every set without texture coordinates (every set when force
    // is set) given them made at size (600, 600). Taken by value: a model
    // moved in is not copied.
    static d3D_PgonsA WithTexCoords(d3D_PgonsA source, bool force);
    static d3D_PgonsA d3D_PgonsA_Gons(const GonsA& source);
    // One set per part of the parts' display list (PartsA::ToDisplayPartsA):
    // its lines, plane-face chains and 3D faces (d3D_Polygons_Parts), named
    // after the part, coloured with its pen colour, or its brush colour when
    // the pen is black; then planar texture coordinates at (600, 600) and
    // vertex normals smoothed up to 30 degrees. Named after the list.
    // Defined with the parts (parts/PgonsParts.cpp).
    static d3D_PgonsA d3D_PgonsA_Parts(const PartsA& parts);

private:
    std::wstring m_name;
    AutoGrowArray<d3D_Pgons1> m_sets{-1};
};

