// Icons: an owned 32-bit picture with alpha behind a handle. Drawing follows
// Windows' two-pass rule (the mask with SRCAND, then the colours with
// SRCINVERT), so an icon drawn into a recording context becomes two
// StretchDIBits records; a pixel is opaque from alpha 128.
#pragma once

#include "platform/CDC.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

struct IconImage;
using HICON = IconImage*;

constexpr UINT DI_MASK = 0x1;
constexpr UINT DI_IMAGE = 0x2;
constexpr UINT DI_NORMAL = 0x3;

// A new icon of width x height from 0xAARRGGBB pixels, rows top-down; null
// for a side below 1 or above 256 or null pixels. Freed by DestroyIcon.
HICON CreateIconFromPixels(int width, int height, const DWORD* argb);
// The icon's size; (0, 0) for null.
CSize GetIconSize(HICON icon);
// The icon at (x, y) in its own size; FALSE for a null context or icon.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// The icon stretched to cx x cy (0: its own size) by the DI_ flags; step and
// flicker brush are not used. FALSE for a null context or icon.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
// Frees an icon; FALSE for null.
BOOL DestroyIcon(HICON icon);
