// The size rules every image reader follows before it allocates: products in
// 64 bits, sides above 0, at most kMaxImagePixels pixels, and no more pixel
// bytes than the file holds. Also the one way the codecs show notices.
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"

// 20000 x 20000, the bound of the light 32-bit image.
constexpr int64_t kMaxImagePixels = 400000000;

// The pixel bound now in force (kMaxImagePixels unless lowered).
int64_t ImagePixelLimit();
// Lowers (or restores, with 0) the bound: fuzz targets keep memory small.
void SetImagePixelLimit(int64_t pixels);

// Empty when a width x height image may be made; else the reason. Sides of 0
// or below and more pixels than the bound are refused.
CString CheckImageSize(int64_t width, int64_t height);
// As CheckImageSize, and the image's data of needBytes must fit into the
// availBytes the file holds.
CString CheckImageData(int64_t width, int64_t height, uint64_t needBytes, uint64_t availBytes);

// How the codecs show a notice: text for ms milliseconds, as an alert
// (white on red) or a notice (red on white).
enum class ImageNoticeKind { Alert, Notice };
using ImageNoticeSink = void (*)(const wchar_t* text, DWORD ms, ImageNoticeKind kind);
// Shows it on the status display, or hands it to the sink when one is set.
void ShowImageNotice(const wchar_t* text, DWORD ms, ImageNoticeKind kind = ImageNoticeKind::Alert);
// Tests and fuzz targets take notices instead of waiting (null: display).
void SetImageNoticeSink(ImageNoticeSink sink);
