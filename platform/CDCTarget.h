// Giving a device context a picture to draw on. Only code that owns a Qt
// paint device calls this (the window layer's back buffers and DCs, tests).
#pragma once

#include "platform/CDC.h"

class QPaintDevice;

// dc draws on device (a QImage, a widget's back buffer) at dpi from now
// on, and gets a handle; the device must outlive the attachment. A null
// device keeps the handle and draws nothing.
void AttachPaintDevice(CDC& dc, QPaintDevice* device, int dpi = 96);
// dc keeps its handle and draws nothing further.
void DetachPaintDevice(CDC& dc);
