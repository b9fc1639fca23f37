// The vector polygon sets of the import and export road: Gons (one mesh on
// standard vectors), Gons1 (a mesh with its material), GonsA (the named list
// that every mesh reader returns and every mesh writer takes) and Gons3 (a
// triangle mesh), with the conversions to and from the array polygon sets.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/GonsFaceList.h"
#include "geometry/Material.h"
#include "geometry/P3A.h"
#include "geometry/PointIndex.h"
#include "geometry/PointList.h"
#include "geometry/d3D_Polygons.h"

// An open polyline through vertex indices.
using GonsLine = std::vector<int>;
using GonsLineList = std::vector<GonsLine>;
using Int2List = std::vector<Vector2<int>>;
using Int3List = std::vector<Vector3<int>>;

class Gons {
public:
    Gons() = default;
    Gons(const Gons&) = default;
    Gons& operator=(const Gons&) = default;
    // Takes over the five lists and leaves the source empty.
    Gons(Gons&& other) noexcept;
    Gons& operator=(Gons&& other) noexcept;

    // Replace a list (pass an rvalue to hand it over without a copy); true.
    bool SetPoints(Vector3List points);
    bool SetNormals(Vector3List normals);
    bool SetTexCoords(Vector2List texCoords);
    bool SetLines(GonsLineList lines);
    bool SetFaces(GonsFaceList faces);
    int GetCountPoint() const { return int(m_points.size()); }
    int GetCountPoly() const { return int(m_faces.size()); }
    int GetCountNormal() const { return int(m_normals.size()); }
    int GetCountLine() const { return int(m_lines.size()); }
    // Copy of the vertices; each output given receives a copy of its list.
    Vector3List GetAll(GonsFaceList* faces = nullptr, GonsLineList* lines = nullptr, Vector3List* normals = nullptr,
                       Vector2List* texCoords = nullptr) const;

    const Vector3List& Points() const { return m_points; }
    const Vector3List& NormalList() const { return m_normals; }
    const Vector2List& TexCoordList() const { return m_texCoords; }
    const GonsFaceList& Faces() const { return m_faces; }
    const GonsLineList& Lines() const { return m_lines; }

    // Hand a list over to a stage that rebuilds it in place (the set's list
    // is left empty; give it back with its Set).
    Vector3List TakePoints() { return std::move(m_points); }
    Vector3List TakeNormals() { return std::move(m_normals); }
    Vector2List TakeTexCoords() { return std::move(m_texCoords); }
    GonsFaceList TakeFaces() { return std::move(m_faces); }
    GonsLineList TakeLines() { return std::move(m_lines); }

    // The set taken apart through d3D_Polygons::GetAll of a copy (so texture
    // coordinates are made when its first corner has none); every edge
    // becomes a two-point line.
    static Gons Gons_Polygons(const d3D_Polygons& source);

private:
    Vector3List m_points;
    Vector3List m_normals;
    Vector2List m_texCoords;
    GonsFaceList m_faces;
    GonsLineList m_lines;
};

class Gons1 : public Gons, public Material {
public:
    // Empty lists, material ("", "", light grey).
    Gons1() : Material(L"", L"", kPgonsDefaultColor) {}
    Gons1(const Gons1&) = default;
    Gons1& operator=(const Gons1&) = default;
    Gons1(Gons1&&) noexcept = default;
    Gons1& operator=(Gons1&&) noexcept = default;

    static Gons1 Gons1_Set(const Gons& gons, int color, const std::wstring& texture, const std::wstring& name);
    // The same, taking the lists over.
    static Gons1 Gons1_Set(Gons&& gons, int color, const std::wstring& texture, const std::wstring& name);
    // The move constructor: lists and material strings taken over.
    static Gons1 Gons1_Gons(Gons1&& other) { return Gons1(std::move(other)); }
    static Gons1 Gons1_Pgons1(const d3D_Pgons1& source);
};

class GonsA : public std::vector<Gons1> {
public:
    GonsA() = default;
    GonsA(const GonsA&) = default;
    GonsA& operator=(const GonsA&) = default;
    // Sets and name taken over; flag and points copied.
    GonsA(GonsA&&) noexcept = default;
    GonsA& operator=(GonsA&&) noexcept = default;
    ~GonsA() = default;

    std::wstring GetName() const { return m_name; }
    // Sets the name and the flag.
    bool SetName(const wchar_t* name);
    bool GetFlag() const { return m_flag; }
    bool SetFlag(bool flag)
    {
        m_flag = flag;
        return true;
    }

    // Name from the array, flag set, one Gons1 per set in order.
    static GonsA GonsA_Pgons(const d3D_PgonsA& source);

    P3 m_p1;
    P3 m_p2;
    P3 m_p3;

private:
    std::wstring m_name;
    bool m_flag = false;
};

// A triangle mesh with unique vertices.
class Gons3 {
public:
    using Triangle = Vector3<int>;

    bool SetVertices(Vector3List vertices);
    bool AddTriangleArray(const std::array<Vector3<double>, 3>& points);
    // FindVertex of p2, then p1, then p0; the triangle (i0, i1, i2).
    bool AddTrianglePoints(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& p2);
    bool AddTriangle(int i0, int i1, int i2);
    // Index of the first exactly equal vertex, else the point appended.
    int FindVertex(const Vector3<double>& p);
    int GetTriangleCount() const { return int(m_triangles.size()); }
    Vector3List GetVertices() const { return m_vertices; }
    std::vector<Triangle> GetTriangleIndices() const { return m_triangles; }
    // The corner points of triangle i (zero points out of range).
    std::array<Vector3<double>, 3> GetTriangle(int i) const;

private:
    Vector3List m_vertices;
    std::vector<Triangle> m_triangles;
    EndsIndex<Vector3<double>> m_index;
};

Vector3List Vector3ListFromP3A(const P3A& points);
P3A P3AFromVector3List(const Vector3List& points);
P2A P2AFromVector2List(const Vector2List& points);
Pi2A Pi2AFromInt2List(const Int2List& pairs);
Pi3A Pi3AFromInt3List(const Int3List& triples);
GonsFaceList FaceListFromPi3AArray(const Pi3AArray& faces);
// Empties the target, then face i becomes Pi3AFromInt3List of face i.
// 1, or 0 (nothing done) without a target.
int FaceArrayFromFaceList(const GonsFaceList& faces, Pi3AArray* target);

// The first index at which the vertex equals p and a texture coordinate
// exists and equals uv (all exactly); -1 when there is none.
int FindVertexWithUV(const Vector3List& vertices, const Vector2List& texCoords, const Vector3<double>& p,
                     const Vector2<double>& uv);
