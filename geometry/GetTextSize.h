// The extent of a text in the font selected into a device context.
#pragma once

#include <string>

#include "platform/CDC.h"

// Width (the characters' advances) and height (the font's cell) of text in
// device units of dc; (0, 0) for a null context or one without a handle.
CSize GetTextSize(CDC* dc, const std::wstring& text);
