// Pictures with a transparent background from renderings without alpha: a
// scene drawn twice, on grey and on white, keeps the pixels that came out
// the same in both (opaque) and drops the others (transparent, colour 0).
// Around it: images drawn into any context (blended when they carry alpha,
// else stretched in HALFTONE mode), written into EMF files, and the EMF
// thumbnails of models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw2d/MemoryDC.h"
#include "image/i_DIB.h"
#include "platform/CDC.h"
#include "system/P3.h"

class d3D_PgonsA;

class ImageAlpha {
public:
    // The backgrounds of the two renderings.
    static constexpr COLORREF kGrey = 0x646464;
    static constexpr COLORREF kWhite = 0xFFFFFF;

    // Both sides = size when it is above 0, else 0.
    explicit ImageAlpha(int size = 0);
    // Sized from a rectangle: its width when above 0, and its height, or the
    // width when the height is below 1; else 0 x 0.
    explicit ImageAlpha(const RECT& rect);
    virtual ~ImageAlpha();
    ImageAlpha(const ImageAlpha&) = delete;
    ImageAlpha& operator=(const ImageAlpha&) = delete;

    // False and nothing changed for a width below 1; else the width, and the
    // height (the width when the height is below 1). Renderings made already
    // keep their size until released.
    virtual bool SetSize(int width, int height);
    // Prepare, then the context of the rendering on grey or on white.
    virtual CDC* GetDCGrey();
    virtual CDC* GetDCWhite();
    // MakeImage, then a copy of the image.
    virtual i_DIB GetDIB();
    // Unless ready: sides below 1 become 10, both renderings are made at 32
    // bits and filled with their background. False when they cannot be made
    // (then nothing is ready).
    virtual bool Prepare();
    // Deletes both renderings; true.
    virtual bool Release();
    // The image of the two renderings: a pixel equal (all 32 bits) in both is
    // that value made opaque, any other 0. Empty without renderings. True.
    virtual bool MakeImage();
    // Makes the rendering on white from the one on grey and the pixels of
    // the rectangle that its drawing reached (one byte each, rows top-down):
    // those are copied, the others stay white, unlike grey. False, and
    // nothing copied, when the list does not fit the rectangle.
    bool CopyReachedToWhite(const CRect& rect, const std::vector<uint8_t>& reached);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsReady() const { return m_ready; }

private:
    bool m_ready = false;
    int m_width = 0;
    int m_height = 0;
    MemoryDC m_grey;
    MemoryDC m_white;
    i_DIB m_image;
};

// The model's thumbnail beside it: the sets rendered at 500 x 500 from a
// parallel eye at the direction (-600, -1000, 700 unless given) times the
// box's diagonal off its centre,
// trimmed, written with WriteImageEMF and given the source's modification
// time. The EMF path; empty when the file cannot be written, or when an
// existing target is read-only, hidden or system outside the program's
// temporary and cache folders (inside them those bits are cleared for the
// write and put back after it).
std::wstring MakeThumbnailEMF(const std::wstring& source, const std::wstring& emfPath, const d3D_PgonsA& sets,
                              const P3& direction = P3(-600, -1000, 700));
// The image into a new EMF file of its size (folders made as needed): one
// blended picture when it carries alpha, else a stretched one; an image
// of clear and opaque pixels only, of at most 255 colours, whose runs take
// fewer bytes, as a run-length coded mask and colours instead; nothing
// drawn for an empty image. False, and no file left, when the folder or the
// file cannot be made.
bool WriteImageEMF(const i_DIB& image, const std::wstring& path);
// False for an empty image; else DrawDIB_AlphaBlend when it carries alpha,
// DrawDIB_Stretch otherwise. A null context draws nothing (false).
bool DrawImageToDC(CDC* dc, const RECT& rect, const i_DIB& image);
// The whole image blended (or stretched) into FitRectToImage of the
// rectangle.
bool DrawDIB_AlphaBlend(HDC dc, const RECT& rect, const i_DIB& image);
bool DrawDIB_Stretch(HDC dc, const RECT& rect, const i_DIB& image);
// The source part of the image (straight alpha) blended over the
// destination, premultiplied on the way as AlphaBlend takes it. False for an
// empty image or a refused blend.
bool AlphaBlendDIBRect(HDC dc, const RECT& dst, const RECT& src, const i_DIB& image);
// The source part stretched onto the destination in HALFTONE mode; false for
// an empty image or when the copy fails.
bool StretchDIBRect(HDC dc, const RECT& dst, const RECT& src, const i_DIB& image);
// The largest rectangle of the image's aspect ratio centred in the given one;
// for a rectangle without width or height, its corner with the image's size.
CRect FitRectToImage(const RECT& rect, const i_DIB& image);
