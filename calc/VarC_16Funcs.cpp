// What each operator and function of the formula language computes.
#include <algorithm>
#include <cmath>

#include "calc/FormulaOps.h"
#include "calc/GeomFormula.h"
#include "calc/VarC_16.h"

namespace {

constexpr double kShaku = 0.30303;
constexpr double kShaku3 = 0.3;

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
    const double right = PopValue();
    const double left = PopValue();
    double r = 0;
    FormulaBinary(code, left, right, {}, r);
    PushValue(r);
}

bool VarC_16::ApplyFunction(int code)
{
    const int degrees = m_running ? m_runDegrees : m_degrees;
    const AngleScale toRad = degrees ? AngleScale{kFormulaPi, 180} : AngleScale{};
    const AngleScale fromRad = degrees ? AngleScale{180, kFormulaPi} : AngleScale{};
    double args[3] = {};
    double r = 0;
    switch (code) {
    case 0x101: case 0x102: case 0x87: case 0x88:
        PopArgs(args, 2);
        FormulaBinary(code, args[0], args[1], fromRad, r);
        return PushValue(r), true;
    case 0xF1: PopArgs(args, 3); return PushValue(args[0] != 0 ? args[1] : args[2]), true;
    default: break;
    }
    if (!ConvertUnit(code, 0, r) && !FormulaUnary(code, 0, toRad, fromRad, r) && code != 0xA1)
        return false;
    const double v = PopValue();
    if (code == 0xA1) {
        // The root of 0 is 0; only negative values fail.
        if (v < 0)
            return SetError(L"SQR %f", v), true;
        r = std::sqrt(v);
    } else if (!FormulaUnary(code, v, toRad, fromRad, r)) {
        ConvertUnit(code, v, r);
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
