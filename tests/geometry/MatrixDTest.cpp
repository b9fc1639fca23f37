/*
 * Checks a matrix of doubles: its size limit, element access, products, inversion, mirroring and
 * rotation, and the plane frame built beside it. Points are rows, so in A x B the left matrix acts
 * first and a move sits in the last row. What cannot be done yields false or an empty matrix, and
 * the tests check that existing contents survive such a refusal. PlaneFrame differs: it returns 16
 * numbers with the move at the end of each row.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/MatrixD.h"

namespace {

MatrixD FromRows(int rows, int columns, std::initializer_list<double> values)
{
    MatrixD m(rows, columns);
    int i = 0;
    for (double v : values) {
        // Values fill row by row: with three columns, value 4 goes to row 1, column 1. The column
        // count must not be 0.
        m.Set(i / columns, i % columns, v);
        ++i;
    }
    return m;
}

void ExpectIdentity(const MatrixD& m, double tol)
{
    for (int r = 0; r < m.Rows(); ++r)
        for (int c = 0; c < m.Columns(); ++c)
            EXPECT_NEAR(r == c ? 1.0 : 0.0, m.Value(r, c), tol) << r << "," << c;
}

TEST(MatrixD, SizeLimitAndStartValues)
{
    // The limit is 100,000,000 bytes, itself allowed. At 8 bytes each that is 12,500,000 elements,
    // so one more is refused.
    const struct {
        int rows, columns;
        bool allocated;
    } cases[] = {
        {3500, 3500, true},     // 98,000,000 bytes
        {3600, 3500, false},    // 100,800,000 bytes
        {0, 5, false},
        {-1, 4, false},
        {2147483647, 2147483647, false},  // product would overflow
        {12500000, 1, true},
        {12500001, 1, false},
    };
    for (const auto& c : cases) {
        MatrixD m(c.rows, c.columns);
        EXPECT_EQ(c.allocated, !m.IsEmpty()) << c.rows << "x" << c.columns;
        if (!c.allocated) {
            // A refused size leaves a 0 x 0 matrix, not the numbers asked for.
            EXPECT_EQ(0, m.Rows() + m.Columns());
        }
    }
    // A square matrix starts as the identity, any other shape as zeros. Tests below rely on this
    // when they set only a single element.
    ExpectIdentity(MatrixD(3, 3), 0);
    MatrixD zeros(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(0.0, zeros.Value(r, c));

    MatrixD keep(2, 2);
    // Refusing a new size keeps the old matrix.
    EXPECT_FALSE(keep.Alloc(3600, 3500));
    EXPECT_EQ(2, keep.Rows());
}

TEST(MatrixD, AccessOutsideAndCopyRules)
{
    MatrixD m(4, 4);
    double v = 7;
    // A failed Get leaves its output alone, while Value answers 0 for a place outside.
    EXPECT_FALSE(m.Get(4, 0, v));
    EXPECT_EQ(7, v);
    EXPECT_EQ(0.0, m.Value(-1, 0));
    EXPECT_FALSE(m.Set(0, 4, 1));
    m.Set(3, 0, 5);

    MatrixD empty;
    // An empty matrix takes on the size of its source. One that is too small refuses and stays as
    // it was, and copying onto itself is refused too.
    EXPECT_TRUE(empty.Copy(m));
    EXPECT_EQ(5, empty.Value(3, 0));

    MatrixD small(3, 3);
    EXPECT_FALSE(small.Copy(m));
    ExpectIdentity(small, 0);
    EXPECT_FALSE(m.Copy(m));

    EXPECT_FALSE(MatrixD(2, 3).SetIdentity());
    EXPECT_FALSE(MatrixD().SetIdentity());
}

TEST(MatrixD, MultiplyShapesAndOrder)
{
    MatrixD points(5, 4);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            points.Set(r, c, c == 3 ? 1 : r + c);
    MatrixD translate(4, 4);
    translate.Set(3, 0, 10);
    EXPECT_TRUE(points.Multiply(translate));
    EXPECT_EQ(5, points.Rows());
    EXPECT_EQ(4, points.Columns());
    EXPECT_EQ(14, points.Value(4, 0));
    EXPECT_EQ(5, points.Value(4, 1));

    MatrixD square(4, 4);
    square.Set(0, 1, 2);
    // Four columns do not match three rows, and the refusal must leave the left matrix intact.
    EXPECT_FALSE(square.Multiply(MatrixD(3, 4)));
    EXPECT_EQ(2, square.Value(0, 1));
    EXPECT_FALSE(square.Multiply(MatrixD(4, 3)));  // would change the shape

    // A x B applies A first: scale then translate.
    MatrixD scale = FromRows(2, 2, {2, 0, 0, 1});
    MatrixD shear = FromRows(2, 2, {1, 1, 0, 1});
    MatrixD ab = scale.Product(shear);
    EXPECT_EQ(2, ab.Value(0, 0));
    // This element shows the order: shear before scale would give 1 here.
    EXPECT_EQ(2, ab.Value(0, 1));
    EXPECT_EQ(1, ab.Value(1, 1));

    MatrixD wide = FromRows(1, 2, {1, 2}).Product(FromRows(2, 3, {1, 0, 1, 0, 1, 1}));
    ASSERT_EQ(3, wide.Columns());
    // Row times third column: 1 * 1 + 2 * 1 = 3.
    EXPECT_EQ(3, wide.Value(0, 2));
    EXPECT_TRUE(MatrixD(2, 2).Product(MatrixD(3, 3)).IsEmpty());
}

TEST(MatrixD, InvertNeedsPivotingAndRefusesSingular)
{
    // A quarter turn about Z has a zero in the first pivot.
    MatrixD turn = FromRows(4, 4, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    MatrixD copy;
    copy.Copy(turn);
    ASSERT_TRUE(copy.Invert());
    ExpectIdentity(turn.Product(copy), 1e-12);
    // The inverse of a turn is its transpose, so this element is the -1 from row 1, column 0 of
    // the turn.
    EXPECT_EQ(-1, copy.Value(0, 1));

    // The second row is twice the first, so no inverse exists.
    MatrixD singular = FromRows(3, 3, {1, 2, 3, 2, 4, 6, 0, 0, 1});
    MatrixD out(3, 3);
    out.Set(0, 0, 9);
    EXPECT_FALSE(singular.InvertInto(out));
    EXPECT_EQ(9, out.Value(0, 0));
    EXPECT_FALSE(singular.Invert());
    // Inverting in place must not leave a half-reduced matrix behind when it fails.
    EXPECT_EQ(2, singular.Value(0, 1));

    MatrixD zero(2, 2);
    // Needed because a new square matrix is the identity, which does have an inverse.
    zero.Zero();
    EXPECT_FALSE(zero.Invert());
    EXPECT_FALSE(MatrixD(2, 3).Invert());
    MatrixD tooSmall(2, 2);
    EXPECT_FALSE(MatrixD(3, 3).InvertInto(tooSmall));

    // The target may be larger than the source. The inverse fills the top left corner, and the
    // rest keeps its identity values.
    MatrixD bigOut(5, 5);
    ASSERT_TRUE(FromRows(2, 2, {0, 2, 4, 0}).InvertInto(bigOut));
    EXPECT_EQ(0.25, bigOut.Value(0, 1));
    EXPECT_EQ(0.5, bigOut.Value(1, 0));
    EXPECT_EQ(1, bigOut.Value(4, 4));
}

TEST(MatrixD, MirrorFlags)
{
    MatrixD m(2, 7);
    // SetMirror makes the matrix 4 x 4 whatever shape it had.
    ASSERT_TRUE(m.SetMirror(1, 0, 1));
    const double diag[] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(diag[i], m.Value(i, i));
    // Only the value 1 mirrors an axis; 2 and -1 count as not set.
    ASSERT_TRUE(m.SetMirror(2, 1, -1));
    EXPECT_EQ(1, m.Value(0, 0));
    EXPECT_EQ(-1, m.Value(1, 1));
    EXPECT_EQ(1, m.Value(2, 2));
}

} // namespace

namespace {

TEST(MatrixD, RotationIsExactAtQuarterTurns)
{
    MatrixD r;
    ASSERT_TRUE(r.SetRotation(M_PI / 2, 0, 0));
    MatrixD row = MatrixD::MatrixD_Points(1, std::array<P3, 1>{P3(0, 1, 0)}.data());
    ASSERT_TRUE(row.Multiply(r));
    // The comparison is exact. A plain cosine of M_PI / 2 is about 6e-17, so quarter turns need
    // true zeros.
    const double expected[] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(expected[c], row.Value(0, c)) << c;

    // About X first, then Z: (0, 1, 0) -> (0, 0, 1) -> (0, 0, 1); (1, 0, 0) -> (1, 0, 0) -> (0, 1, 0).
    ASSERT_TRUE(r.SetRotation(M_PI / 2, 0, M_PI / 2));
    EXPECT_EQ(P3(0, 1, 0), r.TransformRow(P3(1, 0, 0)));
    EXPECT_EQ(P3(0, 0, 1), r.TransformRow(P3(0, 1, 0)));
    ASSERT_TRUE(r.SetRotation(0, -M_PI / 2, 0));
    EXPECT_EQ(P3(0, 0, 1), r.TransformRow(P3(1, 0, 0)));
}

TEST(MatrixD, RotateP3ArrayWorksPastTheMatrixLimit)
{
    // 3,125,001 points would need an n x 4 matrix past the size limit.
    const int n = 3125001;
    // That matrix would take 3,125,001 * 4 * 8 = 100,000,032 bytes, 32 too many, so RotateP3Array
    // has to manage without it.
    EXPECT_TRUE(MatrixD::MatrixD_Points(n, std::vector<P3>(n).data()).IsEmpty());
    std::vector<P3> points(n, P3(1, 2, 3));
    points.back() = P3(0, 1, 0);
    ASSERT_TRUE(RotateP3Array(points.data(), n, P3(M_PI / 2, 0, 0)));
    // A quarter turn about X maps (x, y, z) to (x, -z, y).
    EXPECT_EQ(P3(1, -3, 2), points.front());
    EXPECT_EQ(P3(0, 0, 1), points.back());

    P3 one(4, 5, 6);
    EXPECT_TRUE(RotateP3Array(&one, 1, P3()));
    EXPECT_EQ(P3(4, 5, 6), one);
    // A count of 0 is refused, while a rotation by zero angles succeeds.
    EXPECT_FALSE(RotateP3Array(&one, 0, P3(1, 0, 0)));
}

TEST(MatrixD, PlaneFrame)
{
    // A normal along Z replaces the up vector by (0, 1, 0).
    auto f = PlaneFrame(P3(0, 0, 1), P3(), P3(0, 0, 1));
    // The third row ends in -1 because the eye lies 1 along f, and each row ends in minus its axis
    // times the eye.
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(expected[i], f[i]) << i;

    // A tilted normal: a point maps to (s.(p-e), u.(p-e), f.(p-e)).
    const P3 e(0, 3, 4), p(1, 2, 5);
    f = PlaneFrame(e, P3(), P3(0, 0, 1));
    const P3 s(f[0], f[1], f[2]), u(f[4], f[5], f[6]), fw(f[8], f[9], f[10]);
    EXPECT_NEAR(0, s.Dot(u), 1e-15);
    EXPECT_NEAR(0, u.Dot(fw), 1e-15);
    // The axis f points from the target to the eye: (0, 3, 4) has length 5, so y is 3 / 5.
    EXPECT_NEAR(0.6, fw.y, 1e-15);
    EXPECT_NEAR(s.Dot(p - e), s.Dot(p) + f[3], 1e-12);
    EXPECT_NEAR(fw.Dot(p - e), fw.Dot(p) + f[11], 1e-12);

    // Eye on the target: raised by 1e-5 so that f stays a unit vector.
    f = PlaneFrame(P3(2, 2, 2), P3(2, 2, 2), P3(0, 0, 1));
    EXPECT_DOUBLE_EQ(1, f[10]);
}

} // namespace
