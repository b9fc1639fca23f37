// The area vector of a 3D face read straight from the vertex table: the
// same sums in the same order as GetFacePolygon(i).GetAreaVector() (a bad
// vertex index gives the origin, a bad face index the zero vector), without
// copying the polygon. Loops over a million faces take it instead.
#pragma once

#include <utility>

#include "parts/Parts.h"

inline P3 FaceAreaVector(const Parts& part, int i)
{
    if (i < 0 || i >= part.m_faces.GetSize())
        return P3();
    const Face& face = std::as_const(part.m_faces).GetData()[i];
    const int* v = face.m_vertices.GetData();
    const int n = int(face.m_vertices.GetSize());
    const P3* table = part.m_vertices.GetData();
    const int count = part.m_vertices.GetSize();
    auto at = [&](int k) { return v[k] >= 0 && v[k] < count ? table[v[k]] : P3(); };
    P3 sum;
    if (n == 0)
        return sum;
    const P3 first = at(0);
    P3 previous = first;
    for (int k = 1; k < n; ++k) {
        const P3 p = at(k);
        sum = sum + (previous - first).Cross(p - first);
        previous = p;
    }
    return sum;
}
