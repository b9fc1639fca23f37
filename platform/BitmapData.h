// Inside the layer: a bitmap's pixels and the picture that paints on them.
#pragma once

#include <QImage>
#include <QPainterPath>

#include <memory>

#include "platform/GdiObjects.h"

struct CBitmap::Data {
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    // Forgets the pixels as a DIB section's.
    ~Data();
    std::unique_ptr<BYTE[]> bits;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int stride = 0;
    // Over bits: Format_RGB32 for 32 bits (B, G, R, A bytes), Format_BGR888
    // for 24 bits; top-down.
    QImage image;

    // Zeroed pixels of the size; null for a bit count other than 24 and
    // 32, a side below 1 or above 16,384, more than 2^28 pixels, or without
    // memory.
    static std::shared_ptr<Data> Make(int width, int height, int bitCount, bool dibSection = false);
};

// True when bits is the pixel memory of a live DIB section: the DIB
// functions read such bits top-down whatever a header says.
bool IsDIBSectionBits(const void* bits);

struct CRgn::Data {
    // The area in pixel coordinates (pixel (x, y) spans x..x+1, y..y+1).
    QPainterPath area;
};
