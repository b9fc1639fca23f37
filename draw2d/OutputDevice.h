// Millimetres on an output device, its colour rules, and the selection of
// a pen, brush and hatch in millimetres into the current drawing record.
#pragma once

#include "draw2d/MetricPBH.h"
#include "platform/Gdi.h"
#include "system/DeviceUnits.h"
#include "system/P3.h"

class CDC;

// Millimetres to pixels: MillimeterToPixel (system/DeviceUnits.h).

// True when the device draws in black only: two colours or fewer, or the
// product setting "Output"/"IsMonochrome_%02d_<technology name>" (default
// 0), written back on every 1000th such read of the thread so the key shows
// in the store. False without a device or attribute handle.
bool IsMonochromeOutput(CDC* dc);
// The colour for the device: black on a monochrome output; on a raster
// printer with "Output"/"ColorDarken" (default 1) not 0 each of red, green
// and blue of 128 or more halved; otherwise unchanged.
COLORREF ColorForOutput(CDC* dc, COLORREF color);

// Converts the pen width, unit width and unit length (and the hatch line
// width, which is the pen width) to pixels (MillimeterToPixelMean) and
// calls SetCurrentPBH with them and the styles, colours, hatch code, angle
// and interval; the caller makes its pen and brush from the output records
// (either may be null), draws, and calls EndCurrentPBH. True.
bool SelectMetricPBH(CDC* dc, const MetricPBH& metric, LOGPEN* outPen, LOGBRUSH* outBrush);
// SelectMetricPBH of a default record with the three parts replaced.
bool SelectMetricParts(CDC* dc, const MetricP& pen, const MetricB& brush, const MetricH& hatch, LOGPEN* outPen,
                       LOGBRUSH* outBrush);
