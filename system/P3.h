// Point records of the geometry core: P2, P3, the index records Pi2 and Pi3,
// the plain list records Vector2/Vector3/Vector4, the extents Box2 and Box3,
// tolerant comparisons, angles, exact sines and cosines at special angles and
// the axis and direction codes.
//
// The static helpers of Vector2<T> and Vector3<T> do not depend on T: call
// them as Vector3<double>::Unit(v) or Vector3<float>::IsNearF(a, b).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

// The geometry tolerance: coordinates match when they differ by less.
inline constexpr double kGeomTol = 1e-7;

// Axis codes of a direction.
enum AxisCodes : int {
    AXIS_NONE = 0,
    AXIS_PX = 0x11, AXIS_MX = 0x12,
    AXIS_PY = 0x21, AXIS_MY = 0x22,
    AXIS_PZ = 0x31, AXIS_MZ = 0x32,
    AXIS_IN_XY = 0x81, AXIS_IN_YZ = 0x82, AXIS_IN_XZ = 0x83,
};

// True when a == b or |a - b| < tol.
bool NearlyEqual(double a, double b, double tol = kGeomTol);

// Length of (x, y, z); the squares are summed after scaling when they would
// overflow, so a huge finite vector keeps a finite length.
template <typename T> T Length3(T x, T y, T z)
{
    const T len = std::sqrt(x * x + y * y + z * z);
    if (!std::isinf(len) || std::isinf(x) || std::isinf(y) || std::isinf(z))
        return len;
    const T m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    x /= m;
    y /= m;
    z /= m;
    return m * std::sqrt(x * x + y * y + z * z);
}

template <typename T> struct Vector3;
template <typename T> struct Vector4;

template <typename T> struct Vector2 {
    T x{};
    T y{};

    // Exactly equal, or every coordinate within tol.
    static bool IsNear(const Vector2<double>& a, const Vector2<double>& b, double tol = kGeomTol);
    static Vector2<double> FromFloat(const Vector2<float>& v);
    static Vector2<float> ToFloat(const Vector2<double>& v);
    static Vector2<double> FromVector3(const Vector3<double>& v);
    static Vector2<double> Copy(const Vector2<double>& v) { return v; }
};

template <typename T> struct Vector3 {
    T x{};
    T y{};
    T z{};

    // Exactly equal, or every coordinate within tol.
    static bool IsNear(const Vector3<double>& a, const Vector3<double>& b, double tol = kGeomTol);
    static bool IsNearF(const Vector3<float>& a, const Vector3<float>& b, float tol = float(kGeomTol));
    static float DistanceF(const Vector3<float>& a, const Vector3<float>& b);
    // v divided by its length when that is above 0, else v unchanged.
    static Vector3<double> Unit(const Vector3<double>& v);
    static Vector3<float> UnitF(const Vector3<float>& v);
    static Vector3<double> FromFloat(const Vector3<float>& v);
    static Vector3<float> ToFloat(const Vector3<double>& v);
    static Vector3<double> FromVector4(const Vector4<double>& v);
    static Vector3<double> Copy(const Vector3<double>& v) { return v; }
};

// A weighted control point (w = 1 for a plain point).
template <typename T> struct Vector4 {
    T x{};
    T y{};
    T z{};
    T w{};
};

Vector2<double> Vector2Copy(const Vector2<double>& v);
void Vector2CopyTo(const Vector2<double>& src, Vector2<double>& dst);

class P2 {
public:
    double x = 0;
    double y = 0;

    constexpr P2() = default;
    constexpr P2(double x_, double y_) : x(x_), y(y_) {}

    bool IsEqual(const P2& o) const { return x == o.x && y == o.y; }
    bool IsDifferent(const P2& o) const { return !IsEqual(o); }
    // Every coordinate differs by less than tol.
    bool IsNear(const P2& o, double tol = kGeomTol) const;
    double Distance(const P2& o) const;
    double Length() const;
    P2 Mul(const P2& o) const { return {x * o.x, y * o.y}; }
    P2 Scale(double f) const { return {x * f, y * f}; }

    // atan2 of o - this; straight up or down (dx = 0) gives +-pi/2, -pi/2 also for dy = 0.
    double Angle(const P2& o) const;
    // Angle at this vertex from a to b, 0..2 pi (0 when a equals b).
    double AngleBetween(const P2& a, const P2& b) const;
    // AngleBetween at the origin from (1, 0) to v, 0..2 pi.
    static double AngleFromX(const P2& v);
    // src turned counter-clockwise about this centre by angle (radians),
    // exact at the special angles.
    P2 Rotate(const P2& src, double angle) const;

    // Crossing of the unbounded lines p1-p2 and q1-q2 (false when parallel
    // or, for a line that is one point, when that point is outside the other's box).
    static bool LineCross(const P2& p1, const P2& p2, const P2& q1, const P2& q2, P2* out);
    // Foot of the perpendicular from c onto the line p1-p2.
    static bool PerpFoot(const P2& p1, const P2& p2, const P2& c, P2* out);

    P2 operator+(const P2& o) const { return {x + o.x, y + o.y}; }
    P2 operator-(const P2& o) const { return {x - o.x, y - o.y}; }
    P2 operator*(double f) const { return Scale(f); }
};

class P3 {
public:
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr P3() = default;
    constexpr P3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const P3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const P3& o) const { return !(*this == o); }
    bool IsNear(const P3& o, double tol = kGeomTol) const;
    // Equal, near, or equal when each coordinate pair is written with "%.*e" at digits.
    bool EqualDigits(const P3& o, int digits) const;

    double Distance(const P3& o) const;
    double Length() const;
    // The vector divided by its length; the zero vector when the length is 0.
    P3 Unit() const;
    P3 Mul(const P3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    P3 Scale(double f) const { return {x * f, y * f, z * f}; }
    double Dot(const P3& o) const { return x * o.x + y * o.y + z * o.z; }
    P3 Cross(const P3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Dot product of the unit vectors, clamped to -1..1; 0 when either is zero.
    static double CosAngle(const P3& u, const P3& v);

    int AxisCode() const;
    int DirectionClass() const;

    // "(x,y,z)", each coordinate as DoubleToCStr at precision 15, right-aligned
    // in width characters (left-aligned for a negative width).
    static std::wstring ToText(const P3& p, int width);

    P3 operator+(const P3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    P3 operator-(const P3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    P3 operator-() const { return {-x, -y, -z}; }
    P3 operator*(double f) const { return Scale(f); }
};

// The two vertex indices of an edge.
class Pi2 {
public:
    int a = 0;
    int b = 0;

    constexpr Pi2() = default;
    constexpr Pi2(int a_, int b_) : a(a_), b(b_) {}
    bool operator==(const Pi2&) const = default;
};

// Vertex, normal and texture-coordinate index of a face corner (-1: none).
class Pi3 {
public:
    int v = 0;
    int n = 0;
    int t = 0;

    constexpr Pi3() = default;
    constexpr Pi3(int v_, int n_, int t_) : v(v_), n(n_), t(t_) {}
    bool operator==(const Pi3&) const = default;
};

// A 2D extent or rectangle.
struct Box2 {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    // Each corner moved to c + (corner - c) * f.
    void ScaleAbout(double f, const P2& c);
    // False only when the boxes are apart on some axis by more than 1e-7; touching counts.
    static bool Overlaps(const Box2& a, const Box2& b);
};

// A 3D extent; the zeroed box stands for an empty point set.
struct Box3 {
    P3 min;
    P3 max;

    void ScaleAbout(double f, const P3& c);
    // Extent of n points; the zeroed box when n <= 0.
    static Box3 OfPoints(const P3* points, int n);
    static Box3 Union(const Box3& a, const Box3& b);
};

// Exact sines and cosines: where the angle is special, *sine and *cosine
// (either may be null) are overwritten with the exact values; elsewhere they
// keep what the caller computed. All return true.
bool ExactSinCosRad(double angle, double* sine, double* cosine);
bool ExactSinCosDeg(double degrees, double* sine, double* cosine);
// Whole degrees, reduced by the remainder of division by 360.
bool ExactSinCosWhole(int degrees, double* sine, double* cosine);

int AxisCodeD(const Vector3<double>& v);
int AxisCodeF(const Vector3<float>& v);
int DirectionClassD(const Vector3<double>& v);
int DirectionClassF(const Vector3<float>& v);

// Signed turn in -pi..pi from segment s1 to segment s2 (start, end each);
// positive for a counter-clockwise turn.
double TurnAngle2D(const P2 (&s1)[2], const P2 (&s2)[2]);

// True when p is near a corner of rect or lies inside it within 1e-7.
bool InRect2D(const Vector2<double>& p, const Box2& rect);

// Sum of (p[i] - p[0]) x (p[i+1] - p[0]): twice the vector area, not normalised.
P3 PolygonNormalP3(const P3* points, int n);

// PolygonNormalP3 taken corner by corner, with the same terms in the same
// order, for a caller that has no list of the corners.
class FanNormal {
public:
    void Add(const P3& p)
    {
        if (m_count++ == 0)
            m_first = p;
        else
            m_sum = m_sum + (m_last - m_first).Cross(p - m_first);
        m_last = p;
    }
    const P3& Sum() const { return m_sum; }

private:
    P3 m_first, m_last, m_sum;
    int m_count = 0;
};
