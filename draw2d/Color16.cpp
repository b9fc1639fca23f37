/*
 * Converts colours between palette indices, ACI numbers, colour codes, names, RGB and hue,
 * saturation and value. A fixed table supplies the 16 names, ACI numbers and default colours,
 * while the profile's "Color" section can replace the RGB of an entry. AciToRGB takes its direct
 * colours from that palette and RGBToAci searches the results of AciToRGB, so a changed setting
 * can alter conversions in both directions. Values outside the known ranges mostly end in a fixed
 * fallback rather than an error.
 */
#include "draw2d/Color16.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw2d/Color32.h"
#include "platform/SettingsSnapshot.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

struct PaletteEntry {
    const wchar_t* name;
    // Red is the lowest byte of a COLORREF, so 0x0000FF is red and 0xFF0000 is blue.
    COLORREF rgb;
    int aci;
};

constexpr PaletteEntry kPalette[16] = {
    {L"_Black", 0x000000, 7},   {L"_Maroon", 0x00007F, 1}, {L"_Olive", 0x007F7F, 2},  {L"_Green", 0x007F00, 3},
    {L"_Teal", 0x7F7F00, 4},    {L"_Navy", 0x7F0000, 5},   {L"_Purple", 0x7F007F, 6}, {L"_Silver", 0xBFBFBF, 8},
    {L"_Gray", 0x7F7F7F, 7},    {L"_Red", 0x0000FF, 10},   {L"_Yellow", 0x00FFFF, 50}, {L"_Lime", 0x00FF00, 90},
    {L"_Aqua", 0xFFFF00, 130},  {L"_Blue", 0xFF0000, 170}, {L"_Fuchsia", 0xFF00FF, 210}, {L"_White", 0xFFFFFF, 9},
};
constexpr PaletteEntry kOther = {L"_Other", 0xFF00FF, 6};

// Any index outside 0..15 lands on kOther, so callers need no range check of their own.
const PaletteEntry& EntryOf(int index)
{
    return index >= 0 && index < 16 ? kPalette[index] : kOther;
}

EnvKAVO Product()
{
    return EnvKAVO(KAVO_ProfileName());
}

// The 24 hue groups of the ACI colour wheel, 10 to 249.
constexpr COLORREF kAciGroups[24] = {
    0x0000FF, 0x0040FF, 0x0080FF, 0x00C0FF, 0x00FFFF, 0x00FFC0, 0x00FF80, 0x00FF40,
    0x00FF00, 0x40FF00, 0x80FF00, 0xC0FF00, 0xFFFF00, 0xFFC000, 0xFF8000, 0xFF4000,
    0xFF0000, 0xFF0040, 0xFF0080, 0xFF00C0, 0xFF00FF, 0xC000FF, 0x8000FF, 0x4000FF,
};

int Red(COLORREF c) { return int(c & 0xFF); }
int Green(COLORREF c) { return int((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Keeps 10 - shade tenths of each channel: shade 0 leaves the colour as it is, and shade 3 turns
// 255 into 178. Multiplying before the integer division keeps the precision.
COLORREF ShadeOf(COLORREF c, int shade)
{
    const int k = 10 - shade;
    return RGB(Red(c) * k / 10, Green(c) * k / 10, Blue(c) * k / 10);
}

// The palette index an ACI names directly, -1 for none.
int PaletteOfAci(int aci)
{
    switch (aci) {
    case 7: return 0;
    case 8: return 8;
    case 9: return 7;
    case 10: return 9;
    case 50: return 10;
    case 90: return 11;
    case 130: return 12;
    case 170: return 13;
    case 210: return 14;
    // 1 to 6 are palette indices already; other numbers are left to the hue groups and greys of
    // AciToRGB.
    default: return aci >= 1 && aci <= 6 ? aci : -1;
    }
}

// Steps 1 of RGBToAci: pure colours and the two greys, 0 for none.
int PureAci(int r, int g, int b)
{
    auto high = [](int v) { return v > 250; };
    auto low = [](int v) { return v < 5; };
    auto pure = [&](int v) { return high(v) || low(v); };
    // Each channel may be off by up to 4 from 0 or 255. Red and green high make index 6 and so ACI
    // 2; black and white both give 7.
    if (pure(r) && pure(g) && pure(b)) {
        static constexpr int kByBits[8] = {7, 5, 3, 4, 1, 6, 2, 7}; // by high bits: red 4, green 2, blue 1
        return kByBits[(high(r) ? 4 : 0) | (high(g) ? 2 : 0) | (high(b) ? 1 : 0)];
    }
    auto within = [&](int lo, int hi) { return r > lo && r < hi && g > lo && g < hi && b > lo && b < hi; };
    // Both bounds are exclusive: 126 to 129 in all three channels gives 8, and 191 to 194 below
    // gives 9.
    if (within(125, 130))
        return 8;
    if (within(190, 195))
        return 9;
    return 0;
}

} // namespace

// ---- Color16 ---------------------------------------------------------------------

CString Color16::GetName() const
{
    return EntryOf(m_index).name;
}

COLORREF Color16::GetRGB() const
{
    // The table's colour is only the default for an entry the profile does not hold.
    return COLORREF(Product().GetInt(L"Color", GetName(), int(EntryOf(m_index).rgb)));
}

int Color16::GetAci() const
{
    return EntryOf(m_index).aci;
}

Color4M Color16::GetColor4M() const
{
    EnvKAVO env = Product();
    const CString name = GetName();
    // The first colour falls back in two steps: the "_1" key, then the plain name that GetRGB
    // reads, then the table.
    const int c1 = env.GetInt(L"Color", name + L"_1", int(GetRGB()));
    return Color4M(c1, env.GetInt(L"Color", name + L"_2", 0x808080), env.GetInt(L"Color", name + L"_3", 0x404040),
                   env.GetInt(L"Color", name + L"_4", 0xC0C0C0));
}

CString Color16::GetTextureName() const
{
    return Product().GetString(L"Color", GetName() + L"_Tex", L"");
}

int Color16::WriteColor4M(const Color4M& colors) const
{
    EnvKAVO env = Product();
    const CString name = GetName();
    // Only the suffixed keys are written, so GetRGB, which reads the plain name, does not follow a
    // change made here.
    env.WriteInt(L"Color", name + L"_1", colors.Get1());
    env.WriteInt(L"Color", name + L"_2", colors.Get2());
    env.WriteInt(L"Color", name + L"_3", colors.Get3());
    env.WriteInt(L"Color", name + L"_4", colors.Get4());
    return 1;
}

int Color16::WriteTexture(const wchar_t* name) const
{
    return Product().WriteString(L"Color", GetName() + L"_Tex", name);
}

// ---- index functions -------------------------------------------------------------

CString Color16ToName(int index) { return Color16(int16_t(index)).GetName(); }
COLORREF Color16ToRGB(int index)
{
    // Readers and drawings ask for the palette part by part: inside a
    // settings snapshot each entry is read once.
    static auto& kept = *new SnapshotMemo<int, COLORREF>;
    const int16_t entry = int16_t(index);
    // Indices outside the palette share the key -1, since they all resolve to the same "_Other"
    // entry.
    return kept.Get(entry >= 0 && entry < 16 ? entry : -1, [entry] { return Color16(entry).GetRGB(); });
}
int Color16ToAci(int index) { return Color16(int16_t(index)).GetAci(); }
Color4M Color16ToColor4M(int index) { return Color16(int16_t(index)).GetColor4M(); }
int Color16WriteColor4M(int index, const Color4M& colors) { return Color16(int16_t(index)).WriteColor4M(colors); }
int Color16WriteTexture(int index, const wchar_t* name) { return Color16(int16_t(index)).WriteTexture(name); }
CString Color32ToName(int index) { return Color32(int16_t(index)).GetName(); }
CString Color32NameOf(int index) { return Color32ToName(index); }
COLORREF Color32ToRGB(int index) { return Color32(int16_t(index)).GetRGB(); }
int Color32ToAci(int index) { return Color32(int16_t(index)).GetAci(); }

int Color32ToColor16(int index)
{
    // 16..31 fold onto 0..15; other values pass through unchanged, even those outside both ranges.
    return index >= 16 && index <= 31 ? index - 16 : index;
}

int ColorCodeToColor32(int code)
{
    // Slot 0 only fills the table, as code 0 is answered further down. Code 5 gives index 1 and 13
    // gives 9.
    static constexpr int kByCode[17] = {0, 0, 5, 3, 4, 1, 255, 2, 0, 8, 13, 11, 12, 9, 255, 10, 8};
    if (code >= 1 && code <= 16)
        return kByCode[code];
    if (code == 0 || (code >= 17 && code <= 31))
        return code;
    return 242;
}

int Color32ToColorCode(int index)
{
    // Several indices share a code, so a round trip can change the index: 6 gives 5, which
    // ColorCodeToColor32 turns into 1. Indices 16..31 fold first, 25 giving 13 like 9, and
    // anything else gives 14.
    static constexpr int kByIndex[16] = {8, 5, 7, 3, 4, 2, 5, 8, 16, 13, 15, 11, 12, 10, 13, 16};
    if (index >= 16 && index <= 31)
        index -= 16;
    return index >= 0 && index < 16 ? kByIndex[index] : 14;
}

int NameToColor32(const wchar_t* name)
{
    const CString text(name ? name : L"");
    // Exact names are tried over the whole range first, so a match without spaces cannot win over
    // an exact one at a higher index.
    for (int i = 0; i < 32; ++i)
        if (Color32ToName(i) == text)
            return i;
    // Spaces are removed from the palette's names only, not from the text searched for.
    for (int i = 0; i < 32; ++i)
        if (RemoveSpacesCS(Color32ToName(i)) == text)
            return i;
    return 242;
}

COLORREF Color32OrLevelsToRGB(int index, BYTE red, BYTE green, BYTE blue, bool usePalette)
{
    if (usePalette)
        return Color32ToRGB(index);
    // The low four bits count in steps of 63 and the product wraps at 256: 4 gives 252, 5 gives
    // 59.
    auto level = [](BYTE b) { return ((b & 0x0F) * 63) & 0xFF; };
    return RGB(level(red), level(green), level(blue));
}

int CodeToAci(int code)
{
    switch (code) {
    case 1: return 7;
    case 2: return 4;
    case 3: return 3;
    default: return 6;
    }
}

COLORREF AciToRGB(int16_t aci)
{
    // Must come before the hue groups: 10, 50 and the like would fall into a group too, but take
    // the palette's colour and with it the user's setting.
    const int direct = PaletteOfAci(aci);
    if (direct >= 0)
        return Color16ToRGB(direct);
    static constexpr COLORREF kGreys[6] = {0x202020, 0x404040, 0x808080, 0xA0A0A0, 0xE0E0E0, 0xFFFFFF};
    if (aci >= 250 && aci <= 255)
        return kGreys[aci - 250];
    if (aci < 0)
        return 0xFFFFFF;
    // An index in no hue group (0, 256...) darkens white by its shade.
    const int group = aci / 10;
    // ACI 23 is group 2, base 0x0040FF, at shade 3: red 178, green 44, blue 0.
    const COLORREF base = group >= 1 && group <= 24 ? kAciGroups[group - 1] : 0xFFFFFF;
    return ShadeOf(base, aci % 10);
}

int RGBToColor16(COLORREF rgb)
{
    const ColorHSV hsv(rgb);
    const int value = hsv.GetValue();
    // Too little saturation for the hue to count, so the value alone picks white, silver, grey or
    // black.
    if (hsv.GetSaturation() < 30)
        return value > 192 ? 15 : value > 128 ? 7 : value > 64 ? 8 : 0;
    // The offset of 30 centres each sector on its colour: hue 50 gives 1, and hue 345 gives 6,
    // which is red again. Hence seven entries in the tables, the last repeating the first.
    const int c = (hsv.GetHue() + 30) / 60;
    if (value >= 150) {
        static constexpr int kBright[7] = {9, 10, 11, 12, 13, 14, 9};
        return kBright[c];
    }
    if (value <= 30)
        return 0;
    static constexpr int kDark[7] = {1, 2, 3, 4, 5, 6, 1};
    return kDark[c];
}

int RGBToAci(COLORREF rgb)
{
    const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
    const int pure = PureAci(r, g, b);
    if (pure)
        return pure;
    // A pure grey is compared with the six greys 250..255 only; other colours are compared with
    // the full range.
    const int start = r == g && g == b ? 250 : 1;
    int best = 1000;
    int found = start;
    for (int i = start; i <= 255; ++i) {
        const COLORREF c = AciToRGB(int16_t(i));
        const int d = (r - Red(c)) * (r - Red(c)) + (g - Green(c)) * (g - Green(c)) + (b - Blue(c)) * (b - Blue(c));
        if (d == 0) {
            found = i;
            break;
        }
        // Strictly less, so the lowest index wins among equal distances.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    // 255 is white, which PureAci reports as 7, so a near white such as 250, 250, 250 gets the
    // same number.
    return found == 255 ? 7 : found;
}

// ---- ColorHSV --------------------------------------------------------------------

void ColorHSV::SetRGB(uint32_t rgb)
{
    // The top byte is no part of the colour; it is kept so that GetRGB can put it back.
    m_top = BYTE(rgb >> 24);
    const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    m_value = uint16_t(max);
    // Black leaves here because the saturation divides by the maximum.
    if (max == 0) {
        m_hue = 0;
        m_saturation = 0;
        return;
    }
    m_saturation = uint16_t(double(max - min) / max * 255);
    // A grey has no span to divide by; its saturation is already 0.
    if (max == min) {
        m_hue = 0;
        return;
    }
    const double span = max - min;
    const double dr = (max - r) / span, dg = (max - g) / span, db = (max - b) / span;
    // Counted in sixths of the circle from the largest channel: red at 0, green at 2, blue at 4.
    // Magenta 255, 0, 255 gives -1, that is -60 degrees, and becomes 300.
    double h = r == max ? db - dg : g == max ? 2 + dr - db : 4 + dg - dr;
    h *= 60;
    if (h < 0)
        h += 360;
    if (h >= 360)
        h = 0;
    m_hue = uint16_t(h);
}

uint32_t ColorHSV::GetRGB() const
{
    const double s = std::min(1.0, m_saturation / 255.0);
    const double v = std::min(1.0, m_value / 255.0);
    const double h = m_hue < 360 ? m_hue : 0;
    const uint32_t top = uint32_t(m_top) << 24;
    if (s == 0)
        return top | RGB(m_value, m_value, m_value);
    const int sector = m_hue / 60;
    const double f = h / 60 - sector;
    auto channel = [](double x) { return std::min(255, int(x)); };
    // V is the strongest channel and p the weakest; q falls and t rises across the sector. Hue 30
    // at full saturation and value has f = 0.5 and t = 127, giving 255, 127, 0.
    const int p = channel((1 - s) * v * 255), q = channel((1 - f * s) * v * 255);
    const int t = channel((1 - (1 - f) * s) * v * 255), V = channel(v * 255);
    switch (sector) {
    case 0: return top | RGB(V, t, p);
    case 1: return top | RGB(q, V, p);
    case 2: return top | RGB(p, V, t);
    case 3: return top | RGB(p, q, V);
    case 4: return top | RGB(t, p, V);
    case 5: return top | RGB(V, p, q);
    default: return top;
    }
}

// Changes this colour and returns a copy of it. Saturation and value are raised to at least 20
// first, because a new hue would not show on a grey or on black.
ColorHSV ColorHSV::WithHue(uint16_t hue)
{
    if (m_saturation < 20)
        m_saturation = 20;
    if (m_value < 20) {
        m_saturation = 255;
        m_value = 20;
    }
    m_hue = uint16_t(hue % 360);
    return *this;
}

ColorHSV ColorHSV::RotateHue(int delta)
{
    // Adding 360 keeps the sum from going negative before the unsigned cast: hue 10 turned by -30
    // gives 340. The delta must not take the sum below 0.
    return WithHue(uint16_t(m_hue + delta + 360));
}

ColorHSV ColorHSV::AddValue(int delta)
{
    const int d = std::min(255, std::abs(delta));
    if (delta > 0) {
        if (m_value + d <= 255) {
            m_value = uint16_t(m_value + d);
        } else {
            m_value = 255;
            // What the value cannot take up goes into the saturation, at twice the step: value 240
            // and saturation 100 raised by 30 become 255 and 40.
            const int s = m_saturation - 2 * d;
            m_saturation = uint16_t(s > 0 ? s : 0);
        }
    } else if (m_value - d >= 0) {
        m_value = uint16_t(m_value - d);
    } else {
        m_value = 0;
        // The mirror case: value 10 and saturation 100 lowered by 30 become 0 and 160.
        const int s = m_saturation + 2 * d;
        m_saturation = uint16_t(s >= 255 ? 255 : s);
    }
    return *this;
}

COLORREF Color3d::GetRGB() const
{
    // The fraction is dropped, so 0.5 gives 127, and 1.2 is held at 255.
    auto channel = [](double x) { return std::min(255, int(x * 255)); };
    return RGB(channel(m_r), channel(m_g), channel(m_b));
}
