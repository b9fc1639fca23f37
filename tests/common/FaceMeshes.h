// Generated triangle meshes for the face pipeline's tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "parts/Parts1.h"

namespace meshes {

inline P3A Poly(std::initializer_list<P3> points)
{
    P3A p;
    for (const P3& q : points)
        p.Add(q);
    return p;
}

// A unit cube of twelve outward triangles, each side split along a diagonal.
inline Parts1 CubeTriangles()
{
    Parts1 part;
    const P3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    for (const auto& q : quads) {
        part.AddFace(Poly({c[q[0]], c[q[1]], c[q[2]]}), 1);
        part.AddFace(Poly({c[q[0]], c[q[2]], c[q[3]]}), 1);
    }
    return part;
}

// A cube whose sides are n x n grids of squares, each split in two: 12 n^2
// outward triangles.
inline Parts1 SubdividedCube(int n)
{
    Parts1 part;
    // Side s: origin, u and v steps with u x v pointing outwards.
    const P3 origin[6] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
    const P3 u[6] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    const P3 v[6] = {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    for (int s = 0; s < 6; ++s)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                auto at = [&](int a, int b) { return origin[s] + u[s] * (double(a) / n) + v[s] * (double(b) / n); };
                part.AddFace(Poly({at(i, j), at(i + 1, j), at(i + 1, j + 1)}), 0);
                part.AddFace(Poly({at(i, j), at(i + 1, j + 1), at(i, j + 1)}), 0);
            }
    return part;
}

// A UV sphere of rings x segments quads split in two (caps as triangles).
inline Parts1 UVSphere(int rings, int segments)
{
    Parts1 part;
    auto at = [&](int r, int s) {
        const double t = 3.141592653589793 * r / rings, p = 2 * 3.141592653589793 * (s % segments) / segments;
        if (r == 0)
            return P3(0, 0, 1);
        if (r == rings)
            return P3(0, 0, -1);
        return P3(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            if (r > 0)
                part.AddFace(Poly({at(r, s), at(r + 1, s), at(r, s + 1)}), 0);
            if (r + 1 < rings)
                part.AddFace(Poly({at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)}), 0);
        }
    return part;
}

// A closed sphere of about n triangles, 80 units across, on a 1/64 grid, as
// converted models come: many corners in the other sign of zero.
inline Parts1 RoundedSphere(int n)
{
    const int rings = std::max(3, int(std::lround(std::sqrt(n / 2.0))));
    Parts1 part = UVSphere(rings, std::max(3, n / (2 * rings)));
    P3A points;
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i) * 40.0;
        points.Add(P3(std::round(p.x * 64) / 64, std::round(p.y * 64) / 64, std::round(p.z * 64) / 64));
    }
    part.SetVertices(points);
    return part;
}

// A flat disc of n triangles around the origin, the sectors shuffled when
// a generator is given.
inline Parts1 DiscFan(int n, std::mt19937* shuffle)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    if (shuffle)
        std::shuffle(order.begin(), order.end(), *shuffle);
    Parts1 part;
    auto rim = [n](int k) {
        const double a = 2 * 3.141592653589793 * (k % n) / n;
        return P3(std::cos(a), std::sin(a), 0);
    };
    for (int k : order)
        part.AddFace(Poly({P3(0, 0, 0), rim(k), rim(k + 1)}), 0);
    return part;
}

// n triangles at random places, no corner shared.
inline Parts1 TriangleSoup(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> d(0, 1000);
    Parts1 part;
    for (int k = 0; k < n; ++k) {
        const P3 a(d(rng), d(rng), d(rng));
        part.AddFace(Poly({a, a + P3(1, 0, 0.5), a + P3(0, 1, 0.25)}), 0);
    }
    return part;
}

// An n x n grid of squares on z = 0 split in two, some halves flipped.
inline Parts1 Grid(int n, bool flipSome, std::mt19937& rng)
{
    Parts1 part;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const P3 a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, 0), d(i, j + 1, 0);
            part.AddFace(Poly({a, b, c}), 0);
            if (flipSome && rng() % 4 == 0)
                part.AddFace(Poly({a, d, c}), 0);
            else
                part.AddFace(Poly({a, c, d}), 0);
        }
    return part;
}

// An n x n grid of squares split in two on the plane through origin along
// u and v, every square whose number k (row by row) has k % holeEvery == 0
// left out (none for 0): flat sides with holes.
inline Parts1 GridWithHoles(int n, int holeEvery, const P3& origin, const P3& u, const P3& v)
{
    Parts1 part;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (holeEvery > 0 && (i * n + j) % holeEvery == 0)
                continue;
            auto at = [&](int a, int b) { return origin + u * double(a) + v * double(b); };
            part.AddFace(Poly({at(i, j), at(i + 1, j), at(i + 1, j + 1)}), 0);
            part.AddFace(Poly({at(i, j), at(i + 1, j + 1), at(i, j + 1)}), 0);
        }
    return part;
}

} // namespace meshes
