/*
 * Answers name, default colour and CAD number of a palette index from one constant table, looked
 * up anew at each question. GetRGB picks the light or dark default by the window background and
 * lets the product profile override it. An index without an entry falls back to the name "Other",
 * the highlight colour and CAD number 6.
 */
#include "draw2d/Color32.h"

#include "platform/SysColors.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"

namespace {

// Colours are COLORREFs, 0x00BBGGRR, so 0x00007F is a dark red.
struct Entry32 {
    int index;
    const wchar_t* name;
    COLORREF light;
    COLORREF dark;
    int cad;
};

// The padding blanks belong to the settings keys; trimming them would lose the stored colours.
constexpr Entry32 kEntries[] = {
    {0, L"Black   ", 0x000000, 0x000000, 7},   {1, L"Maroon  ", 0x00007F, 0x0000FF, 1},
    {2, L"Olive   ", 0x007F7F, 0x00FFFF, 2},   {3, L"Green   ", 0x007F00, 0x00FF00, 3},
    {4, L"Teal    ", 0x7F7F00, 0xFFFF00, 4},   {5, L"Navy    ", 0x7F0000, 0xFF0000, 5},
    {6, L"Purple  ", 0x7F007F, 0xFF00FF, 6},   {7, L"Silver  ", 0x3F3F3F, 0xFFFFFF, 7},
    {8, L"Gray    ", 0x5F5F5F, 0x5F5F5F, 8},   {9, L"Red     ", 0x0000BF, 0x0000BF, 1},
    {10, L"Yellow  ", 0x00BFBF, 0x00BFBF, 2},  {11, L"Lime    ", 0x00BF00, 0x00BF00, 3},
    {12, L"Aqua    ", 0xBFBF00, 0xBFBF00, 4},  {13, L"Blue    ", 0xBF0000, 0xBF0000, 5},
    {14, L"Fuchsia ", 0xBF00BF, 0xBF00BF, 6},  {15, L"White   ", 0x7F7F7F, 0x7F7F7F, 7},
    {16, L"Black  A", 0x1F1F1F, 0x1F1F1F, 7},  {17, L"Maroon A", 0x3F007F, 0x3F00FF, 1},
    {18, L"Olive  A", 0x003F7F, 0x003FFF, 2},  {19, L"Green  A", 0x007F3F, 0x00FF40, 3},
    {20, L"Teal   A", 0x3F7F00, 0x3FFF00, 4},  {21, L"Navy   A", 0x7F3F00, 0xFF3F00, 5},
    {22, L"Purple A", 0x7F003F, 0xFF003F, 6},  {23, L"Silver A", 0x3F3F3F, 0x3F3F3F, 7},
    {24, L"Gray   B", 0x5F5F5F, 0x5F5F5F, 8},  {25, L"Red    B", 0x3F00BF, 0x3F00BF, 1},
    {26, L"Yellow B", 0x003FBF, 0x003FBF, 2},  {27, L"Lime   B", 0x00BF3F, 0x00BF3F, 3},
    {28, L"Aqua   B", 0x3FBF00, 0x3FBF00, 4},  {29, L"Blue   B", 0xBF3F00, 0xBF3F00, 5},
    {30, L"FuchsiaB", 0xBF003F, 0xBF003F, 6},  {31, L"White  B", 0x7F7F7F, 0x7F7F7F, 7},
    {240, L"Col_Non ", 0x5F00BF, 0x7F00FF, 6}, {241, L"Col_Sel ", 0x7F00BF, 0xBF00FF, 6},
    {242, L"Col_Err ", 0x5F007F, 0x7F00BF, 6}, {255, L"Col_Del ", 0x7F1F7F, 0x7F20BF, 6},
};

// Compares indices rather than subscripting, because they jump from 31 to 240.
const Entry32* Find(int index)
{
    for (const Entry32& e : kEntries)
        if (e.index == index)
            return &e;
    return nullptr;
}

bool LightBackground()
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const int mean = (int(window & 0xFF) + int((window >> 8) & 0xFF) + int((window >> 16) & 0xFF)) / 3;
    // Pure red (255, 0, 0) has mean 85 and is light; a grey of 64 is still dark.
    return mean > 64;
}

} // namespace

CString Color32::GetName() const
{
    const Entry32* e = Find(m_index);
    return e ? e->name : L"Other";
}

COLORREF Color32::GetRGB() const
{
    const Entry32* e = Find(m_index);
    const COLORREF def = !e ? GetSysColor(COLOR_HIGHLIGHT) : LightBackground() ? e->light : e->dark;
    EnvKAVO env(KAVO_ProfileName());
    const int value = env.GetInt(L"Color", GetName(), int(def));
    // A stored "Col_Sel " wins over a stored "Other", which serves only as its default.
    return COLORREF(e ? value : env.GetInt(L"Color", L"Col_Sel ", value));
}

int Color32::GetCadColor() const
{
    const Entry32* e = Find(m_index);
    return e ? e->cad : 6;
}
