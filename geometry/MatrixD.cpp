/*
 * Dense matrix arithmetic on one heap block, with builders for rotations and mirrors and two free
 * functions that turn points and build a frame. New blocks come from Alloc, which checks the
 * limit, swaps the block in and has FillStart set the starting values. Products and inverses are
 * worked out in scratch storage and written to the target only at the end, so the target may also
 * be an operand.
 */
#include "geometry/MatrixD.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

MatrixD::MatrixD(int rows, int columns)
{
    Alloc(rows, columns);
}

// The source's counts drop to 0 together with its block; if they stayed, IsEmpty would deny that
// the block is gone and At would index a null pointer.
MatrixD::MatrixD(MatrixD&& other) noexcept
    : m_rows(std::exchange(other.m_rows, 0)),
      m_columns(std::exchange(other.m_columns, 0)),
      m_values(std::move(other.m_values))
{
}

MatrixD& MatrixD::operator=(MatrixD&& other) noexcept
{
    if (this != &other) {
        m_rows = std::exchange(other.m_rows, 0);
        m_columns = std::exchange(other.m_columns, 0);
        m_values = std::move(other.m_values);
    }
    return *this;
}

bool MatrixD::SizeAllowed(long long rows, long long columns)
{
    // With 4 columns, 100,000,000 / 8 / 4 admits up to 3,125,000 rows. Rounding down in the
    // division cannot let an oversized block through.
    if (rows <= 0 || columns <= 0)
        return false;
    // Divide instead of multiplying so that no product can overflow.
    return rows <= kMaxBytes / 8 / columns;
}

void MatrixD::Clear()
{
    m_rows = 0;
    m_columns = 0;
    m_values.reset();
}

void MatrixD::FillStart()
{
    std::fill_n(m_values.get(), static_cast<size_t>(m_rows) * m_columns, 0.0);
    if (m_rows == m_columns)
        for (int i = 0; i < m_rows; ++i)
            At(i, i) = 1.0;
}

MatrixD MatrixD::MatrixD_Points(int n, const P3* points)
{
    MatrixD m;
    if (n <= 0 || !points || !m.Alloc(n, 4))
        return m;
    for (int i = 0; i < n; ++i) {
        m.At(i, 0) = points[i].x;
        m.At(i, 1) = points[i].y;
        m.At(i, 2) = points[i].z;
        m.At(i, 3) = 1.0;
    }
    return m;
}

bool MatrixD::Alloc(int rows, int columns)
{
    if (!SizeAllowed(rows, columns))
        return false;
    // The new block is obtained before the old one is released, so a failed allocation, reported
    // as null by nothrow, leaves the matrix intact.
    std::unique_ptr<double[]> block(new (std::nothrow) double[static_cast<size_t>(rows) * columns]);
    if (!block)
        return false;
    m_values = std::move(block);
    m_rows = rows;
    m_columns = columns;
    FillStart();
    return true;
}

bool MatrixD::Get(int row, int column, double& value) const
{
    if (!Inside(row, column))
        return false;
    value = At(row, column);
    return true;
}

double MatrixD::Value(int row, int column) const
{
    return Inside(row, column) ? At(row, column) : 0.0;
}

bool MatrixD::Set(int row, int column, double value)
{
    if (!Inside(row, column))
        return false;
    At(row, column) = value;
    return true;
}

bool MatrixD::SetIdentity()
{
    if (IsEmpty() || m_rows != m_columns)
        return false;
    FillStart();
    return true;
}

bool MatrixD::Zero()
{
    // On an empty matrix the count is 0, so the null block is not touched and the answer is still
    // true.
    std::fill_n(m_values.get(), static_cast<size_t>(m_rows) * m_columns, 0.0);
    return true;
}

bool MatrixD::Copy(const MatrixD& other)
{
    if (&other == this)
        return false;
    // Only an empty matrix adopts a size. Two empty matrices pass both tests, copy nothing and
    // give true.
    if (IsEmpty() && !other.IsEmpty() && !Alloc(other.m_rows, other.m_columns))
        return false;
    if (m_rows != other.m_rows || m_columns != other.m_columns)
        return false;
    std::copy_n(other.m_values.get(), static_cast<size_t>(m_rows) * m_columns, m_values.get());
    return true;
}

bool MatrixD::MulInto(const MatrixD& other, MatrixD& out) const
{
    if (IsEmpty() || m_columns != other.m_rows)
        return false;
    if (out.m_rows != m_rows || out.m_columns != other.m_columns)
        return false;
    // Computed apart from out so that out may be this matrix or other.
    std::vector<double> result(static_cast<size_t>(m_rows) * other.m_columns);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < other.m_columns; ++j) {
            double sum = 0.0;
            for (int k = 0; k < m_columns; ++k)
                sum += At(i, k) * other.At(k, j);
            result[static_cast<size_t>(i) * other.m_columns + j] = sum;
        }
    std::copy(result.begin(), result.end(), out.m_values.get());
    return true;
}

bool MatrixD::Multiply(const MatrixD& other)
{
    // A square other keeps the product in this matrix's own shape, which is what lets the result
    // be written back here. Two empty matrices get past this test but are refused by MulInto.
    if (m_columns != other.m_rows || other.m_columns != m_columns)
        return false;
    return MulInto(other, *this);
}

MatrixD MatrixD::Product(const MatrixD& other) const
{
    MatrixD result;
    if (IsEmpty() || m_columns != other.m_rows || !result.Alloc(m_rows, other.m_columns))
        return result;
    if (!MulInto(other, result))
        result.Clear();
    return result;
}

// A larger out receives the inverse in its top left n x n cells and keeps its other values. For
// rows (0, 2) and (4, 0), column 0 takes pivot 4 from row 1, the rows swap, and division by 4 and
// then 2 leaves the inverse (0, 0.25), (0.5, 0).
bool MatrixD::InvertInto(MatrixD& out) const
{
    const int n = m_rows;
    if (IsEmpty() || n != m_columns || out.m_rows != out.m_columns || out.m_rows < n)
        return false;
    // Augmented elimination [A | I] -> [I | inverse] with the largest pivot of each column.
    const int w = 2 * n;
    std::vector<double> a(static_cast<size_t>(n) * w, 0.0);
    auto cell = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * w + c]; };
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            cell(r, c) = At(r, c);
        cell(r, n + r) = 1.0;
    }
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(cell(r, i)) > std::fabs(cell(best, i)))
                best = r;
        const double g = cell(best, i);
        // The largest candidate being 0 means that the column has no pivot left, so the matrix is
        // singular. Only an exact 0 counts; there is no tolerance.
        if (g == 0.0 || !std::isfinite(g))
            return false;
        if (best != i)
            for (int c = 0; c < w; ++c)
                std::swap(cell(i, c), cell(best, c));
        for (int c = 0; c < w; ++c)
            cell(i, c) /= g;
        for (int r = 0; r < n; ++r) {
            // h must be a copy, because the loop below overwrites cell(r, i) at c = i while later
            // columns still need the old factor.
            const double h = cell(r, i);
            if (r == i || h == 0.0)
                continue;
            for (int c = 0; c < w; ++c)
                cell(r, c) -= cell(i, c) * h;
        }
    }
    // Overflow or NaN can arise even with usable pivots, so the whole result is checked before the
    // first write to out.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (!std::isfinite(cell(r, n + c)))
                return false;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out.At(r, c) = cell(r, n + c);
    return true;
}

bool MatrixD::Invert()
{
    if (IsEmpty() || m_rows != m_columns)
        return false;
    MatrixD inverse(m_rows, m_columns);
    if (inverse.IsEmpty() || !InvertInto(inverse))
        return false;
    *this = std::move(inverse);
    return true;
}

bool MatrixD::SetMirror(int flagX, int flagY, int flagZ)
{
    if (!Alloc(4, 4))
        return false;
    At(0, 0) = flagX == 1 ? -1.0 : 1.0;
    At(1, 1) = flagY == 1 ? -1.0 : 1.0;
    At(2, 2) = flagZ == 1 ? -1.0 : 1.0;
    return true;
}

bool MatrixD::SetRotation(double ax, double ay, double az)
{
    if (!Alloc(4, 4))
        return false;
    // Indices of (c, s, -s, c) in the rotation about each axis.
    static const int cells[3][4][2] = {
        {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    };
    const double angles[3] = {ax, ay, az};
    // Each axis matrix is multiplied on the right of the identity left by Alloc, giving X x Y x Z,
    // so a row point meets X first. With az at a quarter turn, c = 0 and s = 1 at (0, 1), which
    // takes (1, 0, 0) to (0, 1, 0).
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0)
            continue;
        double s = std::sin(angles[axis]);
        double c = std::cos(angles[axis]);
        ExactSinCosRad(angles[axis], &s, &c);
        MatrixD r(4, 4);
        if (r.IsEmpty())
            return false;
        const int (*k)[2] = cells[axis];
        r.At(k[0][0], k[0][1]) = c;
        r.At(k[1][0], k[1][1]) = s;
        r.At(k[2][0], k[2][1]) = -s;
        r.At(k[3][0], k[3][1]) = c;
        Multiply(r);
    }
    return true;
}

// Cells are read through Value, so those a smaller matrix lacks count as 0. The fourth column is
// not used and nothing is divided by it.
P3 MatrixD::TransformRow(const P3& p) const
{
    const double row[4] = {p.x, p.y, p.z, 1.0};
    double out[3];
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += row[k] * Value(k, j);
        out[j] = sum;
    }
    return P3(out[0], out[1], out[2]);
}

bool RotateP3Array(P3* points, int n, const P3& angles)
{
    if (n < 1 || !points)
        return false;
    // Returning early keeps the points exactly as they were and saves building a matrix.
    if (angles.x == 0 && angles.y == 0 && angles.z == 0)
        return true;
    MatrixD r;
    if (!r.SetRotation(angles.x, angles.y, angles.z))
        return false;
    for (int i = 0; i < n; ++i)
        points[i] = r.TransformRow(points[i]);
    return true;
}

std::array<double, 16> PlaneFrame(P3 e, const P3& t, P3 up)
{
    // With e on t the direction f would have no length, so e is nudged along Z. The shifted e also
    // enters the last column.
    if (e.IsNear(t, 1e-7))
        e.z += 1e-5;
    if (std::fabs(e.x) < 1e-7 && std::fabs(e.y) < 1e-7)
        up = P3(0, 1, 0);
    // A zero vector is returned unchanged to avoid dividing by 0, so an up parallel to f gives
    // zero s and u.
    auto unit = [](const P3& v) {
        const double len = v.Length();
        return len > 0 ? P3(v.x / len, v.y / len, v.z / len) : v;
    };
    // For e = (0, 0, 5) and t at the origin, f = (0, 0, 1), s = (1, 0, 0) and u = (0, 1, 0). The
    // last column becomes 0, 0, -5, which moves e to the origin.
    const P3 f = unit(e - t);
    const P3 s = unit(up.Cross(f));
    const P3 u = unit(f.Cross(s));
    return {s.x, s.y, s.z, -s.Dot(e), u.x, u.y, u.z, -u.Dot(e),
            f.x, f.y, f.z, -f.Dot(e), 0, 0, 0, 1};
}
