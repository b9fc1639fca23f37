// Millimetres on an output device in pixels.
#pragma once

#include "system/P3.h"

class CDC;

// The length in device pixels along x and y: dpi x mm / 0.0253996 / 1000,
// the dpi from the device's attribute handle, or from the desktop without
// one (dc may be null). 25.4 mm at 96 dpi are 96.0015 pixels.
P2 MillimeterToPixel(CDC* dc, double millimetres);
// The truncated mean of x and y of MillimeterToPixel: where one number of
// pixels is needed.
int MillimeterToPixelMean(CDC* dc, double millimetres);
