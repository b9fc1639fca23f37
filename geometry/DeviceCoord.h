#pragma once

#include "platform/WinGdiTypes.h"

// Truncated toward zero to a device coordinate, pinned to the LONG range
// instead of overflowing it; NaN gives 0.
LONG ToDeviceCoord(double v);
