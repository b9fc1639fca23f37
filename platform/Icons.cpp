/*
 * Makes icons from ARGB pixels and draws them on a device context in two passes, the classic way.
 * An icon is a heap object that holds its picture; IconFromImage creates it and DestroyIcon
 * deletes it. DrawIconEx has BlitPass turn the picture into a mask or a colour bitmap and stretch
 * it onto the context with a raster operation.
 */
#include "platform/Icons.h"

#include <vector>

#include "platform/IconData.h"

namespace {

constexpr int kMaxIconSide = 256;

// One pass of the icon as a top-down 32-bit DIB: the mask (white where
// transparent) or the colours (black where transparent).
std::vector<DWORD> PassPixels(const QImage& image, bool mask)
{
    std::vector<DWORD> pixels;
    pixels.reserve(size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Transparency is all or nothing here: alpha 128 draws a solid pixel, 127 none.
            const bool opaque = qAlpha(c) >= 128;
            if (mask)
                pixels.push_back(opaque ? 0 : 0xFFFFFF);
            else
                pixels.push_back(opaque ? (c & 0xFFFFFF) : 0);
        }
    return pixels;
}

void BlitPass(CDC& dc, int x, int y, int cx, int cy, const QImage& image, bool mask, DWORD rop)
{
    const std::vector<DWORD> pixels = PassPixels(image, mask);
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    // A negative height marks the rows as top-down, the order PassPixels writes them in; a
    // positive one would turn the icon upside down.
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc.StretchDIBits(x, y, cx, cy, 0, 0, image.width(), image.height(), pixels.data(), &info, DIB_RGB_COLORS, rop);
}

} // namespace

HICON IconFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    return new IconImage{image.convertToFormat(QImage::Format_ARGB32)};
}

HICON CreateIconFromPixels(int width, int height, const DWORD* argb)
{
    if (!argb || width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide)
        return nullptr;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, argb[size_t(y) * width + x]);
    return IconFromImage(image);
}

CSize GetIconSize(HICON icon) { return icon ? CSize(icon->image.width(), icon->image.height()) : CSize(0, 0); }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags)
{
    CDC* cdc = CDC::FromHandle(dc);
    if (!cdc || !icon)
        return FALSE;
    // A size of 0 or less means the picture's own, which is how DrawIcon asks for it.
    const int w = cx > 0 ? cx : icon->image.width(), h = cy > 0 ? cy : icon->image.height();
    // The mask has to come first. Where the icon is opaque, AND with 0 blackens the target and XOR
    // then puts the colour there; where it is transparent, AND with white and XOR with 0 both
    // leave the target as it was.
    if (flags & DI_MASK)
        BlitPass(*cdc, x, y, w, h, icon->image, true, SRCAND);
    // Without the mask pass the colours are copied as they are, so transparent pixels come out
    // black.
    if (flags & DI_IMAGE)
        BlitPass(*cdc, x, y, w, h, icon->image, false, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon)
        return FALSE;
    delete icon;
    return TRUE;
}
