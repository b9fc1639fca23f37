// Small builders and comparisons for the mesh tests.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/PointList.h"
#include <gtest/gtest.h>

#include "meshio/CalcNormal.h"
#include "platform/SysPath.h"
#include "tests/meshio/MeshOracles.h"

// The program path of a fixture of the mesh tests.
inline std::wstring Fixture(const char* name) { return FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/" + name); }

namespace meshtest {

// Corners (v, -1, -1) of the vertex indices.
inline GonsFace Face(std::initializer_list<int> vertices)
{
    GonsFace f;
    for (int v : vertices)
        f.push_back({v, -1, -1});
    return f;
}

// Compares the bytes, so 0.0 and -0.0 differ, while a NaN equals a NaN of the same bits; == would
// say the opposite in both cases.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Takes any list type with size() and x, y, z elements, so both Vector3List and a plain vector of
// Vector3<double> fit. The sizes are compared first, which keeps b[i] in range.
template <typename L> bool SameList3(const L& a, const L& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i].x, b[i].x) || !SameBits(a[i].y, b[i].y) || !SameBits(a[i].z, b[i].z))
            return false;
    return true;
}

inline bool SameList2(const Vector2List& a, const Vector2List& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i].x, b[i].x) || !SameBits(a[i].y, b[i].y))
            return false;
    return true;
}

// Order counts: the same faces in another order, or a face starting at another corner, are
// different.
inline bool SameFaces(const GonsFaceList& a, const GonsFaceList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t j = 0; j < a[i].size(); ++j)
            if (a[i][j].x != b[i][j].x || a[i][j].y != b[i][j].y || a[i][j].z != b[i][j].z)
                return false;
    }
    return true;
}

// Lists, material and all, bit for bit.
inline void ExpectSameSet(const Gons1& a, const Gons1& b)
{
    // EXPECT rather than ASSERT, so one call reports every list that differs. A failure names the
    // list but not the element; callers looping over many parts check HasFailure themselves.
    EXPECT_TRUE(SameList3(a.Points(), b.Points()));
    EXPECT_TRUE(SameList3(a.NormalList(), b.NormalList()));
    EXPECT_TRUE(SameList2(a.TexCoordList(), b.TexCoordList()));
    EXPECT_TRUE(SameFaces(a.Faces(), b.Faces()));
    EXPECT_EQ(a.Lines(), b.Lines());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_EQ(a.GetTexture(), b.GetTexture());
}

// Keeps the corner order and drops the normal and texture indices.
inline std::vector<int> Vertices(const GonsFace& face)
{
    std::vector<int> v;
    for (const GonsCorner& c : face)
        v.push_back(c.x);
    return v;
}

// The comparison is strict and a NaN difference fails it, so NaN is near nothing, and two equal
// infinities are not near each other either.
inline bool Near(const Vector3<double>& a, const Vector3<double>& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

// Uses Near's default tolerance of 1e-9 for each coordinate.
inline bool NearList(const Vector3List& a, const Vector3List& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Near(a[i], b[i]))
            return false;
    return true;
}

} // namespace meshtest
