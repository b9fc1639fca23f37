// Giving a device context a picture to draw on. Only code that owns a Qt
// paint device calls this (the window layer's back buffers and DCs, tests).
#pragma once

#include "platform/CDC.h"

#include <functional>

class QPaintDevice;
class QRect;
class QRegion;
class QPainter;

// dc draws on device (a QImage, a widget's back buffer) at dpi from now
// on, and gets a handle; the device must outlive the attachment. A null
// device keeps the handle and draws nothing.
void AttachPaintDevice(CDC& dc, QPaintDevice* device, int dpi = 96);
// dc keeps its handle and draws nothing further.
void DetachPaintDevice(CDC& dc);
// The pixels of dc's picture that drawing may have changed since the last
// call (null when none), and forgets them.
QRect TakeTouchedRect(CDC& dc);
// The same pixels as a region of 32-pixel tiles within that rectangle
// (only the tiles a thin figure crosses); forgets them too.
QRegion TakeTouchedRegion(CDC& dc);
// Runs draw with an antialiased painter on dc's picture, its transform
// mapping dc's logical units to pixels and its clip set. False (draw not
// run) when dc records or has no picture.
bool PaintSmooth(CDC& dc, const std::function<void(QPainter&)>& draw);
