/*
 * Converts lengths between metric units and the shaku family through one table, ConvertWith, which
 * takes the metres per shaku as a parameter. The LenUnit methods pass 0.3 or 0.30303 according to
 * m_flag, while ConvertStatic and ConvertLength pass 0.30303 whatever the flag. IsLenUnit guards
 * the table, so an unknown code hands the value back unchanged.
 */
#include "geometry/LenUnit.h"

namespace {

constexpr double kShaku = 0.30303;
constexpr double kShakuFlag = 0.3;

// Each step divides or multiplies by the shaku first, then by the power of ten.
double ConvertWith(double x, int from, int to, double s)
{
    // With unknown codes and equal units gone here, each inner default below stands for the one
    // unit its cases leave out: bu, or sun when converting from bu.
    if (from == to || !IsLenUnit(from) || !IsLenUnit(to))
        return x;
    switch (from) {
    case kLenMetre:
        switch (to) {
        case kLenShaku: return x / s;
        case kLenMm: return x * 1000;
        case kLenCm: return x * 100;
        case kLenSun: return (x / s) * 10;
        default: return (x / s) * 100;
        }
    case kLenShaku:
        switch (to) {
        case kLenMetre: return x * s;
        case kLenMm: return (x * s) * 1000;
        case kLenCm: return (x * s) * 100;
        case kLenSun: return x * 10;
        default: return x * 100;
        }
    case kLenMm:
        switch (to) {
        case kLenMetre: return x / 1000;
        case kLenShaku: return (x / s) / 1000;
        case kLenCm: return x / 10;
        // 30.303 mm: 30.303 / 0.30303 = 100, then / 100 gives 1 sun.
        case kLenSun: return (x / s) / 100;
        default: return (x / s) / 10;
        }
    case kLenCm:
        switch (to) {
        case kLenMetre: return x / 100;
        case kLenShaku: return (x / s) / 100;
        case kLenMm: return x * 10;
        case kLenSun: return (x / s) / 10;
        default: return x / s;
        }
    case kLenSun:
        switch (to) {
        case kLenMetre: return (x * s) / 10;
        case kLenShaku: return x / 10;
        case kLenMm: return (x * s) * 100;
        case kLenCm: return (x * s) * 10;
        default: return x * 10;
        }
    default:
        switch (to) {
        case kLenMetre: return (x * s) / 100;
        case kLenShaku: return x / 100;
        case kLenMm: return (x * s) * 10;
        case kLenCm: return x * s;
        default: return x / 10;
        }
    }
}

} // namespace

LenUnit::LenUnit(int from, int to) : m_from(NormalizeCode(from)), m_to(NormalizeCode(to)) {}

LenUnit LenUnit::LenUnit_Raw(int from, int to)
{
    LenUnit u;
    u.m_from = from;
    u.m_to = to;
    return u;
}

LenUnit LenUnit::LenUnit_Flag(int from, int to, int flag)
{
    // An unknown from is stored as it came; Convert still returns its input for it, since
    // ConvertWith checks both codes.
    LenUnit u = LenUnit_Raw(from, NormalizeCode(to));
    u.m_flag = flag;
    return u;
}

LenUnit LenUnit::LenUnit_Value(int unit, double value)
{
    // Equal codes make ConvertValue return the value unchanged; ConvertValueTo ignores m_to and
    // takes its target as an argument.
    LenUnit u = LenUnit_Raw(unit, unit);
    u.m_value = value;
    return u;
}

void LenUnit::Clear()
{
    *this = LenUnit();
}

int LenUnit::NormalizeCode(int code)
{
    return IsLenUnit(code) ? code : kLenNone;
}

double LenUnit::Convert(double x) const
{
    return ConvertWith(x, m_from, m_to, m_flag ? kShakuFlag : kShaku);
}

double LenUnit::ConvertValue() const
{
    return Convert(m_value);
}

double LenUnit::ConvertValueTo(int unit) const
{
    return ConvertWith(m_value, m_from, unit, m_flag ? kShakuFlag : kShaku);
}

double LenUnit::ConvertStatic(int from, int to, double x)
{
    return ConvertWith(x, from, to, kShaku);
}

double ConvertLength(double x, int from, int to)
{
    return ConvertWith(x, from, to, kShaku);
}

bool IsLenUnit(int code)
{
    // The cast turns a negative code into a huge unsigned number, so one comparison checks both
    // ends of 0..5.
    return static_cast<unsigned>(code) <= kLenBu;
}

int UnitCodeFromName(const std::wstring& name)
{
    static const struct {
        const wchar_t* text;
        int code;
    } names[] = {
        {L"\u5c3a", kLenShaku}, {L"\u5bf8", kLenSun}, {L"\u5206", kLenBu},
        {L"\uff2d", kLenMetre}, {L"cm", kLenCm},      {L"mm", kLenMm},
    };
    // The match is exact and case-sensitive: "MM" gives kLenNone.
    for (const auto& n : names)
        if (name == n.text)
            return n.code;
    return kLenNone;
}
