// The colour palette: the 16 named colours whose values, shades and
// textures are settings of section "Color" of the product profile, and the
// conversions between palette indices, the 1-to-16 colour codes of list and
// part data, CAD colour indices (ACI) and RGB values (COLORREF). Palette
// objects hold only their index and read the settings at every question.
#pragma once

#include <cstdint>

#include "draw2d/Color4M.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class Color16 {
public:
    explicit Color16(int16_t index) : m_index(index) {}
    virtual ~Color16() = default;

    // "_Black" .. "_White", "_Other" outside 0..15.
    virtual CString GetName() const;
    // "Color"/name with the default RGB of the entry.
    virtual COLORREF GetRGB() const;
    virtual int GetAci() const;
    // Keys name + "_1" .. "_4"; defaults GetRGB, 0x808080, 0x404040, 0xC0C0C0.
    virtual Color4M GetColor4M() const;
    // "Color"/name + "_Tex", default empty.
    virtual CString GetTextureName() const;
    // Writes the four values to name + "_1" .. "_4"; 1.
    virtual int WriteColor4M(const Color4M& colors) const;
    // Writes name + "_Tex"; the write's result.
    virtual int WriteTexture(const wchar_t* name) const;
    virtual int16_t GetIndex() const { return m_index; }

protected:
    int16_t m_index;
};

CString Color16ToName(int index);
COLORREF Color16ToRGB(int index);
int Color16ToAci(int index);
Color4M Color16ToColor4M(int index);
int Color16WriteColor4M(int index, const Color4M& colors);
int Color16WriteTexture(int index, const wchar_t* name);
CString Color32ToName(int index);
CString Color32NameOf(int index);
COLORREF Color32ToRGB(int index);
int Color32ToAci(int index);

// 16..31 to 0..15; any other value unchanged.
int Color32ToColor16(int index);
// Colour code 1..16 to a palette index; 0 and 17..31 unchanged; else 242.
int ColorCodeToColor32(int code);
// Palette index to colour code; 16..31 as their base colour; else 14.
int Color32ToColorCode(int index);
// The first entry named exactly so, else the first whose name without
// blanks is the text; 242 when none.
int NameToColor32(const wchar_t* name);
// With the flag the palette colour; else channels of 63 times the low four
// bits of each level byte (red, green, blue), kept to 8 bits.
COLORREF Color32OrLevelsToRGB(int index, BYTE red, BYTE green, BYTE blue, bool usePalette);
// 1 -> 7, 2 -> 4, 3 -> 3, else 6.
int CodeToAci(int code);
COLORREF AciToRGB(int16_t aci);
int RGBToColor16(COLORREF rgb);
int RGBToAci(COLORREF rgb);

// A hue-saturation-value colour. The top byte of the value it was made
// from is kept through every change.
class ColorHSV {
public:
    ColorHSV() = default;
    explicit ColorHSV(uint32_t rgb) { SetRGB(rgb); }
    virtual ~ColorHSV() = default;

    virtual BYTE GetTopByte() const { return m_top; }
    virtual uint16_t GetHue() const { return m_hue; }
    virtual uint16_t GetSaturation() const { return m_saturation; }
    virtual uint16_t GetValue() const { return m_value; }
    virtual uint32_t GetRGB() const;
    virtual void SetRGB(uint32_t rgb);
    // Lifts a weak colour (saturation below 20 to 20; value below 20 to 20
    // with full saturation), then sets the hue mod 360; a copy.
    virtual ColorHSV WithHue(uint16_t hue);
    virtual ColorHSV RotateHue(int delta);
    // Brighter (delta > 0) or darker; past the end the saturation moves by
    // twice the step instead.
    virtual ColorHSV AddValue(int delta);

private:
    BYTE m_top = 0;
    uint16_t m_hue = 0;
    uint16_t m_saturation = 0;
    uint16_t m_value = 0;
};

// A colour of three doubles 0..1.
class Color3d {
public:
    Color3d(double r = 0, double g = 0, double b = 0) : m_r(r), m_g(g), m_b(b) {}
    virtual ~Color3d() = default;
    virtual COLORREF GetRGB() const;

private:
    double m_r, m_g, m_b;
};
