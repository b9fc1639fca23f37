// What the drawing routines read of a device context.
#pragma once

#include "platform/CDC.h"

// True when dc has an attribute handle to read capabilities and the pen's
// place from.
inline bool HasAttribute(const CDC* dc)
{
    return dc && dc->m_hAttribDC;
}
