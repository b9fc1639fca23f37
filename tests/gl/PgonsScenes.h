// Small polygon-set scenes for the renderer's tests: cubes with outward
// faces, as sets of chosen colours.
#pragma once

#include <initializer_list>

#include "geometry/d3D_Polygons.h"

namespace pgons_scenes {

// Faces of the cube min..min + size, counter-clockwise seen from outside.
enum Face { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };

inline P3A CubeFace(Face f, const P3& o, double s)
{
    const double x0 = o.x, y0 = o.y, z0 = o.z, x1 = o.x + s, y1 = o.y + s, z1 = o.z + s;
    P3A a;
    auto add = [&a](std::initializer_list<P3> ps) {
        for (const P3& p : ps)
            a.Add(p);
    };
    switch (f) {
    case PlusX: add({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}); break;
    case MinusX: add({{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}); break;
    case PlusY: add({{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}); break;
    case MinusY: add({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}); break;
    case PlusZ: add({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}); break;
    case MinusZ: add({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}); break;
    }
    return a;
}

// One set of the faces in the colour (a COLORREF).
inline d3D_Pgons1 FacesSet(std::initializer_list<Face> faces, int colour, const P3& o = P3(), double s = 1)
{
    d3D_Pgons1 set;
    for (Face f : faces)
        set.AddFacePoints(CubeFace(f, o, s));
    set.SetColor(colour);
    return set;
}

} // namespace pgons_scenes
