// A generated closed mesh for the pattern benchmarks.
#pragma once

#include <set>
#include <unordered_map>
#include <utility>

#include "pattern/MaPat.h"
#include "tests/pattern/CheckPattern.h"

// The surface of a k x k x k cube: 6 k^2 outward quads, shared corners,
// one edge per side.
inline void MakeClosedCube(MaPat& p, int k)
{
    std::unordered_map<long long, int> index;
    const auto vertex = [&](int x, int y, int z) {
        // The coordinates run from 0 to k, so they act as digits in base k + 1 and no two grid
        // points share a key: with k = 2, (1, 2, 0) gives (1 * 3 + 2) * 3 + 0 = 15.
        const long long key = (static_cast<long long>(x) * (k + 1) + y) * (k + 1) + z;
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const int v = AddTestVert(p, P3(x, y, z), -1, -1, -1);
        index.emplace(key, v);
        return v;
    };
    struct Side {
        int o[3], u[3], v[3];
    };
    // On each side u x v points out of the cube: at z = 0, y x x gives -z. Swapping u and v would
    // turn that side's quads inward.
    const Side sides[] = {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, k}, {1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, k, 0}, {0, 0, 1}, {1, 0, 0}},
                          {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{k, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::set<std::pair<int, int>> edges;
    for (const Side& s : sides)
        for (int a = 0; a < k; ++a)
            for (int b = 0; b < k; ++b) {
                int c[4];
                // Goes round the cell, u first and then v, so the corner order follows u x v.
                const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
                for (int n = 0; n < 4; ++n) {
                    int q[3];
                    for (int d = 0; d < 3; ++d)
                        q[d] = s.o[d] + (a + da[n]) * s.u[d] + (b + db[n]) * s.v[d];
                    c[n] = vertex(q[0], q[1], q[2]);
                }
                AddCheckFace(p, {c[0], c[1], c[2], c[3]});
                // Neighbouring quads run along their shared edge in opposite directions; with the
                // smaller index first both give the same pair, leaving 12 k^2 edges from 24 k^2
                // quad sides.
                for (int n = 0; n < 4; ++n)
                    edges.insert({std::min(c[n], c[(n + 1) % 4]), std::max(c[n], c[(n + 1) % 4])});
            }
    for (const auto& [a, b] : edges)
        AddCheckEdge(p, a, b);
}

