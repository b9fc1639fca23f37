/*
 * Answers the pixel format calls from one fixed description and keeps no state: the device context
 * is ignored and index 1 is the single valid format.
 */
#include "platform/PixelFormat.h"

namespace {

PIXELFORMATDESCRIPTOR OneFormat()
{
    PIXELFORMATDESCRIPTOR f;
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    // Four 8-bit channels make up the 32 bits, with alpha at bit 24, red at 16, green at 8 and
    // blue at its default 0.
    f.cColorBits = 32;
    f.cRedBits = f.cGreenBits = f.cBlueBits = f.cAlphaBits = 8;
    f.cRedShift = 16;
    f.cGreenShift = 8;
    f.cAlphaShift = 24;
    f.cDepthBits = 24;
    return f;
}

} // namespace

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* wanted)
{
    return wanted ? 1 : 0;
}

int DescribePixelFormat(HDC, int index, UINT bytes, PIXELFORMATDESCRIPTOR* out)
{
    if (index != 1)
        return 0;
    if (out && bytes >= sizeof(PIXELFORMATDESCRIPTOR))
        *out = OneFormat();
    return 1;
}

BOOL SetPixelFormat(HDC, int index, const PIXELFORMATDESCRIPTOR*)
{
    return index == 1 ? TRUE : FALSE;
}
