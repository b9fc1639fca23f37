// A set of the cad tests' models from its name, colour, texture, points,
// texture coordinates and faces.
#pragma once

#include <utility>

#include "geometry/Gons.h"

inline Gons1 Set(const wchar_t* name, int color, const wchar_t* texture, Vector3List points, Vector2List uvs,
                 GonsFaceList faces)
{
    Gons1 s;
    s.SetName(name);
    s.SetColor(color);
    s.SetTexture(texture);
    s.SetPoints(std::move(points));
    s.SetTexCoords(std::move(uvs));
    s.SetFaces(std::move(faces));
    return s;
}
