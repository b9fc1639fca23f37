#pragma once

#include <array>
#include <memory>

#include "system/P3.h"

// A matrix of doubles with an owned row-major block. Points are row vectors:
// (x, y, z, 1) x matrix, so translation sits in row 3 and A x B applies A first.
// The block never exceeds 100,000,000 bytes; a refused size leaves the matrix empty.
class MatrixD {
public:
    static constexpr long long kMaxBytes = 100000000;

    MatrixD() = default;
    // Identity when square, zeros otherwise; empty when a count is not positive
    // or the block would pass the size limit.
    MatrixD(int rows, int columns);
    MatrixD(MatrixD&& other) noexcept;
    MatrixD& operator=(MatrixD&& other) noexcept;
    MatrixD(const MatrixD&) = delete;
    MatrixD& operator=(const MatrixD&) = delete;
    ~MatrixD() = default;

    // True when rows x columns x 8 bytes is within the limit (both positive).
    static bool SizeAllowed(long long rows, long long columns);

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    bool IsEmpty() const { return m_rows == 0; }
    const double* Values() const { return m_values.get(); }

    // n x 4 rows (x, y, z, 1); empty when n <= 0 or past the size limit.
    static MatrixD MatrixD_Points(int n, const P3* points);

    // Makes the matrix empty (0 x 0, no block).
    void Clear();
    // False (matrix unchanged) when the size is refused; else a fresh block,
    // identity when square, zeros otherwise.
    bool Alloc(int rows, int columns);

    bool Get(int row, int column, double& value) const;
    // The value, or 0 outside the matrix.
    double Value(int row, int column) const;
    bool Set(int row, int column, double value);
    bool SetIdentity();
    bool Zero();

    // Copies other's values; an empty matrix first takes other's size.
    // False for self-copy or differing sizes.
    bool Copy(const MatrixD& other);
    // out = this x other; out must already be rows x other.columns.
    bool MulInto(const MatrixD& other, MatrixD& out) const;
    // this = this x other; needs other square with this.columns rows.
    bool Multiply(const MatrixD& other);
    // A new matrix this x other; empty when the shapes do not chain.
    MatrixD Product(const MatrixD& other) const;

    // Gauss-Jordan with partial pivoting into out (square, at least this size).
    // False and out unchanged when the matrix is empty, not square or singular.
    bool InvertInto(MatrixD& out) const;
    bool Invert();

    // 4 x 4 diagonal with -1 for each axis whose flag is exactly 1.
    bool SetMirror(int flagX, int flagY, int flagZ);
    // 4 x 4 rotation (radians) that turns a row point about X, then Y, then Z,
    // each counter-clockwise seen from the positive end; exact at special angles.
    bool SetRotation(double ax, double ay, double az);

    // The row (x, y, z, 1) times this 4 x 4 matrix, first three columns.
    P3 TransformRow(const P3& p) const;

private:
    double& At(int r, int c) { return m_values[static_cast<size_t>(r) * m_columns + c]; }
    double At(int r, int c) const { return m_values[static_cast<size_t>(r) * m_columns + c]; }
    bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < m_rows && c < m_columns; }
    void FillStart();

    int m_rows = 0;
    int m_columns = 0;
    std::unique_ptr<double[]> m_values;
};

// Turns n points in place by MatrixD::SetRotation of the angles (radians),
// point by point, so any count works. False for n < 1.
bool RotateP3Array(P3* points, int n, const P3& angles);

// The plane frame: 16 doubles row-major, rows (s, -s.e), (u, -u.e), (f, -f.e),
// (0, 0, 0, 1), applied to column points (x, y, z, 1). f runs from t to e;
// up becomes (0, 1, 0) when e lies on the Z axis.
std::array<double, 16> PlaneFrame(P3 e, const P3& t, P3 up);
