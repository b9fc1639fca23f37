/*
 * Returns at the first line or usable face found, so a model without lines whose faces each name a
 * missing point counts as holding no shape.
 */
#include "meshio/ModelShape.h"

#include <algorithm>

bool GonsA_HoldsShape(const GonsA& model)
{
    for (const Gons1& set : model) {
        if (set.GetCountLine() > 0)
            return true;
        const int points = set.GetCountPoint();
        const auto named = [points](const GonsCorner& c) { return c.x >= 0 && c.x < points; };
        for (const GonsFaceCRef face : set.Faces())
            if (face.size() >= 3 && std::all_of(face.begin(), face.end(), named))
                return true;
    }
    return false;
}
