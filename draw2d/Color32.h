// The 32-colour palette entry: the 16 base colours (0..15), their A (16..23)
// and B (24..31) variants and four special entries (240 "Col_Non ", 241
// "Col_Sel ", 242 "Col_Err ", 255 "Col_Del "). Names are eight characters
// and are the keys of the entry's settings in section "Color"; default
// colours follow the brightness of the window background.
#pragma once

#include "draw2d/Color16.h"

class Color32 : public Color16 {
public:
    explicit Color32(int16_t index) : Color16(index) {}

    // The entry's eight-character name; "Other" for any other index.
    CString GetName() const override;
    // "Color"/name with the default of the light or dark column (COLOR_WINDOW
    // with a mean channel above 64 is light); "Other" reads "Col_Sel " next
    // with that value as default.
    COLORREF GetRGB() const override;
    // The CAD colour number.
    int GetAci() const override { return GetCadColor(); }
    virtual int GetCadColor() const;
    virtual CString GetNameText() const { return GetName(); }
};
