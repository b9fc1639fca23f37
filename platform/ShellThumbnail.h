// The shell's thumbnail extractor: picture files the platform's coder reads
// are decoded straight at the thumbnail's size (scaled while reading, under
// the coder's allocation limit); other files have no thumbnail here, so
// their icon is shown.
#pragma once

#include <cstdint>

#include "platform/GdiObjects.h"
#include "platform/WinTypes.h"

// A new 32-bit DIB section (freed by DeleteObject) of the picture fitted
// into width x height keeping its aspect (at least one pixel a side); null
// for a file that is no picture the coder reads, a picture of more than
// maxPixels pixels, or a size below 1.
HBITMAP ExtractPictureThumbnail(const wchar_t* path, int width, int height, int64_t maxPixels);

// A new 32-bit DIB section of width x height holding the top-down pixels
// (0xAARRGGBB); null for a size the layer refuses.
HBITMAP BitmapFromPixels(int width, int height, const uint32_t* pixels);
