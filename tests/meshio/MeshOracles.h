// The straightforward forms of the mesh readers' searches, kept as oracles
// for the tests and baselines for the benchmarks.
#pragma once

#include "geometry/Gons.h"
#include "geometry/PointList.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/STL.h"

namespace meshtest {

inline Gons1 Set(const Vector3List& points, const GonsFaceList& faces, const Vector3List& normals = {},
                 const Vector2List& tex = {}, const GonsLineList& lines = {})
{
    Gons g;
    g.SetPoints(points);
    g.SetNormals(normals);
    g.SetTexCoords(tex);
    g.SetFaces(faces);
    g.SetLines(lines);
    return Gons1::Gons1_Set(g, kPgonsDefaultColor, L"", L"");
}

} // namespace meshtest

namespace oracle {

// Gons1_Pack the straightforward way: linear searches of the new lists.
inline void PlainPack(Gons1& set)
{
    Vector3List points, normals;
    Vector2List tex;
    GonsFaceList faces = set.Faces();
    GonsLineList lines = set.Lines();
    for (GonsFace& f : faces)
        for (GonsCorner& c : f) {
            c.x = c.x < 0 || set.Points().empty() ? -1 : AddUniqueVector3(points, Vector3At(set.Points(), c.x));
            c.y = c.y < 0 || set.NormalList().empty() ? -1 : AddUniqueVector3(normals, Vector3At(set.NormalList(), c.y));
            c.z = c.z < 0 || set.TexCoordList().empty() ? -1 : AddUniqueVector2(tex, Vector2At(set.TexCoordList(), c.z));
        }
    for (GonsLine& l : lines)
        for (int& i : l)
            i = AddUniqueVector3(points, Vector3At(set.Points(), i));
    set.SetPoints(points);
    set.SetNormals(normals);
    set.SetTexCoords(tex);
    set.SetFaces(faces);
    set.SetLines(lines);
}

// STL_ToGonsA with the linear windowed search.
inline GonsA PlainToGonsA(const STL_solid& solid)
{
    GonsA result;
    Vector3List points, normals;
    GonsFaceList faces;
    uint16_t current = 0;
    const auto close = [&] {
        Gons g;
        g.SetPoints(points);
        g.SetNormals(normals);
        g.SetFaces(faces);
        result.push_back(Gons1::Gons1_Set(g, STL_AttributeColor(current), L"", L""));
        points.clear(), normals.clear(), faces.clear();
    };
    for (const STL_face& f : solid) {
        if (f.GetAttribute() != current) {
            if (!points.empty())
                close();
            current = f.GetAttribute();
        }
        const int n = AddUniqueVector3(normals, f.GetNormal(), 10000);
        const int a = AddUniqueVector3(points, f.GetVertex0(), 10000);
        const int b = AddUniqueVector3(points, f.GetVertex1(), 10000);
        const int c = AddUniqueVector3(points, f.GetVertex2(), 10000);
        faces.push_back({{a, n, -1}, {b, n, -1}, {c, n, -1}});
    }
    if (!points.empty())
        close();
    if (result.size() == 1 && result[0].GetColor() == 0)
        result[0].SetColor(0xC08040);
    return result;
}

// The part the straightforward way: the whole lists, CalcNormal when the
// file gave no normal, Gons1_Pack.
inline Gons1 PlainPart(const Vector3List& points, const Vector3List& normals, const GonsFaceList& faces, const std::wstring& name,
                int color)
{
    Gons1 part = meshtest::Set(points, faces, normals);
    part.SetName(name);
    part.SetColor(color);
    if (normals.empty())
        CalcNormal(part, 30);
    Gons1_Pack(part);
    return part;
}

} // namespace oracle
