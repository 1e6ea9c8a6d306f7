// Dense matrix routines on small matrices whose results are known by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solverlib/include/zumra.h"

namespace {

using Vec = std::vector<double>;

// The size check guards the indexing below. A failed ASSERT leaves this helper but not the test
// that called it, so later checks there still run.
void expectNear(const Vec& got, const Vec& want, double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << k;
}

// Matrices are stored row by row: `a` is m x p, `b` is p x n, and entry (i, j) of the m x n result
// is at i * n + j.
Vec multiply(int m, int p, int n, const Vec& a, const Vec& b) {
    Vec c(static_cast<std::size_t>(m * n), 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < p; ++k) c[i * n + j] += a[i * p + k] * b[k * n + j];
    return c;
}

TEST(MatrixRoutines, InverseAndDeterminant) {
    // The determinant is 4 * 3 - 1 * 1 = 11, and the inverse is {3, -1, -1, 4} divided by it.
    const Vec a = {4, 1, 1, 3};
    Vec inv(4);
    int32_t info = -1;
    ASSERT_EQ(ZSgetMatrixInverse(2, a.data(), inv.data(), &info), ZS_OK);
    expectNear(inv, {3.0 / 11, -1.0 / 11, -1.0 / 11, 4.0 / 11});
    double det = 0;
    ASSERT_EQ(ZSgetMatrixDeterminant(2, a.data(), &det, &info), ZS_OK);
    EXPECT_NEAR(det, 11, 1e-12);
    // Row exchanges change the sign.
    const Vec p = {0, 2, 0, 3, 0, 0, 0, 0, 4};
    // Swapping the first two rows leaves the diagonal 3, 2, 4 with product 24; that one exchange
    // makes it -24.
    ASSERT_EQ(ZSgetMatrixDeterminant(3, p.data(), &det, &info), ZS_OK);
    EXPECT_NEAR(det, -24, 1e-12);
    // The second row is twice the first, so elimination leaves zero as the second pivot, which
    // `info` reports as 2. The inverse fails on this, while the determinant is a valid answer of
    // exactly 0.
    const Vec singular = {1, 2, 2, 4};
    EXPECT_EQ(ZSgetMatrixInverse(2, singular.data(), inv.data(), &info), ZS_ERR_NUMERIC);
    EXPECT_EQ(info, 2);
    ASSERT_EQ(ZSgetMatrixDeterminant(2, singular.data(), &det, &info), ZS_OK);
    EXPECT_EQ(det, 0);
}

TEST(MatrixRoutines, Cholesky) {
    const Vec a = {4, 2, 2, 5};
    Vec l(4), u(4);
    int32_t info = -1;
    ASSERT_EQ(ZSgetMatrixCholFactor(2, 'L', a.data(), l.data(), &info), ZS_OK);
    // L times its transpose gives back 4, 2, 2, 5. The upper factor below is that transpose, and
    // the unused triangle has to be filled with zeros in both.
    expectNear(l, {2, 0, 1, 2});
    ASSERT_EQ(ZSgetMatrixCholFactor(2, 'U', a.data(), u.data(), &info), ZS_OK);
    expectNear(u, {2, 1, 0, 2});
    // The first pivot is 1 and the second 1 - 2 * 2 = -3, so the factorization stops at order 2.
    const Vec indefinite = {1, 2, 2, 1};
    EXPECT_EQ(ZSgetMatrixCholFactor(2, 'L', indefinite.data(), l.data(), &info),
              ZS_ERR_NOT_CONVEX);
    EXPECT_EQ(info, 2);
}

TEST(MatrixRoutines, QRFactorsRebuildTheMatrix) {
    const Vec a = {3, 1, 4, 2, 0, 5};  // 3 x 2
    Vec q(9), r(6);
    int32_t info = -1;
    ASSERT_EQ(ZSgetMatrixQRFactor(3, 2, a.data(), q.data(), r.data(), &info), ZS_OK);
    // Q is the full 3 x 3 factor and R is 3 x 2, so the product has the shape of `a`.
    expectNear(multiply(3, 3, 2, q, r), a);
    Vec qt(9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) qt[i * 3 + j] = q[j * 3 + i];
    // Transposed Q times Q must be the identity, since a product equal to `a` alone would not show
    // that Q is orthogonal.
    expectNear(multiply(3, 3, 3, qt, q), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_NEAR(r[0], 5, 1e-12);  // |(3, 4, 0)|
    // In a 3 x 2 R, entries 2, 4 and 5 lie below the diagonal and must be exact zeros. Entry 3 is
    // the second diagonal element, whose sign is fixed as not negative.
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[5], 0);
    EXPECT_GE(r[3], 0);
}

TEST(MatrixRoutines, SymmetricEigenvalues) {
    const Vec a = {2, 1, 1, 2};
    Vec w(2), v(4);
    int32_t info = -1;
    ASSERT_EQ(ZSgetEigs(2, 'L', a.data(), w.data(), v.data(), &info), ZS_OK);
    // Eigenvalues come largest first, with vector k in column k: (h, h) belongs to 3 and (h, -h)
    // to 1. The comparison fixes the signs as well as the unit length.
    expectNear(w, {3, 1});
    const double h = std::sqrt(0.5);
    expectNear(v, {h, h, h, -h});
}

TEST(MatrixRoutines, GeneralEigenvalues) {
    // A rotation by 90 degrees: eigenvalues +i and -i.
    const Vec rot = {0, -1, 1, 0};
    Vec wr(2), wi(2), vr(4), vi(4);
    int32_t info = -1;
    ASSERT_EQ(ZSgetEigg(2, 'R', rot.data(), wr.data(), wi.data(), vr.data(), vi.data(), &info),
              ZS_OK);
    expectNear(wr, {0, 0}, 1e-12);
    expectNear(wi, {1, -1}, 1e-12);
    // A v = lambda v in complex arithmetic for each column.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i) {
            // With lambda = wr + i wi and v = vr + i vi, the real part of lambda v is wr vr - wi
            // vi and the imaginary part wr vi + wi vr. Checking the equation leaves the scaling of
            // the vectors open.
            double re = 0, im = 0;
            for (int j = 0; j < 2; ++j) {
                re += rot[i * 2 + j] * vr[j * 2 + k];
                im += rot[i * 2 + j] * vi[j * 2 + k];
            }
            EXPECT_NEAR(re, wr[k] * vr[i * 2 + k] - wi[k] * vi[i * 2 + k], 1e-9);
            EXPECT_NEAR(im, wr[k] * vi[i * 2 + k] + wi[k] * vr[i * 2 + k], 1e-9);
        }
    // Upper triangular: the diagonal, largest first.
    const Vec tri = {1, 2, 3, 0, 4, 5, 0, 0, 6};
    Vec w3(3), z3(3), v3(9), u3(9);
    ASSERT_EQ(ZSgetEigg(3, 'R', tri.data(), w3.data(), z3.data(), v3.data(), u3.data(), &info),
              ZS_OK);
    // The diagonal 1, 4, 6 is returned in descending order, and the vectors must follow the same
    // order for the products below to agree.
    expectNear(w3, {6, 4, 1}, 1e-10);
    expectNear(z3, {0, 0, 0});
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            for (int j = 0; j < 3; ++j) s += tri[i * 3 + j] * v3[j * 3 + k];
            EXPECT_NEAR(s, w3[k] * v3[i * 3 + k], 1e-9);
        }
}

TEST(MatrixRoutines, RegressionOnAKnownLine) {
    // y = 1 + 2 x with residuals +1, -1, -1, +1: b = 2, b0 = 1 exactly.
    const Vec x = {1, 2, 3, 4}, y = {4, 4, 6, 10};
    double b = 0, b0 = 0, rsq = 0, f = 0, p = 0, var = 0;
    Vec res(4);
    int32_t info = -1;
    ASSERT_EQ(ZSregress(4, 1, y.data(), x.data(), &b, &b0, res.data(), &rsq, &f, &p, &var, &info),
              ZS_OK);
    // Least squares by hand: xbar 2.5, ybar 6, Sxy 10, Sxx 5 -> b = 2, b0 = 1.
    EXPECT_NEAR(b, 2, 1e-12);
    EXPECT_NEAR(b0, 1, 1e-12);
    expectNear(res, {1, -1, -1, 1});
    // SST = 4 + 4 + 0 + 16 = 24, SSE = 4: R^2 = 5/6, F = 20 / 2 = 10, var = 2.
    EXPECT_NEAR(rsq, 5.0 / 6, 1e-12);
    EXPECT_NEAR(f, 10, 1e-10);
    // The residual sum of squares 4 is divided by 4 observations less 2 fitted parameters.
    EXPECT_NEAR(var, 2, 1e-12);
    // F(1, 2) upper tail at 10: 1 - sqrt(10/12).
    EXPECT_NEAR(p, 1 - std::sqrt(10.0 / 12), 1e-9);
    // With linearly dependent columns the coefficients are not unique, so the call must fail
    // instead of returning one choice.
    const Vec dependent = {1, 2, 1, 2, 1, 2, 1, 2};  // two equal columns
    Vec b2(2);
    EXPECT_EQ(ZSregress(4, 2, y.data(), dependent.data(), b2.data(), nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, &info),
              ZS_ERR_NUMERIC);
    // Two observations for one column are refused as a bad argument, which keeps this case apart
    // from the numeric failure above.
    EXPECT_EQ(ZSregress(2, 1, y.data(), x.data(), &b, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, &info),
              ZS_ERR_INVALID_ARGUMENT);
}

}  // namespace
