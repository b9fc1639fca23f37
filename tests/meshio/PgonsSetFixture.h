// Drawing-side polygon sets for the writer tests, and the corner points of
// a model read back, to compare geometry across a writer and a reader.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <initializer_list>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"
#include "tests/common/Scratch.h"

namespace pgonstest {

inline d3D_Pgons1 PgSet(const wchar_t* name, int color, const std::wstring& texture, std::initializer_list<P3> points,
                        std::initializer_list<P2> uvs, std::initializer_list<std::initializer_list<Pi3>> faces,
                        std::initializer_list<Pi2> edges = {}, std::initializer_list<P3> normals = {})
{
    d3D_Pgons1 set;
    for (const P3& p : points)
        set.Vertices().Add(p);
    for (const P3& n : normals)
        set.Normals().Add(n);
    for (const P2& t : uvs)
        set.TexCoords().Add(t);
    for (const auto& corners : faces) {
        Pi3A face;
        for (const Pi3& c : corners)
            face.Add(c);
        set.Faces().Add(face);
    }
    for (const Pi2& e : edges)
        set.Edges().Add(e);
    set.SetName(name);
    set.SetColor(color);
    set.SetTexture(texture);
    return set;
}

// One set of the points, texture coordinates and faces (corner i: point
// faces[i], no normal, texture coordinate faces[i] when uvs are given).
inline d3D_Pgons1 Set(const std::wstring& name, int color, const std::wstring& texture, const std::vector<P3>& points,
                      const std::vector<P2>& uvs, const std::vector<std::vector<int>>& faces)
{
    d3D_Polygons p;
    for (const P3& v : points)
        p.Vertices().Add(v);
    for (const P2& t : uvs)
        p.TexCoords().Add(t);
    for (const std::vector<int>& face : faces) {
        Pi3A corners;
        for (int v : face)
            corners.Add(Pi3(v, -1, uvs.empty() ? -1 : v));
        p.Faces().Add(corners);
    }
    return d3D_Pgons1::d3D_Pgons1_Set(p, color, texture, name.c_str());
}

// Every face corner's point, face by face, after the map.
template <typename Map> std::vector<Vector3<double>> CornerPoints(const d3D_PgonsA& model, Map map)
{
    std::vector<Vector3<double>> out;
    for (int s = 0; s < model.GetCount(); ++s)
        for (int f = 0; f < model.ElementAt(s).GetCount(); ++f)
            for (const P3& p : model.ElementAt(s).GetFacePoints(f))
                out.push_back(map(Vector3<double>{p.x, p.y, p.z}));
    return out;
}

inline std::vector<Vector3<double>> CornerPoints(const GonsA& model)
{
    std::vector<Vector3<double>> out;
    for (const Gons1& set : model)
        for (const GonsFaceCRef face : set.Faces())
            for (const GonsCorner& c : face)
                out.push_back(c.x >= 0 && size_t(c.x) < set.Points().size() ? set.Points()[size_t(c.x)]
                                                                          : Vector3<double>{NAN, NAN, NAN});
    return out;
}

// The points as they are.
inline auto AsIs()
{
    return [](const Vector3<double>& p) { return p; };
}

// The same points within tol of each coordinate's size.
inline ::testing::AssertionResult SamePoints(const std::vector<Vector3<double>>& a,
                                             const std::vector<Vector3<double>>& b, double tol)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " corners against " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const double d[3] = {a[i].x - b[i].x, a[i].y - b[i].y, a[i].z - b[i].z};
        const double m[3] = {a[i].x, a[i].y, a[i].z};
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(d[k]) <= tol * std::max(1.0, std::fabs(m[k]))))
                return ::testing::AssertionFailure() << "corner " << i << " axis " << k << ": " << m[k] << " against "
                                                     << m[k] - d[k];
    }
    return ::testing::AssertionSuccess();
}

// QUELT_UPDATE_SEEDS=1: the written file becomes a seed of the reader's
// fuzz target.
inline void KeepAsSeed(const std::string& bytes, const std::string& target, const std::string& name)
{
    if (std::getenv("QUELT_UPDATE_SEEDS"))
        WriteSysFile(std::string(QUELT_TEST_DATA) + "/../../fuzz/seeds/" + target + "/" + name, bytes);
}

} // namespace pgonstest
