/*
 * Scales a fixed view direction to length 10 and passes it with the cache name to the EMF writer.
 */
#include "image/PgonsTitleImage.h"

#include <cmath>

#include "draw2d/TitleCache.h"
#include "image/ImageAlpha.h"

std::wstring PgonsA_MakeTitleImage(const std::wstring& path, const d3D_PgonsA& sets)
{
    const std::wstring name(TitleMFCacheNameImage(path.c_str(), 0));
    const P3 toward(700, -1000, 400);
    // Length 1284.5 gives about (5.4, -7.8, 3.1).
    const double scale = 10 / std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
    MakeThumbnailEMF(path, name, sets, P3(toward.x * scale, toward.y * scale, toward.z * scale));
    return name;
}
