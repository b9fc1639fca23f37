#include "app/QueltIcon.h"

#include <vector>

#include "platform/Resources.h"

namespace {

constexpr int kSide = 32;
constexpr DWORD kClear = 0x00000000;
constexpr DWORD kStone = 0xFF8C8C8C;
constexpr DWORD kEdge = 0xFF3C3C3C;
constexpr DWORD kBase = 0xFF404850;

// Inside the stone: columns 8 to 23 from row 4 down to row 25, the top
// rounded by a half circle of radius 8 about (15.5, 12).
bool InStone(int x, int y)
{
    if (x < 8 || x > 23 || y < 4 || y > 25)
        return false;
    if (y >= 12)
        return true;
    const double dx = x - 15.5, dy = y - 12.0;
    return dx * dx + dy * dy <= 64.0;
}

DWORD PixelAt(int x, int y)
{
    if (y >= 26 && y <= 29 && x >= 4 && x <= 27)
        return kBase;
    if (!InStone(x, y))
        return kClear;
    // Outline where a neighbour lies outside.
    const bool edge = !InStone(x - 1, y) || !InStone(x + 1, y) || !InStone(x, y - 1);
    return edge ? kEdge : kStone;
}

} // namespace

HICON MakeQueltIcon()
{
    std::vector<DWORD> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[size_t(y) * kSide + x] = PixelAt(x, y);
    return CreateIconFromPixels(kSide, kSide, pixels.data());
}

void RegisterQueltIcon()
{
    HICON icon = MakeQueltIcon();
    RegisterIconResource(IDR_MAINFRAME, icon);
    DestroyIcon(icon);
}
