/*
 * Evaluates one operator or plain function of a formula, picked by its numeric code in a switch. A
 * known code writes r and returns true; any other returns false and leaves r as it was. Truth
 * values are the doubles 1 and 0, and angles pass through the scales the caller hands in, so the
 * same switch serves degrees and radians.
 */
#include "calc/FormulaOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/IntCast.h"

namespace {

double Divide(double left, double right)
{
    if (right != 0.0)
        return left / right;
    // A zero of either sign gets here: 5 / 0 gives 1e13 and -5 / 0 gives -1e13, while a left side
    // this small counts as 0 / 0.
    if (std::fabs(left) < 1e-30)
        return 0.0;
    return left > 0 ? 1e13 : -1e13;
}

// Outside the 32-bit range (or not a number) INT_MIN, as the x86 conversion
// gives.
double ToInt32(double v)
{
    return double(TruncToInt32(v));
}

double Round(double v)
{
    // fmod keeps the sign of v, so a negative v has f <= 0 and takes the last return: 2.5 gives
    // 3.5 - 0.5 = 3, but -2.7 gives -2.7 + 0.7 = -2.
    const double f = std::fmod(v, 1.0);
    if (f >= 0.5)
        return (v + 1.0) - std::fmod(v + 1.0, 1.0);
    return v - f;
}

double Bool(bool b)
{
    return b ? 1.0 : 0.0;
}

} // namespace

bool FormulaBinary(int code, double a, double b, AngleScale fromRad, double& r)
{
    switch (code) {
    case 42: r = a * b; return true;
    case 43: r = a + b; return true;
    case 45: r = a - b; return true;
    case 47: r = Divide(a, b); return true;
    case 94: r = std::pow(a, b); return true;
    case 60: r = Bool(a < b); return true;
    case 62: r = Bool(a > b); return true;
    case 61: r = Bool(a == b); return true;
    case 0xC1: r = Bool(a <= b); return true;
    case 0xC2: r = Bool(a >= b); return true;
    case 0xC3: r = Bool(!(a == b)); return true;
    case 0xD1: r = Bool(a != 0.0 && b != 0.0); return true;
    case 0xD2: r = Bool(a != 0.0 || b != 0.0); return true;
    case 0x87: r = fromRad(std::atan2(a, b)); return true;
    case 0x88: r = fromRad(std::atan2(b, a)); return true;
    case 0x101: r = a > b ? a : b; return true;
    case 0x102: r = a < b ? a : b; return true;
    default: return false;
    }
}

bool FormulaUnary(int code, double v, AngleScale toRad, AngleScale fromRad, double& r)
{
    switch (code) {
    case 0x81: r = std::sin(toRad(v)); return true;
    case 0x82: r = std::cos(toRad(v)); return true;
    case 0x83: r = std::tan(toRad(v)); return true;
    // Rounding can leave a ratio just past 1, where asin would give NaN; the clamp makes 1.0000001
    // a right angle.
    case 0x84: r = fromRad(std::asin(std::clamp(v, -1.0, 1.0))); return true;
    case 0x85: r = fromRad(std::acos(std::clamp(v, -1.0, 1.0))); return true;
    case 0x86: r = fromRad(std::atan(v)); return true;
    case 0x91: r = v * kFormulaPi / 180.0; return true;
    case 0x92: r = v * 180.0 / kFormulaPi; return true;
    case 0xB1: r = std::fabs(v); return true;
    case 0xB2: r = ToInt32(v); return true;
    case 0xB3: r = std::ceil(v); return true;
    case 0xB4: r = std::floor(v); return true;
    case 0xB5: r = Round(v); return true;
    default: return false;
    }
}
