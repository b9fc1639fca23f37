// Inside the layer: an icon's picture.
#pragma once

#include <QImage>

#include "platform/Icons.h"

struct IconImage {
    // Format_ARGB32.
    QImage image;
};

// A new icon holding a copy of the picture; null for a null picture.
HICON IconFromImage(const QImage& image);
