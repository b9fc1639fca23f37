// A height field of squares, two triangles each, as one part: the model of
// the benchmarks that draw parts.
#pragma once

#include "parts/Parts1.h"
#include "system/P3.h"

// The first `triangles` triangles of a field `columns` squares wide, rows
// growing along y, heights in steps of 0.25 up to 1.
inline Parts1 GridPart(int triangles, int columns = 200)
{
    Parts mesh;
    auto at = [](int i, int j) { return P3{double(i), double(j), ((i * 7 + j * 3) % 5) * 0.25}; };
    for (int t = 0; t < triangles; t += 2) {
        const int x = (t / 2) % columns, y = (t / 2) / columns;
        P3A first(3), second(3);
        for (const P3& p : {at(x, y), at(x + 1, y), at(x + 1, y + 1)})
            first.Add(p);
        for (const P3& p : {at(x, y), at(x + 1, y + 1), at(x, y + 1)})
            second.Add(p);
        mesh.AddFace(first, 1);
        mesh.AddFace(second, 1);
    }
    return Parts1(mesh, 0x202020, 0, L"grid");
}
