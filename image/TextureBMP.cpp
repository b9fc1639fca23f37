/*
 * Loads a picture, shrinks it when large and saves it through i_DIB.
 */
#include "image/TextureBMP.h"

#include "image/Image.h"
#include "image/i_DIB.h"

bool ConvertTextureToBMP32(const std::wstring& source, const std::wstring& target)
{
    Image image;
    if (!image.Load(source.c_str()))
        return false;
    // 300 x 212 stays; 300 x 213 is fitted.
    if (image.GetWidth() + image.GetHeight() > kTextureBMPLimitSum)
        image.Fit(kTextureBMPSide, kTextureBMPSide);
    const i_DIB picture = i_DIB::FromImage(image);
    return !picture.IsEmpty() && SaveDIB_BMP32(picture, target);
}
