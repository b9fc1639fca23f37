#pragma once

#include <string>

// Length unit codes: 0 metre, 1 shaku, 2 mm, 3 cm, 4 sun, 5 bu; 0x7fff no unit.
enum : int {
    kLenMetre = 0,
    kLenShaku = 1,
    kLenMm = 2,
    kLenCm = 3,
    kLenSun = 4,
    kLenBu = 5,
    kLenNone = 0x7fff,
};

// Converts lengths between the unit codes. One shaku is 0.30303 m, or exactly
// 0.3 m when the flag is set. Unknown codes leave values unchanged.
class LenUnit {
public:
    int m_flag = 0;
    double m_value = 0.0;
    int m_from = 0;
    int m_to = 0;

    LenUnit() = default;
    // Both codes normalised.
    LenUnit(int from, int to);
    // Codes stored as given.
    static LenUnit LenUnit_Raw(int from, int to);
    // from kept, to normalised.
    static LenUnit LenUnit_Flag(int from, int to, int flag);
    // from = to = unit.
    static LenUnit LenUnit_Value(int unit, double value);

    void Clear();
    static int NormalizeCode(int code);

    double Convert(double x) const;
    double ConvertValue() const;
    double ConvertValueTo(int unit) const;
    // Always with one shaku = 0.30303 m.
    static double ConvertStatic(int from, int to, double x);
};

// x converted from one unit code to another with one shaku = 0.30303 m.
double ConvertLength(double x, int from, int to);
// True for the codes 0..5.
bool IsLenUnit(int code);
// The code of a unit name ("尺", "寸", "分", "Ｍ", "cm", "mm"); 0x7fff otherwise.
int UnitCodeFromName(const std::wstring& name);
