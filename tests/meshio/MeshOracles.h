// The straightforward forms of the mesh readers' searches, kept as oracles
// for the tests and baselines for the benchmarks.
#pragma once

#include "geometry/Gons.h"
#include "geometry/PointList.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/STL.h"

namespace meshtest {

// Gathers the lists in a Gons and lets Gons1_Set build the part in the default colour. Lists left
// out stay empty, and PlainPack gives the corner fields of an empty list the index -1.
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
    // The new lists grow in order of first use, so values no corner or line uses drop out and
    // equal values share one index. Corners using points 2, 0, 2 give the new list {p2, p0} and
    // the indices 0, 1, 0.
    Vector3List points, normals;
    Vector2List tex;
    GonsFaceList faces = set.Faces();
    GonsLineList lines = set.Lines();
    for (GonsFaceRef f : faces)
        for (GonsCorner& c : f) {
            // A negative index or an empty source list gives -1, tested before anything is looked
            // up.
            c.x = c.x < 0 || set.Points().empty() ? -1 : AddUniqueVector3(points, Vector3At(set.Points(), c.x));
            c.y = c.y < 0 || set.NormalList().empty() ? -1 : AddUniqueVector3(normals, Vector3At(set.NormalList(), c.y));
            c.z = c.z < 0 || set.TexCoordList().empty() ? -1 : AddUniqueVector2(tex, Vector2At(set.TexCoordList(), c.z));
        }
    // Lines come after the faces, so points only they use stand behind the faces' points. Their
    // indices have no test for negative values; they go to Vector3At as they are.
    for (GonsLine& l : lines)
        for (int& i : l)
            i = AddUniqueVector3(points, Vector3At(set.Points(), i));
    // The set is replaced only here, because the loops above still look up old indices in its old
    // lists.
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
    // Turns the lists gathered so far into a part coloured by current, then empties them so that
    // the next part's indices start at 0 again.
    const auto close = [&] {
        Gons g;
        g.SetPoints(points);
        g.SetNormals(normals);
        g.SetFaces(faces);
        result.push_back(Gons1::Gons1_Set(g, STL_AttributeColor(current), L"", L""));
        points.clear(), normals.clear(), faces.clear();
    };
    for (const STL_face& f : solid) {
        // A part is a run of neighbouring faces with one attribute: 0, 0, 5, 0 gives three parts.
        // The old run must be closed before current changes, since close takes the colour from it.
        // A first face with a nonzero attribute closes nothing.
        if (f.GetAttribute() != current) {
            if (!points.empty())
                close();
            current = f.GetAttribute();
        }
        const int n = AddUniqueVector3(normals, f.GetNormal(), 10000);
        const int a = AddUniqueVector3(points, f.GetVertex0(), 10000);
        const int b = AddUniqueVector3(points, f.GetVertex1(), 10000);
        const int c = AddUniqueVector3(points, f.GetVertex2(), 10000);
        // The three corners share the face's one normal; -1 stands for no texture coordinate.
        faces.push_back({{a, n, -1}, {b, n, -1}, {c, n, -1}});
    }
    // No change of attribute follows the last run, so it is closed here. A solid without faces
    // gives no part.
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
    // The test is on the file's list, not on the corners: if the file has normals, corners without
    // one stay without. Normals are computed before packing, which then merges the equal ones.
    if (normals.empty())
        CalcNormal(part, 30);
    Gons1_Pack(part);
    return part;
}

// CalcNormal the straightforward way: the lists copied, one list of the
// faces around each point, a temporary corner list per face.
inline bool PlainCalcNormal(Gons1& set, uint16_t creaseAngle)
{
    // One use of a point: the face, and the corner's number counted through all faces, which is
    // also its place in the smooth normals.
    struct Around {
        int face;
        int corner;
    };
    if (set.GetCountPoly() == 0 || set.GetCountPoint() == 0)
        return false;
    const auto inRange = [](int v, size_t n) { return v >= 0 && size_t(v) < n; };
    const auto add = [](Vector3<double>& a, const Vector3<double>& b) { a = {a.x + b.x, a.y + b.y, a.z + b.z}; };
    const bool flat = creaseAngle == 0 || creaseAngle > 179;
    // The extra 0.1 degree keeps faces that meet at just the crease angle smooth despite rounding:
    // 30 gives cos 30.1°, about 0.8652.
    const double limit = std::cos((creaseAngle + 0.1) * M_PI / 180);
    GonsFaceList faces;
    const Vector3List points = set.GetAll(&faces);
    std::vector<std::vector<Around>> around(points.size());
    std::vector<Vector3<double>> faceNormal(faces.size());
    int corners = 0;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty())
            continue;
        Vector3List at;
        // A corner whose point is out of range is left out of the polygon but still takes a
        // number, so numbers and normals stay in step.
        for (GonsCorner& c : faces[f]) {
            if (inRange(c.x, points.size())) {
                around[size_t(c.x)].push_back({int(f), corners});
                at.push_back(points[size_t(c.x)]);
            }
            c.y = corners++;
        }
        faceNormal[f] = PolygonNormal3(at);
    }
    std::vector<Vector3<double>> normals;
    // Flat shading keeps one normal per face and overwrites the running corner numbers with the
    // face's index.
    if (flat) {
        normals = faceNormal;
        for (size_t f = 0; f < faces.size(); ++f)
            for (GonsCorner& c : faces[f])
                c.y = int(f);
    } else {
        // With unit vectors the dot product below is the cosine that limit is compared with, and a
        // face's size gives it no extra weight.
        std::vector<Vector3<double>> unit(faceNormal.size());
        for (size_t f = 0; f < unit.size(); ++f)
            unit[f] = Vector3<double>::Unit(faceNormal[f]);
        normals.assign(size_t(corners), Vector3<double>{});
        for (size_t f = 0; f < faces.size(); ++f)
            for (const GonsCorner& c : faces[f]) {
                const Vector3<double>& nA = unit[f];
                if (inRange(c.x, points.size())) {
                    const std::vector<Around>& list = around[size_t(c.x)];
                    for (size_t e = 0; e < list.size(); ++e) {
                        const Vector3<double>& nG = unit[size_t(list[e].face)];
                        const bool pass = (DirectionClassD(nG) == DirectionClassD(nA) || AxisCodeD(nG) == AxisCodeD(nA)) &&
                                          nG.x * nA.x + nG.y * nA.y + nG.z * nA.z >= limit;
                        // Corners of one face at a point stand side by side in the list, as faces
                        // were entered in order. Step back to the start of that run, then add both
                        // ways over all of it. Two passing faces A and B that meet once at the
                        // point each end with 2A + 2B; a face there twice is added four times per
                        // visit.
                        size_t r = e;
                        while (r > 0 && list[r - 1].face == list[e].face)
                            --r;
                        for (; r < list.size() && list[r].face == list[e].face; ++r)
                            if (pass) {
                                add(normals[size_t(c.y)], nG);
                                add(normals[size_t(list[r].corner)], nA);
                            }
                    }
                }
                // A corner whose sum is zero, such as one with a point out of range, falls back to
                // its own face's normal.
                const Vector3<double>& n = normals[size_t(c.y)];
                if (n.x == 0 && n.y == 0 && n.z == 0)
                    normals[size_t(c.y)] = nA;
            }
    }
    set.SetNormals(NormalizeVector3List(normals));
    set.SetFaces(faces);
    return true;
}

} // namespace oracle
