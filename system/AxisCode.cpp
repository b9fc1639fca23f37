// Exact sines and cosines at multiples of 30 degrees, axis codes and
// direction classes.
#include <cmath>
#include <initializer_list>

#include "system/AxisCode.h"
#include "system/P3.h"

namespace {

// Exact values at k * 30 degrees, k = -12 .. 12; a NaN marks a value that is
// left as the caller computed it.
struct SpecialAngle {
    double sine;
    double cosine;
};

// NaN compares unequal even to itself, so Apply has to test for it with std::isnan.
constexpr double kKeep = NAN;

constexpr SpecialAngle SpecialAt(int k)
{
    // Adding 12 first keeps the remainder non-negative for k down to -12: k = -3 (-90 degrees)
    // gives 9, so sine -1 and cosine 0.
    switch ((k + 12) % 12) {
    case 0: return {0, 1};
    case 6: return {0, -1};
    case 3: return {1, 0};
    case 9: return {-1, 0};
    // The cosine here is plus or minus half the root of 3, which no double holds exactly, so only
    // the sine is replaced.
    case 1: case 5: return {0.5, kKeep};
    case 7: case 11: return {-0.5, kKeep};
    case 2: case 10: return {kKeep, 0.5};
    default: return {kKeep, -0.5}; // 4, 8
    }
}

// Either pointer may be null when the caller wants just one of the two values.
void Apply(const SpecialAngle& a, double* sine, double* cosine)
{
    if (sine && !std::isnan(a.sine))
        *sine = a.sine;
    if (cosine && !std::isnan(a.cosine))
        *cosine = a.cosine;
}

// k * pi / 6 written as the reduced fraction num * pi / den, as the double
// constants pi/2, 5 pi/6, 2 pi ... are written.
double RadiansOf(int k)
{
    // For k = 4 the factor 2 turns 4/6 into 2/3, giving 2 * pi / 3. The reduction matters because
    // ExactSinCosRad compares with ==, and an unreduced fraction could round to a different last
    // bit.
    int num = k, den = 6;
    for (int g : {2, 3})
        while (num % g == 0 && den % g == 0) {
            num /= g;
            den /= g;
        }
    return num * M_PI / den;
}

} // namespace

bool ExactSinCosRad(double angle, double* sine, double* cosine)
{
    // An angle that equals none of the 25 constants leaves both outputs as the caller set them.
    for (int k = -12; k <= 12; ++k)
        if (angle == RadiansOf(k)) {
            Apply(SpecialAt(k), sine, cosine);
            break;
        }
    return true;
}

bool ExactSinCosDeg(double degrees, double* sine, double* cosine)
{
    const double k = std::round(degrees / 30);
    // The range test comes before the cast to int, so huge values and NaN never reach it. 390
    // degrees gives k = 13 and is left alone.
    if (std::fabs(k) <= 12 && k * 30 == degrees)
        Apply(SpecialAt(int(k)), sine, cosine);
    return true;
}

bool ExactSinCosWhole(int degrees, double* sine, double* cosine)
{
    // The remainder keeps the sign and lies within -359 .. 359, so any number of turns is
    // accepted: -450 becomes -90 and k = -3.
    const int r = degrees % 360;
    if (r % 30 == 0)
        Apply(SpecialAt(r / 30), sine, cosine);
    return true;
}

namespace {

template <typename T> struct Dir {
    T x, y, z;
};

template <typename T> bool NearVec(const Dir<T>& a, const Dir<T>& b, T tol)
{
    // Each component is compared on its own with a strict limit; a NaN component makes the answer
    // false.
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

template <typename T> const Dir<T>* ReferenceDirections()
{
    // Built once on first use.
    static const Dir<T> table[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    return table;
}

template <typename T> bool IsZeroDir(const Dir<T>& v)
{
    return NearVec(v, Dir<T>{0, 0, 0}, T(kGeomTol));
}

// Callers first turn away near-zero and non-finite vectors, whose length is no usable divisor.
template <typename T> Dir<T> UnitDir(const Dir<T>& v)
{
    const T len = Length3(v.x, v.y, v.z);
    return {v.x / len, v.y / len, v.z / len};
}

template <typename T> bool IsFiniteDir(const Dir<T>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The axis code of the unit vector of a direction.
template <typename T> int AxisCodeOfUnit(const Dir<T>& u)
{
    const T tol = T(kGeomTol);
    // Runs parallel to the table in ReferenceDirections; a change of order in one needs the same
    // change in the other.
    static constexpr int codes[6] = {AXIS_PX, AXIS_MX, AXIS_PY, AXIS_MY, AXIS_PZ, AXIS_MZ};
    const Dir<T>* ref = ReferenceDirections<T>();
    // Whole axes are tried before planes, since a vector along an axis also has components near
    // zero: (0, 0, 1) would otherwise be answered as AXIS_IN_YZ.
    for (int i = 0; i < 6; ++i)
        if (NearVec(u, ref[i], tol))
            return codes[i];
    if (std::fabs(u.x) < tol)
        return AXIS_IN_YZ;
    if (std::fabs(u.y) < tol)
        return AXIS_IN_XZ;
    if (std::fabs(u.z) < tol)
        return AXIS_IN_XY;
    return AXIS_NONE;
}

// A non-finite vector has no direction: code 0, class -1.
template <typename T> int AxisCodeOf(const Dir<T>& v)
{
    if (IsZeroDir(v) || !IsFiniteDir(v))
        return AXIS_NONE;
    return AxisCodeOfUnit(UnitDir(v));
}

// 1 for positive, 2 for negative, 0 for neither.
template <typename T> int SignDigit(T v)
{
    return v > 0 ? 1 : (v < 0 ? 2 : 0);
}

// The direction class of the unit vector of a direction, with its axis code.
template <typename T> int DirectionClassOfUnit(const Dir<T>& u, int code)
{
    // An axis code is its own class. The comparison relies on the axis codes being numbered below
    // AXIS_IN_XY and the plane codes not.
    if (code != AXIS_NONE && code < AXIS_IN_XY)
        return code;
    int plane = 0, s1 = 0, s2 = 0;
    if (code == AXIS_IN_YZ)
        plane = 2, s1 = SignDigit(u.y), s2 = SignDigit(u.z);
    else if (code == AXIS_IN_XZ)
        plane = 3, s1 = SignDigit(u.x), s2 = SignDigit(u.z);
    else if (code == AXIS_IN_XY)
        plane = 1, s1 = SignDigit(u.x), s2 = SignDigit(u.y);
    // One hex digit each for the plane and the two signs: (0.6, -0.8, 0) lies in XY with signs 1
    // and 2, giving 0x8112.
    if (plane && s1 && s2)
        return 0x8000 + plane * 0x100 + s1 * 0x10 + s2;
    // Outside the axes and planes all three signs go into the class: negative x with positive y
    // and z gives 0xF211.
    const int sx = SignDigit(u.x), sy = SignDigit(u.y), sz = SignDigit(u.z);
    if (sx && sy && sz)
        return 0xF000 + sx * 0x100 + sy * 0x10 + sz;
    return -1;
}

template <typename T> AxisCodeAndClass CodeAndClassOf(const Dir<T>& v)
{
    // The zero test comes first, so class 0 stands for a near-zero vector and -1 is left for one
    // without a usable direction.
    if (IsZeroDir(v))
        return {AXIS_NONE, 0};
    if (!IsFiniteDir(v))
        return {AXIS_NONE, -1};
    const Dir<T> u = UnitDir(v);
    const int code = AxisCodeOfUnit(u);
    return {code, DirectionClassOfUnit(u, code)};
}

template <typename T> int DirectionClassOf(const Dir<T>& v) { return CodeAndClassOf(v).directionClass; }

// Takes the component type from v.x, so float vectors are worked out and compared in float, double
// ones in double.
template <typename V> auto AsDir(const V& v)
{
    return Dir<decltype(v.x)>{v.x, v.y, v.z};
}

} // namespace

int P3::AxisCode() const { return AxisCodeOf(AsDir(*this)); }
int P3::DirectionClass() const { return DirectionClassOf(AsDir(*this)); }
int AxisCodeD(const Vector3<double>& v) { return AxisCodeOf(AsDir(v)); }
int AxisCodeF(const Vector3<float>& v) { return AxisCodeOf(AsDir(v)); }
int DirectionClassD(const Vector3<double>& v) { return DirectionClassOf(AsDir(v)); }
int DirectionClassF(const Vector3<float>& v) { return DirectionClassOf(AsDir(v)); }
AxisCodeAndClass AxisCodeAndClassD(const Vector3<double>& v) { return CodeAndClassOf(AsDir(v)); }
