// A wavy sheet of triangles in 8 sets, the model of the rendering and
// thumbnail benchmarks.
#pragma once

#include <cmath>
#include <map>
#include <memory>

#include "geometry/d3D_Polygons.h"

// A wavy sheet of n triangles in 8 sets, with a normal per corner.
inline const d3D_PgonsA& Sheet(int triangles)
{
    static std::map<int, std::unique_ptr<d3D_PgonsA>> made;
    auto& slot = made[triangles];
    if (slot)
        return *slot;
    slot = std::make_unique<d3D_PgonsA>();
    const int sets = 8;
    const int side = int(std::sqrt(triangles / 2.0 / sets)) + 1;
    for (int s = 0; s < sets; ++s) {
        d3D_Pgons1 set;
        auto at = [&](int i, int j) {
            const double x = i + s * side, y = j;
            return P3(x, y, 3 * std::sin(x * 0.3) * std::cos(y * 0.2));
        };
        for (int i = 0; i <= side; ++i)
            for (int j = 0; j <= side; ++j) {
                set.Vertices().Add(at(i, j));
                set.Normals().Add(P3(-std::cos(i * 0.3), std::sin(j * 0.2), 1).Unit());
            }
        auto index = [side](int i, int j) { return i * (side + 1) + j; };
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                const int a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
                Pi3A t1, t2;
                for (int k : {a, b, c})
                    t1.Add(Pi3(k, k, -1));
                for (int k : {a, c, d})
                    t2.Add(Pi3(k, k, -1));
                set.Faces().Add(t1);
                set.Faces().Add(t2);
            }
        set.SetColor(0x3080C0 + s * 0x101010);
        // Texture coordinates present, so drawing does not make them.
        set.TexCoords().Add(P2());
        slot->Add(set);
    }
    return *slot;
}
