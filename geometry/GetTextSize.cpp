/*
 * Measures a string on a device context by its stored length.
 */
#include "geometry/GetTextSize.h"

CSize GetTextSize(CDC* dc, const std::wstring& text)
{
    if (!dc)
        return CSize(0, 0);
    return dc->GetTextExtent(text.c_str(), int(text.size()));
}
