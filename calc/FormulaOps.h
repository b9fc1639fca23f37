// What the operators and the plain functions of the formula language compute,
// shared by both calculators: division by zero gives 0 or +/-1e13, int cuts
// to 32 bits (INT_MIN outside), round takes positive halves up and cuts
// negative values toward zero.
#pragma once

constexpr double kFormulaPi = 3.141592653589793;

// An angle conversion computed as v * mul / div, in this order: the first
// calculator converts degrees as v * pi / 180, the second multiplies by the
// quotient pi / 180 (div 1), which differs in the last bits. The default
// leaves v as it is.
struct AngleScale {
    double mul = 1.0;
    double div = 1.0;
    double operator()(double v) const { return v * mul / div; }
};

// The two-argument operators ("*", "+", "-", "/", "^", comparisons, "&&",
// "||"), max, min and the two-argument arc tangents, with left and right in
// formula order; fromRad scales the arc tangents' results. False for any
// other code.
bool FormulaBinary(int code, double left, double right, AngleScale fromRad, double& result);
// The one-argument functions except the square root: trigonometry (toRad
// scales the argument of sin, cos and tan, fromRad the results of the arc
// functions), rad, deg, abs, int, ceil, floor and round. False for any other
// code.
bool FormulaUnary(int code, double v, AngleScale toRad, AngleScale fromRad, double& result);
