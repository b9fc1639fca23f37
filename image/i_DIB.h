// The light raster image: a BITMAPINFO header and one 32-bit pixel 0xAARRGGBB
// per entry, bottom row first, rows without padding, at most 20000 x 20000.
// Around it: BMP read and write, flips, crops, trims and the conversions from
// codec images, raw DIB rows, memory DCs and bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GdiObjects.h"
#include "platform/Gdi.h"
#include "platform/WinGdiTypes.h"

class CRect;
class EyeM;
class Image;
class MemoryDC;
class d3D_PgonsA;

class i_DIB {
public:
    // Sides above this are clamped by Create.
    static constexpr int kMaxSide = 20000;
    // BITMAPINFOHEADER and room for 256 colour entries.
    static constexpr size_t kHeaderBytes = 1064;

    i_DIB() = default;
    i_DIB(const i_DIB&) = default;
    i_DIB& operator=(const i_DIB&) = default;
    // The source is left with two empty vectors.
    i_DIB(i_DIB&& other) noexcept;
    i_DIB& operator=(i_DIB&& other) noexcept;
    ~i_DIB() = default;

    // Each side clamped to 0..20000; the header filled (32 bits, positive
    // height, biSizeImage), width x height zero pixels. An empty size keeps
    // one zero pixel (the bits are never null) and answers false.
    bool Create(int width, int height);
    // Both vectors emptied, their storage kept; true.
    bool Clear();
    // Both vectors emptied and their storage released.
    void FreeBits();
    bool IsEmpty() const { return PixelCount() == 0; }
    // 0 without a header.
    int Width() const;
    int Height() const;
    int PixelCount() const { return Height() * Width(); }
    // Some value above 0x00FFFFFF and some alpha byte other than 255.
    bool HasAlpha() const;
    int Index(int x, int y) const { return x + y * Width(); }
    // Only the linear index is tested: an x at or past the width reaches
    // into a following row. 0 (false) for negative coordinates or an index
    // past the pixels.
    uint32_t GetPixel(int x, int y) const;
    bool SetPixel(int x, int y, uint32_t value);

    // The header as GDI takes it; null when empty.
    const BITMAPINFO* Info() const;
    const std::vector<uint8_t>& Header() const { return m_header; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    std::vector<uint32_t>& Pixels() { return m_pixels; }

    // ReadDIB_BMP of the path (its extension is not looked at).
    static i_DIB FromBMP(const std::wstring& path);
    // The codec image's pixels as they are, sides taken as 16-bit values;
    // empty when it has no pixels or a pixel count of 0.
    static i_DIB FromImage(const Image& image);
    // Bottom-up DIB rows of 32 bits (copied as they are) or 24 bits (rows
    // padded to 4 bytes, pixels made opaque); empty for null bits, an
    // empty size or another bit count. With `available` given, rows that
    // need more bytes than that are refused (empty).
    static i_DIB FromBits(const void* bits, int bitCount, int width, int height,
                          size_t available = SIZE_MAX);
    // The picture of a memory DC (bottom row first); empty without one.
    static i_DIB FromMemoryDC(const MemoryDC& dc);
    // A bitmap's pixels at 32 bits whatever its own depth; empty for a null
    // handle, a bitmap without pixels or no screen context.
    static i_DIB FromHBITMAP(HBITMAP bitmap);
    // The picture of the file's large shell icon: size x size of the colour
    // 0xFFF0F0 with the icon stretched inside a 10-pixel border; empty
    // without an icon (FilePreview.cpp).
    static i_DIB FromShellIcon(const wchar_t* path, int size);
    // The sets rendered from the eye into an image of the rectangle's size,
    // background transparent, trimmed to a 5 % margin (ImageAlpha.cpp).
    static i_DIB RenderPgons(const d3D_PgonsA& sets, const CRect& rect, const EyeM& eye);

private:
    std::vector<uint8_t> m_header;
    std::vector<uint32_t> m_pixels;
};

// BMP files above this size are refused.
constexpr uint64_t kMaxDibFileBytes = 0x40000000;

// A 24- or 32-bit bottom-up BMP file of 54 bytes to 1 GiB (bfOffBits equal to
// biSize + 14, compression 0 or 3, colour masks not applied); empty when any
// check fails, a side is above 20000 or the pixels need more bytes than the
// file holds.
i_DIB ReadDIB_BMP(const std::wstring& path);
// A 32-bit BMP file (54-byte header, the pixels as they are), written through
// a temporary file renamed over the target. False, the target untouched, for
// an empty image or any failed write.
bool SaveDIB_BMP32(const i_DIB& image, const std::wstring& path);
// The file's bytes as SaveDIB_BMP32 writes them.
std::string DIB_BMP32Bytes(const i_DIB& image);

// Rows in reverse order; an image without width or height as it is.
i_DIB FlipDIBVertical(const i_DIB& image);
// The part inside (left, top, right, bottom) of pixel-vector rows, clipped
// to the image; the whole image for an empty rectangle or one of the
// image's own size wherever it lies.
i_DIB CropDIB(const i_DIB& image, const RECT& rect);
// Without the border of the corners' colour, widened by a margin where it
// fits: percent of the box's longer side when that is above 100 / percent
// pixels, else percent pixels. A copy when the corners differ.
i_DIB TrimDIB(const i_DIB& image, int percent);
// A 32-bit codec image of the pixels; an empty one for an empty image.
Image ImageFromDIB(const i_DIB& image);
