/*
 * Turns pixel arrays and picture files into 32-bit DIB sections. ExtractPictureThumbnail checks
 * the size the file reports before decoding, lets the reader scale to the fitted size and passes
 * the packed pixels to BitmapFromPixels.
 */
#include "platform/ShellThumbnail.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/SysPath.h"

HBITMAP BitmapFromPixels(int width, int height, const uint32_t* pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, matching the row order of pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(GetDIBSectionRow(bitmap, y), pixels + size_t(y) * width, size_t(width) * 4);
    return bitmap;
}

HBITMAP ExtractPictureThumbnail(const wchar_t* path, int width, int height, int64_t maxPixels)
{
    if (!path || width < 1 || height < 1)
        return nullptr;
    QImageReader reader(QString::fromStdString(ToSysPath(path)));
    // The decoder's own buffers stay within the pixel bound's bytes.
    reader.setAllocationLimit(int(std::min<int64_t>(maxPixels * 4 / (1024 * 1024) + 1, 1 << 30)));
    // When the size cannot be told before decoding, it comes back with sides of -1 and is refused
    // below.
    const QSize size = reader.size();
    if (!reader.canRead() || size.width() < 1 || size.height() < 1 ||
        int64_t(size.width()) * size.height() > maxPixels)
        return nullptr;
    QSize fitted = size.scaled(width, height, Qt::KeepAspectRatio);
    // A very flat picture can lose a side: 4000 x 10 fitted into 100 x 100 gives 100 x 0, which
    // becomes 100 x 1.
    fitted = fitted.expandedTo(QSize(1, 1));
    reader.setScaledSize(fitted);
    const QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return nullptr;
    std::vector<uint32_t> pixels(size_t(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(&pixels[size_t(y) * picture.width()], picture.constScanLine(y), size_t(picture.width()) * 4);
    return BitmapFromPixels(picture.width(), picture.height(), pixels.data());
}
