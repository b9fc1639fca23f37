// What each operator and function of the formula language computes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "calc/GeomFormula.h"
#include "calc/VarC_16.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kShaku = 0.30303;
constexpr double kShaku3 = 0.3;

double Divide(double b, double a)
{
    if (a != 0)
        return b / a;
    if (std::fabs(b) < 1e-30)
        return 0;
    return b > 0 ? 1e13 : -1e13;
}

// Cut toward zero to 32 bits; outside the range (or not a number) INT_MIN,
// as the x86 conversion gives.
double ToInt32(double v)
{
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0))
        return double(INT_MIN);
    return double(int32_t(v));
}

// Positive halves go up; negative values are cut toward zero.
double Round(double v)
{
    const double f = std::fmod(v, 1.0);
    if (f >= 0.5)
        return (v + 1) - std::fmod(v + 1, 1.0);
    return v - f;
}

// The unit conversions: v times or over the shaku (0.30303 m, 0.3 m in the
// "3" families), then times mul and over div, in this order. False when code
// is not one of them.
bool ConvertUnit(int code, double v, double& r)
{
    struct Step {
        double mul, div;
    };
    // stom, stocm, stomm, sntom, sntocm, sntomm, btom, btocm, btomm.
    static const Step kToMetric[9] = {{1, 1}, {100, 1}, {1000, 1}, {1, 10}, {10, 1}, {100, 1}, {1, 100}, {1, 1}, {10, 1}};
    // mtos, mtosn, mtob, cmtos, cmtosn, cmtob, mmtos, mmtosn, mmtob.
    static const Step kFromMetric[9] = {{1, 1}, {10, 1}, {100, 1}, {1, 100}, {1, 10}, {1, 1}, {1, 1000}, {1, 100}, {1, 10}};
    const int family = code & ~0xF;
    const int i = (code & 0xF) - 1;
    if (i < 0 || i > 8 || family < 0x940 || family > 0x970)
        return false;
    const double shaku = family >= 0x960 ? kShaku3 : kShaku;
    const bool toMetric = family == 0x940 || family == 0x960;
    const Step& step = toMetric ? kToMetric[i] : kFromMetric[i];
    r = (toMetric ? v * shaku : v / shaku) * step.mul / step.div;
    return true;
}

} // namespace

double VarC_16::PopArgs(double* args, int count)
{
    for (int i = count - 1; i >= 0; --i)
        args[i] = PopValue();
    return args[0];
}

void VarC_16::ApplyOperator(int code)
{
    const double a = PopValue();
    const double b = PopValue();
    double r = 0;
    switch (code) {
    case L'+': r = b + a; break;
    case L'-': r = b - a; break;
    case L'*': r = b * a; break;
    case L'/': r = Divide(b, a); break;
    case L'^': r = std::pow(b, a); break;
    case L'<': r = b < a; break;
    case L'>': r = b > a; break;
    case 0xC1: r = b <= a; break;
    case 0xC2: r = b >= a; break;
    case L'=': r = b == a; break;
    case 0xC3: r = !(b == a); break;
    case 0xD1: r = b != 0 && a != 0; break;
    case 0xD2: r = b != 0 || a != 0; break;
    default: break;
    }
    PushValue(r);
}

bool VarC_16::ApplyFunction(int code)
{
    const double toRad = m_degrees ? kPi / 180 : 1.0;
    const double fromRad = m_degrees ? 180 / kPi : 1.0;
    double args[3] = {};
    switch (code) {
    case 0x101: PopArgs(args, 2); return PushValue(args[0] > args[1] ? args[0] : args[1]), true;
    case 0x102: PopArgs(args, 2); return PushValue(args[0] < args[1] ? args[0] : args[1]), true;
    case 0xF1: PopArgs(args, 3); return PushValue(args[0] != 0 ? args[1] : args[2]), true;
    case 0x87: PopArgs(args, 2); return PushValue(std::atan2(args[0], args[1]) * fromRad), true;
    case 0x88: PopArgs(args, 2); return PushValue(std::atan2(args[1], args[0]) * fromRad), true;
    default: break;
    }
    double r = 0;
    const bool unit = ConvertUnit(code, 0, r);
    if (!unit && !(code >= 0x81 && code <= 0x86) && code != 0x91 && code != 0x92 && code != 0xA1 &&
        !(code >= 0xB1 && code <= 0xB5))
        return false;
    const double v = PopValue();
    switch (code) {
    case 0x81: r = std::sin(v * toRad); break;
    case 0x82: r = std::cos(v * toRad); break;
    case 0x83: r = std::tan(v * toRad); break;
    case 0x84: r = std::asin(std::clamp(v, -1.0, 1.0)) * fromRad; break;
    case 0x85: r = std::acos(std::clamp(v, -1.0, 1.0)) * fromRad; break;
    case 0x86: r = std::atan(v) * fromRad; break;
    case 0x91: r = v * kPi / 180; break;
    case 0x92: r = v * 180 / kPi; break;
    case 0xA1:
        // The root of 0 is 0; only negative values fail.
        if (v < 0)
            return SetError(L"SQR %f", v), true;
        r = std::sqrt(v);
        break;
    case 0xB1: r = std::fabs(v); break;
    case 0xB2: r = ToInt32(v); break;
    case 0xB3: r = std::ceil(v); break;
    case 0xB4: r = std::floor(v); break;
    case 0xB5: r = Round(v); break;
    default: ConvertUnit(code, v, r); break;
    }
    PushValue(r);
    return true;
}

bool VarC_16::ApplyGeometric(int code)
{
    const int count = GeomFormulaArgCount(code);
    if (count == 0)
        return false;
    double args[8] = {};
    PopArgs(args, std::min(count, 8));
    PushValue(GeomFormulaValue(code, args));
    return true;
}
